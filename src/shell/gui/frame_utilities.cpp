/*
 * Builds context menus from copies of a frame's menu-bar entries and pops them up either at the
 * pointer or under a rectangle of a widget. It also sets the busy cursor over every frame and
 * reapplies the colours. The copied items issue commands through a weak reference to the frame, so
 * an item chosen after its frame is gone does nothing.
 */
#include "shell/gui/frame_utilities.h"

#include "shell/gui/frame_table.h"
#include "ui/colors.h"
#include "ui/popup_menu.h"

namespace lexmere::gui {

namespace {
// An entry with a non-negative position copies that top-level menu. Otherwise a commandId of 0
// gives a separator, and any other id gives a copy of that single command.
GtkWidget* frameMenus(LxFrame& frame, std::initializer_list<ContextEntry> entries) {
  GtkWidget* menu = gtk_menu_new();
  ui::WindowRef target = frame.ref();
  // The lambda captures the weak reference rather than the frame, so the menu does not keep the
  // frame alive.
  MenuBar::Issue issue = [target](int id) {
    if (auto f = std::static_pointer_cast<LxFrame>(target.lock())) f->postCommand(id);
  };
  for (const ContextEntry& e : entries) {
    if (e.position >= 0) {
      frame.menu().appendPopupCopy(GTK_MENU_SHELL(menu), e.position, issue);
    } else if (e.commandId == 0) {
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
    } else {
      frame.menu().appendCommandCopy(GTK_MENU_SHELL(menu), e.commandId, e.text, issue);
    }
  }
  ui::prepareTransientMenu(menu, frame.widget());
  return menu;
}
}  // namespace

void popupFrameMenus(LxFrame& frame, std::initializer_list<ContextEntry> entries, const GdkEvent* event) {
  gtk_menu_popup_at_pointer(GTK_MENU(frameMenus(frame, entries)), event);
}

void popupFrameMenus(LxFrame& frame, std::initializer_list<ContextEntry> entries, GtkWidget* widget,
                     const GdkRectangle& at) {
  GtkWidget* menu = frameMenus(frame, entries);
  // Without a GDK window there is nothing to anchor the menu to, so it falls back to the pointer.
  GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
  if (!window) {
    gtk_menu_popup_at_pointer(GTK_MENU(menu), nullptr);
    return;
  }
  // The rectangle in the widget's own GDK window (a widget without one
  // draws in its parent's, offset by its allocation).
  GdkRectangle r = at;
  // Example: with an allocation at (10, 40), a caret rectangle at (5, 2) moves to (15, 42) in the
  // parent's window.
  if (!gtk_widget_get_has_window(widget)) {
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    r.x += a.x;
    r.y += a.y;
  }
  // The rectangle's south-west corner meets the menu's north-west corner, so the menu opens just
  // below the rectangle, aligned to its left edge.
  gtk_menu_popup_at_rect(GTK_MENU(menu), window, &r, GDK_GRAVITY_SOUTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
}

void waitCursor(bool on) {
  GdkDisplay* d = gdk_display_get_default();
  // When off, or when there is no display, the cursor is null, so each window goes back to
  // inheriting its parent's cursor.
  GdkCursor* busy = on && d ? gdk_cursor_new_from_name(d, "wait") : nullptr;
  for (auto& f : frames::all())
    if (GtkWidget* w = f->widget(); w && gtk_widget_get_window(w)) gdk_window_set_cursor(gtk_widget_get_window(w), busy);
  // Each window takes its own reference to the cursor, so the local reference is dropped here.
  if (busy) g_object_unref(busy);
}

void applyFrameColors() {
  ui::applyColors();
  frames::broadcast(ui::kMsgSysColorChange, 0, 0);
}

}  // namespace lexmere::gui
