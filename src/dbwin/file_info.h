// The File info command's summary of the current table (LXFILEINFO): the
// file's name, date, time and size, and for a DBF table its heap and memo
// sizes, field and record counts, filter, index and the window's last
// search text. Every line ends with CR LF; numbers have no blanks or
// decimals.
#pragma once

#include <string>

namespace lexmere::dbwin {

// The text; "No file open" when the current work area holds no table.
std::string file_info_text(long window);

void register_file_info_functions();

}  // namespace lexmere::dbwin
