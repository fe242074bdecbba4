/*
 * GRAMMAR's work: analyseText cuts the text into tokens, gives each one that starts with a letter
 * to RMORPH after the Russian or English filter, and rebuilds the text with each analysis braced
 * or each unanalysed token flagged. It keeps SUCCESS and, when the caller has none, BUILD_STAGE as
 * privates for the call, clears CONTMRPH on the way in and on every way out, and puts back the
 * work area and record. When the wizard's BUILD_STAGE is set, the answer for the first letter word
 * is returned at once, raw or, at stage 3, through chosenHypothesis. isValidWord asks analyseWord
 * for a validity check instead.
 */
#include "lang/text_analysis.h"

#include <vector>

#include "lang/dictionary_entry.h"
#include "lang/dictionary_installation.h"
#include "lang/script_variables.h"
#include "lang/spell_marking.h"
#include "lang/table_calls.h"
#include "lang/text_tokens.h"
#include "lang/user_dictionary.h"
#include "lang/word_analyser.h"
#include "lang/word_filters.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "text/string_functions.h"

namespace lang {

namespace {

// The arguments are passed in the order the RMORPH calls below give them: word, line separator,
// show-index flag and, for the paradigm, a fourth flag.
xb::Item rmorph(std::vector<xb::Item> args) { return xb::callByName("RMORPH", args); }

// The stage of the hypothesis wizard, as GRAMMAR_STAGE declared it; else
// -1, the normal analysis, declared for the call alone: the caller's names
// keep no BUILD_STAGE after it.
int64_t buildStage(PrivateScope& privates) {
  // A BUILD_STAGE left by GRAMMAR_STAGE is used only when numeric; any other value counts as
  // absent.
  xb::MemvarObj* v = xb::memvar::find("BUILD_STAGE");
  if (v && v->value.isNumeric()) return v->value.asInt();
  // Declared in the caller's scope, so it disappears when analyseText returns.
  privates.declare("BUILD_STAGE", xb::num(-1));
  return -1;
}

// Paradigm texts write the stress as "'" and "`"; the analysis string as
// the display marks.
LegacyText withDisplayMarks(LegacyView s) {
  LegacyText out(s);
  for (char& c : out) {
    if (c == '\'') c = static_cast<char>(0xB1);
    else if (c == '`') c = static_cast<char>(0xDB);
  }
  return out;
}

// A homonym numeral glued to a word ("I", "V" or "X" after its first
// character) is set off by a blank.
LegacyText numeralSetOff(LegacyView token) {
  // The search starts at index 1, so a word's first character is never split off: "bankII" becomes
  // "bank II", while "I" alone or "Vienna" stay as they are.
  size_t at = token.size() > 1 ? token.find_first_of("IVX", 1) : LegacyView::npos;
  if (at == LegacyView::npos) return LegacyText(token);
  return LegacyText(token.substr(0, at)) + " " + LegacyText(token.substr(at));
}

// Stage 3 of the wizard: the chosen hypothesis of the stage-2 list, "form
// index" written as "form [index]", and the paradigm of stage 3.
xb::Item chosenHypothesis(LegacyView word, const xb::Item& paradigm, bool showIndex, LegacyView separator) {
  // RMORPH is asked again at stage 2 so that its answer is the hypothesis list whose elements are
  // read below.
  setVariable("BUILD_STAGE", xb::num(2));
  if (!paradigm.isString()) return xb::Item::string("");
  xb::Item list = rmorph({xb::Item::string(LegacyText(word)), xb::Item::string(LegacyText(separator)), xb::lgc(showIndex)});
  LegacyText chosen;
  xb::MemvarObj* option = xb::memvar::find("BUILD_LOCOPTION");
  // BUILD_LOCOPTION is 1-based; a missing, non-numeric or out-of-range option, or a non-string
  // element, leaves chosen empty, giving "{ } " and the paradigm.
  int64_t n = option && option->value.isNumeric() ? option->value.asInt() : 0;
  std::span<xb::Item> items = list.elements();
  if (n >= 1 && static_cast<size_t>(n) <= items.size() && items[n - 1].isString()) {
    LegacyView h = items[n - 1].str();
    size_t blank = h.find(' ');
    // Only the first blank splits: "run 2" becomes "run [2]".
    chosen = blank == LegacyView::npos ? LegacyText(h)
                                       : LegacyText(h.substr(0, blank)) + " [" + LegacyText(h.substr(blank + 1)) + "]";
  }
  return xb::Item::string("{" + chosen + " } " + withDisplayMarks(lexmere::text::acctowin(paradigm.str())));
}

}  // namespace

bool startsWithLetter(LegacyView w) {
  if (w.empty()) return false;
  // Only the first byte decides; 65–90 and 97–122 are the ASCII letters.
  uchar b = byteAt(w, 0);
  return (b >= 65 && b <= 90) || (b >= 97 && b <= 122) || (b >= 128 && b <= 175) || (b >= 224 && b <= 239) ||
         b == 178 || b == 211 || b == 242;
}

bool isRussianWord(LegacyView w) {
  if (w.empty()) return false;
  uchar b = byteAt(w, 0);
  return b >= 0x80 && b != 0xF2 && b != 0xD3 && b != 0xB2;
}

LegacyText formatTranslation(LegacyView text) {
  LegacyText out;
  size_t p = 0;
  for (;;) {
    // The mark byte itself is copied, then the words up to a token ending in "]" are joined by ";
    // ". For "red apple] tail" after the mark this gives "red; apple] tail".
    size_t mark = text.find(kTranslationMark, p);
    if (mark == LegacyView::npos) {
      out += text.substr(p);
      return out;
    }
    out += text.substr(p, mark + 1 - p);
    std::vector<LegacyText> words;
    bool closed = false;
    size_t q = mark + 1;
    while (q < text.size()) {
      size_t blank = text.find(' ', q);
      if (blank == LegacyView::npos) blank = text.size();
      LegacyView token = text.substr(q, blank - q);
      q = blank + 1;
      // Doubled blanks give empty tokens, which are skipped.
      if (token.empty()) continue;
      if (token.ends_with("]")) {
        words.push_back(numeralSetOff(token) + " ");
        closed = true;
        break;
      }
      words.push_back(numeralSetOff(token));
    }
    for (size_t i = 0; i < words.size(); ++i) {
      out += words[i];
      if (i + 1 < words.size()) out += "; ";
    }
    // Without a closing "]" every remaining token has been joined, so nothing is left to scan.
    if (!closed) return out;
    // When the "]" token is the last one, q is one past the end.
    p = std::min(q, text.size());
  }
}

bool isValidWord(LegacyView word) {
  LegacyText w = letterize(word);
  if (!isStandard(w) || w.empty() || byteAt(w, 0) < 'A') return false;
  AnalyserRequest r;
  // letterize has already left only letters, so the first byte chooses the filter: 0x80 and above
  // takes the Russian one.
  r.word = byteAt(w, 0) >= 0x80 ? russianFilter(w) : englishFilter(w);
  r.validityCheck = true;
  AnalyserResult res = analyseWord(r);
  // Any result kind but Done counts as valid; with Done the analyser's success decides.
  return res.kind != AnalyserResult::Kind::Done || res.success;
}

xb::Item analyseText(LegacyView text, bool showIndex, LegacyView separator) {
  PrivateScope privates;
  privates.declare("SUCCESS");
  int64_t stage = buildStage(privates);
  // CONTMRPH is cleared on entry and again by the destructor of clear, which also runs on every
  // early return below.
  setVariable("CONTMRPH", xb::lgc(false));
  struct ClearValidityMode {
    ~ClearValidityMode() { setVariable("CONTMRPH", xb::lgc(false)); }
  } clear;
  KeepAreaAndRecord keep;
  DictionaryInstallation& inst = DictionaryInstallation::process();
  if (inst.installed()) {
    // With a dictionary installed, a user dictionary that fails to open stops the call before any
    // token is read.
    if (openUserDictionaryOrLog(inst.directory()) != UserDictionaryState::Open) return xb::Item::string(LegacyText(kProblemWithInstallation));
  }
  // The default ";" is only for RMORPH; the paradigm below still needs a separator from the
  // caller.
  LegacyView lineSeparator = separator.empty() ? LegacyView(";") : separator;
  TokenizedText tokens = tokenizeText(text);
  LegacyText out(tokens.leadingBlanks, ' ');
  for (const TextToken& t : tokens.tokens) {
    LegacyText w = letterize(t.word);
    // A leading hyphen is dropped, so "-word" is analysed as "word".
    if (!w.empty() && w[0] == '-') w.erase(0, 1);
    LegacyText analysis;
    bool russian = false, success = false;
    xb::Item result;
    if (startsWithLetter(w)) {
      russian = isRussianWord(w);
      if (russian) w = russianFilter(w);
      else if (byteAt(w, 0) >= 'A') w = englishFilter(w);
      setVariable("SUCCESS", xb::lgc(false));
      result = rmorph({xb::Item::string(w), xb::Item::string(LegacyText(lineSeparator)), xb::lgc(showIndex)});
      // One "INVALID" answer aborts the whole text, discarding the output built so far.
      if (result.isString() && result.str() == "INVALID") return xb::Item::string(LegacyText(kInvalidInstallation));
      // A wizard stage returns with the first word that starts with a letter; earlier tokens are
      // left out.
      if (stage == 0 || stage == 1 || stage == 2 || stage == 4) return result;
      if (stage == 3) return chosenHypothesis(w, result, showIndex, lineSeparator);
      success = variableFlag("SUCCESS");
      if (result.isString()) analysis = formatTranslation(result.str());
    }
    if (analysis.empty()) {
      // An empty token gives only its spacing.
      if (!t.token.empty()) out += "\x10" + t.token;
      out += t.after;
      continue;
    }
    // The token's spacing goes before the paradigm, so the paradigm follows the line break or
    // blanks.
    out += "{" + analysis + "}" + t.after;
    if (!separator.empty() && success && russian) {
      // Reached only when result was a string, so the comparison below has a string on both sides.
      xb::Item paradigm = rmorph({xb::Item::string(w), xb::Item::string(LegacyText(lineSeparator)), xb::lgc(false),
                                  xb::lgc(true)});
      if (paradigm.isString() && paradigm.str() != result.str()) out += withDisplayMarks(paradigm.str());
    }
  }
  return xb::Item::string(std::move(out));
}

}  // namespace lang
