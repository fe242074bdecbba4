// Command dispatch of the frames: every menu choice, hot key, tool button,
// recent-file, window-list and plug-in entry arrives here as a command
// identifier.
#pragma once

#include <functional>
#include <string>

#include "shell/gui/frame.h"

namespace lexmere::gui {

// Runs a command for a frame: checks that the frame offers it, lets the
// view handle it first, then runs the frame-level handler. Never answers
// ui::kNotHandled.
ui::Result frameCommand(LxFrame& frame, int id, int code, ui::LParam control);
// The focused rich-edit control of a frame is offered editing commands
// before the view; the text layer installs the test (true: handled).
void setFocusedEditorCommand(std::function<bool(LxFrame& frame, int id)> f);
// The frame offers the command: a recent-file identifier, a Window-list
// entry of an existing frame, an identifier above 4104, or one the frame
// enabled.
bool frameCommandEnabled(const LxFrame& frame, int id);

// Application message +1: a child frame (print options 10, structure 18)
// closed; other values go on to the view.
ui::Result childClosed(LxFrame& frame, int kind, const std::string& path);
void frameActivated(LxFrame& frame);
void frameDeactivated(LxFrame& frame);

// The process-wide zoom level (initially 10).
int zoomLevel();

constexpr const char* kQuitText = "Press OK to quit, Cancel (Esc) to resume.";
constexpr const char* kQuitCaption = "Quit";

}  // namespace lexmere::gui
