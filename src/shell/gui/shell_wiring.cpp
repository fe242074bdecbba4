/*
 * Fills the shell service table with lambdas that forward to the shell's history and view-mode
 * functions, and hands the shell three callbacks into the frames: rebuilding the menus after an
 * addition, the active frame's rectangle, and flushing the frames. connectShell must run before
 * the frames use the services.
 */
#include "shell/gui/shell_wiring.h"

#include "shell/gui/config_reactions.h"
#include "shell/gui/frame_table.h"
#include "shell/gui/gui_startup.h"
#include "shell/gui/script_calls.h"
#include "shell/gui/shell_services.h"
#include "shell/history.h"
#include "shell/program_state.h"
#include "shell/startup.h"

namespace lexmere::gui {

void flushFrames() {
  for (auto& f : frames::all()) {
    if (f->isDatabase())
      callScript("LXUSE");
    else if (f->isText())
      ui::send(f->view, ui::kMsgCommand, ui::commandParam(ID_SAVE, 0), 0);
  }
}

void connectShell() {
  auto& s = shellServices();
  s.historyAddPath = [](std::string_view p) { shell::history_add_path(p); };
  s.historySkipNext = [] { shell::history_skip_next(); };
  s.historyRemove = [](std::string_view p) { shell::history_remove(p); };
  s.historyClearFiles = [] { shell::history_clear_files(); };
  s.historyMenuList = [](bool labels, std::string_view order) { return shell::history_menu_list(labels, order); };
  s.historyWrite = [] { return shell::history_write(); };
  s.viewMode = [] { return shell::view_mode(); };
  shell::history_set_added_listener([] { frames::rebuildMenus(); });
  // The rectangle is passed as top, left, bottom, right; with no active frame nothing is given,
  // and history_write then writes no RECT line.
  shell::history_set_window_rect_source([]() -> std::optional<shell::WindowRect> {
    auto r = activeFrameRect();
    if (!r) return std::nullopt;
    return shell::WindowRect{r->y, r->x, r->bottom(), r->right()};
  });
  shell::set_flush_frames_hook(flushFrames);
  connectConfigReactions();
}

}  // namespace lexmere::gui
