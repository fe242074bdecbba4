// The command identifiers of the frames and their numbered ranges.
//
//   1026-1045          File menu commands
//   1047 + 12e + a     recent-file entry e (0..99), action a (0..11); up to 2246
//   2247-2421          menu commands and view-internal commands
//   2423 + i           the Window list: frame i (0-based) of the frame table
//   2486 + n, n >= 1   plug-in menu entry n
#pragma once

#include <optional>

namespace lexmere::gui {

enum CommandId : int {
  ID_CREATE_DATABASE = 1026,
  ID_USE_BROWSE = 1027,
  ID_USE_EDIT = 1028,
  ID_FILE_INFO = 1031,
  ID_INF_EDIT = 1032,
  ID_FILE_DESCRIPTION = 1033,
  ID_FILE_CONFIGURATION = 1034,
  ID_FILE_STRUCTURE = 1035,
  ID_EDIT_TEXT_FILE = 1037,
  ID_SAVE = 1038,
  ID_SAVE_AS = 1039,
  ID_PAGE_SETUP = 1041,
  ID_PAGINATE = 1042,
  ID_PRINT = 1043,
  ID_EXIT = 1045,
  ID_CLEAR_HISTORY = 2247,
  ID_REGISTRY_ADD = 2249,
  ID_REGISTRY_REMOVE = 2250,
  ID_REGISTRY_BACKUP = 2251,
  ID_REGISTRY_BROWSE = 2252,
  ID_TOGGLE_TEXT_MODE = 2254,
  ID_HIDE_TOOLBAR = 2255,
  ID_ZOOM_IN = 2256,
  ID_ZOOM_OUT = 2257,
  ID_TOGGLE_EDIT_BROWSE = 2258,
  ID_HIDE_NUMERIC = 2259,
  ID_RECORD_FIRST = 2261,
  ID_PRINT_RECORD = 2270,
  ID_FIELD_LAST = 2283,
  ID_SEARCH = 2284,
  ID_FORMAT_FIRST = 2298,
  ID_HYPERLINK = 2316,
  ID_PINYIN = 2318,
  ID_FORMAT_PARAGRAPH = 2319,
  ID_ENTER_FOOTNOTE = 2324,
  ID_FORMAT_LAST = 2328,
  ID_ASSIST_FIRST = 2329,
  ID_CONFIGURATION = 2332,
  ID_FONT_MAPPING = 2335,
  ID_FONT_MAP_RTF = 2336,
  ID_PLUGIN_LOAD = 2341,
  ID_PROCEDURES = 2342,
  ID_REFORM = 2344,
  ID_ASSIST_LAST = 2348,
  ID_MACRO = 2349,
  ID_COMPAR_FIRST = 2350,
  ID_COMPAR_LAST = 2371,
  ID_LOAD_TREE = 2372,
  ID_LOAD_LSTREE = 2373,
  ID_VALIDATE = 2405,
  ID_VIEW_PREVIOUS = 2409,
  ID_VIEW_NEXT = 2410,
  ID_VIEW_TOP = 2411,
  ID_VIEW_BOTTOM = 2412,
  ID_ABOUT = 2414,
  ID_HELP_INDEX = 2415,
  ID_CONTEXT_HELP = 2416,
  ID_TILE = 2417,
  ID_CASCADE = 2418,
  ID_SWITCH_LAST = 2419,
  ID_SWITCH_NEXT = 2420,
  ID_DUPLICATE = 2421,
};

constexpr int kRecentFirst = 1047;
constexpr int kRecentPerEntry = 12;
constexpr int kRecentEntries = 100;
constexpr int kRecentLast = kRecentFirst + kRecentPerEntry * kRecentEntries - 1;  // 2246
constexpr int kWindowFirst = 2423;
constexpr int kPluginBase = 2486;
// Identifiers above this one are always enabled.
constexpr int kAlwaysEnabledAbove = 4104;

// Actions of a recent-file entry.
enum RecentAction : int {
  RECENT_REMOVE = 0,
  RECENT_EDIT = 1,
  RECENT_BROWSE = 2,
  RECENT_RTF = 4,
  RECENT_FORMATTED = 5,
  RECENT_RAW = 6,
  RECENT_WORD = 10,
  RECENT_ODT = 11,
};
struct RecentCommand {
  int entry;   // 0-based history menu entry: (id - 1047) / 12
  int action;  // (id - 1047) % 12; from 3 on, text of kind action - 3
};
std::optional<RecentCommand> decodeRecent(int id);
constexpr int recentCommandId(int entry, int action) { return kRecentFirst + kRecentPerEntry * entry + action; }

// Frame modes.
enum FrameMode : unsigned {
  MODE_EMPTY = 0,
  MODE_RECORD = 1,
  MODE_BROWSE = 2,
  MODE_TEXT = 4,
  MODE_PRINT_OPTIONS = 10,
  MODE_STRUCTURE = 18,
  MODE_INFORMATION = 36,
};

}  // namespace lexmere::gui
