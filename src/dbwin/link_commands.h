// The commands built on the link resolver: following a link mark, looking
// a word up in the configured dictionaries (Consult), finding a family's
// parent file, and deleting a record with the records it links to.
#pragma once

#include <string>
#include <string_view>

namespace lexmere::dbwin {

// PARENTFILE(table): the parent family file of an etymological table: its
// metadata key PROTO, else the FAMILY of the first record of the table's
// "1" file ("indoeuet" -> "indoeu1.dbf") plus "et.dbf", else the user's
// answer. A result that exists is stored as the table's PROTO. "" when
// unknown.
std::string parent_file(const std::string& table);

// The text without the given single bytes and style codes (\B \b \I \i \U
// \u \C \c); characters of a font run are never split.
std::string strip_for_lookup(std::string_view text, std::string_view bytes);

// Registers LXHYPERLINK, LXCONSULT, LXCONSULTBARS, PARENTFILE and
// LXDELETELINKED.
void register_link_command_functions();

}  // namespace lexmere::dbwin
