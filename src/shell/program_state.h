// Process-wide facts the start-up settles: the view-mode flag ("/V") and
// the files that depend on it.
#pragma once

#include <string>

namespace lexmere::shell {

// VIEWMODE: the flag as it was; set_view_mode changes it.
bool view_mode();
void set_view_mode(bool on);

// The start directory as INIT_PUBLICS recorded it (INIT_DIR), ending in
// "/"; the current one before that.
std::string init_dir();

// HISTFILENAME: the program directory's "history.str" in view mode, the
// start directory's otherwise.
std::string hist_file_name();

}  // namespace lexmere::shell
