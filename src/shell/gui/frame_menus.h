// The parts of the frames' menus that change while the program runs: the
// Window list, the recent files of the File menu, the plug-in entries, and
// the hide-tool-bar state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lexmere::gui {

class LxFrame;

struct MenuLists {
  std::vector<std::string> historyPaths;   // in menu order
  std::vector<std::string> historyLabels;  // "NAME in DIRECTORY/"
  std::vector<std::string> pluginTexts;    // entry n is identifier 2486 + n
  bool toolbarHidden = false;
};

// What a frame's menus show now, so that a rebuild changes only what
// differs (with many frames open every open and close rebuilds them all).
struct BuiltMenus {
  bool built = false;
  std::vector<std::string> windowTexts;
  int windowSelf = -1;
  std::vector<std::string> historyPaths, historyLabels, pluginTexts;
};

// Reads the history (in FILE_HISTORY_ORDER), the plug-in entries and the
// tool bar setting; remembers the paths for the recent-file commands.
MenuLists collectMenuLists();
void rebuildFrameMenus(LxFrame& frame, const MenuLists& lists);
// The path of recent-file entry e as the menus show it; empty when none.
std::string recentPath(int entry);

struct RecentItem {
  const char* text;
  int action;
};
// The items of a recent file's submenu, the default first: by extension
// (".rtf", ".doc", ".odt"), else as a table or as another file.
std::vector<RecentItem> recentItemsFor(std::string_view path, bool isTable);
// The caption of entry e: "&1 label" for the first nine, "10 label" after.
std::string recentCaption(int entry, std::string_view label);

}  // namespace lexmere::gui
