// Unique names for the temporary files of the table commands, made in the
// folder of the file they stand in for, so that the final rename never
// crosses file systems and never takes a user's file.
#pragma once

#include <string>
#include <vector>

namespace lexmere::db {

// Creates a new empty file named folder + prefix + six random characters +
// suffix; answers its path, or "" when no file can be created there.
std::string create_unique_file(const std::string& folder, const std::string& prefix, const std::string& suffix);

// Creates a unique table name in the folder: a new empty file stem + ".dbf"
// for which none of the companion names (stem + each extension) exists.
// Answers the stem (with its folder), or "" when none can be made.
std::string create_unique_table(const std::string& folder, const std::string& prefix,
                                const std::vector<std::string>& companions);

// Copies a file through a unique temporary file beside the target, which
// then takes the target's name (an older target is replaced in one step).
bool copy_file_safely(const std::string& from, const std::string& to);

}  // namespace lexmere::db
