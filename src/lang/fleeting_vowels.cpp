/*
 * Provides the noun analyser's stem helpers on legacy-code-page text. `insertFleetingE` and
 * `insertFleetingO` return the stem with е or о put before its last letter, or "" when the stem
 * does not allow it. `hasPlainVowel` and `yerBeforeLast` test a string's letters. `commonStem`
 * takes the longest shared prefix of the first words of a list.
 */
#include "lang/fleeting_vowels.h"

#include <algorithm>

namespace lang {

namespace {

bool contains(LegacyView set, char c) { return set.find(c) != LegacyView::npos; }

constexpr LegacyView kPlainVowels = "аеиоуыэюя"_ru;

// Two-letter stems that still take a fleeting "о".
bool isShortStemWithO(LegacyView stem) {
  constexpr LegacyView list = " лб мх рв рт сн шв вш лж рж вс зл "_ru;
  // The blanks around the stem mean only a whole two-letter entry matches.
  return stem.size() == 2 && list.find(LegacyText(" ") + LegacyText(stem) + " ") != LegacyView::npos;
}

}  // namespace

bool hasPlainVowel(LegacyView s) { return s.find_first_of(kPlainVowels) != LegacyView::npos; }

bool yerBeforeLast(LegacyView s) {
  if (s.size() < 2) return false;
  uchar b = byteAt(s, s.size() - 2);
  return b == cp866::kShortI || b == cp866::kSoft;
}

LegacyText insertFleetingE(LegacyView stem) {
  if (stem == "зайц"_ru) return LegacyText("заяц"_ru);
  if (stem == "кочн"_ru) return LegacyText("кочан"_ru);
  // Stems in "ьц" other than "льц" take no fleeting е.
  if (stem.ends_with("ьц"_ru) && !stem.ends_with("льц"_ru)) return {};
  size_t n = stem.size();
  if (n < 2) return {};
  char pen = stem[n - 2], last = stem[n - 1];
  // The letter before the last must be one of the listed consonants, ь or й, or the last letter
  // must be ц, н or л. A vowel before the last letter rules it out.
  if (!(contains("ьвптдбчжшщй"_ru, pen) || contains("цнл"_ru, last)) || contains(kPlainVowels, pen)) return {};
  bool dropSoft = (n > 2 || stem == "пс"_ru || stem == "дн"_ru || stem == "пн"_ru) &&
                  (static_cast<uchar>(pen) == cp866::kShortI || static_cast<uchar>(pen) == cp866::kSoft);
  // "отц" gives "отец". In "пальц" the ь before ц is replaced, giving "палец".
  LegacyText r(stem.substr(0, dropSoft ? n - 2 : n - 1));
  r += "е"_ru;
  r += last;
  return r;
}

LegacyText insertFleetingO(LegacyView stem) {
  size_t n = stem.size();
  if (n >= 2 && contains(kPlainVowels, stem[n - 2])) return {};
  // Stems of two letters or fewer need the list, so "сн" gives "сон" and "" never reaches the n -
  // 1 below.
  if (n <= 2 && !isShortStemWithO(stem)) return {};
  LegacyText r(stem.substr(0, n - 1));
  r += "о"_ru;
  r += stem[n - 1];
  return r;
}

LegacyText commonStem(std::span<const LegacyText> words, size_t n) {
  if (n < 3) return {};
  // Example: {"стол", "стола", "столу"} with n = 3 compares only the first two words and gives
  // "стол".
  size_t count = std::min(n - 1, words.size());
  if (count == 0) return {};
  LegacyView prefix = words[0];
  for (size_t i = 1; i < count; ++i) {
    LegacyView w = words[i];
    size_t k = 0;
    while (k < prefix.size() && k < w.size() && prefix[k] == w[k]) ++k;
    prefix = prefix.substr(0, k);
  }
  return LegacyText(prefix);
}

}  // namespace lang
