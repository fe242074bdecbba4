// Like matching: the loose comparison that search commands use. The user
// types a form without diacritics, in any case, with wildcards; it matches
// stored forms that carry accents, hyphens and other ignorable marks.
//
// Ignorable characters come from two public lists: _EXTSEQ (plain bytes,
// comma-separated; the configuration's EXTRACT key) and GR_EXTSEQ
// (two-byte characters of font runs, each written as selector and two
// bytes). A diacritic typed in the pattern stops being ignorable for that
// pattern, so that it must match.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/like_scan.h"

namespace lexmere::text {

struct LikeSettings {
  unsigned char many = '@';     // matches a run of characters within a word
  unsigned char one = '?';      // matches one character
  int run_stop = ' ';           // a many-wildcard run cannot cross this byte
  bool case_insensitive = true; // fold case and skip ignorables
};
LikeSettings& like_settings();

// SETLIKE: new wildcards (an empty text keeps one) and run stop, also for
// ATLIKE.
void set_like(std::string_view one, std::string_view many, int run_stop);
bool has_wild(std::string_view text);

// ALIKE: the first match of pattern in text (1-based start and end; start
// 0 when none). Without a wildcards flag, wildcards count when the pattern
// holds one.
ScanMatch alike(std::string_view pattern, std::string_view text, std::optional<bool> wildcards = std::nullopt);
// WORDLIKE: a match standing as a whole word. After a match inside a word
// the text is cut behind it and the search goes on; the result is the
// position in the text as cut then (0 when none).
long wordlike(std::string_view pattern, std::string_view text);
// CURCASE: without the _EXTSEQ items; upper case when matching ignores case.
std::string curcase(std::string_view text);

// The public lists.
std::string ext_seq();     // _EXTSEQ as a comma-separated text
std::string gr_ext_seq();  // GR_EXTSEQ
void fill_gr_seq(std::string_view list);

}  // namespace lexmere::text
