/*
 * Turns raw key events into pass, swallow or type decisions for the layout remapping.
 * kbd_process_key dispatches on the event kind. press takes the key's US character from the fixed
 * evdev table and looks it up for the current layout and state; release uses the identity press
 * stored in g_lastKey to recognise a lone modifier tap and switch the state. Selection, entries
 * and indicators live in keyboard_layouts, so every change goes through kbd_set_selection and
 * kbd_update_indicators.
 */
#include "shell/keyboard_keys.h"

#include "shell/keyboard_layouts.h"

namespace lexmere::shell {

namespace {

// The US layout by evdev code: plain and shifted character (0: none).
struct UsKey {
  char plain, shifted;
};
constexpr int kUsKeys = 87;
// Indexed by evdev code 0-86; kbd_us_character gives 0 for any higher code.
constexpr UsKey kUsLayout[kUsKeys] = {
    {0, 0},       {0, 0},        {'1', '!'},   {'2', '@'},   {'3', '#'},    {'4', '$'},  // 0-5
    {'5', '%'},   {'6', '^'},    {'7', '&'},   {'8', '*'},   {'9', '('},    {'0', ')'},  // 6-11
    {'-', '_'},   {'=', '+'},    {0, 0},       {0, 0},       {'q', 'Q'},    {'w', 'W'},  // 12-17
    {'e', 'E'},   {'r', 'R'},    {'t', 'T'},   {'y', 'Y'},   {'u', 'U'},    {'i', 'I'},  // 18-23
    {'o', 'O'},   {'p', 'P'},    {'[', '{'},   {']', '}'},   {0, 0},        {0, 0},      // 24-29
    {'a', 'A'},   {'s', 'S'},    {'d', 'D'},   {'f', 'F'},   {'g', 'G'},    {'h', 'H'},  // 30-35
    {'j', 'J'},   {'k', 'K'},    {'l', 'L'},   {';', ':'},   {'\'', '"'},   {'`', '~'},  // 36-41
    {0, 0},       {'\\', '|'},   {'z', 'Z'},   {'x', 'X'},   {'c', 'C'},    {'v', 'V'},  // 42-47
    {'b', 'B'},   {'n', 'N'},    {'m', 'M'},   {',', '<'},   {'.', '>'},    {'/', '?'},  // 48-53
    {0, 0},       {'*', '*'},    {0, 0},       {' ', ' '},   {0, 0},        {0, 0},      // 54-59
    {0, 0},       {0, 0},        {0, 0},       {0, 0},       {0, 0},        {0, 0},      // 60-65
    {0, 0},       {0, 0},        {0, 0},       {0, 0},       {0, 0},        {'7', 0},    // 66-71 (71: keypad 7)
    {'8', 0},     {'9', 0},      {'-', '-'},   {'4', 0},     {'5', 0},      {'6', 0},    // 72-77
    {'+', '+'},   {'1', 0},      {'2', 0},     {'3', 0},     {'0', 0},      {'.', 0},    // 78-83
    {0, 0},       {0, 0},        {'\\', '|'},                                             // 84-86 (86: 102nd key)
};

// Keypad keys 71-83 except minus (74) and plus (78), which type their sign whatever the lock
// state.
bool isKeypadNumLockKey(uint16_t code) { return (code >= 71 && code <= 83 && code != 74 && code != 78); }

// The modifier keys a lone tap can select a state with.
enum class TapKey : uint8_t { None, LeftShift, RightShift, Ctrl, Alt };

// X key symbols of the modifier keys.
constexpr uint32_t XK_Shift_L = 0xFFE1, XK_Shift_R = 0xFFE2, XK_Control_L = 0xFFE3, XK_Control_R = 0xFFE4,
                   XK_Meta_L = 0xFFE7, XK_Meta_R = 0xFFE8, XK_Alt_L = 0xFFE9, XK_Alt_R = 0xFFEA,
                   XK_ISO_Level3_Shift = 0xFE03;

// The desktop's key symbol decides first, so a key the desktop's layout makes a modifier counts as
// one, and AltGr (ISO Level 3 Shift) counts as Alt; the hardware code decides only when the symbol
// is none of these.
TapKey tapKeyOf(const KbdKeyEvent& e) {
  switch (e.keysym) {
    case XK_Shift_L: return TapKey::LeftShift;
    case XK_Shift_R: return TapKey::RightShift;
    case XK_Control_L:
    case XK_Control_R: return TapKey::Ctrl;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift: return TapKey::Alt;
    default: break;
  }
  switch (e.code) {
    case KBD_KEY_LEFTSHIFT: return TapKey::LeftShift;
    case KBD_KEY_RIGHTSHIFT: return TapKey::RightShift;
    case KBD_KEY_LEFTCTRL:
    case KBD_KEY_RIGHTCTRL: return TapKey::Ctrl;
    case KBD_KEY_LEFTALT:
    case KBD_KEY_RIGHTALT: return TapKey::Alt;
    default: return TapKey::None;
  }
}

// The last key pressed: a modifier by its tap role (so left and right Ctrl
// are one key, left and right Shift two), any other key by its code.
constexpr uint32_t kNoKey = 0;
uint32_t g_lastKey = kNoKey;

uint32_t keyIdentity(const KbdKeyEvent& e) {
  TapKey t = tapKeyOf(e);
  // Tap roles and key codes lie in separate ranges, both above kNoKey: either Ctrl key gives
  // 0x10003, while the key with code 30 gives 0x2001E.
  return t != TapKey::None ? 0x10000u + uint32_t(t) : 0x20000u + e.code;
}

int stateOfTap(TapKey t) {
  switch (t) {
    case TapKey::LeftShift: return KBD_LS;
    case TapKey::RightShift: return KBD_RS;
    case TapKey::Alt: return KBD_AL;
    case TapKey::Ctrl: return KBD_CT;
    default: return -1;
  }
}

KbdKeyOutcome press(const KbdKeyEvent& e) {
  // Every press, modifier or not, replaces the last key, so pressing Shift, then A, then releasing
  // Shift is no tap.
  g_lastKey = keyIdentity(e);
  const bool alt = e.modifiers & KBD_MOD_ALT, ctrl = e.modifiers & KBD_MOD_CTRL;
  if (alt && !ctrl && e.code >= KBD_KEY_1 && e.code <= KBD_KEY_0) {
    // Alt+1 (code 2) gives layout 1 and Alt+0 (code 11) gives layout 0; digits at or past
    // kKbdLayouts fall through and pass as Alt combinations.
    int layout = e.code == KBD_KEY_0 ? 0 : e.code - KBD_KEY_1 + 1;
    if (layout < kKbdLayouts) {
      // A layout that holds no key would leave every key unmapped and
      // the status without a label: the selection stays.
      if (!kbd_layout_exists(layout) || layout == kbd_current_layout())
        return {KbdKeyOutcome::Action::Swallow, nullptr, false};
      kbd_set_selection(layout, kbd_current_state());
      kbd_update_indicators();
      return {KbdKeyOutcome::Action::Swallow, nullptr, true};
    }
  }
  if (e.code == KBD_KEY_KPSLASH || alt || ctrl) return {};
  char c = kbd_us_character(e.code, e.modifiers);
  // Keys with no US character (0) and the space bar fall outside 33-126 and pass.
  if (c < kKbdFirstChar || c >= kKbdFirstChar + kKbdKeys) return {};
  const std::string* entry = kbd_entry(kbd_current_layout(), kbd_current_state(), c);
  if (!entry) return {};
  if (entry->empty()) return {KbdKeyOutcome::Action::Swallow, nullptr, false};
  return {KbdKeyOutcome::Action::Type, entry, false};
}

KbdKeyOutcome release(const KbdKeyEvent& e) {
  kbd_count_release();
  TapKey t = tapKeyOf(e);
  // Only a modifier that was also the last key pressed is a tap; after Alt+1 the last key is the
  // digit, so releasing Alt keeps the state.
  if (t == TapKey::None || keyIdentity(e) != g_lastKey) return {};
  int state = stateOfTap(t);
  // Tapping the key of the state already in force changes nothing, and the release passes.
  if (state == kbd_current_state()) return {};
  kbd_set_selection(kbd_current_layout(), state);
  kbd_update_indicators();
  return {KbdKeyOutcome::Action::Swallow, nullptr, true};
}

}  // namespace

char kbd_us_character(uint16_t code, uint8_t modifiers) {
  if (code >= kUsKeys) return 0;
  const UsKey& k = kUsLayout[code];
  const bool shift = modifiers & KBD_MOD_SHIFT;
  // Keypad digits and "." type only with Num Lock on and Shift up; their shifted column is 0.
  if (isKeypadNumLockKey(code)) return (modifiers & KBD_MOD_NUM_LOCK) && !shift ? k.plain : 0;
  // For letters, Shift and Caps Lock cancel each other: with both on, the small letter is typed.
  if (k.plain >= 'a' && k.plain <= 'z') return shift != bool(modifiers & KBD_MOD_CAPS_LOCK) ? k.shifted : k.plain;
  return shift ? k.shifted : k.plain;
}

KbdKeyOutcome kbd_process_key(const KbdKeyEvent& e) {
  switch (e.kind) {
    case KbdKeyEvent::Kind::Press: return press(e);
    case KbdKeyEvent::Kind::Release: return release(e);
    // Forgetting the last key stops a modifier released after the focus returns from counting as a
    // tap.
    case KbdKeyEvent::Kind::FocusOut: g_lastKey = kNoKey; return {};
  }
  return {};
}

void kbd_forget_last_key() { g_lastKey = kNoKey; }

}  // namespace lexmere::shell
