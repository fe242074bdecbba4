/*
 * Carries out the table commands over the global AreaTable: opening and creating tables, and
 * copying, appending, sorting, totalling and updating records between areas. A copy picks a
 * driver, makes or opens the other table in the lowest free area without selecting it, builds a
 * TransInfo that pairs fields by name, moves records through trans or transRec, and closes that
 * extra area, keeping the first failure. Errors are raised through errorRT or errorRTDetailed and
 * the function answers false.
 */
#include "runtime/rdd/table_ops.h"

#include <algorithm>
#include <cstring>

#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "runtime/core/sets.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/driver.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/rdd_codes.h"
#include "runtime/rdd/target_apart.h"
#include "runtime/rdd/text_area.h"

namespace xb::rdd {

namespace {

// The order of SORT and the key comparisons of TOTAL and UPDATE: strings
// byte by byte, numbers, dates and logicals by value; values of different
// kinds by their kind.
int compareValues(const Item& a, const Item& b) {
  // Values of different kinds are ordered by their Type enum values, so in SORT every value of one
  // kind comes before all values of another.
  if (a.type() != b.type()) return a.type() < b.type() ? -1 : 1;
  switch (a.type()) {
    case Type::String: {
      int c = a.asString().compare(b.asString());
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    case Type::Numeric: return a.asDouble() < b.asDouble() ? -1 : a.asDouble() > b.asDouble() ? 1 : 0;
    case Type::Date: return a.asDate() < b.asDate() ? -1 : a.asDate() > b.asDate() ? 1 : 0;
    // false sorts before true.
    case Type::Logical: return a.asLogical() == b.asLogical() ? 0 : a.asLogical() ? 1 : -1;
    // Values of any other kind compare equal, so stable_sort keeps their scope order.
    default: return 0;
  }
}

Driver* driverOrError(std::string_view name, std::string_view operation) {
  std::string n(name);
  while (!n.empty() && n.back() == ' ') n.pop_back();
  // Trailing spaces are dropped, so "DBFNTX  " finds DBFNTX and an all-blank name means the
  // default driver.
  Driver* d = findDriver(n.empty() ? defaultDriverName() : n);
  // The caller still gets nullptr if the error call returns.
  if (!d) errorRTDetailed(EG_ARG, 1015, operation, {}, "no driver named " + (n.empty() ? defaultDriverName() : n));
  return d;
}

bool isTextDriver(const Driver& d) { return d.name() == "DELIM" || d.name() == "SDF"; }

std::string defaultAlias(std::string_view path) {
  std::string stem = upperAscii(fileStem(normalisePath(path)));
  // "data/customer.dbf" gives "CUSTOMER" when isValidAlias accepts it, otherwise the empty string.
  return isValidAlias(stem) ? stem : std::string();
}

// Opens a table in a free area that is not selected; the area number, or 0.
int openAside(std::string_view driver, const std::string& path, bool shared, bool readOnly) {
  // useArea with newArea selects the area it fills; the previous selection is put back whether or
  // not the open worked.
  int prev = AreaTable::global().current();
  bool ok = useArea(true, driver, path, "", shared, readOnly);
  // After a failed open, current may already name a fresh area, so the number is read but 0 is
  // answered.
  int n = AreaTable::global().current();
  AreaTable::global().select(prev);
  return ok ? n : 0;
}

// The 1-based field number, or 0 when absent; spaces are trimmed, an "ALIAS->" prefix dropped and
// the name cut to 10 characters, so "  cust->Customer_Name " looks up "CUSTOMER_N".
int positionOf(WorkArea& a, const std::string& name) {
  std::string up = upperAscii(name);
  while (!up.empty() && up.back() == ' ') up.pop_back();
  while (!up.empty() && up.front() == ' ') up.erase(up.begin());
  size_t arrow = up.find("->");
  if (arrow != std::string::npos) up = up.substr(arrow + 2);
  if (up.size() > 10) up.resize(10);
  for (size_t i = 0; i < a.fields().size(); ++i)
    if (a.fields()[i].name == up) return static_cast<int>(i) + 1;
  return 0;
}

// True only when both areas have the same field count and, position by position, the same name,
// type, length and decimals.
bool sameStructure(WorkArea& a, WorkArea& b) {
  const auto& fa = a.fields();
  const auto& fb = b.fields();
  if (fa.size() != fb.size()) return false;
  for (size_t i = 0; i < fa.size(); ++i)
    if (fa[i].name != fb[i].name || fa[i].type != fb[i].type || fa[i].len != fb[i].len || fa[i].dec != fb[i].dec)
      return false;
  return true;
}

// The fields a copy moves, by name, from src to dst.
TransInfo transInfoFor(WorkArea& src, WorkArea& dst, const ScopeInfo& scope) {
  TransInfo ti;
  ti.src = &src;
  ti.dst = &dst;
  ti.scope = scope;
  // Each destination field with a same-named source field is paired as {source position,
  // destination position}; destination fields missing from src get no pair.
  for (size_t i = 0; i < dst.fields().size(); ++i)
    if (int s = positionOf(src, dst.fields()[i].name)) ti.fields.push_back({s, static_cast<int>(i) + 1});
  // DBTF_MATCH needs identical structures with every field paired; DBTF_PUTREC also needs the same
  // sysName and both areas reporting DBI_CANPUTREC.
  if (sameStructure(src, dst) && ti.fields.size() == src.fields().size()) {
    ti.flags |= DBTF_MATCH;
    if (src.sysName() == dst.sysName() && src.info(DBI_CANPUTREC, Item()).asLogical() &&
        dst.info(DBI_CANPUTREC, Item()).asLogical())
      ti.flags |= DBTF_PUTREC;
  }
  return ti;
}

// Makes and opens the destination of a copy in a free area.
int createDestination(WorkArea& src, const TransferSpec& spec, const std::vector<FieldDesc>& fields) {
  Driver* d = driverOrError(spec.driver, "COPY");
  if (!d) return 0;
  // The destination gets the driver's table extension when its name has none, ".txt" for DELIM and
  // SDF.
  std::string path = withDefaultExtension(normalisePath(spec.path), d->tableExt);
  const std::string clash = targetClash(src.info(DBI_FULLPATH, Item()).asString(), FileKind::Table, path,
                                        isTextDriver(*d) ? FileKind::File : FileKind::Table);
  // A non-empty text from targetClash, given the source's full path and the target, stops the copy
  // with a create error before any file is made.
  if (!clash.empty()) {
    errorRTDetailed(EG_CREATE, EDBF_CREATE_DBF, "COPY", {}, clash);
    return 0;
  }
  std::unique_ptr<WorkArea> area = d->newArea();
  CreateInfo ci;
  ci.path = path;
  for (const FieldDesc& f : fields) ci.fields.push_back(FieldSpec{f.name, std::string(1, f.type), f.len, f.dec});
  // A text area takes its columns through setStructure and its delimiter directly, so CreateInfo
  // goes to create with no fields.
  if (auto* t = dynamic_cast<TextArea*>(area.get())) {
    t->setDelimiter(spec.delimiter);
    t->setStructure(fields);
    ci.fields.clear();
  }
  // The area is installed only after create succeeds; otherwise the unique_ptr frees it
  // uninstalled.
  if (!area->create(ci)) return 0;
  int n = AreaTable::global().lowestFree();
  AreaTable::global().install(n, std::move(area));
  return n;
}

// Closes an area made for a copy, keeping the first failure.
bool closeAside(int n, bool ok) {
  // n is 0 when no extra area was made, and ok passes through.
  if (!n) return ok;
  // The area is closed even after a failed copy; a failure of either step makes the result false.
  bool closed = AreaTable::global().close(n);
  return ok && closed;
}

}  // namespace

WorkArea* currentOrError(std::string_view operation) {
  WorkArea* a = AreaTable::global().currentArea();
  if (!a) errorRT(EG_NOTABLE, 2001, operation);
  return a;
}

std::vector<FieldSpec> structureOf(WorkArea& area) {
  std::vector<FieldSpec> r;
  for (const FieldDesc& f : area.fields()) r.push_back(FieldSpec{f.name, std::string(1, f.type), f.len, f.dec});
  return r;
}

bool useArea(bool newArea, std::string_view driverName, std::string_view path, std::string_view alias, bool shared,
             bool readOnly) {
  AreaTable& t = AreaTable::global();
  // Cleared before each attempt, so NETERR() reports only this open.
  t.netErr = false;
  if (newArea) {
    // lowestFree answers 0 when every area is in use.
    int n = t.lowestFree();
    if (!n) {
      errorRTDetailed(EG_LIMIT, 1000, "DBUSEAREA", {}, "every work area is in use");
      return false;
    }
    t.select(n);
  } else {
    // Without newArea the current area is closed first, even when the open that follows fails.
    t.close(t.current());
  }
  Driver* d = driverOrError(driverName, "DBUSEAREA");
  if (!d) return false;
  std::string a = upperAscii(alias);
  while (!a.empty() && a.back() == ' ') a.pop_back();
  while (!a.empty() && a.front() == ' ') a.erase(a.begin());
  if (!a.empty()) {
    // An alias error names the alias as its operation.
    if (!isValidAlias(a)) {
      errorRT(EG_BADALIAS, 1010, a);
      return false;
    }
    if (t.areaOfAlias(a)) {
      errorRT(EG_DUPALIAS, 1011, a);
      return false;
    }
  } else {
    // Without an alias the file's name serves, when it is a valid and free
    // one; otherwise the area has none (one table may so be open twice).
    a = defaultAlias(path);
    // When another area already has the file's alias, the new area gets none instead of failing.
    if (!a.empty() && t.areaOfAlias(a)) a.clear();
  }
  std::unique_ptr<WorkArea> area = d->newArea();
  area->setAlias(a);
  area->setAreaNo(t.current());
  OpenInfo oi;
  oi.path = std::string(path);
  oi.alias = a;
  oi.shared = shared;
  oi.readOnly = readOnly;
  // A failed open is closed and never installed; with newArea the empty area it selected stays
  // current.
  if (!area->open(oi)) {
    area->close();
    return false;
  }
  t.install(t.current(), std::move(area));
  return true;
}

bool createTable(std::string_view path, const std::vector<FieldSpec>& fields, std::string_view driverName,
                 std::optional<bool> openNew, std::string_view alias) {
  Driver* d = driverOrError(driverName, "DBCREATE");
  if (!d) return false;
  std::unique_ptr<WorkArea> area = d->newArea();
  CreateInfo ci;
  ci.path = std::string(path);
  ci.fields = fields;
  // The creating area is closed whether or not create worked, and both steps must succeed.
  bool ok = area->create(ci);
  bool closed = area->close();
  if (!ok || !closed) return false;
  // std::nullopt means create only.
  if (!openNew) return true;
  // The new table opens shared unless sets().exclusive is on, and never read-only.
  return useArea(*openNew, d->name(), path, alias, !sets().exclusive, false);
}

// ------------------------------------------------------------ copying --

std::vector<FieldDesc> fieldsHoldingValues(WorkArea& src, std::vector<FieldDesc> fields) {
  std::vector<std::pair<size_t, int>> converted;  // {index in fields, position in src}
  for (size_t i = 0; i < fields.size(); ++i) {
    // Only character fields present in src are looked at; givesStoredValue false marks one whose
    // text the driver converts.
    const int pos = fields[i].type == 'C' ? positionOf(src, fields[i].name) : 0;
    if (pos && !src.givesStoredValue(pos)) converted.emplace_back(i, pos);
  }
  if (converted.empty()) return fields;
  const uint32_t current = src.recNo();
  // Visits records by number from 1 to recCount, stopping at the first goTo that fails.
  for (uint32_t r = 1, n = src.recCount(); r <= n && src.goTo(r); ++r)
    for (const auto& [i, pos] : converted) {
      const Item v = src.getValue(pos);
      if (!v.isString()) continue;
      const std::string_view text = v.asString();
      // Trailing spaces don't count and the width is capped at UINT16_MAX; "ab  " gives 2, and an
      // all-blank value gives npos + 1, which wraps to 0.
      const size_t len = std::min<size_t>(text.find_last_not_of(' ') + 1, UINT16_MAX);
      if (len > fields[i].len) fields[i].len = static_cast<uint16_t>(len);
    }
  // The record that was current before the scan is restored.
  src.goTo(current);
  return fields;
}

bool copyTo(WorkArea& src, const TransferSpec& spec) {
  if (!src.goCold()) return false;
  Driver* d = driverOrError(spec.driver, "__DBCOPY");
  if (!d) return false;
  std::vector<FieldDesc> fields;
  if (spec.fields.empty()) {
    fields = src.fields();
  } else {
    for (const std::string& n : spec.fields)
      if (int p = positionOf(src, n)) fields.push_back(src.fields()[static_cast<size_t>(p - 1)]);
  }
  // Text files get no fields of type 'M' or 0x1C.
  if (isTextDriver(*d))
    fields.erase(std::remove_if(fields.begin(), fields.end(), [](const FieldDesc& f) { return f.type == 'M' || f.type == 0x1C; }),
                 fields.end());
  int dn = createDestination(src, spec, fieldsHoldingValues(src, std::move(fields)));
  if (!dn) return false;
  WorkArea* dst = AreaTable::global().at(dn);
  TransInfo ti = transInfoFor(src, *dst, spec.scope);
  // src runs the transfer described by ti over spec.scope, writing into dst.
  bool ok = src.trans(ti);
  return closeAside(dn, ok);
}

bool appendFrom(WorkArea& dst, const TransferSpec& spec) {
  if (!dst.goCold()) return false;
  Driver* d = driverOrError(spec.driver, "__DBAPP");
  if (!d) return false;
  // Appending a table to itself reads the records it adds, and goes on
  // until the disk is full.
  const std::string clash =
      targetClash(withDefaultExtension(normalisePath(spec.path), d->tableExt),
                  isTextDriver(*d) ? FileKind::File : FileKind::Table, dst.info(DBI_FULLPATH, Item()).asString(),
                  FileKind::Table);
  if (!clash.empty()) {
    errorRTDetailed(EG_WRITE, EDBF_WRITE, "__DBAPP", {}, clash);
    return false;
  }
  int sn = 0;
  if (isTextDriver(*d)) {
    std::vector<FieldDesc> fields;
    // The text's columns are the destination's fields (those listed).
    for (size_t i = 0; i < dst.fields().size(); ++i) {
      int pos = static_cast<int>(i) + 1;
      // A destination field is kept when any listed name resolves to its position, so the text's
      // columns follow the destination's field order, not the list's.
      if (spec.fields.empty() || std::any_of(spec.fields.begin(), spec.fields.end(),
                                             [&](const std::string& n) { return positionOf(dst, n) == pos; }))
        fields.push_back(dst.fields()[i]);
    }
    std::unique_ptr<WorkArea> area = d->newArea();
    auto* t = static_cast<TextArea*>(area.get());
    t->setDelimiter(spec.delimiter);
    t->setStructure(fields);
    OpenInfo oi;
    oi.path = spec.path;
    // On a failed open the text area is dropped without being installed.
    if (!area->open(oi)) return false;
    sn = AreaTable::global().lowestFree();
    AreaTable::global().install(sn, std::move(area));
  } else {
    // Any other driver opens the source shared and read-only in a free area, leaving the selection
    // unchanged.
    sn = openAside(d->name(), spec.path, true, true);
    if (!sn) return false;
  }
  WorkArea* src = AreaTable::global().at(sn);
  TransInfo ti = transInfoFor(*src, dst, spec.scope);
  // With a field list, only pairs whose destination field is listed stay; dropping any pair clears
  // every flag, so neither DBTF_MATCH nor DBTF_PUTREC applies.
  if (!spec.fields.empty()) {
    std::vector<std::pair<int, int>> keep;
    for (auto fp : ti.fields)
      for (const std::string& n : spec.fields)
        if (positionOf(dst, n) == fp.second) keep.push_back(fp);
    if (keep.size() != ti.fields.size()) ti.flags = 0;
    ti.fields = keep;
  }
  bool ok = src->trans(ti);
  return closeAside(sn, ok);
}

bool sortTo(WorkArea& src, const TransferSpec& spec) {
  if (!src.goCold()) return false;
  struct SortKey {
    int pos;
    bool descending;
    bool caseless;
  };
  std::vector<SortKey> keys;
  // Each key is "NAME" or "NAME/flags", where D anywhere means descending and C caseless, so
  // "city/dc" sorts CITY descending without regard to case.
  for (const std::string& k : spec.fields) {
    std::string name = k, flags;
    size_t slash = k.find('/');
    if (slash != std::string::npos) {
      name = k.substr(0, slash);
      flags = upperAscii(k.substr(slash + 1));
    }
    int p = positionOf(src, name);
    if (!p) {
      errorRTDetailed(EG_ARG, 1000, "__DBSORT", {}, "no field " + name + " to sort on");
      return false;
    }
    keys.push_back({p, flags.find('D') != std::string::npos, flags.find('C') != std::string::npos});
  }
  std::vector<std::pair<uint32_t, std::vector<Item>>> rows;
  // Each record in scope is read once, its keys kept with its record number; the records are later
  // visited again in sorted order.
  bool ok = src.forScope(spec.scope, [&] {
    std::vector<Item> v;
    for (const SortKey& k : keys) {
      Item x = src.getValue(k.pos);
      // Caseless keys compare upper-cased copies; the stored values are copied unchanged.
      if (k.caseless && x.isString()) x = Item::string(upperAscii(x.asString()));
      v.push_back(x);
    }
    rows.emplace_back(src.recNo(), std::move(v));
    return true;
  });
  if (!ok) return false;
  // stable_sort keeps scope order among equal keys; a descending key flips only its own
  // comparison.
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
    for (size_t i = 0; i < keys.size(); ++i) {
      int c = compareValues(a.second[i], b.second[i]);
      if (c) return keys[i].descending ? c > 0 : c < 0;
    }
    return false;
  });
  int dn = createDestination(src, spec, fieldsHoldingValues(src, src.fields()));
  if (!dn) return false;
  WorkArea* dst = AreaTable::global().at(dn);
  // An empty scope, because rows already holds only the records in scope.
  TransInfo ti = transInfoFor(src, *dst, ScopeInfo{});
  ok = true;
  for (const auto& r : rows) {
    // The first failing goTo or transRec stops the loop, but the destination is still closed.
    if (!src.goTo(r.first) || !src.transRec(ti)) {
      ok = false;
      break;
    }
  }
  return closeAside(dn, ok);
}

