/*
 * Answers word-break questions by scanning left or right from a clamped position, using the fixed
 * delimiter set.
 */
#include "text/re_word_break.h"

namespace lexmere::text {

bool re_is_word_delimiter(char32_t c) {
  static constexpr std::u32string_view kDelimiters = U" \r\n,.;:<>/!\"\\$%&()+={}|";
  return kDelimiters.find(c) != std::u32string_view::npos;
}

int re_word_break(std::u32string_view t, int pos, int code) {
  const int n = int(t.size());
  if (pos < 0) pos = 0;
  if (pos > n) pos = n;
  auto delim = [&](int i) { return re_is_word_delimiter(t[size_t(i)]); };
  switch (code) {
    case RE_WB_RIGHT:
    case RE_WB_MOVEWORDRIGHT:
    case RE_WB_RIGHTBREAK: {
      // Scanning starts after pos. For "ab  cd" from 0 it stops at the blank at 2 and then runs to
      // 3, the run's last blank.
      int i = pos + 1;
      while (i < n && !delim(i)) ++i;
      if (i >= n) return n;
      if (code == RE_WB_RIGHTBREAK) return i;
      while (i + 1 < n && delim(i + 1)) ++i;
      return i;
    }
    case RE_WB_LEFT:
    case RE_WB_MOVEWORDLEFT:
    case RE_WB_LEFTBREAK: {
      if (pos == 0) return 0;
      int i = pos;
      while (i > 0 && delim(i - 1)) --i;
      // Never 0 once pos > 0: for "  ab" from 2 the scan reaches 0 and the answer is 1.
      if (code == RE_WB_LEFTBREAK) return i == 0 ? 1 : i;
      while (i > 0 && !delim(i - 1)) --i;
      return i;
    }
    case RE_WB_ISDELIMITER: return pos < n && delim(pos) ? 1 : 0;
    default: return 0;
  }
}

}  // namespace lexmere::text
