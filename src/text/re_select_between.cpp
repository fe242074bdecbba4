/*
 * Finds the range to select between two delimiters on the caret's line. The opening delimiter is
 * searched backward from the selection end to the line start, and the closing one forward from
 * just after the start to the next line start. The find helpers treat a blank delimiter as also
 * matching a tab.
 */
#include "text/re_select_between.h"

#include <algorithm>

namespace lexmere::text {

namespace {

// For "ab\ncd" and pos 4, the search from 3 finds "\n" at 2 and gives 3. A pos of 0 or less, or no
// earlier "\n", gives 0.
long lineStart(std::u32string_view t, long pos) {
  if (pos <= 0) return 0;
  size_t nl = t.rfind(U'\n', size_t(pos - 1));
  return nl == std::u32string_view::npos ? 0 : long(nl) + 1;
}

// The index after the first "\n" at or after pos, or the text length when there is none.
long nextLineStart(std::u32string_view t, long pos) {
  size_t nl = t.find(U'\n', size_t(std::max(0L, pos)));
  return nl == std::u32string_view::npos ? long(t.size()) : long(nl) + 1;
}

// The last occurrence lying wholly in [lo, hi); -1 when none.
long findBackward(std::u32string_view t, std::u32string_view what, long lo, long hi) {
  if (what.empty() || hi - lo < long(what.size())) return -1;
  // Cutting the text at hi keeps any hit wholly before hi; lo is checked afterward.
  size_t p = t.substr(0, size_t(hi)).rfind(what);
  return p != std::u32string_view::npos && long(p) >= lo ? long(p) : -1;
}

// The first occurrence lying wholly in [lo, hi); -1 when none.
long findForward(std::u32string_view t, std::u32string_view what, long lo, long hi) {
  if (what.empty() || lo < 0 || hi - lo < long(what.size())) return -1;
  size_t p = t.substr(0, size_t(hi)).find(what, size_t(lo));
  return p == std::u32string_view::npos ? -1 : long(p);
}

// A blank delimiter also finds a tab: the later hit backward, the earlier
// one forward.
long findOpening(std::u32string_view t, std::u32string_view what, long lo, long hi) {
  long hit = findBackward(t, what, lo, hi);
  // max keeps the later hit, and -1 (none) always loses.
  if (what == U" ") hit = std::max(hit, findBackward(t, U"\t", lo, hi));
  return hit;
}

long findClosing(std::u32string_view t, std::u32string_view what, long lo, long hi) {
  long hit = findForward(t, what, lo, hi);
  if (what == U" ") {
    long tab = findForward(t, U"\t", lo, hi);
    // A tab replaces the blank hit only when it comes earlier, or when there is no blank hit.
    if (tab >= 0 && (hit < 0 || tab < hit)) hit = tab;
  }
  return hit;
}

}  // namespace

std::optional<std::pair<long, long>> re_between(const re_line_text& line, long selEnd, std::u32string_view opening,
                                                std::u32string_view closing, bool include) {
  std::u32string_view t = line.text;
  selEnd = std::clamp(selEnd, 0L, long(t.size()));
  const long caretLine = lineStart(t, selEnd);
  const long open = findOpening(t, opening, caretLine, selEnd);
  long start = open < 0 ? caretLine : (include ? open : open + 1);
  // The search begins at start + 1, so the character at start can never be the closing delimiter.
  const long close = findClosing(t, closing, start + 1, nextLineStart(t, start));
  long end = close < 0 ? nextLineStart(t, start) : (include ? close + 1 : close);
  // Both ends are computed before this check. open <= 0 also rejects a hit at position 0.
  if (open <= 0 && opening != U" ") return std::nullopt;
  if (line.has_cell && line.has_cell(start, nextLineStart(t, end))) {
    if (open < 0) {
      start += 2;
    } else {
      // A value of -1 for again (no earlier hit) still moves start when start is below 2.
      long again = start >= 1 ? findOpening(t, opening, caretLine, start - 1) : -1;
      if (start - again < 3) start += 1;
      if (close < 0) end -= 3;
    }
  }
  // The cell adjustments can push start past the text or end below start, and these clamps restore
  // 0 <= start <= end <= length.
  start = std::clamp(start, 0L, long(t.size()));
  end = std::clamp(end, start, long(t.size()));
  return std::make_pair(start, end);
}

}  // namespace lexmere::text
