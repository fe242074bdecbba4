// Keys as the program's key tables name them: virtual-key codes of the
// 101/102-key PC keyboard and the modifier mask (1 Shift, 2 Ctrl, 4 Alt,
// 8 left Shift, 16 right Shift, 32 none of them).
#pragma once

#include <gdk/gdk.h>

namespace ui {

enum VirtualKey : int {
  VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12,
  VK_PAUSE = 0x13, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
  VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D,
  VK_DELETE = 0x2E, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E,
  VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1, VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB,
  VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0,
  VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE, VK_OEM_102 = 0xE2,
};
constexpr int vkF(int n) { return VK_F1 + n - 1; }

enum ModifierMask : unsigned { kModShift = 1, kModCtrl = 2, kModAlt = 4, kModLeftShift = 8, kModRightShift = 16, kModNone = 32 };

// The virtual key of a key event, from the key's unshifted meaning (so
// Shift+Tab is VK_TAB and Ctrl+Shift+[ is VK_OEM_4); 0 for keys the tables
// cannot name.
int virtualKeyOf(const GdkEventKey* e);
// The modifier mask of a key event. Which Shift key is down comes from the
// Shift presses the event dispatcher has seen (noteShiftKeys).
unsigned modifierMaskOf(const GdkEventKey* e);
// Builds a mask from its parts (tests and synthetic keys).
unsigned modifierMask(bool shift, bool ctrl, bool alt, bool leftShift, bool rightShift);
// Keeps track of the left and right Shift keys; the dispatcher calls it for
// every key event.
void noteShiftKeys(const GdkEventKey* e);

}  // namespace ui
