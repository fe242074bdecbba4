#include "text/re_search.h"

#include <algorithm>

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

// Step 1 and 2: the characters of the needle's match in the window's text;
// nothing without a match.
std::optional<std::u32string> matchedChars(re_search_target& t, std::string_view windowText, std::string_view needle,
                                           bool wildcards) {
  std::string piece;
  if (allBlanks(needle)) {
    size_t p = windowText.find(needle);
    if (p == std::string_view::npos) return std::nullopt;
    piece = std::string(needle);
  } else {
    ScanMatch m = alike(needle, windowText, wildcards);
    if (m.start <= 0) return std::nullopt;
    std::string_view matched = windowText.substr(size_t(m.start - 1), size_t(m.end - m.start + 1));
    // The match is read in the needle's font (unless it opens with a selector itself).
    if (isSelector(static_cast<unsigned char>(needle[0])) && !isSelector(static_cast<unsigned char>(matched[0])))
      piece += needle[0];
    piece += matched;
  }
  std::u32string shown = t.shown_chars(piece);
  if (shown.empty()) return std::nullopt;
  return shown;
}

// One window [start, end], searched forward.
std::optional<std::pair<long, long>> searchWindow(re_search_target& t, std::string_view needle, bool wildcards,
                                                  long start, long end) {
  const std::string windowText = t.range_markup(start, end);
  std::optional<std::u32string> what = matchedChars(t, windowText, needle, wildcards);
  if (!what) return std::nullopt;
  const std::u32string chars = t.range_chars(start, end);
  for (size_t from = 0;;) {
    size_t hit = chars.find(*what, from);
    if (hit == std::u32string::npos) return std::nullopt;
    long s = start + long(hit), e = s + long(what->size());
    if (re_compare_formats(t, s, e, needle, wildcards)) return std::make_pair(s, e);
    from = hit + 1;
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
