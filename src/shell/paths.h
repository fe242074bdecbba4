// Native path functions of the shell: where the program and its start
// directory are, full paths, extensions, base names, whether two names
// denote one table, existence tests that know the implied ".dbf", and
// private temporary paths.
//
// Inside the program "/" separates folders; a backslash that comes from
// stored data is read as "/" too. File names keep their case; when a name
// does not exist as written, an existing file whose name differs only in
// letter case is found instead. The file names of scripts and of native
// code share one encoding (UTF-8), so the code-page conversions are the
// identity.
#pragma once

#include <string>
#include <string_view>

namespace lexmere::shell {

// ---- the installation ----

// Full path of the program file (EXENAME).
std::string program_file();
// Folder of the program file, ending in "/" (LXMPATH).
std::string program_dir();
// The current directory without a final "/" ("/" for the root).
std::string current_dir();
// The start directory: the current directory followed by "/" (INIT_DIR).
std::string start_dir();

// ---- names ----

// Backslashes turned into "/".
std::string path_slashes(std::string_view path);
// Full path with "." and ".." resolved lexically ("" for "").
std::string path_get_full(std::string_view path);
// True when a "." stands in the last component.
bool path_has_extension(std::string_view path);
// Replaces the extension of the last component by ext (with its leading
// ".") or appends ext when there is none.
void path_set_extension(std::string& path, std::string_view ext);
// The part after the last "/" or backslash.
std::string path_basename(std::string_view path);
// The directory part including its final separator; "" when there is none.
std::string path_dirname(std::string_view path);
// Whether two names denote one table: equal full paths, or equal once
// ".dbf" is appended to one of them (compared without regard to case).
bool path_same_table(std::string_view a, std::string_view b);
// Whether two paths end their directory part at the same place with equal
// directories (ASCII case ignored).
bool path_same_dir(std::string_view a, std::string_view b);

// ---- existence ----

// The name of the existing file or folder that path denotes: path itself
// when it exists, else the first entry whose components match without
// regard to case. "" when there is none.
std::string path_find_existing(std::string_view path);
bool path_exists(std::string_view path);
// True when the file exists as named (out = that name) or with ".dbf"
// appended (out = that name). Names with "*" or "?" never exist.
bool path_table_exists(std::string_view name, std::string* out = nullptr);

// Creates every missing folder of path (its last component included);
// false when a folder cannot be created.
bool make_dirs(std::string_view path);

// ---- temporary files ----

// The process's private temporary folder (made once with mkdtemp, removed
// at exit when empty), ending in "/".
std::string temp_dir();
// The private temporary folder + name.
std::string path_temp(std::string_view name);
// path_temp of the base name of path with its extension replaced.
std::string path_temp_with_extension(std::string_view path, std::string_view ext);
// A file of the private temporary folder that only this run of the program
// uses (a report shown in a frame) is removed when the program ends, before
// the folder. Paths outside the folder are never removed.
void temp_remove_at_exit(std::string_view path);

// ---- encodings (identity: file names are UTF-8 on both sides) ----

std::string utf8_to_ansi(std::string_view text);
std::string ansi_to_utf8(std::string_view text);
std::u16string ansi_to_wide(std::string_view text);
std::string wide_to_ansi(std::u16string_view text);

// ASCII lower case, for comparisons of names.
std::string lower_ascii(std::string_view s);
bool equals_nocase(std::string_view a, std::string_view b);
bool ends_with_nocase(std::string_view s, std::string_view suffix);

}  // namespace lexmere::shell
