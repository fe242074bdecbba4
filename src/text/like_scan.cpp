#include "text/like_scan.h"

#include <cstring>
#include <utility>
#include <vector>

namespace lexmere::text {
namespace {

using uchar = unsigned char;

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

// One search of a pattern in a text. A many-wildcard tries its runs from
// the shortest up; each run ends before a run-stop or barrier byte, and
// never just behind the backslash of a style code.
//
// Whether the rest of the pattern matches after a many-wildcard entered at
// text position ti (once something has been matched) depends on ti alone,
// not on where the match began. And when it fails from ti, it fails from
// every later position of the same run too, since their runs are part of
// ti's. So each many-wildcard remembers the stretch where it failed last,
// and the start positions of a search share it: no run is tried twice.
class Search {
 public:
  Search(std::string_view p, std::string_view t, const ScanOptions& o) : p_(p), t_(t), o_(o), failed_(buffer()) {
    failed_.assign(p.size(), {0, 0});
  }

  // A match that starts at t[s]; *last is the index of its last byte.
  bool match_from(size_t s, size_t* last) { return match(0, s, false, false, 0, last); }

  // The end of the run that starts at i: the first run-stop or barrier byte.
  size_t run_end(size_t i) const {
    while (i < t_.size() && !stops(static_cast<uchar>(t_[i]))) ++i;
    return i;
  }

 private:
  bool stops(uchar b) const { return o_.run_stop[b] || o_.barrier[b]; }

  bool match(size_t pi, size_t ti, bool begun, bool consumed, size_t last_byte, size_t* last) {
    const size_t np = p_.size(), nt = t_.size();
    while (pi < np) {
      if (o_.markup && style_code_at(t_, ti)) {
        ti += 2;
        continue;
      }
      const uchar pc = static_cast<uchar>(p_[pi]);
      if (pc == o_.many) {
        if (pi + 1 == np) {  // a final run: up to the run stop
          while (ti < nt) {
            if (o_.markup && style_code_at(t_, ti)) {
              ti += 2;
            } else if (stops(static_cast<uchar>(t_[ti]))) {
              break;
            } else {
              last_byte = ti++;
              consumed = true;
            }
          }
          break;
        }
        return run(pi, ti, consumed, last_byte, last);
      }
      if (ti >= nt) return false;
      // An equal byte first, then an ignorable byte, then the one-wildcard:
      // "p?t" matches "p-o-t" when the hyphen is ignorable.
      const uchar tb = static_cast<uchar>(t_[ti]);
      if (o_.barrier[tb]) return false;
      size_t width = 0;
      if (tb == pc) {
        width = 1;
      } else if (begun && o_.ignorable[tb]) {
        ++ti;
        continue;
      } else if (pc == o_.one) {
        width = char_width(t_, ti, o_);
      } else {
        return false;
      }
      ti += width;
      last_byte = ti - 1;
      consumed = begun = true;
      ++pi;
    }
    if (!consumed) return false;
    *last = last_byte;
    return true;
  }

  // The runs of the many-wildcard at p[pi], entered at t[ti].
  bool run(size_t pi, size_t ti, bool consumed, size_t last_byte, size_t* last) {
    std::pair<size_t, size_t>& failed = failed_[pi];
    if (consumed && ti >= failed.first && ti < failed.second) return false;
    const size_t end = run_end(ti);
    for (size_t k = ti;; ++k) {
      const bool style_letter = o_.markup && k > 0 && style_code_at(t_, k - 1);
      if (!style_letter && match(pi + 1, k, true, consumed, last_byte, last)) return true;
      if (k >= end) break;
      last_byte = k;
      consumed = true;
    }
    if (consumed) failed = {ti, end};
    return false;
  }

  using Stretches = std::vector<std::pair<size_t, size_t>>;
  // One buffer for every search: a search runs to its end before another
  // begins.
  static Stretches& buffer() {
    static Stretches b;
    return b;
  }

  std::string_view p_, t_;
  const ScanOptions& o_;
  Stretches& failed_;  // per pattern position: where its runs failed last
};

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
  const bool leading_run = first == o.many && p.size() > 1;
  Search search(p, t, o);
  for (size_t s = 0; s < t.size(); ++s) {
    if (literal_first) {
      const void* hit = std::memchr(t.data() + s, first, t.size() - s);
      if (!hit) break;
      s = static_cast<size_t>(static_cast<const char*>(hit) - t.data());
    }
    // Neither the backslash of a style code nor its letter starts a match.
    if (o.markup && (style_code_at(t, s) || (s > 0 && style_code_at(t, s - 1)))) continue;
    size_t last = 0;
    if (!search.match_from(s, &last)) {
      // A leading many-wildcard that found nothing from s finds nothing
      // from the rest of its run either.
      if (leading_run) {
        const size_t end = search.run_end(s);
        if (end > s) s = end - 1;
      }
      continue;
    }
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