bool totalTo(WorkArea& src, const TransferSpec& spec, const Item& keyBlock) {
  if (!src.goCold()) return false;
  std::vector<FieldDesc> fields;
  for (const FieldDesc& f : src.fields())
    if (f.type != 'M' && f.type != 0x1C) fields.push_back(f);
  std::vector<int> sums;  // destination positions of the totalled fields
  for (const std::string& n : spec.fields) {
    std::string up = upperAscii(n);
    // A listed field is totalled only when its type is 'N', 'F' or 'I'; its 1-based position in
    // fields is also its destination position, because fields is the destination's structure.
    for (size_t i = 0; i < fields.size(); ++i)
      if (fields[i].name == up && (fields[i].type == 'N' || fields[i].type == 'F' || fields[i].type == 'I'))
        sums.push_back(static_cast<int>(i) + 1);
  }
  int dn = createDestination(src, spec, fieldsHoldingValues(src, fields));
  if (!dn) return false;
  WorkArea* dst = AreaTable::global().at(dn);
  TransInfo ti = transInfoFor(src, *dst, ScopeInfo{});
  ti.flags &= ~DBTF_PUTREC;
  bool have = false;
  Item groupKey;
  std::vector<double> totals(sums.size(), 0.0);
  // Puts the running sums, with each field's length and decimals, into the destination record
  // transRec last wrote, then calls goCold on dst.
  auto writeTotals = [&]() -> bool {
    for (size_t i = 0; i < sums.size(); ++i) {
      const FieldDesc& f = fields[static_cast<size_t>(sums[i] - 1)];
      if (!dst->putValue(sums[i], Item::number(totals[i], f.len, f.dec))) return false;
    }
    return dst->goCold();
  };
  bool ok = true;
  bool scoped = src.forScope(spec.scope, [&] {
    Item key = src.evalBlock(keyBlock);
    // A new group starts at the first record or when the key changes: the previous group's sums
    // are written, this record is copied and the sums restart at 0. Keys 1,1,2 give two
    // destination records, the first holding the sum of the first two source records.
    if (!have || compareValues(key, groupKey) != 0) {
      // Assigning false to ok also ends forScope, and ok tells the callback's failure apart from
      // the walk's.
      if (have && !writeTotals()) return ok = false;
      if (!src.transRec(ti)) return ok = false;
      groupKey = key;
      have = true;
      std::fill(totals.begin(), totals.end(), 0.0);
    }
    for (size_t i = 0; i < sums.size(); ++i) {
      // Each total's source position is looked up again by name for every record.
      int sp = positionOf(src, fields[static_cast<size_t>(sums[i] - 1)].name);
      totals[i] += src.getValue(sp).asDouble();
    }
    return true;
  });
  // The last group is written after the walk, and only if any record was in scope.
  if (ok && scoped && have) ok = writeTotals();
  return closeAside(dn, ok && scoped);
}

