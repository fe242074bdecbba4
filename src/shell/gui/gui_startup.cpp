/*
 * Starts GTK once and wires in the window layer's dispatch and the keyboard hooks. It also chooses
 * the first frame's rectangle and runs the message loop. It remembers the rectangle of a closing
 * frame for the time when no frame is active.
 */
#include "shell/gui/gui_startup.h"

#include "shell/gui/frame_table.h"
#include "shell/gui/keyboard_hooks.h"
#include "shell/gui/results_console.h"
#include "shell/gui/toolbar_images.h"
#include "ui/colors.h"
#include "ui/event_loop.h"
#include "ui/gtk_host.h"
#include "ui/clipboard.h"

namespace lexmere::gui {

bool guiInit() {
  // Later calls return true at once. A failed gtk_init_check leaves done false, so a later call
  // tries again.
  static bool done = false;
  if (done) return true;
  if (!gtk_init_check(nullptr, nullptr)) return false;
  done = true;
  ui::installDispatch();
  kbdInstallHooks();
  // The rich clipboard formats, under their own names.
  gdk_atom_intern_static_string(ui::kRtfFormat);
  gdk_atom_intern_static_string(ui::kHtmlFormat);
  GList* icons = nullptr;
  // Three icon sizes. The list's own references are dropped once GTK has taken its own.
  for (int size : {16, 32, 48}) icons = g_list_append(icons, programIcon(size));
  gtk_window_set_default_icon_list(icons);
  g_list_free_full(icons, g_object_unref);
  ui::applyColors();
  static ui::GtkHost host;
  xb::setHost(&host);
  installHostWindows();
  return true;
}

std::optional<Rect> firstFrameRect(const std::optional<Rect>& rect, const Rect& desk) {
  if (!rect || rect->width == 0) return std::nullopt;
  // Only the top-left corner is checked. A rectangle at desk.x + 10 passes whatever its size,
  // while one starting at desk.right() is refused.
  if (rect->x < desk.x || rect->x >= desk.right() || rect->y < desk.y || rect->y >= desk.bottom())
    return std::nullopt;
  return rect;
}

FramePtr createFirstFrame(const std::optional<Rect>& rect) {
  return frameNew(firstFrameRect(rect, desktopArea()), false);
}

int messageLoop() {
  ui::addShutdownHook([] { ui::restoreColors(); });
  return ui::runMessageLoop();
}

namespace {
// Set by noteClosingFrameRect; read only when no frame is active.
std::optional<Rect> g_closingRect;
}

void noteClosingFrameRect(const Rect& r) { g_closingRect = r; }

std::optional<Rect> activeFrameRect() {
  if (LxFrame* f = frames::active()) return f->rect();
  return g_closingRect;
}

}  // namespace lexmere::gui
