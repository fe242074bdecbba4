#include "text/like_scan.h"

#include <cstring>

namespace lexmere::text {
namespace {

using uchar = unsigned char;
constexpr size_t npos = static_cast<size_t>(-1);

bool g_whole_word = false;
uchar g_alike_one = '?';
uchar g_alike_many = '*';

bool is_selector(uchar b) { return b >= 1 && b <= 7; }

// A style code: a backslash and one of B C H I L U Z in either case.
bool style_code_at(std::string_view t, size_t i) {
  if (i + 1 >= t.size() || t[i] != '\\') return false;
  switch (t[i + 1]) {
    case 'B': case 'b': case 'C': case 'c': case 'H': case 'h': case 'I': case 'i':
    case 'L': case 'l': case 'U': case 'u': case 'Z': case 'z':
      return true;
    default:
      return false;
  }
}

// What whole-word mode takes for part of a word: 0x41 and above except the
// backslash (so every legacy letter and font byte counts).
bool letter_like(uchar b) { return b >= 0x41 && b != '\\'; }

// How many bytes the character at t[i] takes for a one-wildcard.
size_t char_width(std::string_view t, size_t i, const ScanOptions& o) {
  if (o.markup && is_selector(static_cast<uchar>(t[i])) && i + 2 < t.size()) return 3;
  return 1;
}

// Tries a match that starts at t[s]. On success *last is the index of its
// last byte. The many-wildcard keeps one fall-back point: when the pattern
// after it fails, the run takes one more character and the rest is tried
// again (the classic glob walk, which finds the shortest run).
bool match_at(std::string_view p, std::string_view t, size_t s, const ScanOptions& o, size_t* last) {
  const size_t np = p.size(), nt = t.size();
  size_t pi = 0, ti = s;
  size_t star_p = npos, star_t = 0;
  bool begun = false, consumed = false;
  size_t last_byte = 0;
  while (pi < np) {
    if (o.markup && style_code_at(t, ti)) {
      ti += 2;
      continue;
    }
    const uchar pc = static_cast<uchar>(p[pi]);
    if (pc == o.many) {
      begun = true;
      if (pi + 1 == np) {  // a final run: up to the run stop
        while (ti < nt) {
          if (o.markup && style_code_at(t, ti)) {
            ti += 2;
            continue;
          }
          const uchar b = static_cast<uchar>(t[ti]);
          if (o.run_stop[b] || o.barrier[b]) break;
          ti += char_width(t, ti, o);
          last_byte = ti - 1;
          consumed = true;
        }
        ++pi;
        break;
      }
      star_p = ++pi;
      star_t = ti;
      continue;
    }
    if (ti < nt) {
      // An equal byte first, then an ignorable byte, then the one-wildcard:
      // "p?t" matches "p-o-t" when the hyphen is ignorable.
      const uchar tb = static_cast<uchar>(t[ti]);
      if (!o.barrier[tb]) {
        size_t width = 0;
        if (tb == pc) {
          width = 1;
        } else if (begun && o.ignorable[tb]) {
          ++ti;
          continue;
        } else if (pc == o.one) {
          width = char_width(t, ti, o);
        }
        if (width) {
          ti += width;
          last_byte = ti - 1;
          consumed = begun = true;
          ++pi;
          continue;
        }
      }
    }
    // No way on: the last many-wildcard takes one more character.
    if (star_p == npos || star_t >= nt) return false;
    if (o.markup && style_code_at(t, star_t)) {
      star_t += 2;
    } else {
      const uchar b = static_cast<uchar>(t[star_t]);
      if (o.run_stop[b] || o.barrier[b]) return false;
      star_t += char_width(t, star_t, o);
    }
    ti = star_t;
    pi = star_p;
  }
  if (!consumed) return false;
  *last = last_byte;
  return true;
}

}  // namespace

ByteSet byte_set(std::string_view bytes) {
  ByteSet set{};
  for (char c : bytes) set[static_cast<uchar>(c)] = true;
  return set;
}

ScanMatch wild_scan(std::string_view p, std::string_view t, const ScanOptions& o) {
  if (p.empty()) return {};
  const uchar first = static_cast<uchar>(p[0]);
  const bool literal_first = first != o.many && first != o.one;
  for (size_t s = 0; s < t.size(); ++s) {
    if (literal_first) {
      const void* hit = std::memchr(t.data() + s, first, t.size() - s);
      if (!hit) break;
      s = static_cast<size_t>(static_cast<const char*>(hit) - t.data());
    }
    // Neither the backslash of a style code nor its letter starts a match.
    if (o.markup && (style_code_at(t, s) || (s > 0 && style_code_at(t, s - 1)))) continue;
    size_t last = 0;
    if (!match_at(p, t, s, o, &last)) continue;
    if (o.whole_word) {
      while (last + 1 < t.size() && o.ignorable[static_cast<uchar>(t[last + 1])]) ++last;
      const bool letter_before =
          s > 0 && letter_like(static_cast<uchar>(t[s - 1])) && !(s >= 2 && t[s - 2] == '\\');
      const bool letter_after = last + 1 < t.size() && letter_like(static_cast<uchar>(t[last + 1]));
      if (letter_before || letter_after) continue;
    }
    return {static_cast<long>(s + 1), static_cast<long>(last + 1)};
  }
  return {};
}

ScanOptions sat_options(std::string_view ignorables, int many, int one, int run_stop) {
  ScanOptions o;
  o.many = many;
  o.one = one;
  if (run_stop >= 0 && run_stop <= 255) o.run_stop[static_cast<size_t>(run_stop)] = true;
  o.ignorable = byte_set(ignorables);
  o.markup = true;
  return o;
}

ScanMatch sat(std::string_view pattern, std::string_view text, std::string_view ignorables, int many, int one,
              int run_stop) {
  ScanOptions o = sat_options(ignorables, many, one, run_stop);
  o.whole_word = g_whole_word;
  return wild_scan(pattern, text, o);
}

void sat_set_mode(bool whole_word) { g_whole_word = whole_word; }
bool sat_mode() { return g_whole_word; }

ScanMatch atlike(std::string_view pattern, std::string_view text, int limit) {
  ScanOptions o;
  o.many = g_alike_many;
  o.one = g_alike_one;
  for (int b = 0; b <= limit && b <= 255; ++b) o.barrier[static_cast<size_t>(b)] = true;
  o.run_stop = o.barrier;
  return wild_scan(pattern, text, o);
}

void set_alike(std::string_view one, std::string_view many) {
  if (!one.empty()) g_alike_one = static_cast<uchar>(one[0]);
  if (!many.empty()) g_alike_many = static_cast<uchar>(many[0]);
}

}  // namespace lexmere::text
