// The check every command that writes a file the user names makes before it
// writes: the target must not be the file it reads nor one of the files that
// go with that table (heap, memo, metadata, index, structure). The files
// themselves are compared (device and inode), so "./s1.dbf", "S1.DBF" where
// only s1.dbf exists, or a symbolic link to the source are caught as well as
// the plain name.
#pragma once

#include <string>
#include <string_view>

namespace xb::rdd {

// What a name stands for: one file, or a table with the files beside it
// that share its stem (.var, .vdx, .dbt, .fpt, .inf, .ntx, .struct).
enum class FileKind { File, Table };

// "" when writing target leaves every file of source alone; else the message
// that refuses the write. A file that does not exist yet clashes with
// nothing.
std::string targetClash(std::string_view source, FileKind sourceKind, std::string_view target,
                        FileKind targetKind);

// Whether two names stand for one existing file, by the same comparison.
bool sameFile(std::string_view a, std::string_view b);

}  // namespace xb::rdd
