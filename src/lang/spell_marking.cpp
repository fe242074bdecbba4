/*
 * Marks misspelt words of one line: the line is cut into tokens, each token's letters are either
 * decided by the marked-up text rules or passed to the analyser, and each rejected token is
 * wrapped in the opening and closing marks by addMarks. markMisspellings opens the user dictionary
 * first and records in the outcome whether checking could happen. reportSpellTrouble turns that
 * outcome into a log line and, when asked, a message box.
 */
#include "lang/spell_marking.h"

#include <vector>

#include "lang/dictionary_installation.h"
#include "lang/script_variables.h"
#include "lang/table_calls.h"
#include "lang/text_tokens.h"
#include "lang/user_dictionary.h"
#include "lang/word_analyser.h"
#include "lang/word_filters.h"
#include "runtime/core/host.h"
#include "runtime/core/registry.h"
#include "shell/log.h"

namespace lang {

namespace {

// The characters that may come before a word's first letter; addMarks and startsWithMark step over
// them.
constexpr LegacyView kOpeners = "`'\"[({";

bool isCapital(uchar b) { return (b >= 'A' && b <= 'Z') || (b >= 0x80 && b <= 0x9F); }

// The protected passages of marked-up text: quotations and bold text.
bool opensPassage(LegacyView token) {
  // A token is tested for closing right after it opens a passage, so a one-token quotation such as
  // a double-quoted word both opens and closes on the same token.
  return token.starts_with("'") || token.starts_with("\"") || token.starts_with("(\"") ||
         token.find("\\B") != LegacyView::npos;
}
bool closesPassage(LegacyView token, LegacyView letters) {
  // The search starts at index 2, so the double quote that opens a token (index 0, or index 1
  // after "(") never counts as its closing quote.
  size_t quote = token.find('"', 2);
  return letters.ends_with("'") || (token.size() > 2 && quote != LegacyView::npos) ||
         token.find("\\b") != LegacyView::npos;
}

// Defaults to valid: every early return in check leaves the word unmarked.
struct Verdict {
  bool valid = true;
  bool noDictionary = false;
};

// The analyser's verdict on the letters of a word.
Verdict check(LegacyView letters, bool markup) {
  Verdict v;
  // Empty letters and a leading hyphen are not analysed and count as valid.
  if (letters.empty() || letters[0] == '-') return v;
  uchar first = byteAt(letters, 0);
  // Digits and punctuation (bytes below "A") are valid without analysis.
  if (first < 'A') return v;
  AnalyserRequest r;
  r.validityCheck = true;
  // In marked-up text the letters go to the analyser unfiltered; otherwise the first byte chooses
  // the Russian or the English filter.
  if (first >= 0x80) r.word = markup ? LegacyText(letters) : russianFilter(letters);
  else r.word = markup ? LegacyText(letters) : englishFilter(letters);
  // The script variable ENG tells the analyser which language the word is in; it is set again for
  // each word.
  setVariable("ENG", xb::lgc(first < 0x80));
  AnalyserResult res = analyseWord(r);
  if (res.kind == AnalyserResult::Kind::Invalid) v.noDictionary = true;
  // Only a finished analysis without success rejects the word; an Invalid result (no dictionary)
  // or any other kind leaves it valid.
  v.valid = res.kind != AnalyserResult::Kind::Done || res.success;
  return v;
}


}  // namespace

bool isStandard(LegacyView w) {
  // An empty word has byte 0 here and therefore counts as standard.
  uchar b = w.empty() ? 0 : byteAt(w, 0);
  return b < 127 || (b >= 0x80 && b <= 0xAF) || (b >= 0xE0 && b <= 0xEF);
}

bool startsWithMark(LegacyView word, LegacyView mark) {
  size_t i = 0;
  while (i < word.size() && kOpeners.find(word[i]) != LegacyView::npos) ++i;
  return word.substr(i).starts_with(mark);
}

bool startsWithCapital(LegacyView word) {
  size_t i = 0;
  while (i < word.size()) {
    // A backslash and the character after it are stepped over together, so "\Iслово" is judged by
    // its first letter.
    if (word[i] == '\\') i += 2;
    else if (LegacyView("'\"[({").find(word[i]) != LegacyView::npos) ++i;
    else break;
  }
  return i < word.size() && isCapital(byteAt(word, i));
}

LegacyText addMarks(LegacyView word, bool valid, LegacyView opening, LegacyView closing) {
  LegacyText w(word);
  // Valid words come back unchanged, without marks.
  if (valid) return w;
  size_t last = w.size();
  // Trailing bytes below "A" or equal to "]" or "}" are stepped back over, so for "слово,)" the
  // closing mark goes in before ",)".
  while (last > 0) {
    uchar c = byteAt(w, last - 1);
    if (c >= 'A' && c != ']' && c != '}') break;
    --last;
  }
  // A token made only of such bytes gets its closing mark at the very end.
  if (last == 0) last = w.size();
  // The closing mark is inserted before the opening one so that the opening insertion cannot shift
  // the position found for the closing mark.
  w.insert(last, closing);
  size_t first = 0;
  while (first < w.size() && kOpeners.find(w[first]) != LegacyView::npos) ++first;
  w.insert(first, opening);
  return w;
}

SpellOutcome markMisspellings(LegacyView line, LegacyView opening, LegacyView closing) {
  SpellOutcome out;
  if (line.starts_with("\x14")) {
    out.text = LegacyText(line);
    return out;
  }
  // CONTMRPH and ENG are private variables for the length of this call, for the analyser to read.
  PrivateScope privates;
  privates.declare("CONTMRPH", xb::lgc(true));
  privates.declare("ENG");
  KeepAreaAndRecord keep;
  DictionaryInstallation& inst = DictionaryInstallation::process();
  // With no dictionary installed the line is still walked, but no word reaches the analyser, so
  // only the marked-up rules can reject a word.
  if (!inst.installed()) {
    out.noDictionary = true;
  } else if (openUserDictionary(inst.directory()) != UserDictionaryState::Open) {
    out.userDictionaryFailed = true;
    out.text = LegacyText(line);
    return out;
  }
  // Any opening mark other than the default one means marked-up text.
  bool markup = opening != kDefaultOpeningMark;
  bool inPassage = false;
  TokenizedText tokens = tokenizeText(line);
  out.text.assign(tokens.leadingBlanks, ' ');
  for (const TextToken& t : tokens.tokens) {
    LegacyText letters = letterize(t.word);
    bool valid = true;
    bool decided = false;
    if (markup) {
      if (!inPassage && opensPassage(t.token)) inPassage = true;
      if (inPassage) {
        // Every token inside a protected passage, including the one that ends it, is left
        // unmarked.
        if (closesPassage(t.token, letters)) inPassage = false;
        decided = true;
      } else if (startsWithMark(t.token, opening) || startsWithCapital(t.token) || letters.size() == 1) {
        decided = true;
      } else if (!isStandard(letters)) {
        valid = false;
        decided = true;
      }
    }
    // Once a word has reported that no dictionary exists, the later words are no longer analysed
    // and count as valid.
    if (!decided && !out.noDictionary) {
      Verdict v = check(letters, markup);
      valid = v.valid;
      out.noDictionary = v.noDictionary;
    }
    out.text += addMarks(t.token, valid, opening, closing) + t.after;
  }
  // The blank the cutting added after the last word is not the line's.
  if (!tokens.tokens.empty() && out.text.ends_with(" ")) out.text.pop_back();
  return out;
}

void reportSpellTrouble(const SpellOutcome& outcome, bool box) {
  bool gui = box && xb::host().hasGui();
  // A failed user dictionary takes precedence: at most one of the two messages is given. The log
  // line is always written; the box appears only with a window layer.
  if (outcome.userDictionaryFailed) {
    std::string text = "The user dictionary \"user.dic\" could not be opened; the text was not checked.";
    lexmere::shell::log_text("ERROR: " + text);
    if (gui) xb::host().messageBox(text, "Error", xb::Buttons::Ok, xb::Icon::Error);
  } else if (outcome.noDictionary) {
    std::string text = "No dictionary is installed: every word counts as valid.";
    lexmere::shell::log_text("WARNING: " + text);
    if (gui) xb::host().messageBox(text, "Warning", xb::Buttons::Ok, xb::Icon::Warning);
  }
}

}  // namespace lang
