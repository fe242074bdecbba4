// The windows' part of start-up and shutdown: gui_init, the first frame at
// the saved rectangle, the file of the command line, and the message loop.
#pragma once

#include <optional>
#include <string>

#include "shell/gui/frame.h"

namespace lexmere::gui {

// Starts GTK and the window layer: the dispatch step (the keyboard
// remapping plugs into its key filter), the clipboard formats, the program
// icon, the colours and the GTK host of the core. False when there is no
// display.
bool guiInit();
// Registers the script-level functions of the window layer and the frames.
void registerGuiFunctions();

// The first frame (frame_create_first): the rectangle is used only when its
// width is not 0 and its top-left corner lies on the desktop.
FramePtr createFirstFrame(const std::optional<Rect>& rect);
// The rectangle frame_create_first keeps, or nothing for default placement.
std::optional<Rect> firstFrameRect(const std::optional<Rect>& rect, const Rect& desktop);

// Runs the message loop until the last frame closed; the shutdown clean-up
// (colours restored) runs at its end. Answers the exit code, 0.
int messageLoop();

// The rectangle of the active frame, as the history file records it; while
// the last frame closes, that frame's.
std::optional<Rect> activeFrameRect();
void noteClosingFrameRect(const Rect& r);

}  // namespace lexmere::gui
