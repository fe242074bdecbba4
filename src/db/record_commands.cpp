#include "db/record_commands.h"

#include <algorithm>
#include <cstdio>

#include "db/assist_support.h"
#include "db/condition.h"
#include "db/progress_blocks.h"
#include "db/script_call.h"
#include "runtime/core/host.h"
#include "runtime/core/macro.h"
#include "runtime/core/operators.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/expression.h"
#include "runtime/rdd/ntx_index.h"
#include "runtime/rdd/rdd_codes.h"
#include "runtime/rdd/path_util.h"
#include "shell/native_block.h"
#include "shell/registered_call.h"

namespace lexmere::db {

namespace {

using xb::Item;
using xb::rdd::WorkArea;

// Records between progress reports while an index is built.
constexpr long kIndexReportEvery = 100;

bool isAll(std::string_view condition) { return assist::upper(assist::trim(condition)) == "ALL"; }

// Runs fn on every record from the top of the current order (fn answers
// false to stop), then goes back to the record it started on.
template <class Fn>
void walkFromTop(WorkArea& w, Fn fn) {
  uint32_t keep = w.recNo();
  w.goTop();
  while (!w.eof()) {
    if (!fn()) break;
    w.skip(1);
  }
  w.goTo(keep);
}

bool lockedDelete(WorkArea& w) {
  bool granted = false;
  uint32_t rec = w.recNo();
  if (!w.lock(xb::rdd::LockKind::Record, rec, granted) || !granted) return false;
  bool ok = w.deleteRec();
  w.unlock(rec);
  return ok;
}

// SDELETE(condition, step)
Item fnSDelete(xb::Args& a) {
  WorkArea* w = assist::current_area();
  if (!w) return xb::lgc(false);
  ProgressBlocks progress(Item(), a[1]);
  assist::BusyTable busy(assist::table_path(*w));
  std::string condition(a.strAt(0));
  if (assist::trim(condition).empty()) return xb::lgc(lockedDelete(*w));
  Item cond = isAll(condition) ? Item() : assist::condition_block(condition);
  walkFromTop(*w, [&] {
    if (!progress.step(w->recNo())) return false;
    if (assist::holds(cond)) lockedDelete(*w);
    return true;
  });
  return xb::lgc(true);
}

// RECALL(condition, step): under the file lock; every record is looked at,
// whatever SET DELETED hides.
Item fnRecall(xb::Args& a) {
  WorkArea* w = assist::current_area();
  if (!w) return xb::lgc(false);
  bool granted = false;
  if (!w->lock(xb::rdd::LockKind::File, 0, granted) || !granted) {
    assist::error_box("File is currently locked!");
    return xb::lgc(false);
  }
  ProgressBlocks progress(Item(), a[1]);
  assist::BusyTable busy(assist::table_path(*w));
  std::string condition(a.strAt(0));
  if (assist::trim(condition).empty()) {
    w->recall();
  } else {
    Item cond = isAll(condition) ? Item() : assist::condition_block(condition);
    uint32_t keep = w->recNo();
    for (uint32_t rec = 1; rec <= w->recCount(); ++rec) {
      if (!progress.step(rec)) break;
      w->goTo(rec);
      if (w->deleted() && assist::holds(cond)) w->recall();
    }
    w->goTo(keep);
  }
  w->unlock(0);
  return xb::lgc(true);
}

// The sum of an expression and the number of records summed.
struct Total {
  Item sum = xb::num(0);
  long count = 0;
};

Total total(WorkArea& w, std::string_view expression, std::string_view condition, const ProgressBlocks& progress) {
  Total t;
  Item value = assist::compile(process_condition(expression, false));
  Item cond = assist::condition_block(condition);
  assist::BusyTable busy(assist::table_path(w));
  progress.start(static_cast<long>(w.recCount()));
  walkFromTop(w, [&] {
    if (!progress.step(w.recNo())) return false;
    if (assist::holds(cond)) {
      t.sum = xb::addOp(t.sum, xb::evalBlock(value));
      ++t.count;
    }
    return true;
  });
  return t;
}

// SUM(expression, start, step, condition)
Item fnSum(xb::Args& a) {
  WorkArea* w = assist::current_area();
  if (!w) return xb::num(0);
  return total(*w, a.strAt(0), a.strAt(3), ProgressBlocks(a[1], a[2])).sum;
}

// AVERAGE(expression, start, step, condition): over no record the division
// by zero goes to the error handler, which answers 0.
Item fnAverage(xb::Args& a) {
  WorkArea* w = assist::current_area();
  if (!w) return xb::num(0);
  Total t = total(*w, a.strAt(0), a.strAt(3), ProgressBlocks(a[1], a[2]));
  return xb::divideOp(t.sum, xb::num(t.count));
}

// COUNT(condition, start, step): 0 for an empty condition.
Item fnCount(xb::Args& a) {
  WorkArea* w = assist::current_area();
  if (!w || assist::trim(a.strAt(0)).empty()) return xb::num(0);
  return xb::num(total(*w, "0", a.strAt(0), ProgressBlocks(a[1], a[2])).count);
}

// Shows "Indexing %d/%d" while the window system is up.
Item indexProgressBlock(WorkArea& w) {
  return shell::make_native_block(
      [&w](std::span<const Item>) -> Item {
        char text[64];
        std::snprintf(text, sizeof text, "Indexing %u/%u", w.recNo(), w.recCount());
        call_script("UNSAFESTRING", {xb::str(text), xb::lgc(false)});
        return xb::lgc(true);
      },
      "{|| Indexing }");
}

Item fnIndex(xb::Args& a) {
  bool process = a.isLogical(2) ? a.logAt(2) : true;
  return xb::lgc(create_index(std::string(a.strAt(0)), std::string(a.strAt(1)), process));
}

// The length of the longest collation key of key over every record (deleted
// ones too: the index holds them), the record current before kept.
size_t longestOrderKey(WorkArea& w, const std::string& key) {
  const std::string orderKey = "ORDER(" + key + ")";
  const uint32_t keep = w.recNo();
  size_t longest = 0;
  for (uint32_t rec = 1, count = w.recCount(); rec <= count; ++rec) {
    w.goTo(rec);
    longest = std::max(longest, xb::macro::eval(orderKey, xb::macro::kNoSideEffects).strLen());
  }
  w.goTo(keep);
  return longest;
}

// ORDINDEX(file, key): a text key (a character, V or memo field) indexed by
// its collation key. A collation key drops the text's trailing blanks and
// ends in the weight of its accents, and an index cuts every key to the
// length of the one it was built with: the key is padded to the width of
// the text plus a blank, the byte 1 and the weight (the number of its
// digits, then the digits; a character field's values all have that
// width), and at least to the longest collation key of the table (the
// values of V and memo fields differ in length), so no word loses its last
// letters or its accents, whichever record is current when the index is
// built.
Item fnOrdIndex(xb::Args& a) {
  // The values whole: not cut to the width an index of a V field keeps.
  std::string key = process_condition(a.strAt(1), false);
  const std::string type = adv_type(key, xb::macro::kNoSideEffects);
  WorkArea* w = assist::current_area();
  if (w && (type == "C" || type == "M")) {
    constexpr size_t kWeightRoom = 10;
    size_t width = xb::macro::eval(key, xb::macro::kNoSideEffects).strLen() + kWeightRoom;
    width = std::max(width, longestOrderKey(*w, key));
    width = std::min(width, size_t(xb::rdd::NtxIndex::kMaxKeySize));
    key = "PADR(ORDER(" + key + ")," + std::to_string(width) + ")";
  }
  return xb::lgc(create_index(std::string(a.strAt(0)), key, false));
}

Item fnNothing(xb::Args&) { return {}; }

}  // namespace

namespace {

bool createOrder(WorkArea* w, const std::string& file, xb::rdd::OrderCreateInfo info) {
  assist::BusyTable busy(assist::table_path(*w));
  xb::rdd::OrderCondInfo cond;
  // The progress shown ends however the index ends: an index that cannot
  // be made (no such folder, a key that does not compile) raises an error.
  struct Progress {
    bool shown = false;
    ~Progress() {
      if (shown) xb::host().progressEnd();
    }
  } progress;
  if (xb::host().hasGui()) {
    cond.evalBlock = indexProgressBlock(*w);
    cond.every = kIndexReportEvery;
    xb::host().progressStart("Indexing", static_cast<long>(w->recCount()));
    progress.shown = true;
  }
  w->orderCondition(cond);
  info.bag = xb::rdd::replaceExtension(assist::trim(file), "");
  bool ok = w->orderCreate(info);
  w->orderListClear();
  return ok;
}

}  // namespace

bool create_index(const std::string& file, const std::string& key, bool process) {
  WorkArea* w = assist::current_area();
  if (!w) return false;
  xb::rdd::OrderCreateInfo info;
  info.keyText = process ? process_condition(key, true) : key;
  return createOrder(w, file, std::move(info));
}

bool rebuild_index(const std::string& file) {
  WorkArea* w = assist::current_area();
  if (!w) return false;
  xb::rdd::OrderCreateInfo info;
  info.keyText = w->orderInfo(xb::rdd::DBOI_EXPRESSION, {}, Item()).asString();
  if (info.keyText.empty()) return false;
  std::string storedIn = w->orderInfo(xb::rdd::DBOI_FULLPATH, {}, Item()).asString();
  info.keyBlock = xb::rdd::compileStoredExpression(*w, info.keyText, storedIn);
  return createOrder(w, file, std::move(info));
}

void register_record_commands() {
  static const xb::FuncDef defs[] = {
      {"SDELETE", fnSDelete, xb::kSideEffect}, {"RECALL", fnRecall, xb::kSideEffect},
      {"SUM", fnSum, xb::kSideEffect},         {"AVERAGE", fnAverage, xb::kSideEffect},
      {"COUNT", fnCount, xb::kSideEffect},     {"INDEX", fnIndex, xb::kSideEffect},
      {"ORDINDEX", fnOrdIndex, xb::kSideEffect}, {"APPFROM", fnNothing},
      {"LX_LIST", fnNothing},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::db
