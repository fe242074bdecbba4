#include "dbwin/gui/typed_char.h"

#include "ui/window.h"

namespace lexmere::dbwin::gui {

gboolean forwardTypedChar(GtkWidget*, GdkEventKey* e, gpointer window) {
  gunichar c = gdk_keyval_to_unicode(e->keyval);
  if (c < 32 || (e->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) return FALSE;
  static_cast<ui::Window*>(window)->handleMessage(ui::kMsgChar, c, 0);
  return TRUE;
}

}  // namespace lexmere::dbwin::gui
