// Building the configuration array CFG: the defaults, the configuration
// file, and the slots derived from cfg_content, each announced to native
// code after it changes.
//
// Slots, the keys that set them and their defaults (see cfg_slots.h):
//   3 AUTOSAVE 300          5 CONSULT<n> {}           6 DBREG_PATH program dir
//   7 HIGHDIA+LOWDIA        8 DICTIONARY ""           9 EXTRACT (no default)
//  10 FILE_HISTORY_ORDER "file,ext,path"              11 .T.
//  12 FONTSIZEMAX 12       13 FONTSIZEMIN 10         14 GUICOLORS (14 colours)
//  15 HELPPATH "help"      17 KEYBOARD keyboard.str  18 LOGPATH logs/
//  19 LOOKUP {}            20 NUMERIC, negated: .T.  21 plug-in entries {}
//  22 RATE 0.05            23/24 sound classes       25 LXMPATH program dir
//  26/27 file to open/mode 28 SYSCOLORS .T.          29 TOOLBAR .T.
//  30 .T.                  31 VARWIDTH 20            32 MEMOWIDTH 20
//  33 WINFONT/CJK_FONT/EXTFONT fonts                 34 file read
//  35 cfg_content
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::shell {

// The default cfg_content (needs make_default_fonts() first).
xb::Item cfg_default_content();

// DEFAULTCONFIG: the default fonts, slots and content, then parsed.
void cfg_apply_defaults();

// CFG_READ_FILE: reads one configuration file into cfg (an array of 35);
// false when the name is empty or the file cannot be read.
bool cfg_read_file(xb::Item& cfg, const std::string& name);

// CFG_PARSE_CONTENT: derives the slots of cfg from cfg[35] and announces
// them. While the defaults are applied, DICTIONARY is not announced.
void cfg_parse_content(xb::Item& cfg, bool applyingDefaults = false);

// LXM_READ_CONFIGURATION: defaults, the configuration file, the default
// fonts when none are configured, the sound classes, and (when plugins) the
// plug-ins.
void lxm_read_configuration(bool plugins = true);

// C_CFG_PARSE_LINE: announces slot n to native code. For slot 33 the font
// registry is rebuilt first; then the window layer reacts to the slot.
void cfg_announce(int slot);

// The font and encoding registry is rebuilt from CFG[33] through this hook
// (installed by the text subsystem).
void cfg_set_font_registry_hook(std::function<void()> hook);
// The collation orders of the content's ORDER keys, in order, go to this
// hook on every parse (installed by the text subsystem); without it each
// is handed to ORDER(.T., value).
void cfg_set_order_hook(std::function<void(const std::vector<std::string>&)> hook);
// The window layer's reaction to an announced slot (gui_config_changed).
void cfg_set_gui_listener(std::function<void(int slot)> listener);

// Registers the configuration functions (LXM_READ_CONFIGURATION, CFGREAD,
// CFGSECTION, CFG_PARSE_CONTENT, ...).
void register_config_functions();

}  // namespace lexmere::shell
