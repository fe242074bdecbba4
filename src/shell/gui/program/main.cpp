// lexmere: the program. The shell's start-up (configuration, command line,
// history), then the windows: the first frame at the saved rectangle, the
// files of the command line, and the message loop until the last frame
// closes.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "compar/gui/compar_windows.h"
#include "dbwin/gui/database_views.h"
#include "lang/gui/morpho_windows.h"
#include "modules.h"
#include "runtime/rdd/area_table.h"
#include "shell/gui/frame_commands.h"
#include "shell/gui/gui_startup.h"
#include "shell/gui/script_calls.h"
#include "shell/gui/shell_wiring.h"
#include "shell/startup.h"
#include "text/gui/rich_edit_wiring.h"
#include "text/gui/text_window.h"
#include "text/text_document.h"
#include "ui/colors.h"

using namespace lexmere::gui;

int main(int argc, char** argv) {
  lexmere::registerCoreModules();
  registerGuiFunctions();
  connectShell();
  lexmere::textgui::installRichEditLayer();
  lexmere::textgui::installTextEditor();
  lexmere::dbwin::gui::installDatabaseViews();
  lexmere::compar::gui::installComparWindows();
  lang::gui::installMorphoWindows();
  if (!guiInit()) {
    std::fprintf(stderr, "lexmere: cannot open the display\n");
    return 1;
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  lexmere::shell::StartupResult start = lexmere::shell::start_up(args);
  std::optional<Rect> rect;
  if (start.rect)
    rect = Rect{int(start.rect->left), int(start.rect->top), int(start.rect->right - start.rect->left),
                int(start.rect->bottom - start.rect->top)};
  ui::applyColors();  // the configuration is read now
  FramePtr first = createFirstFrame(rect);
  if (!first) return 1;
  // The files of the command line: the first in the first frame, the others
  // each in a new one; a text is read as its name and content say.
  for (const lexmere::shell::StartFile& f : start.files)
    frameOpenFile(first.get(), f.name, unsigned(f.mode), lexmere::text::kKindDecide, 0);
  int status = messageLoop();
  // The tables still open are closed while the run time is whole; the error
  // handler has shown an error raised there, which ends the program with
  // status 1.
  bool closed = xb::rdd::AreaTable::global().closeAllReporting([] {
    try {
      throw;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "lexmere: %s\n", e.what());
    } catch (...) {
    }
  });
  return status ? status : closed ? 0 : 1;
}
