// Values read from UTF-8 files and databases as internal text. The text
// layer's conversion ends a text at its first NUL byte; a value from
// outside keeps every byte, so each NUL stays a NUL of the value (as it
// does when the file is read as legacy text) and the text around it is
// converted.
#pragma once

#include <string>
#include <string_view>

namespace lexmere::procs {

// Appends the internal text of a UTF-8 value to out.
void utf8_value_to_lxm(std::string_view utf8, std::string& out);

std::string utf8_value_to_lxm(std::string_view utf8);

}  // namespace lexmere::procs
