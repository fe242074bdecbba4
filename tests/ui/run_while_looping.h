// Outside programs run by the window tests (xdotool, xclip, setxkbmap,
// python3) while this process's main loop goes on, so a program that waits
// on our windows or clipboard gets its answers.
#pragma once

#include <string>
#include <vector>

namespace lxtest {

// Whether the program is on PATH (tests skip with a reason without it).
bool onPath(const char* program);

struct LoopedRun {
  bool exitedWell = false;  // ran to its end with status 0
  std::string output;       // its standard output, when read
};

// Runs the program (looked up on PATH) to its end with `input` on its
// standard input, then lets the events it caused (keys, clicks) arrive. A
// program that stays behind to serve the clipboard (xclip -i) must keep no
// pipe of ours: `readsOutput` false sends its output nowhere.
LoopedRun runWhileLooping(std::vector<std::string> argv, const std::string& input = {}, bool readsOutput = true);

// Runs xdotool with the arguments (keys, clicks, focus) the same way.
void xdotool(std::vector<std::string> args);

}  // namespace lxtest
