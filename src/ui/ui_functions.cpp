#include "ui/ui_functions.h"

#include "runtime/core/registry.h"
#include "ui/event_loop.h"
#include "ui/file_dialog.h"

namespace ui {

namespace {
// FILE_DIALOG(cTitle, cFilter, @cFile, lSave, nFilterIndex, cDir) -> the
// chosen filter's index, 0 on Cancel; cFile receives the chosen path (the
// proposed name again after Cancel). Paths are passed unchanged: the
// program's code page is UTF-8.
xb::Item fileDialogFn(xb::Args& a) {
  std::string path(a.strAt(2));
  int index = fileDialogRun(std::string(a.strAt(0)), a.isString(1) ? a.strAt(1) : "*", path, a.logAt(3),
                            int(a.intAt(4)), std::string(a.strAt(5)));
  a.setRef(2, xb::Item::string(path));
  return xb::Item::integer(index);
}

xb::Item dispatchPendingFn(xb::Args&) {
  dispatchPending();
  return xb::Item();
}
}  // namespace

void registerUiFunctions() {
  static const xb::FuncDef defs[] = {
      {"FILE_DIALOG", fileDialogFn, xb::kSideEffect},
      {"DISPATCH_PENDING_MESSAGES", dispatchPendingFn, xb::kSideEffect},
  };
  xb::Registry::global().add(defs);
}

}  // namespace ui
