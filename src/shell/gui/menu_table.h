// The frames' main menu (resource 4099) as data: texts with "&" before the
// access key and "\t" before the key hint, and command identifiers.
#pragma once

#include <span>

namespace lexmere::gui {

enum class MenuKind { Item, CheckItem, Separator, Popup, End };

struct MenuEntry {
  MenuKind kind;
  int id;            // 0 for separators and popups
  const char* text;  // nullptr for separators and End
};

// The whole menu bar, popups bracketed by Popup ... End.
std::span<const MenuEntry> mainMenuTable();

// Top-level positions named by the frames.
enum TopMenu : int {
  MENU_FILE = 0,
  MENU_VIEW = 1,
  MENU_RECORD = 2,
  MENU_FIELD = 3,
  MENU_SEARCH = 4,
  MENU_FORMAT = 5,
  MENU_ASSIST = 6,
  MENU_COMPAR = 7,
  MENU_WINDOW = 8,
  MENU_HELP = 9,
};
constexpr int kTopMenus = 10;
// The File menu's fixed items; the recent files follow from here.
constexpr int kFileHistoryPosition = 21;
// Position of the Plugins submenu in the Assist menu.
constexpr int kPluginsPosition = 11;

// The access letters of the top-level menus, "FVRISOACWH".
bool isMenuAccessKey(char c);

}  // namespace lexmere::gui
