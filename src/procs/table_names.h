// How the table procedures read the names they are given: a file name
// without its extension, and a comma-separated list of field names.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lexmere::procs {

// The name without the extension of its file-name part (if any).
std::string without_extension(const std::string& name);
bool has_extension(const std::string& name);
// The names between commas, trimmed and upper-cased; empty ones dropped.
std::vector<std::string> field_name_list(const std::string& list);

// The two tables of a procedure that makes a new table from another.
struct SourceAndTarget {
  std::string source;  // the table file found
  std::string target;  // the new table's name, ".dbf" added when it had no extension
};
// file without its extension plus ".dbf" must exist ("File %s doesn't
// exist!"); target must be given ("No target file specified!") and must not
// exist with or without ".dbf": exists_message(target as given, target
// with ".dbf") is then told. Nothing when a check failed (told to the user).
std::optional<SourceAndTarget> source_and_target(
    const std::string& file, const std::string& target,
    const std::function<std::string(const std::string&, const std::string&)>& exists_message);

}  // namespace lexmere::procs
