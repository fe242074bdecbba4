/*
 * Holds the three hot-key tables as constant arrays and looks a key up by the first match in table
 * order, so entry order decides between entries that both match. The modifier matching lets a
 * plain Shift entry take a press made with a specific Shift key. It also lets a side-specific
 * Shift entry take a press that reports plain Shift as well.
 */
#include "shell/gui/hotkeys.h"

#include "ui/keys.h"

namespace lexmere::gui {

namespace {
using namespace ui;
constexpr unsigned NONE = kModNone, SHIFT = kModShift, CTRL = kModCtrl, ALT = kModAlt, LSHIFT = kModLeftShift,
                   RSHIFT = kModRightShift;

// Some commands have two keys: F12 and Alt+F12 both give 2263, and Ctrl with either of two OEM
// keys gives 2290.
constexpr HotkeyEntry kDatabaseKeys[] = {
    {CTRL, vkF(3), 2285},       {ALT, vkF(3), 2286},        {ALT, vkF(5), 2275},
    {NONE, vkF(7), 2296},       {CTRL, vkF(7), 2266},       {NONE, vkF(8), 2268},
    {CTRL, vkF(8), 2269},       {CTRL, vkF(10), 2258},      {ALT, vkF(10), 2272},
    {CTRL, vkF(11), 2270},      {ALT, vkF(11), 2262},       {LSHIFT, vkF(11), 2292},
    {RSHIFT, vkF(11), 2293},    {NONE, vkF(12), 2263},      {ALT, vkF(12), 2263},
    {CTRL, vkF(12), 2271},      {LSHIFT, vkF(12), 2294},    {RSHIFT, vkF(12), 2295},
    {CTRL, VK_OEM_5, 2290},     {CTRL, VK_OEM_102, 2290},   {CTRL, 'D', 2282},
    {CTRL, 'E', 2267},          {CTRL | SHIFT, 'F', 2281},  {CTRL, 'F', 2283},
    {CTRL, 'G', 2291},          {CTRL | SHIFT, 'N', 2289},  {CTRL, 'N', 2259},
    {CTRL, 'T', 2279},          {CTRL | SHIFT, VK_OEM_4, 2317}, {CTRL, VK_OEM_4, 2316},
};

constexpr HotkeyEntry kCommonKeys[] = {
    {NONE, vkF(1), 2416},
    {NONE, vkF(3), 2284},
    {NONE, vkF(4), 2287},
    {CTRL, vkF(4), 2288},
};

// Here F1 gives 2415, while the common table gives 2416 for it. Which one a press gets depends on
// which table a caller consults first.
constexpr HotkeyEntry kGlobalKeys[] = {
    {NONE, VK_ESCAPE, 1045},   {NONE, vkF(1), 2415},         {ALT, 'D', 2249},     {ALT, vkF(1), 1033},
    {ALT, vkF(2), 1032},       {ALT, vkF(4), 1045},          {SHIFT | ALT, vkF(6), 2420},
    {ALT, vkF(6), 2419},       {ALT, vkF(9), 2254},          {NONE, vkF(10), 2349},
    {NONE, vkF(11), 2421},     {SHIFT, VK_TAB, 2420},        {NONE, VK_TAB, 2419},
};
}  // namespace

std::span<const HotkeyEntry> databaseKeyTable() { return kDatabaseKeys; }
std::span<const HotkeyEntry> commonKeyTable() { return kCommonKeys; }
std::span<const HotkeyEntry> globalKeyTable() { return kGlobalKeys; }

bool hotkeyModifiersMatch(unsigned entry, unsigned current) {
  if (entry == current) return true;
  // Example: an entry of LSHIFT (8) matches a press of 9, that is, left Shift plus plain Shift.
  if ((entry & (kModLeftShift | kModRightShift)) && current == (entry | kModShift)) return true;
  // Example: an entry of SHIFT|ALT (5) matches 13 or 21, the same press with either side-specific
  // Shift bit added.
  if ((entry & kModShift) && (current & kModShift) &&
      (current == (entry | kModLeftShift) || current == (entry | kModRightShift)))
    return true;
  return false;
}

// A linear scan. The 0 answer doubles as "no command".
int hotkeyLookup(std::span<const HotkeyEntry> table, unsigned mask, int key) {
  for (const auto& e : table)
    if (e.key == key && hotkeyModifiersMatch(e.mask, mask)) return e.command;
  return 0;
}

}  // namespace lexmere::gui
