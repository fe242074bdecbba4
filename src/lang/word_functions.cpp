// Script-level forms of the word filters, the stress functions and the
// fleeting-vowel functions. Arguments that are not strings read as "".
#include <vector>

#include "lang/accent.h"
#include "lang/fleeting_vowels.h"
#include "lang/lang.h"
#include "lang/stress.h"
#include "lang/stress_conversions.h"
#include "lang/word_filters.h"
#include "runtime/core/registry.h"

namespace lang {

namespace {

using xb::Args;
using xb::Item;

LegacyView text(const Args& a, size_t i) { return a.strAt(i); }
size_t position(const Args& a, size_t i) {
  // Zero and negative positions become 0, which ACCPROC treats as no position.
  int64_t p = a.intAt(i);
  return p > 0 ? static_cast<size_t>(p) : 0;
}
Item oneByte(uchar b) { return Item::string(std::string(1, static_cast<char>(b))); }

Item fnLetterize(Args& a) { return Item::string(letterize(text(a, 0))); }
Item fnEngf(Args& a) { return Item::string(englishFilter(text(a, 0))); }
Item fnRusf(Args& a) { return Item::string(russianFilter(text(a, 0))); }
Item fnDeacc(Args& a) { return Item::string(removePrimaryStress(text(a, 0))); }

Item fnNormalize(Args& a) {
  LegacyText w(text(a, 0));
  size_t pos = normalizeStress(w);
  // NORMALIZE writes the normalised word back through its first, by-reference argument and returns
  // the position that normalizeStress answers.
  a.setRef(0, Item::string(std::move(w)));
  return xb::num(static_cast<int64_t>(pos));
}

Item fnPlustrans(Args& a) { return Item::string(stressToPlusNotation(text(a, 0))); }
Item fnIsvoc(Args& a) { return xb::lgc(hasPlainVowel(text(a, 0))); }
Item fnYer(Args& a) { return xb::lgc(yerBeforeLast(text(a, 0))); }
Item fnPlene(Args& a) { return Item::string(insertFleetingE(text(a, 0))); }
Item fnPleno(Args& a) { return Item::string(insertFleetingO(text(a, 0))); }

Item fnStem(Args& a) {
  std::vector<LegacyText> words;
  // STEM takes its words from the elements of the first argument and its position from the second.
  for (const Item& e : a[0].elements()) words.emplace_back(e.str());
  return Item::string(commonStem(words, position(a, 1)));
}

Item fnPrAcc(Args& a) {
  LegacyView v = text(a, 0);
  // Only the first byte of the text is stressed; an empty text gives "".
  return v.empty() ? Item::string("") : oneByte(primaryStressed(byteAt(v, 0)));
}

Item fnSecAcc(Args& a) {
  LegacyView v = text(a, 0);
  return v.empty() ? Item::string("") : oneByte(secondaryStressed(byteAt(v, 0)));
}

Item fnDemacc(Args& a) { return Item::string(applyAccentCode(text(a, 0), text(a, 1))); }
Item fnPolyvoc(Args& a) { return xb::lgc(polyvoc(text(a, 0))); }
Item fnFirstvoc(Args& a) { return xb::num(static_cast<int64_t>(firstVowel(text(a, 0)))); }
Item fnLastacc(Args& a) { return xb::lgc(noVowelAfter(text(a, 0), position(a, 1))); }
Item fnFirstacc(Args& a) { return xb::lgc(noVowelBefore(text(a, 0), position(a, 1))); }

// CHECKACC(@word, lower-case word, forms): forms is an array of texts (or one
// text).
Item fnCheckacc(Args& a) {
  std::vector<LegacyText> forms;
  // Array elements that are not texts are skipped; a third argument of any other kind gives no
  // forms.
  if (a[2].isArray()) {
    for (const Item& e : a[2].elements())
      if (e.isString()) forms.emplace_back(e.str());
  } else if (a.isString(2)) {
    forms.emplace_back(a.strAt(2));
  }
  LegacyText word(text(a, 0));
  bool matched = markFromForms(word, text(a, 1), forms);
  // The word is written back only when markFromForms matched; otherwise the caller's variable is
  // left as it was.
  if (matched) a.setRef(0, Item::string(std::move(word)));
  return xb::lgc(matched);
}

// ACCPROC(word, mark, position): position is where the mark stands in a form
// that carries one mark of its kind.
Item fnAccproc(Args& a) {
  LegacyView mark = text(a, 1);
  size_t pos = position(a, 2);
  // An empty mark or a position of 0 or less returns the word unchanged. Otherwise the 1-based
  // position becomes 0-based and only the mark's first byte is inserted, so position 3 inserts at
  // index 2.
  if (mark.empty() || pos == 0) return Item::string(LegacyText(text(a, 0)));
  return Item::string(insertMark(text(a, 0), byteAt(mark, 0), pos - 1));
}

Item fnAccent(Args& a) { return Item::string(accentWord(text(a, 0))); }

// Only ACCENT is flagged as having side effects; the text procedures look it up by name in the
// registry and refuse to run without it.
constexpr xb::FuncDef kFunctions[] = {
    {"LETTERIZE", fnLetterize}, {"ENGF", fnEngf},         {"RUSF", fnRusf},         {"DEACC", fnDeacc},
    {"NORMALIZE", fnNormalize}, {"PLUSTRANS", fnPlustrans}, {"ISVOC", fnIsvoc},     {"YER", fnYer},
    {"PLENE", fnPlene},         {"PLENO", fnPleno},       {"STEM", fnStem},         {"PR_ACC", fnPrAcc},
    {"SEC_ACC", fnSecAcc},      {"DEMACC", fnDemacc},     {"POLYVOC", fnPolyvoc},   {"FIRSTVOC", fnFirstvoc},
    {"LASTACC", fnLastacc},     {"FIRSTACC", fnFirstacc}, {"CHECKACC", fnCheckacc}, {"ACCPROC", fnAccproc},
    {"ACCENT", fnAccent, xb::kSideEffect},
};

}  // namespace

// None of these functions can be called from scripts until this runs.
void registerWordFunctions() { xb::Registry::global().add(kFunctions); }

}  // namespace lang
