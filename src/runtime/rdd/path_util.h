// File names of tables, memo and index files.
#pragma once

#include <string>
#include <string_view>

namespace xb::rdd {

// Backslashes of stored names become "/"; a relative name is taken in the
// SET DEFAULT folder when one is set.
std::string normalisePath(std::string_view path);
// Adds ext (".dbf") when the file-name part has no extension.
std::string withDefaultExtension(std::string_view path, std::string_view ext);
// Replaces the extension of the file-name part (or adds it).
std::string replaceExtension(std::string_view path, std::string_view ext);
// The file-name part without folder and extension.
std::string fileStem(std::string_view path);
// The folder part with its trailing "/", or "".
std::string folderOf(std::string_view path);
// The existing file of that name; when the exact name is missing, a file of
// the folder whose name matches without regard to case; else the name.
std::string findExisting(const std::string& path);
bool fileExists(const std::string& path);

}  // namespace xb::rdd