bool updateFrom(WorkArea& dst, std::string_view alias, const Item& keyBlock, bool random, const Item& assignBlock) {
  int sn = AreaTable::global().areaOfAlias(alias);
  WorkArea* src = AreaTable::global().at(sn);
  // An alias with no area raises 1002 and nothing is changed.
  if (!src) {
    errorRT(EG_NOALIAS, 1002, alias);
    return false;
  }
  if (!dst.goCold() || !src->goTop()) return false;
  // Only the sequential form starts dst at the top, as it merges both tables in ascending key
  // order; the random form seeks each source key instead.
  if (!random && !dst.goTop()) return false;
  while (!src->eof()) {
    Item key = src->evalBlock(keyBlock);
    if (random) {
      // dst is selected only while this block runs.
      AreaSelect sel(dst.areaNo());
      if (!dst.seek(false, key, false)) return false;
      if (dst.found()) {
        bool granted = false;
        // The record is locked before the assign block runs; granted is not checked.
        if (!dst.lock(LockKind::RecordAdd, dst.recNo(), granted)) return false;
        dst.evalBlock(assignBlock);
      }
    } else {
      // dst moves forward while its key is below the source key; an equal key gets the assignment.
      // Source keys 1,3 against dst 1,2,3 update dst records 1 and 3, and with duplicate keys in
      // dst only the first of them is updated.
      while (!dst.eof() && compareValues(dst.evalBlock(keyBlock), key) < 0)
        if (!dst.skip(1)) return false;
      if (!dst.eof() && compareValues(dst.evalBlock(keyBlock), key) == 0) {
        bool granted = false;
        if (!dst.lock(LockKind::RecordAdd, dst.recNo(), granted)) return false;
        dst.evalBlock(assignBlock);
      }
    }
    if (!src->skip(1)) return false;
  }
  // After the last source record, goCold runs once on dst.
  return dst.goCold();
}

}  // namespace xb::rdd
