// The Pause/Break key's state, read from the display's key map without
// taking any event from the queue.
#pragma once

namespace ui {

// True while the key is held down; false without an X11 display.
bool pauseKeyDown();

}  // namespace ui
