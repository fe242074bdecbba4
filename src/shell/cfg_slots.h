// The configuration array CFG: a public variable of 35 slots that every
// subsystem reads. These are the native readers of its slots and the
// numbers of the slots.
#pragma once

#include <optional>
#include <string>

#include "runtime/core/item.h"

namespace lexmere::shell {

// Slot numbers of CFG (1-based, as scripts index it).
enum CfgSlot : int {
  CFG_AUTOSAVE = 3,
  CFG_CONFIG_ARG = 4,       // configuration file named by "/C" or the history
  CFG_CONSULT = 5,
  CFG_DBREG_PATH = 6,
  CFG_DIACRITICS = 7,       // HIGHDIA, LOWDIA
  CFG_DICTIONARY = 8,
  CFG_EXTRACT = 9,
  CFG_FILE_HISTORY_ORDER = 10,
  CFG_ALWAYS_TRUE = 11,
  CFG_FONTSIZEMAX = 12,
  CFG_FONTSIZEMIN = 13,
  CFG_GUICOLORS = 14,
  CFG_HELPPATH = 15,
  CFG_KEYBOARD = 17,
  CFG_LOGPATH = 18,
  CFG_LOOKUP = 19,
  CFG_NUMERIC_HIDDEN = 20,  // the NUMERIC key, stored negated
  CFG_PLUGINS = 21,
  CFG_RATE = 22,
  CFG_SOUND_CLASSES = 23,
  CFG_SOUND_CLASSES_UTF8 = 24,
  CFG_LXMPATH = 25,
  CFG_OPEN_FILE = 26,       // file named on the command line, NUL-terminated
  CFG_OPEN_MODE = 27,       // 1 record edit, 2 browse, 4 text
  CFG_SYSCOLORS = 28,
  CFG_TOOLBAR = 29,
  CFG_TYPING_EDITS = 30,
  CFG_VARWIDTH = 31,
  CFG_MEMOWIDTH = 32,
  CFG_FONTS = 33,
  CFG_FILE_READ = 34,       // path of the configuration file read
  CFG_CONTENT = 35,         // cfg_content
};
constexpr int kCfgSlots = 35;

// The CFG array item; NIL when the variable does not exist or is not an
// array.
xb::Item cfg_array();
// Slot n; nothing when CFG does not exist (or n is outside it).
std::optional<xb::Item> cfg_get_item(int n);
bool cfg_get_logical(int n);
double cfg_get_double(int n);
long cfg_get_int(int n);
// A copy of a text slot; nothing for a slot that is not text.
std::optional<std::string> cfg_get_string(int n);
// Stores into slot n (does nothing when CFG does not exist).
void cfg_set(int n, xb::Item value);

}  // namespace lexmere::shell
