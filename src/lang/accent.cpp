/*
 * Stress-marks a word in three steps: run the text analyser on it, pull the word forms out of the
 * analysis string, then let markFromForms place the marks on a copy of the word by matching its
 * lowercased, trimmed spelling against those forms. A word with no match gets one retry with a
 * changed spelling.
 */
#include "lang/accent.h"

#include <vector>

#include "lang/letter_tests.h"
#include "lang/stress.h"
#include "lang/text_analysis.h"
#include "text/string_functions.h"

namespace lang {

namespace {

// Splits on single blanks; runs of blanks and leading or trailing blanks yield no empty tokens, so
// " a  b" gives "a", "b".
std::vector<LegacyView> blankTokens(LegacyView s) {
  std::vector<LegacyView> out;
  for (size_t p = 0; p < s.size();) {
    size_t e = s.find(' ', p);
    if (e == LegacyView::npos) e = s.size();
    if (e > p) out.push_back(s.substr(p, e - p));
    p = e + 1;
  }
  return out;
}

// The forms of the analysis: an irregular-table analysis lists codes and
// forms alternately in its first brackets, after the class tag; otherwise
// the paradigm items after the last "}" are each a code, a blank and a form.
std::vector<LegacyText> formsOf(LegacyView analysis) {
  std::vector<LegacyText> forms;
  size_t open = analysis.find('[');
  if (open != LegacyView::npos && analysis.find("[_") == LegacyView::npos) {
    size_t close = analysis.find(']', open);
    // With no "]" the length passed is npos, so the rest of the string is taken.
    std::vector<LegacyView> tokens = blankTokens(analysis.substr(open + 1, close == LegacyView::npos ? close : close - open - 1));
    // Index 0 is the class tag and odd indexes are codes, so "[t c1 f1 c2 f2]" gives f1, f2.
    for (size_t i = 2; i < tokens.size(); i += 2) forms.emplace_back(tokens[i]);
    return forms;
  }
  size_t brace = analysis.rfind('}');
  if (brace == LegacyView::npos) return forms;
  LegacyView items = analysis.substr(brace + 1);
  for (size_t p = 0; p < items.size();) {
    size_t e = items.find(';', p);
    if (e == LegacyView::npos) e = items.size();
    std::vector<LegacyView> parts = blankTokens(items.substr(p, e - p));
    if (parts.size() >= 2) forms.emplace_back(parts[1]);
    p = e + 1;
  }
  return forms;
}

}  // namespace

LegacyText accentWord(LegacyView word) {
  xb::Item r = analyseText(word, false, ";");
  LegacyText analysis = r.isString() ? LegacyText(r.str()) : LegacyText();
  LegacyText lower = lexmere::text::rlower(letters::trimmed(word));
  if (!polyvoc(lower) && unstressedWordSeen()) return LegacyText(word);
  if (analysis.starts_with("\x10")) return "\x10" + LegacyText(word);
  // Turning "//" into ";" lets formsOf split those parts as separate items.
  for (size_t at; (at = analysis.find("//")) != LegacyText::npos;) analysis.replace(at, 2, ";");
  std::vector<LegacyText> forms = formsOf(analysis);
  LegacyText marked(word);
  if (markFromForms(marked, lower, forms)) return marked;
  // Only the first cluster found is retried, and the word is returned as that retry leaves it,
  // even if no mark was placed.
  for (LegacyView soft : {"нье"_ru, "ньи"_ru, "нья"_ru, "нью"_ru}) {
    size_t at = lower.find(soft);
    if (at == LegacyText::npos) continue;
    LegacyText retry = lower;
    retry[at + 1] = static_cast<char>(letter("и"_ru));
    markFromForms(marked, retry, forms);
    break;
  }
  return marked;
}

}  // namespace lang
