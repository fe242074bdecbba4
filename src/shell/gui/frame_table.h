// The frame table: every frame in creation order (at most 128), the active
// frame (the last one activated) and the current frame (the one status
// output goes to). It drives the Window menu, tiling and focus cycling.
#pragma once

#include <vector>

#include "shell/gui/frame.h"

namespace lexmere::gui::frames {

constexpr size_t kMaxFrames = 128;

size_t count();
// Frames the Window list shows (commands 2423 on): the first 64, so that
// its identifiers stay below the plug-in entries' (2487 on).
constexpr size_t kWindowListMax = 64;
size_t windowListLength();
// Frame i (0-based) or nullptr.
LxFrame* at(size_t i);
int indexOf(const LxFrame* f);
// Strong references to every frame (handlers iterate over a copy, since a
// command may close frames).
std::vector<FramePtr> all();
// Registers a frame; false when the table is full.
bool add(const FramePtr& f);
// Removes a frame from the table (frame_remove): true when it was in it.
// A removed active frame stays active while its window exists; otherwise
// the first other frame becomes active.
bool remove(LxFrame* f);

LxFrame* active();
void setActive(LxFrame* f);
LxFrame* current();
void setCurrent(LxFrame* f);

// The frame of a widget: the nearest ancestor frame; the active frame when
// there is none.
LxFrame* windowOf(GtkWidget* w);
// Sends a message to the view of every frame.
void broadcast(unsigned msg, ui::WParam w, ui::LParam l);
// Rebuilds every frame's Window list, recent files, plug-in entries and,
// when the setting changed, tool bars.
void rebuildMenus();

}  // namespace lexmere::gui::frames
