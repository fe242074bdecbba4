// The native wildcard scanners behind like matching: SAT, which knows the
// markup of lxm_text (style codes, font selectors, ignorable bytes), and the
// plain ATLIKE.
#pragma once

#include <array>
#include <string_view>

namespace lexmere::text {

using ByteSet = std::array<bool, 256>;

// A byte set of every byte of a string.
ByteSet byte_set(std::string_view bytes);

// Where a match lies: 1-based first and last byte; start 0 when none.
struct ScanMatch {
  long start = 0;
  long end = 0;
};

struct ScanOptions {
  int many = -1;            // the many-wildcard byte; -1 for none
  int one = -1;             // the one-wildcard byte; -1 for none
  ByteSet run_stop{};       // bytes a many-wildcard run cannot cross
  ByteSet barrier{};        // bytes that can be no part of a match
  ByteSet ignorable{};      // text bytes skipped once a match has begun
  bool markup = false;      // skip style codes; a selector and its two bytes are one character
  bool whole_word = false;  // the match must stand between word boundaries
};

// The first match of pattern in text. A many-wildcard takes the shortest
// run that lets the rest of the pattern match (at the end of the pattern,
// the run up to the run stop); it never takes a run-stop byte. An empty
// pattern matches nowhere.
ScanMatch wild_scan(std::string_view pattern, std::string_view text, const ScanOptions& options);

// The options of SAT: ignorables as a byte list, wildcards as bytes (-1 for
// none), run stop as a byte; markup on; whole-word mode off.
ScanOptions sat_options(std::string_view ignorables, int many = -1, int one = -1, int run_stop = ' ');
// SAT with its arguments (as sat_options takes them). Whole-word mode is
// the one that sat_set_mode set.
ScanMatch sat(std::string_view pattern, std::string_view text, std::string_view ignorables, int many = -1,
              int one = -1, int run_stop = ' ');

// Whole-word mode of SAT (the Find dialog sets it).
void sat_set_mode(bool whole_word);
bool sat_mode();

// ATLIKE: the wildcards are those SETALIKE stored ("?" and "*" at start); a
// text byte at or below limit can be no part of a match.
ScanMatch atlike(std::string_view pattern, std::string_view text, int limit);
// SETALIKE: the first byte of each (an empty text keeps the wildcard).
void set_alike(std::string_view one, std::string_view many);

}  // namespace lexmere::text
