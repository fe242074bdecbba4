/*
 * Holds the view-mode flag, and derives the start directory (from INIT_DIR) and the history file's
 * path.
 */
#include "shell/program_state.h"

#include "runtime/core/memvar.h"
#include "shell/paths.h"

namespace lexmere::shell {

namespace {
bool g_viewMode = false;
}

bool view_mode() { return g_viewMode; }
void set_view_mode(bool on) { g_viewMode = on; }

std::string init_dir() {
  xb::MemvarObj* v = xb::memvar::find("INIT_DIR");
  // A missing, non-string or empty INIT_DIR falls back to start_dir().
  if (v && v->value.isString() && !v->value.asString().empty()) return v->value.asString();
  return start_dir();
}

std::string hist_file_name() { return (view_mode() ? program_dir() : init_dir()) + "history.str"; }

}  // namespace lexmere::shell
