// Path names as the text utilities take them apart and put them together.
// Inside the program "/" separates folders; backslashes from stored data are
// read as "/"; there are no drive letters ("C:" in stored data is dropped).
#pragma once

#include <string>
#include <string_view>

namespace lexmere::text {

// Without the extension (from the last "." that no separator follows).
std::string strip_file_ext(std::string_view path);
// The part after the last "/" or "\", else after the first ":", else the
// path; "" when it ends with a separator.
std::string strip_file_path(std::string_view path);
// An absolute path of file in directory: a file that starts with a
// separator keeps it, preceded by the part of the directory before the
// file's first folder when the directory holds that folder.
std::string add_path(std::string_view file, std::string_view directory);
// name completed by base: an absolute name stays as it is, any other gets
// the base and a "/" in front.
std::string rel_path(std::string_view base, std::string_view name);
// The file-name part in lower case.
std::string file_lower(std::string_view path);
// The program's own path (full) or file name.
std::string app_name(bool full);

}  // namespace lexmere::text
