// The defaults the procedure forms take from the file of the active frame
// (LXCURRENTFILE; "" without windows): LXCURRENTTEXT, LXCURRENTDBF,
// LXCURRENTMASK and LXCURRENTNONDBFMASK.
#pragma once

#include <string>

namespace lexmere::procs {

std::string current_file();
// The current file when it is not empty and not a table, else "".
std::string current_text();
// "" when the current file is a text (not empty, not a table), else the
// current file (possibly "").
std::string current_dbf();
// "*" + the file name's extension (from its last ".") + ";*"; "*" when the
// name has no ".".
std::string current_mask();
// current_mask() without "*.dbf;" (in any case).
std::string current_non_dbf_mask();

void register_current_file_functions();

}  // namespace lexmere::procs
