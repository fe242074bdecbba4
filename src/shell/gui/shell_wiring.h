// Connects the frames with the headless shell: the history services, the
// windows' reactions to announced configuration slots, the
// active window's rectangle for the history file, and the frames that
// FLUSHALL flushes.
#pragma once

namespace lexmere::gui {
void connectShell();
// FLUSHALL's part in the frames: database frames close their tables, text
// frames are told to save (command 1038; an unmodified text ignores it).
void flushFrames();
}
