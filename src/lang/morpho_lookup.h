// F9 in an editor: what the analyser makes of the word at the caret, the
// paths that follow from it (a report, the wizard for an unknown Russian
// word, the user dictionary prompt for any other unknown word), and the
// services the wizard's stages run on. The windows that show all this are
// in lang/gui.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "lang/legacy_text.h"
#include "lang/morpho_wizard.h"

namespace lang {

enum class MorphoOutcome {
  Nothing,  // not a word: nothing happens
  Report,   // the result is shown as a report
  Wizard,   // an unknown Russian word: "Word not in dictionary"
  Prompt,   // any other unknown word: offered to the user dictionary
};

struct MorphoLookup {
  MorphoOutcome outcome = MorphoOutcome::Nothing;
  LegacyText word;    // the word as looked up
  LegacyText result;  // what GRAMMAR_STAGE answered
};

// Normalises a marked-up word for lookup and analyses it; a text that
// starts with a blank (the caret stood on one) is no word.
MorphoLookup morphoLookup(std::string_view markedWord);

// "Enter translation to save to the user dictionary": the source form
// (preset with the word) and the translation, both required; on OK the pair
// goes to DICTWRITE. False when the user cancelled.
bool morphoAskTranslation(LegacyView word);

// Writes the report of a result to a file of its own in the private
// temporary folder and answers its path; nothing (with the reason) when it
// cannot be written. The file is removed when the program ends.
std::optional<std::string> morphoWriteReport(LegacyView result, std::string* error);

// The wizard's stages on GRAMMAR_STAGE for the word; the caller adds how a
// paradigm and a message are shown.
MorphoWizard::Services grammarStageServices(const LegacyText& word, std::function<void(LegacyView)> showResult,
                                            std::function<void(const char*, const char*)> message);

}  // namespace lang
