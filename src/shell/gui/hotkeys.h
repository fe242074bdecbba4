// Hot keys: tables of {modifier mask, virtual key, command}, looked up on
// every key press of a frame. Masks: 1 Shift, 2 Ctrl, 4 Alt, 8 left Shift,
// 16 right Shift, 32 no modifier.
#pragma once

#include <span>

namespace lexmere::gui {

struct HotkeyEntry {
  unsigned mask;
  int key;  // virtual key
  int command;
};

// Database frames (not text frames), then every frame with content, then
// every frame.
std::span<const HotkeyEntry> databaseKeyTable();
std::span<const HotkeyEntry> commonKeyTable();
std::span<const HotkeyEntry> globalKeyTable();

// An entry's mask matches the mask of a press when they are equal; an entry
// with left or right Shift also matches the press that adds plain Shift;
// an entry with Shift matches a press made with either Shift key.
bool hotkeyModifiersMatch(unsigned entryMask, unsigned currentMask);
// The command of the first matching entry; 0 when none.
int hotkeyLookup(std::span<const HotkeyEntry> table, unsigned mask, int key);

}  // namespace lexmere::gui
