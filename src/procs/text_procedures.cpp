// The script-level text procedures: their arguments read into the C++ calls
// of text_procedures.h. Called without a source while the window layer is
// present, each runs its form instead.
#include "procs/export_run.h"
#include "procs/text_procedures.h"
#include "runtime/core/registry.h"

namespace lexmere::procs {
namespace {

// COLUMNS(cSource, cTarget, nColumns, nPageWidth, nPageLength) -> NIL
xb::Item fnColumns(xb::Args& a) {
  if (text_arg(a, 0).empty()) {
    if (auto answer = run_dialog("LXMPROC_COLUMNS_UI")) return *answer;
  }
  columns(text_arg(a, 0), text_arg(a, 1), a.intAt(2, 0), a.intAt(3, 0), a.intAt(4, 0));
  return {};
}

}  // namespace

void register_text_procedures() {
  static const xb::FuncDef defs[] = {
      {"COLUMNS", fnColumns, xb::kSideEffect},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::procs
