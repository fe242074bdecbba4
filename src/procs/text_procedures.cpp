// The script-level text and table procedures: their arguments read into
// the C++ calls of text_procedures.h and table_procedures.h. Called without a source while the window layer is
// present, each runs its form instead.
#include "procs/export_run.h"
#include "procs/table_procedures.h"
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

// COMPOSE(cFile, cNew, cKeyFields, [cDelimiter = ","]) -> NIL
xb::Item fnCompose(xb::Args& a) {
  if (a.size() == 0 || text_arg(a, 0).empty()) {
    if (auto answer = run_dialog("LXMPROC_COMPOSE_UI")) return *answer;
  }
  compose(text_arg(a, 0), text_arg(a, 1), text_arg(a, 2), a[3].isString() ? a[3].asString() : std::string(","));
  return {};
}

// DECOMPOSE(cFile, cNew, cFields, cDelimiter, [lReport = .F.]) -> logical
xb::Item fnDecompose(xb::Args& a) {
  if (a.size() == 0 || text_arg(a, 0).empty()) {
    if (auto answer = run_dialog("LXMPROC_DECOMPOSE_UI")) return *answer;
  }
  return xb::lgc(decompose(text_arg(a, 0), text_arg(a, 1), text_arg(a, 2), text_arg(a, 3),
                           a[4].isLogical() && a[4].asLogical()));
}

// REVER(cSource, cTarget, bInit, bStep) -> logical
xb::Item fnRever(xb::Args& a) {
  if (a.size() == 0 || text_arg(a, 0).empty()) {
    if (auto answer = run_dialog("REVERT")) return *answer;
  }
  return xb::lgc(rever(text_arg(a, 0), text_arg(a, 1), Progress{a[2], a[3]}));
}

// MERGE_MANY(aFiles, cTarget, bStep) -> NIL
xb::Item fnMergeMany(xb::Args& a) {
  if (!a[0].isArray()) {
    if (auto answer = run_dialog("MERGE")) return *answer;
  }
  std::vector<std::string> files;
  if (a[0].isArray())
    for (const xb::Item& f : a[0].elements()) files.push_back(f.isString() ? f.asString() : std::string());
  merge_many(files, text_arg(a, 1), Progress{xb::Item(), a[2]});
  return {};
}

// SUBSTITUTE(cFile, cField, cMarker, bInit, bStep) -> logical
xb::Item fnSubstitute(xb::Args& a) {
  if (a.size() == 0 || text_arg(a, 0).empty()) {
    if (auto answer = run_dialog("LXMPROC_SUBSTITUTE_UI")) return *answer;
  }
  return xb::lgc(substitute(text_arg(a, 0), text_arg(a, 1), text_arg(a, 2), Progress{a[3], a[4]}));
}

// REFERENCE(cFile, cRefFile, cField, cRefField, cMarker, bInit, bStep) -> logical
xb::Item fnReference(xb::Args& a) {
  if (a.size() == 0 || text_arg(a, 0).empty()) {
    if (auto answer = run_dialog("LXMPROC_REFERENCE_UI")) return *answer;
  }
  return xb::lgc(reference(text_arg(a, 0), text_arg(a, 1), text_arg(a, 2), text_arg(a, 3), text_arg(a, 4),
                           Progress{a[5], a[6]}));
}

// RECOVERY(cVarFile, cTarget, bStep) -> .T.
xb::Item fnRecovery(xb::Args& a) {
  if (a.size() == 0 || text_arg(a, 0).empty()) {
    if (auto answer = run_dialog("LXMPROC_RECOVERY_UI")) return *answer;
  }
  return xb::lgc(recovery(text_arg(a, 0), text_arg(a, 1), Progress{xb::Item(), a[2]}));
}

}  // namespace

void register_text_procedures() {
  static const xb::FuncDef defs[] = {
      {"COLUMNS", fnColumns, xb::kSideEffect},
      {"COMPOSE", fnCompose, xb::kSideEffect},
      {"DECOMPOSE", fnDecompose, xb::kSideEffect},
      {"REVER", fnRever, xb::kSideEffect},
      {"MERGE_MANY", fnMergeMany, xb::kSideEffect},
      {"SUBSTITUTE", fnSubstitute, xb::kSideEffect},
      {"REFERENCE", fnReference, xb::kSideEffect},
      {"RECOVERY", fnRecovery, xb::kSideEffect},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::procs
