// Searching, removing and cutting bytes of a text.
#include <algorithm>

#include "text/string_functions.h"

namespace lexmere::text {

// Copies text without each non-overlapping occurrence of item, resuming past each hit, so "aaa"
// minus "aa" gives "a". An empty item returns the text unchanged.
std::string remove_all(std::string_view text, std::string_view item) {
  if (item.empty()) return std::string(text);
  std::string out;
  size_t from = 0;
  for (size_t hit; (hit = text.find(item, from)) != std::string_view::npos; from = hit + item.size())
    out.append(text.substr(from, hit - from));
  out.append(text.substr(from));
  return out;
}

// Removes the list items in list order, so one removal can form a match for a later item: "abc"
// with list "b,ac" gives "ac" and then "". An empty delimiter, or a list that starts with it,
// returns text unchanged.
std::string extract(std::string_view text, std::string_view list, std::string_view delimiter) {
  std::string out(text);
  if (delimiter.empty() || list.starts_with(delimiter)) return out;
  size_t at = 0;
  while (at <= list.size()) {
    size_t end = list.find(delimiter, at);
    if (end == std::string_view::npos) end = list.size();
    std::string_view item = list.substr(at, end - at);
    if (item.empty()) break;  // an empty item ends the list
    out = remove_all(out, item);
    at = end + delimiter.size();
  }
  return out;
}

// Bytes 1-7 select a font. After one, bytes from 0x80 pair up until a byte below 0x80 appears. A
// pair whose key (the font byte plus the pair) occurs in list becomes commas in the same-length
// copy, and so does the font byte when it sits directly before that pair.
std::string extr_dbcs(std::string_view text, std::string_view list) {
  std::string out(text);
  unsigned char font = 0;
  bool after_selector = false;
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b >= 1 && b <= 7) {
      font = b;
      after_selector = true;
      ++i;
      continue;
    }
    if (font && b >= 0x80 && i + 1 < text.size()) {
      const char key[3] = {static_cast<char>(font), text[i], text[i + 1]};
      if (list.find(std::string_view(key, 3)) != std::string_view::npos) {
        out[i] = out[i + 1] = ',';
        if (after_selector) out[i - 1] = ',';
      }
      i += 2;
    } else {
      if (b < 0x80) font = 0;
      ++i;
    }
    after_selector = false;
  }
  return out;
}

// Returns the 1-based position of the first byte within low..high inclusive, or 0 when there is
// none.
long charstart(std::string_view text, unsigned low, unsigned high) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned b = static_cast<unsigned char>(text[i]);
    if (b >= low && b <= high) return static_cast<long>(i + 1);
  }
  return 0;
}

// The result counts from start, not from the text's beginning: "abcabc", "c", from 4 gives 3. An
// empty sub, a start past the end or no hit gives -1.
long beginat(std::string_view text, std::string_view sub, long from) {
  if (from < 1) from = 1;
  const size_t start = static_cast<size_t>(from - 1);
  if (sub.empty() || start > text.size()) return -1;
  const size_t hit = text.find(sub, start);
  return hit == std::string_view::npos ? -1 : static_cast<long>(hit - start + 1);
}

long howmany(std::string_view text, std::string_view sub) {
  if (sub.empty()) return 0;
  long count = 0;
  // Each search resumes one byte past the last hit, so overlapping matches count: "aaa" holds "aa"
  // twice.
  for (size_t hit = text.find(sub); hit != std::string_view::npos; hit = text.find(sub, hit + 1)) ++count;
  return count;
}

std::string rdelete(std::string_view text, std::string_view set) {
  size_t end = text.size();
  while (end > 0 && set.find(text[end - 1]) != std::string_view::npos) --end;
  return std::string(text.substr(0, end));
}

// Reverses bytes, so a multibyte character comes out with its bytes in reverse order.
std::string reverse_bytes(std::string_view text) { return std::string(text.rbegin(), text.rend()); }

// Text after the last delimiter does not become a piece: "a,b,c" with "," gives "a" and "b".
std::vector<std::string> delimited_pieces(std::string_view text, std::string_view delimiter) {
  std::vector<std::string> pieces;
  if (delimiter.empty()) return pieces;
  size_t at = 0;
  for (size_t end; (end = text.find(delimiter, at)) != std::string_view::npos; at = end + delimiter.size())
    pieces.emplace_back(text.substr(at, end - at));
  return pieces;
}

// Returns empty when start is past the end, or when the delimiter is empty or absent.
std::string substr_to(std::string_view text, long start, std::string_view delimiter) {
  if (start < 1) start = 1;
  const size_t from = static_cast<size_t>(start - 1);
  if (from >= text.size() || delimiter.empty()) return {};
  const size_t end = text.find(delimiter, from);
  if (end == std::string_view::npos) return {};
  return std::string(text.substr(from, end - from));
}

// ---- bit sets ----

std::string orbit(std::string_view a, std::string_view b) {
  // The result takes the longer input's length; only the span of the shorter input is ORed in.
  std::string out(a.size() >= b.size() ? a : b);
  const std::string_view shorter = a.size() >= b.size() ? b : a;
  for (size_t i = 0; i < shorter.size(); ++i) out[i] = static_cast<char>(out[i] | shorter[i]);
  return out;
}

std::string addbit(std::string_view a, std::string_view b) {
  std::string out(a.size() >= b.size() ? a : b);
  const std::string_view shorter = a.size() >= b.size() ? b : a;
  for (size_t i = 0; i < shorter.size(); ++i) out[i] = static_cast<char>(out[i] & shorter[i]);
  return out;
}

// Bit 0 is the top bit of the first byte. Returns the first set bit after n, or 0 when there is
// none: "\x40" from -1 gives 1.
long findnext(std::string_view bits, long n) {
  const long total = static_cast<long>(bits.size()) * 8;
  for (long k = std::max(n + 1, 0L); k < total; ++k)
    if (static_cast<unsigned char>(bits[static_cast<size_t>(k / 8)]) & (0x80u >> (k % 8))) return k;
  return 0;
}

}  // namespace lexmere::text
