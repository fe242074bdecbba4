#include "dbwin/gui/typed_char.h"

#include "shell/gui/keyboard_hooks.h"
#include "ui/window.h"

namespace lexmere::dbwin::gui {

gboolean forwardTypedChar(GtkWidget*, GdkEventKey* e, gpointer window) {
  gunichar c = gdk_keyval_to_unicode(e->keyval);
  // Delete reads as the character 0x7F: a key, never text for a cell.
  if (c < 32 || c == 0x7F || (e->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) return FALSE;
  static_cast<ui::Window*>(window)->handleMessage(ui::kMsgChar, c, 0);
  return TRUE;
}

void connectTypedKeys(GtkWidget* area, ui::Window* window, std::function<bool()> openEditor) {
  g_signal_connect(area, "key-press-event", G_CALLBACK(forwardTypedChar), window);
  lexmere::gui::kbdSetTypingStarter(area, std::move(openEditor));
}

}  // namespace lexmere::dbwin::gui
