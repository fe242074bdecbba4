/*
 * Turns GDK key events into virtual-key codes and modifier masks. virtualKeyOf maps the unmodified
 * key through virtualKeyOfKeyval. modifierMaskOf reads the event's state bits and adds which Shift
 * side is down. noteShiftKeys keeps that side state up to date, and the dispatch step feeds it
 * every key event before any filter runs.
 */
#include "ui/keys.h"

#include <gdk/gdkkeysyms.h>

namespace ui {

namespace {
bool g_leftShiftDown = false;
bool g_rightShiftDown = false;

int virtualKeyOfKeyval(guint kv) {
  // Lower-case letters fold to upper case; upper-case letters and digits keep their keyval, which
  // equals their ASCII code. F1..F24 go to vkF with numbers 1..24, and unlisted keys answer 0.
  if (kv >= GDK_KEY_a && kv <= GDK_KEY_z) return int('A' + (kv - GDK_KEY_a));
  if (kv >= GDK_KEY_A && kv <= GDK_KEY_Z) return int(kv);
  if (kv >= GDK_KEY_0 && kv <= GDK_KEY_9) return int(kv);
  if (kv >= GDK_KEY_F1 && kv <= GDK_KEY_F24) return vkF(int(kv - GDK_KEY_F1) + 1);
  switch (kv) {
    case GDK_KEY_BackSpace: return VK_BACK;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab: return VK_TAB;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: return VK_RETURN;
    case GDK_KEY_Pause: return VK_PAUSE;
    case GDK_KEY_Escape: return VK_ESCAPE;
    case GDK_KEY_space: return VK_SPACE;
    case GDK_KEY_Page_Up: return VK_PRIOR;
    case GDK_KEY_Page_Down: return VK_NEXT;
    case GDK_KEY_End: return VK_END;
    case GDK_KEY_Home: return VK_HOME;
    case GDK_KEY_Left: return VK_LEFT;
    case GDK_KEY_Up: return VK_UP;
    case GDK_KEY_Right: return VK_RIGHT;
    case GDK_KEY_Down: return VK_DOWN;
    case GDK_KEY_Insert: return VK_INSERT;
    case GDK_KEY_Delete: return VK_DELETE;
    case GDK_KEY_KP_Multiply: return VK_MULTIPLY;
    case GDK_KEY_KP_Add: return VK_ADD;
    case GDK_KEY_KP_Subtract: return VK_SUBTRACT;
    case GDK_KEY_KP_Decimal: return VK_DECIMAL;
    case GDK_KEY_KP_Divide: return VK_DIVIDE;
    case GDK_KEY_Shift_L: return VK_LSHIFT;
    case GDK_KEY_Shift_R: return VK_RSHIFT;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R: return VK_CONTROL;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R: return VK_MENU;
    case GDK_KEY_semicolon: return VK_OEM_1;
    case GDK_KEY_equal: return VK_OEM_PLUS;
    case GDK_KEY_comma: return VK_OEM_COMMA;
    case GDK_KEY_minus: return VK_OEM_MINUS;
    case GDK_KEY_period: return VK_OEM_PERIOD;
    case GDK_KEY_slash: return VK_OEM_2;
    case GDK_KEY_grave: return VK_OEM_3;
    case GDK_KEY_bracketleft: return VK_OEM_4;
    case GDK_KEY_backslash: return VK_OEM_5;
    case GDK_KEY_bracketright: return VK_OEM_6;
    case GDK_KEY_apostrophe: return VK_OEM_7;
    case GDK_KEY_less: return VK_OEM_102;  // the extra key of 102-key keyboards
    default: return 0;
  }
}
}  // namespace

int virtualKeyOf(const GdkEventKey* e) {
  // The key's meaning without modifiers, so that shifted and controlled
  // presses name the same key.
  guint kv = e->keyval;
  GdkKeymap* map = gdk_keymap_get_for_display(gdk_display_get_default());
  guint base = 0;
  // Translating with no modifiers, in the event's group, names Shift+1 as the '1' key rather than
  // '!'. When translation fails or the base key has no code, the event's own keyval is tried.
  if (map && gdk_keymap_translate_keyboard_state(map, e->hardware_keycode, GdkModifierType(0), e->group, &base,
                                                 nullptr, nullptr, nullptr)) {
    int vk = virtualKeyOfKeyval(base);
    if (vk) return vk;
  }
  return virtualKeyOfKeyval(kv);
}

unsigned modifierMask(bool shift, bool ctrl, bool alt, bool leftShift, bool rightShift) {
  unsigned m = 0;
  // Shift from either side also sets kModShift; a mask with nothing set answers kModNone.
  if (shift || leftShift || rightShift) m |= kModShift;
  if (ctrl) m |= kModCtrl;
  if (alt) m |= kModAlt;
  if (leftShift) m |= kModLeftShift;
  if (rightShift) m |= kModRightShift;
  return m ? m : kModNone;
}

unsigned modifierMaskOf(const GdkEventKey* e) {
  bool shift = (e->state & GDK_SHIFT_MASK) != 0;
  // The side flags count only while the state carries Shift, so a side flag left set on its own
  // adds nothing.
  return modifierMask(shift, (e->state & GDK_CONTROL_MASK) != 0, (e->state & GDK_MOD1_MASK) != 0,
                      shift && g_leftShiftDown, shift && g_rightShiftDown);
}

void noteShiftKeys(const GdkEventKey* e) {
  // A press sets the side's flag and a release clears it; other keys leave both flags alone.
  bool down = e->type == GDK_KEY_PRESS;
  if (e->keyval == GDK_KEY_Shift_L) g_leftShiftDown = down;
  if (e->keyval == GDK_KEY_Shift_R) g_rightShiftDown = down;
}

}  // namespace ui
