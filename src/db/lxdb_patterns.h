// The three regular expressions of the database layer, compiled once by
// LXDB_INIT$ at start-up through HB_REGEXCOMP and matched through HB_REGEX
// and HB_REGEXSPLIT (PCRE2, bytes, case-sensitive):
//
// | pattern      | text                                            | used for                    |
// |--------------|-------------------------------------------------|-----------------------------|
// | line break   | \r?\n                                           | splitting .inf files        |
// | old link     | ^\\X([0-9A-Z])(.*?)(<(\d+)>)?(.*?)\\x           | "\X" kind text "\x" marks   |
// | new link     | ^\\X<((\d+)(\.(\d+))?|(\D[^>]*|))>(.*?)\\x      | "\X<slot.rec>" text "\x"    |
//
// In the link patterns "\\X" and "\\x" are an escaped backslash followed by
// the letter: marked-up text opens a link with the two bytes "\X" and
// closes it with "\x" (neither is a PCRE escape here).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::db {

enum class LxdbPattern { LineBreak, OldLinkMark, NewLinkMark };

// The pattern's text, as compiled.
std::string_view lxdb_pattern_text(LxdbPattern p);

// LXDB_INIT$: compiles the three patterns (again).
void lxdb_init();

// The first match of a pattern: the whole match and every group ("" for a
// group that took no part); empty when the text does not match. Compiles
// the patterns first when LXDB_INIT$ has not run.
std::vector<std::string> lxdb_match(LxdbPattern p, std::string_view text);

// The pieces of a text between the matches of a pattern.
std::vector<std::string> lxdb_split(LxdbPattern p, std::string_view text);

// Registers LXDB_INIT$.
void register_lxdb_init();

}  // namespace lexmere::db
