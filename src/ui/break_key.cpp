/*
 * Tests the Pause key's bit in the X server's 256-key map: bit code % 8 of byte code / 8.
 */
#include "ui/break_key.h"

#include <gdk/gdkx.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace ui {

bool pauseKeyDown() {
  GdkDisplay* d = gdk_display_get_default();
  if (!d || !GDK_IS_X11_DISPLAY(d)) return false;
  Display* x = GDK_DISPLAY_XDISPLAY(d);
  char keys[32];
  XQueryKeymap(x, keys);
  KeyCode code = XKeysymToKeycode(x, XK_Pause);
  return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
}

}  // namespace ui
