// The record templates that printing makes itself: one listing the visible
// fields, one for etymological word lists, and a word list's heading.
#pragma once

#include <string>

#include "dbwin/db_table.h"

namespace lexmere::dbwin {

// Two line breaks; with numbers "\BRecord number [#]:\b" and a line break;
// then per visible field 0x12, its title left-justified in 10 characters,
// a tab and "[NAME]", inside "[?NAME:...]" unless empty fields print too.
std::string print_fields_template(DbTable& table, bool empty, bool numbers);
// "[NUMBER]. [^WORD]", each language field with its root number, grouped
// forms after " / ", and the notes fields under "References and notes:".
std::string print_default_template(DbTable& table);
// "100-wordlist for: [NAME]." and the date of the text version, then the
// table's free text.
std::string print_wordlist_header(DbTable& table);

}  // namespace lexmere::dbwin
