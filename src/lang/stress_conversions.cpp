/*
 * Converts between stressed and plain writings of a word: removing primary stresses, locating and
 * removing the first one, and rewriting stresses in the paradigm-text notation.
 */
#include "lang/stress_conversions.h"

#include "lang/stress.h"

namespace lang {

LegacyText removePrimaryStress(LegacyView s) {
  LegacyText r(s);
  for (char& c : r)
    if (isPrimaryStressed(static_cast<uchar>(c))) c = static_cast<char>(plainVowel(static_cast<uchar>(c)));
  return r;
}

size_t normalizeStress(LegacyText& word) {
  if (word.empty()) return 0;
  for (size_t i = 0; i < word.size(); ++i) {
    auto b = static_cast<uchar>(word[i]);
    if (isPrimaryStressed(b)) {
      word[i] = static_cast<char>(plainVowel(b));
      // Only the first primary stress is removed; later ones stay.
      return i + 1;
    }
  }
  return word.size() + 1;
}

LegacyText stressToPlusNotation(LegacyView s) {
  LegacyText r;
  r.reserve(s.size() + 4);
  for (char c : s) {
    auto b = static_cast<uchar>(c);
    if (!isStressed(b)) {
      r += c;
      continue;
    }
    // "ё" is stressed by itself: it takes no further mark.
    if (b == kLegacyYo) {
      r += static_cast<char>(cp866::kYo);
      continue;
    }
    r += static_cast<char>(b == kLegacyYoSecondary ? cp866::kYo : plainVowel(b));
    r += isPrimaryStressed(b) ? '\'' : '`';
  }
  return r;
}

}  // namespace lang
