// lexmere: the program. Start-up of the shell, then the windows: the first
// frame, the file of the command line, and the message loop until the last
// frame closes.
#include <cstdio>
#include <string>

#include "runtime/core/memvar.h"
#include "shell/gui/frame_commands.h"
#include "shell/gui/gui_startup.h"
#include "shell/gui/script_calls.h"
#include "shell/gui/shell_services.h"
#include "modules.h"

using namespace lexmere::gui;

int main(int argc, char** argv) {
  lexmere::registerCoreModules();
  registerGuiFunctions();
  if (!guiInit()) {
    std::fprintf(stderr, "lexmere: cannot open the display\n");
    return 1;
  }
  // TO WIRE UP with the shell's start-up (XB_INITIALIZE, PARSEARG,
  // READRECTSFROMHISTORY, C_INITIALIZE and the history services) once it
  // is committed. Until then the command line names the files to open.
  FramePtr first = createFirstFrame(std::nullopt);
  if (!first) return 1;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.empty() || arg[0] == '/') continue;
    frameOpenFile(first.get(), arg, isTableFile(arg) ? MODE_BROWSE : MODE_TEXT, isTableFile(arg) ? 0 : 3, 0);
  }
  return messageLoop();
}
