// The morphology windows in the editors: F9 (and command 2297) on a word
// shows the analyser's report in a text frame, opens the wizard for an
// unknown Russian word, or offers any other unknown word to the user
// dictionary.
#pragma once

#include <string_view>

#include "lang/legacy_text.h"

namespace lexmere::gui {
class LxFrame;
}

namespace lang::gui {

// The word at the caret of an editor in `frame` (null: the first frame).
void morpho_analyse_word(lexmere::gui::LxFrame* frame, std::string_view word);
// A result as a report in a text frame, kept out of the file history.
void morpho_show_result(lexmere::gui::LxFrame* frame, LegacyView result);

// Makes the rich-edit controls' F9 reach morpho_analyse_word.
void installMorphoWindows();

}  // namespace lang::gui
