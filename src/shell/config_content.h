// The configuration file "config.str" and cfg_content, the file as typed
// pairs plus its verbatim lines (CFG[35]).
//
// File syntax (lines ended by CR LF, CR or LF):
//   a line whose first character is a letter and that holds "=" is a
//   setting: KEY (text before the first "=", trimmed, upper-cased) = value
//   (the rest, trimmed); a line beginning with "[" is a section line, kept
//   verbatim unless it holds " font]"; any other non-empty line is kept
//   verbatim (comments); empty lines are dropped.
//
// cfg_content is an array whose elements are pairs {KEY, typed value} or
// verbatim lines (strings), in file order. The typed values:
//   AUTOSAVE FONTSIZEMAX FONTSIZEMIN MEMOWIDTH RATE RICHEDIT VARWIDTH  VAL(value)
//   NUMERIC TOOLBAR SYSCOLORS         .T. only for exactly "ON" (upper case)
//   LOGLEVELS                         the comma-separated parts, untrimmed
//   LOOKUP                            {{table path, field}, ...} (cfg_read_lookup)
//   GUICOLORS                         the ";"-separated numbers, sized to 14
//   WINFONT CJK_FONT EXTFONT          font entries (below), gathered under the
//                                     first WINFONT pair when there is one
//   any other key                     the value, normalised (normalize_path)
//
// Font entries, by the number of ","-separated parts of the value:
//   2, the first ending in ".tbl"     DEFAULT_CJK_FONT
//   2 under EXTFONT                   {code table, font, NIL, "extfont"}
//   2                                 {code table, font}
//   3                                 {code table, font, third font}
//   5 or more                         {VAL(first), CJK table, font, character
//                                     table, character set name}
//   1 or 4                            no entry
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::shell {

// NORMALIZE_PATH: "." becomes the current directory; anything else stays.
std::string normalize_path(std::string_view value);
// A path value completed by a base directory: empty values and values
// holding ":" stay; absolute values ("/" or a backslash first) stay; any
// other value gets the base and a "/" (none when the base ends in one) in
// front. Backslashes become "/".
std::string resolve_path(std::string_view base, std::string_view value);
// The directory of the configuration file read (CFG[34]) without its final
// "/"; the current directory when none was read.
std::string cfg_base_dir();

// CFGREADLOOKUP: "table[,field];table[,field]..." as {{table path, field}}.
xb::Item cfg_read_lookup(std::string_view value);

// The font entry of one font line; NIL when the line makes none.
xb::Item cfg_font_entry(std::string_view key, std::string_view value);

// CFG_LINES_TO_CONTENT: appends the pairs and verbatim lines of lines to
// content (an array item).
void cfg_lines_to_content(const std::vector<std::string>& lines, xb::Item& content);

// The public DEFAULT_STD_FONT and DEFAULT_CJK_FONT (made by the defaults
// step; NIL before).
xb::Item default_std_font();
xb::Item default_cjk_font();
// Creates both public variables with their values.
void make_default_fonts();

// The dialect's VAL() of a text (the run time's when registered).
xb::Item val_of(std::string_view text);

}  // namespace lexmere::shell
