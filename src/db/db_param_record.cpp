/*
 * Caches a work area's reading of its table's .inf file in the area's cargo as {record, stamp}.
 * db_param reuses the cached record while inf_cache_stale reports its stamp current, and otherwise
 * reads the file again and restamps it; current_inf_lines and current_alias_set both go through
 * db_param. force_reread either makes every area read again or restamps the current record so it
 * counts as fresh. When an area keeps no cargo, every call reads the file anew.
 */
#include "db/db_param_record.h"

#include "db/inf_versions.h"
#include "db/lxm_area.h"
#include "db/table_use.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/path_util.h"

namespace lexmere::db {

namespace {

using xb::Item;

// Slots of the cargo array.
constexpr size_t kCargoRecord = 0;
constexpr size_t kCargoStamp = 1;

xb::rdd::WorkArea* currentArea() { return xb::rdd::AreaTable::global().currentArea(); }

// The area's cargo array, made when the area has none; NIL when the area
// keeps no cargo or a script stored something else there.
Item cargoOf(xb::rdd::WorkArea& w) {
  Item cargo = w.info(DBI_LXM_CARGO, Item());
  if (cargo.isNil()) {
    cargo = Item::array(2);
    w.info(DBI_LXM_CARGO, cargo);
    // The new array is stored and read back; if the area does not hand back the same object, NIL
    // makes db_param read the file without caching.
    if (!w.info(DBI_LXM_CARGO, Item()).sameObject(cargo)) return Item();
  }
  if (!cargo.isArray()) return Item();
  // A shorter array stored by a script is grown to the two slots.
  if (cargo.arrayLen() < 2) cargo.asArray()->items.resize(2);
  return cargo;
}

Item readRecord(const std::string& infPath) {
  Item record = Item::array(kParamSlots);
  std::span<Item> slot = record.elements();
  InfLines lines = inf_load(infPath);
  int set = inf_alias_set(lines);
  // DbParamSlot numbers are 1-based, hence the -1; slots 3, 5 and 6 stay NIL here.
  slot[kParamLines - 1] = Item::array(std::move(lines));
  slot[kParamPath - 1] = xb::str(infPath);
  slot[kParamAliasSet - 1] = xb::num(set);
  return record;
}

bool recordFresh(const Item& cargo) {
  std::span<Item> c = cargo.elements();
  const Item& record = c[kCargoRecord];
  if (!record.isArray() || record.arrayLen() < kParamSlots) return false;
  return !inf_cache_stale(record.elements()[kParamPath - 1].str(), static_cast<InfStamp>(c[kCargoStamp].asInt()));
}

InfLines linesOf(const Item& record) {
  const Item& lines = record.elements()[kParamLines - 1];
  return InfLines(lines.elements().begin(), lines.elements().end());
}

Item fnDbParam(xb::Args& a) {
  // Only the form DB_PARAM(1, ...) is served; any other first argument gives NIL.
  if (a.intAt(0) != 1) return Item();
  return db_param(a.logAt(1));
}

Item fnDbCargo(xb::Args& a) {
  xb::rdd::WorkArea* w = currentArea();
  if (!w) return Item();
  return w->info(DBI_LXM_CARGO, a[0]);
}

Item fnForceReread(xb::Args& a) { return xb::lgc(force_reread(a[0])); }

}  // namespace

Item db_param(bool arrays) {
  xb::rdd::WorkArea* w = currentArea();
  if (!w) return Item();
  Item cargo = cargoOf(*w);
  Item record;
  if (cargo.isArray() && recordFresh(cargo)) {
    record = cargo.elements()[kCargoRecord];
  } else {
    // The stamp is taken before the file is read and is stored with the record.
    InfStamp stamp = inf_stamp_now();
    record = readRecord(inf_path_for(current_table_name()));
    if (cargo.isArray()) {
      cargo.elements()[kCargoRecord] = record;
      cargo.elements()[kCargoStamp] = xb::num(static_cast<int64_t>(stamp));
    }
  }
  if (arrays) {
    InfLines lines = linesOf(record);
    // Slots 3 and 6 are recomputed from the lines on each call that asks for them.
    record.elements()[kParamFieldAliases - 1] = inf_get(lines, "field_alias[]");
    record.elements()[kParamLookups - 1] = inf_get(lines, "lookup[]");
  }
  return record;
}

InfLines current_inf_lines() {
  Item record = db_param(false);
  return record.isArray() ? linesOf(record) : InfLines();
}

int current_alias_set() {
  Item record = db_param(false);
  return record.isArray() ? static_cast<int>(record.elements()[kParamAliasSet - 1].asInt()) : 1;
}

bool force_reread(const Item& flag) {
  if (flag.isLogical() && flag.asLogical()) inf_force_reread();
  xb::rdd::WorkArea* w = currentArea();
  Item cargo = w ? w->info(DBI_LXM_CARGO, Item()) : Item();
  bool cached = cargo.isArray() && cargo.arrayLen() >= 2;
  // .F. restamps a cached record with the current time, so it counts as fresh without a read.
  if (flag.isLogical() && !flag.asLogical() && cached && cargo.elements()[kCargoRecord].isArray())
    cargo.elements()[kCargoStamp] = xb::num(static_cast<int64_t>(inf_stamp_now()));
  if (flag.isLogical()) return flag.asLogical();
  // Without a logical flag the answer is whether an area is open whose cache is missing or stale.
  return w && !(cached && recordFresh(cargo));
}

void register_db_param_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"DB_PARAM", fnDbParam},
      {"DBCARGO", fnDbCargo, xb::kSideEffect},
      {"FORCEREREAD", fnForceReread, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::db
