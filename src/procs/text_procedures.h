// The procedures that set or index plain texts of the internal 8-bit text.
// Each tells the user what went wrong (user_message.h) and leaves an
// existing target as it was when it fails.
#pragma once

#include <string>

namespace lexmere::procs {

// COLUMNS: the source's lines set side by side in columns, page by page:
// each page shows `columns` consecutive blocks of `page_length` lines, every
// cell preceded by 0x14 and padded or cut to page_width / columns bytes.
bool columns(const std::string& source, const std::string& target, long columns, long page_width, long page_length);

void register_text_procedures();

}  // namespace lexmere::procs
