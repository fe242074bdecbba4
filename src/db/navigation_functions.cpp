// The script-level functions that move in the current table and name its
// active index. (ORDFNAME, the folder of the table joined to the active
// order's name, is the run time's own.) LXSETINDEX, the way the program
// opens an index, builds again an index file older than the table's last
// change.
#include <string>

#include "db/table_functions.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/rdd_codes.h"
#include "shell/paths.h"

namespace lexmere::db {

namespace {

using xb::Args;
using xb::Item;
using xb::rdd::WorkArea;

WorkArea* current() { return xb::rdd::AreaTable::global().currentArea(); }

std::string activeOrderName(WorkArea& w) {
  if (w.orderInfo(xb::rdd::DBOI_NUMBER, {}, Item()).asInt() <= 0) return {};
  return w.orderInfo(xb::rdd::DBOI_NAME, {}, Item()).asString();
}

Item fnLxGoto(Args& a) {
  if (WorkArea* w = current()) w->goTo(static_cast<uint32_t>(a.intAt(0) > 0 ? a.intAt(0) : 0));
  return {};
}

Item fnLxGoTop(Args&) {
  if (WorkArea* w = current()) w->goTop();
  return {};
}

Item fnLxGoBottom(Args&) {
  if (WorkArea* w = current()) w->goBottom();
  return {};
}

Item fnNextRec(Args&) {
  WorkArea* w = current();
  if (!w) return xb::num(0);
  w->skip(1);
  uint32_t next = w->recNo();
  w->skip(-1);
  return xb::num(next);
}

Item fnNtxOpen(Args&) {
  WorkArea* w = current();
  return xb::lgc(w && w->orderInfo(xb::rdd::DBOI_NUMBER, {}, Item()).asInt() > 0);
}

Item fnLxSetIndex(Args& a) {
  WorkArea* w = current();
  std::string file(a.strAt(0));
  if (!w || file.empty()) return {};
  std::string stem = xb::upperAscii(xb::rdd::fileStem(shell::path_slashes(file)));
  if (stem == xb::upperAscii(activeOrderName(*w))) return {};
  w->orderListClear();
  w->orderListAdd(file, "");
  return {};
}

}  // namespace

void register_navigation_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"LXGOTO", fnLxGoto},        {"LXGOTOP", fnLxGoTop}, {"LXGOBOTTOM", fnLxGoBottom},
      {"NEXTREC", fnNextRec},      {"NTXOPEN", fnNtxOpen}, {"LXSETINDEX", fnLxSetIndex, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::db
