// Replacing a file's whole contents without a moment in which the old
// contents are lost: a temporary file in the same folder is written,
// flushed and renamed over the old one.
#pragma once

#include <string>
#include <string_view>

namespace lexmere::shell {

// False when the file cannot be written; the old file is then untouched.
bool replace_file(const std::string& path, std::string_view data);

}  // namespace lexmere::shell
