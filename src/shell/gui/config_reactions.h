// gui_config_changed: how the windows follow a configuration slot that was
// announced (after start-up's reading and after the configuration dialog).
//
//   slot      reaction
//   3         the text frames' autosave interval (a hook of the text editor)
//   10, 21    every frame's menus are rebuilt
//   12, 13    a value of at least 1 makes the largest (12) or smallest (13)
//             native text size twice the value (half-points); then every
//             view gets the zoom message
//   32        every view gets the zoom message
//   14, 28    the colours are applied
//   17        the keyboard layouts are read again from the slot's file
//   25        the program folder is kept for native use
//   33        the dialog fonts are dropped (a hook of the dialog service);
//             every view gets the font-change message with the zoom level
//   every     the first frame is repainted
#pragma once

#include <functional>
#include <string>

namespace lexmere::gui {

// The font-change message a view gets after slot 33 (w = zoom level).
constexpr unsigned kMsgFontChange = 0x001D;

void guiConfigChanged(int slot);
// Adds a reaction to a slot, run after the built-in one (the autosave
// timers for slot 3, the dialog fonts for slot 33).
void addConfigReaction(int slot, std::function<void()> reaction);
// Installs guiConfigChanged as the configuration's listener.
void connectConfigReactions();

// The program folder as slot 25 last announced it (UTF-8).
const std::string& programFolder();

}  // namespace lexmere::gui
