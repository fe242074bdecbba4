// Script-level functions of the frames.
#include "shell/gui/gui_startup.h"

#include <cstring>

#include "procs/procedure_calls.h"
#include "runtime/core/registry.h"
#include "shell/gui/about_box.h"
#include "shell/gui/config_window.h"
#include "shell/gui/frame_table.h"
#include "shell/gui/reform_command.h"
#include "shell/gui/script_calls.h"
#include "text/text_document.h"
#include "ui/event_loop.h"
#include "ui/ui_functions.h"

namespace lexmere::gui {

namespace {
// C_LXOPENFILE(cFile, nMode [, nRecord [, cInfo]]): with mode 36 the fourth
// argument is the information text, with modes 1 and 2 the third is the
// record to go to. .T. when the file opened.
xb::Item cLxOpenFile(xb::Args& a) {
  unsigned mode = unsigned(a.intAt(1));
  long record = (mode == MODE_RECORD || mode == MODE_BROWSE) ? long(a.intAt(2)) : 0;
  std::string info = mode == MODE_INFORMATION ? std::string(a.strAt(3)) : std::string();
  // The command line's file name arrives with its terminating NUL.
  std::string path(a.strAt(0).substr(0, a.strAt(0).find('\0')));
  // A text (the command line's) is read as its name and content say.
  return xb::Item::logical(frameOpenFile(nullptr, path, mode, text::kKindDecide, record, info) != nullptr);
}

xb::Item lxOpenFile(xb::Args& a) {
  callScript("DBFINFORM", {xb::Item::string("")});
  return cLxOpenFile(a);
}

xb::Item openWithMode(xb::Args& a, unsigned mode, bool addDbf) {
  std::string path(a.strAt(0));
  gchar* base = g_path_get_basename(path.c_str());
  if (addDbf && !std::strchr(base, '.')) path += ".dbf";
  g_free(base);
  return xb::Item::logical(frameOpenFile(nullptr, path, mode, mode == MODE_TEXT ? 3 : 0, long(a.intAt(1))) !=
                           nullptr);
}
xb::Item browseNew(xb::Args& a) { return openWithMode(a, MODE_BROWSE, true); }
xb::Item editNew(xb::Args& a) { return openWithMode(a, MODE_RECORD, true); }
xb::Item screenFn(xb::Args& a) { return openWithMode(a, MODE_TEXT, false); }

xb::Item lxCurrentFile(xb::Args&) {
  LxFrame* f = frames::active();
  return xb::Item::string(f ? f->file : std::string());
}

// C_STATUS(cText or nRecord): the position part of the current frame.
xb::Item cStatus(xb::Args& a) {
  if (LxFrame* f = frames::current()) {
    if (a.isString(0))
      frameShowPosition(*f, std::string(a.strAt(0)), 0);
    else
      frameShowPosition(*f, "", long(a.intAt(0)));
  }
  return xb::Item();
}

// C_CREATE_MAIN_WINDOW([nTop, nLeft, nBottom, nRight]).
xb::Item cCreateMainWindow(xb::Args& a) {
  std::optional<Rect> r;
  if (a.size() == 4) {
    int top = int(a.intAt(0)), left = int(a.intAt(1)), bottom = int(a.intAt(2)), right = int(a.intAt(3));
    r = Rect{left, top, right - left, bottom - top};
  }
  if (guiInit()) createFirstFrame(r);
  return xb::Item::integer(0);
}

xb::Item cMessageLoop(xb::Args&) { return xb::Item::integer(messageLoop()); }
}  // namespace

void registerGuiFunctions() {
  ui::registerUiFunctions();
  installReformCommand();
  installAboutCommand();
  installConfigurationCommand();
  // The procedure forms open a text of another kind (a UTF-8 export) in a
  // new frame as that kind.
  procs::set_text_viewer(
      [](const std::string& path, int kind) { frameOpenFile(nullptr, path, MODE_TEXT, kind, 0); });
  static const xb::FuncDef defs[] = {
      {"C_LXOPENFILE", cLxOpenFile, xb::kSideEffect},
      {"LXOPENFILE", lxOpenFile, xb::kSideEffect},
      {"BROWSENEW", browseNew, xb::kSideEffect},
      {"EDITNEW", editNew, xb::kSideEffect},
      {"SCREEN", screenFn, xb::kSideEffect},
      {"LXCURRENTFILE", lxCurrentFile, xb::kPure},
      {"C_STATUS", cStatus, xb::kSideEffect},
      {"C_CREATE_MAIN_WINDOW", cCreateMainWindow, xb::kSideEffect},
      {"C_MESSAGE_LOOP", cMessageLoop, xb::kSideEffect},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::gui
