// What the frames use of the headless shell (the file history, view mode,
// the configuration array), reached through functions the program installs
// at start-up. Until installed, the history is empty and nothing is written.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::gui {

struct ShellServices {
  std::function<void(std::string_view)> historyAddPath;
  std::function<void()> historySkipNext;
  std::function<void(std::string_view)> historyRemove;
  std::function<void()> historyClearFiles;
  // Paths (or labels) of the recent-file menu in the configured order.
  std::function<std::vector<std::string>(bool labels, std::string_view order)> historyMenuList;
  std::function<bool()> historyWrite;
  std::function<bool()> viewMode;
};
ShellServices& shellServices();

// Slots of the configuration array CFG that the frames read.
enum CfgSlotUsed : int {
  SLOT_DBREG_PATH = 6,
  SLOT_FILE_HISTORY_ORDER = 10,
  SLOT_HELPPATH = 15,
  SLOT_NUMERIC_HIDDEN = 20,
  SLOT_PLUGINS = 21,
  SLOT_LXMPATH = 25,
  SLOT_TOOLBAR = 29,  // show the tool bar (default .T.)
};
// Slot n of CFG (1-based); NIL when CFG or the slot does not exist.
xb::Item cfgSlot(int n);
void setCfgSlot(int n, xb::Item v);
bool cfgFlag(int n);
std::string cfgText(int n);
// The tool bar is hidden: slot 29 holds .F. (without a configuration it
// shows).
bool toolbarHiddenByConfig();

}  // namespace lexmere::gui
