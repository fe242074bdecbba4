#include "text/re_search.h"

#include <algorithm>
#include <set>

#include "text/like_match.h"

namespace lexmere::text {

namespace {

std::string g_lastSearchText;

bool isSelector(unsigned char b) { return b >= 1 && b <= 7; }

bool allBlanks(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The like matcher follows the search's case rule while it runs.
class CaseRule {
 public:
  explicit CaseRule(bool matchCase) : saved_(like_settings().case_insensitive) {
    like_settings().case_insensitive = !matchCase;
  }
  ~CaseRule() { like_settings().case_insensitive = saved_; }

 private:
  bool saved_;
};

struct Window {
  long size, step;
};

Window windowFor(long needleLength) {
  long size = std::max(kReSearchWindow, 20 * needleLength);
  return {size, size - 10 * needleLength};
}

// The styles a marked-up text opens with: behind leading blanks, each
// style code (a backslash and one of "BCHIKLUX") turns its style on
// (capital) or off; the set of styles on, as capitals.
std::string leadingStyles(std::string_view text) {
  static constexpr std::string_view kStyleLetters = "BCHIKLUX";
  std::string on;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    if (text[i] != '\\' || i + 1 >= text.size()) break;
    const char letter = text[i + 1];
    const char upper = char(letter & ~0x20);
    if (kStyleLetters.find(upper) == std::string_view::npos) break;
    const size_t at = on.find(upper);
    if (letter == upper && at == std::string::npos) on += upper;
    if (letter != upper && at != std::string::npos) on.erase(at, 1);
    i += 2;
  }
  std::sort(on.begin(), on.end());
  return on;
}

// Step 1 for the match at or behind `from` (an offset into the window's
// text): the matched piece as marked-up text, in the needle's font, and the
// offset of the match; nothing without a match.
std::optional<std::pair<std::string, size_t>> matchedPiece(std::string_view windowText, size_t from,
                                                           std::string_view needle, bool wildcards) {
  if (allBlanks(needle)) {
    const size_t at = windowText.find(needle, from);
    if (at == std::string_view::npos) return std::nullopt;
    return std::make_pair(std::string(needle), at);
  }
  ScanMatch m = alike(needle, windowText.substr(from), wildcards);
  if (m.start <= 0) return std::nullopt;
  const size_t at = from + size_t(m.start - 1);
  std::string_view matched = windowText.substr(at, size_t(m.end - m.start + 1));
  std::string piece;
  // The match is read in the needle's font (unless it opens with a selector itself).
  if (isSelector(static_cast<unsigned char>(needle[0])) && !isSelector(static_cast<unsigned char>(matched[0])))
    piece += needle[0];
  piece += matched;
  return std::make_pair(std::move(piece), at);
}

// One window [start, end], searched forward: the characters the control
// shows for a match are looked for in the window and every place is
// checked against the needle's formats. When none passes, the window's
// next match (which may show other characters, as "Alpha" beside "alpha"
// without regard to case) is tried, so that a hit in the wrong style never
// hides a good one behind it.
std::optional<std::pair<long, long>> searchWindow(re_search_target& t, std::string_view needle, bool wildcards,
                                                  long start, long end) {
  const std::string windowText = t.range_markup(start, end);
  std::optional<std::u32string> chars;
  std::set<std::string> triedPieces;
  std::set<std::u32string> triedChars;
  for (size_t from = 0;;) {
    auto piece = matchedPiece(windowText, from, needle, wildcards);
    if (!piece) return std::nullopt;
    from = piece->second + 1;
    if (!triedPieces.insert(piece->first).second) continue;
    const std::u32string what = t.shown_chars(piece->first);
    if (what.empty() || !triedChars.insert(what).second) continue;
    if (!chars) chars = t.range_chars(start, end);
    for (size_t at = 0;;) {
      const size_t hit = chars->find(what, at);
      if (hit == std::u32string::npos) break;
      const long s = start + long(hit), e = s + long(what.size());
      if (re_compare_formats(t, s, e, needle, wildcards)) return std::make_pair(s, e);
      at = hit + 1;
    }
  }
}

}  // namespace

std::optional<std::pair<long, long>> re_search(re_search_target& t, std::string_view needle, bool wildcards,
                                               bool matchCase, bool backward, long start, long end) {
  CaseRule caseRule(matchCase);
  const long length = t.length();
  start = std::clamp(start, 0L, length);
  const Window w = windowFor(long(t.shown_chars(needle).size()));
  if (backward) {
    long d = end < 0 ? length : std::clamp(end, 0L, length);
    for (;;) {
      const long from = end < 0 ? 0 : std::max(0L, d - w.size);
      std::optional<std::pair<long, long>> last;
      for (long s = from;;) {
        std::optional<std::pair<long, long>> hit = searchWindow(t, needle, wildcards, s, d);
        if (!hit) break;
        last = hit;
        s = hit->first + 1;
      }
      if (last || from == 0) return last;
      d = std::max(0L, d - w.step);
    }
  }
  if (end >= 0) return searchWindow(t, needle, wildcards, start, std::clamp(end, start, length));
  for (long s = start; s < length; s += w.step)
    if (auto hit = searchWindow(t, needle, wildcards, s, std::min(length, s + w.size))) return hit;
  return std::nullopt;
}

bool re_compare_formats(re_search_target& t, long start, long end, std::string_view needle, bool wildcards) {
  const long length = t.length();
  const std::string narrow = t.range_markup(start, end);
  // A hit whose leading styles are not the needle's is not what was asked
  // for, whatever its letters: bold "alpha" is looked for in bold alone.
  if (leadingStyles(narrow) != leadingStyles(needle)) return false;
  const std::string wide = t.range_markup(std::max(0L, start - 1), std::min(length, end + 1));
  std::string_view text = narrow.empty() || (wide.size() > 1 && std::string_view(wide).substr(1).starts_with(narrow))
                              ? std::string_view(wide)
                              : std::string_view(narrow);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  static constexpr std::string_view kStyleLetters = "BCHIKLUXbchiklux";
  while (text.size() >= 2 && text[0] == '\\' && kStyleLetters.find(text[1]) != std::string_view::npos)
    text.remove_prefix(2);
  ScanMatch m = alike(needle, text, wildcards);
  if (m.start <= 0) return false;
  return !(isSelector(needle.empty() ? 0 : static_cast<unsigned char>(needle[0])) && m.start <= 1);
}

const std::string& re_search_text_get() { return g_lastSearchText; }
void re_search_text_set(std::string text) { g_lastSearchText = std::move(text); }

}  // namespace lexmere::text
