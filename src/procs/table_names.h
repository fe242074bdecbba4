// How the table procedures read the names they are given: a file name
// without its extension, and a comma-separated list of field names.
#pragma once

#include <string>
#include <vector>

namespace lexmere::procs {

// The name without the extension of its file-name part (if any).
std::string without_extension(const std::string& name);
bool has_extension(const std::string& name);
// The names between commas, trimmed and upper-cased; empty ones dropped.
std::vector<std::string> field_name_list(const std::string& list);

}  // namespace lexmere::procs
