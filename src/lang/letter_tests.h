// Letter tests shared by the noun analysis and the paradigm generator
// (legacy code page).
#pragma once

#include <initializer_list>

#include "lang/legacy_text.h"

namespace lang::letters {

// The byte is one of the letters of the set (0 never is).
inline bool in(uchar c, LegacyView set) { return c != 0 && set.find(static_cast<char>(c)) != LegacyView::npos; }
// The text holds the part.
inline bool has(LegacyView s, LegacyView part) { return s.find(part) != LegacyView::npos; }
// The k-th byte from the end (1 = the last); 0 when the text is shorter.
inline uchar fromEnd(LegacyView s, size_t k = 1) { return s.size() >= k ? byteAt(s, s.size() - k) : 0; }
inline bool oneOf(LegacyView s, std::initializer_list<LegacyView> list) {
  for (LegacyView e : list)
    if (s == e) return true;
  return false;
}
inline bool endsWithOneOf(LegacyView s, std::initializer_list<LegacyView> list) {
  for (LegacyView e : list)
    if (s.ends_with(e)) return true;
  return false;
}
// The text without its leading and trailing blanks.
inline LegacyView trimmed(LegacyView s) {
  size_t b = s.find_first_not_of(' ');
  if (b == LegacyView::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace lang::letters
