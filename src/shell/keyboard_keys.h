// The keyboard remapping's key state machine, over key events as the
// window system reports them.
//
// A key's US character comes from its hardware key code through a fixed US
// table, never from the desktop's layout, so the remapping works the same
// under any layout. Key codes are Linux evdev codes (an X key code minus 8).
//
// Press:
//   Alt+0 ... Alt+5 on the digit row select that layout (the state stays)
//   when the table holds it; a layout it does not hold is ignored (the
//   selection stays as it was). Swallowed either way. Keypad "/", other Alt and all Ctrl combinations pass. A key
//   whose US character is 33-126 types the entry of (layout, state,
//   character): an entry holding "" swallows the key and types nothing, a
//   place without text passes the key on. The key becomes the last pressed.
// Release:
//   counted. Releasing Ctrl, Alt, left Shift or right Shift right after
//   pressing it (a lone tap) selects state CT, AL, LS or RS; the release is
//   swallowed only when the state changed.
// Focus out (the program's window lost the focus, e.g. to Alt+Tab):
//   the last key pressed is forgotten.
#pragma once

#include <cstdint>
#include <string>

namespace lexmere::shell {

// Modifiers in force at the event (before it).
enum KbdModifier : uint8_t {
  KBD_MOD_SHIFT = 1,
  KBD_MOD_CTRL = 2,
  KBD_MOD_ALT = 4,
  KBD_MOD_CAPS_LOCK = 8,
  KBD_MOD_NUM_LOCK = 16,
};

struct KbdKeyEvent {
  enum class Kind : uint8_t { Press, Release, FocusOut };
  Kind kind = Kind::Press;
  uint16_t code = 0;    // evdev key code
  uint32_t keysym = 0;  // the X key symbol the desktop's layout gives the key
  uint8_t modifiers = 0;
};

struct KbdKeyOutcome {
  enum class Action : uint8_t { Pass, Swallow, Type };
  Action action = Action::Pass;
  // For Type: the entry to type (lxm_text); valid until the table changes.
  const std::string* text = nullptr;
  // The selection changed (the indicators were updated).
  bool selectionChanged = false;
};

KbdKeyOutcome kbd_process_key(const KbdKeyEvent& e);

// The US character of a key (0 when it has none): letters by Shift and
// Caps Lock, other keys by Shift, keypad digits and "." under Num Lock
// without Shift, keypad "*", "-", "+" always.
char kbd_us_character(uint16_t code, uint8_t modifiers);

// Forgets the last key pressed (tests).
void kbd_forget_last_key();

// evdev codes the state machine knows by name.
enum KbdKeyCode : uint16_t {
  KBD_KEY_1 = 2,  // the digit row runs 1 ... 9 (2 ... 10), then 0 (11)
  KBD_KEY_0 = 11,
  KBD_KEY_LEFTCTRL = 29,
  KBD_KEY_LEFTSHIFT = 42,
  KBD_KEY_RIGHTSHIFT = 54,
  KBD_KEY_LEFTALT = 56,
  KBD_KEY_KPSLASH = 98,
  KBD_KEY_RIGHTCTRL = 97,
  KBD_KEY_RIGHTALT = 100,
};

}  // namespace lexmere::shell
