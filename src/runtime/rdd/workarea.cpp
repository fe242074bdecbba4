/*
 * Gives drivers the behaviour they share, built on their own moves. skip() takes raw steps through
 * skipRaw() and lets skipFilter() pass over hidden records. locate(), trans() and evalScope() walk
 * a scope with goTo(), goTop() and skip(). Blocks are evaluated with this area selected, and
 * relations position child areas by key or by record number. Errors gain the driver's name and
 * table path before the error block sees them. Orders, pack, zap and locks get the answers of a
 * driver that has none.
 */
#include "runtime/rdd/workarea.h"

#include "runtime/core/sets.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/rdd_codes.h"

namespace xb::rdd {

ErrorAnswer WorkArea::error(const Ref<ErrorObj>& err) {
  err->subSystem = sysName();
  if (err->filename.empty()) err->filename = tablePath();
  return launchError(err);
}

ErrorAnswer WorkArea::raise(int genCode, int subCode, std::string_view detail, std::string_view fileName,
                            int osCode, bool canRetry, bool canDefault) {
  std::string desc(genCodeDescription(genCode));
  if (!detail.empty()) desc += ": " + std::string(detail);
  Ref<ErrorObj> e = makeError(genCode, subCode, {}, {}, desc);
  e->filename = std::string(fileName);
  e->osCode = osCode;
  e->canRetry = canRetry;
  e->canDefault = canDefault;
  return error(e);
}

Item WorkArea::evalBlock(const Item& block) {
  if (!block.isBlock()) return Item();
  // When another area is current, an AreaSelect makes this one current for the call.
  if (AreaTable::global().current() == areaNo_) return block.asBlock()->call({});
  AreaSelect sel(areaNo_);
  return block.asBlock()->call({});
}

bool WorkArea::recordVisible() {
  // A record is hidden when it is deleted under SET DELETED, or when the filter block's result is
  // not true.
  if (sets().deleted && deleted()) return false;
  if (filterBlock_.isBlock() && !evalBlock(filterBlock_).asLogical()) return false;
  return true;
}

bool WorkArea::seek(bool, const Item&, bool) {
  raise(EG_NOORDER, EDBF_NOORDER);
  return false;
}

bool WorkArea::skip(long n) {
  found_ = false;
  // A zero skip only re-reads the current record through skipRaw(0), with no filter pass.
  if (n == 0) return skipRaw(0);
  int dir = n > 0 ? 1 : -1;
  long steps = n > 0 ? n : -n;
  for (long i = 0; i < steps; ++i) {
    if (!skipRaw(dir)) return false;
    if (!skipFilter(dir)) return false;
    // Each step is one raw move plus a filter pass, so skip(2) from record 1 with record 2
    // filtered out ends on record 4. The walk stops early at EOF or BOF, and afterwards the flag
    // of the opposite end is cleared.
    if (dir > 0 ? eof_ : bof_) break;
  }
  if (dir > 0)
    bof_ = false;
  else
    eof_ = false;
  return true;
}

bool WorkArea::skipFilter(int dir) {
  bool filtering = sets().deleted || filterBlock_.isBlock();
  if (!filtering) return true;
  while (!bof_ && !eof_ && !recordVisible())
    if (!skipRaw(dir)) return false;
  if (dir < 0 && bof_) {
    // Went past the first visible record: stand on it, with BOF().
    if (!goTop()) return false;
    bof_ = true;
  }
  return true;
}

bool WorkArea::addField(FieldDesc& field) {
  fields_.push_back(field);
  return true;
}

bool WorkArea::createFields(const std::vector<FieldSpec>& structure) {
  for (const FieldSpec& s : structure) {
    FieldDesc f;
    f.name = s.name;
    f.type = s.type.empty() ? 'C' : s.type[0];
    // Lower-case type letters are upper-cased, and negative lengths and decimals become 0; the
    // first failing addField() stops the rest.
    if (f.type >= 'a' && f.type <= 'z') f.type = static_cast<char>(f.type - 32);
    f.len = static_cast<uint16_t>(s.len < 0 ? 0 : s.len);
    f.dec = static_cast<uint16_t>(s.dec < 0 ? 0 : s.dec);
    if (!addField(f)) return false;
  }
  return true;
}

Item WorkArea::fieldInfo(int pos, int code, const Item&) {
  if (pos < 1 || pos > fieldCount()) return Item();
  const FieldDesc& f = fields_[static_cast<size_t>(pos - 1)];
  switch (code) {
    case DBS_NAME: return Item::string(f.name);
    case DBS_TYPE: return Item::string(std::string(1, f.type));
    case DBS_LEN: return Item::integer(f.len);
    case DBS_DEC: return Item::integer(f.dec);
    case DBS_FLAGS: return Item::integer(f.unicode ? 1 : 0);
    default: return Item();
  }
}

std::string WorkArea::fieldName(int pos) {
  if (pos < 1 || pos > fieldCount()) return {};
  return fields_[static_cast<size_t>(pos - 1)].name;
}

bool WorkArea::close() {
  clearRel();
  clearFilter();
  clearLocate();
  return true;
}

Item WorkArea::info(int code, const Item&) {
  switch (code) {
    case DBI_BOF: return Item::logical(bof());
    case DBI_EOF: return Item::logical(eof());
    case DBI_FOUND: return Item::logical(found());
    case DBI_FCOUNT: return Item::integer(fieldCount());
    case DBI_ALIAS: return Item::string(alias_);
    case DBI_DBFILTER: return Item::string(filterText());
    case DBI_CHILDCOUNT: return Item::integer(static_cast<int64_t>(relations_.size()));
    case DBI_ISDBF: return Item::logical(false);
    case DBI_CANPUTREC: return Item::logical(false);
    default: return Item();
  }
}

bool WorkArea::pack() {
  raise(EG_UNSUPPORTED, 1000);
  return false;
}

bool WorkArea::zap() {
  raise(EG_UNSUPPORTED, 1000);
  return false;
}

bool WorkArea::trans(TransInfo& info) {
  bool ok = true;
  // forScope() answers true when fn stops it, so ok is what carries a failed copy out of the walk.
  bool scoped = forScope(info.scope, [&] {
    ok = transRec(info);
    return ok;
  });
  return ok && scoped;
}

bool WorkArea::transRec(TransInfo& info) {
  WorkArea* dst = info.dst;
  if (!dst->append(true)) return false;
  if (info.flags & DBTF_PUTREC) {
    std::string raw;
    if (!getRec(raw)) return false;
    if (!dst->putRec(raw)) return false;
  } else {
    for (auto [s, d] : info.fields) {
      Item v = getValue(s);
      if (!dst->putValue(d, v)) return false;
    }
    if (deleted() && !dst->deleteRec()) return false;
  }
  // goCold() finishes the record appended in dst; for a text area that is what writes the line.
  return dst->goCold();
}

bool WorkArea::clearRel() {
  relations_.clear();
  return true;
}

bool WorkArea::setRel(const RelInfo& rel) {
  relations_.push_back(rel);
  return true;
}

bool WorkArea::syncChildren() {
  for (const RelInfo& r : relations_) {
    WorkArea* child = AreaTable::global().at(r.childArea);
    if (!child) continue;
    if (eof()) {
      // A parent at EOF sends the child to record 0, which a text area, for one, treats as past
      // the end.
      child->goTo(0);
    } else {
      Item key = evalBlock(r.block);
      // A child with an order is sought by the key while the child is selected. Otherwise the key
      // is a record number, and a key that is not a positive number gives 0.
      bool hasOrder = child->orderInfo(DBOI_NUMBER, OrderRef{}, Item()).asInt() > 0;
      if (hasOrder) {
        AreaSelect sel(r.childArea);
        child->seek(false, key, false);
      } else {
        child->goTo(static_cast<uint32_t>(key.isNumeric() && key.asInt() > 0 ? key.asInt() : 0));
      }
    }
    // Grandchildren follow the child's new position.
    child->syncChildren();
  }
  return true;
}

bool WorkArea::orderListAdd(const std::string&, const std::string&) {
  raise(EG_UNSUPPORTED, 1000, "the driver has no index files");
  return false;
}

bool WorkArea::orderCreate(const OrderCreateInfo&) {
  raise(EG_UNSUPPORTED, 1000, "the driver has no index files");
  return false;
}

Item WorkArea::orderInfo(int code, const OrderRef&, const Item&) {
  switch (code) {
    case DBOI_NUMBER:
    case DBOI_ORDERCOUNT: return Item::integer(0);
    case DBOI_NAME:
    case DBOI_EXPRESSION:
    case DBOI_CONDITION:
    case DBOI_BAGNAME:
    case DBOI_BAGEXT:
    case DBOI_FULLPATH: return Item::string("");
    // Without orders the position is the record number (0 at EOF) and the key count is the record
    // count.
    case DBOI_POSITION: return Item::integer(eof() ? 0 : recNo());
    case DBOI_KEYCOUNT: return Item::integer(recCount());
    default: return Item();
  }
}

bool WorkArea::clearFilter() {
  filterBlock_ = Item();
  filterText_.clear();
  return true;
}

bool WorkArea::setFilter(const Item& block, const std::string& text) {
  filterBlock_ = block;
  filterText_ = text;
  return true;
}

bool WorkArea::clearLocate() {
  locate_ = ScopeInfo{};
  locateSet_ = false;
  return true;
}

bool WorkArea::setLocate(const ScopeInfo& scope) {
  locate_ = scope;
  locateSet_ = true;
  return true;
}

bool WorkArea::locate(bool cont) {
  found_ = false;
  // Without setLocate() nothing moves and FOUND() stays false.
  if (!locateSet_) return true;
  ScopeInfo sc = locate_;
  if (cont) {
    // CONTINUE goes on after the record found last, within the WHILE
    // condition; NEXT and RECORD apply to the first search only.
    if (sc.record > 0) {
      // With a RECORD clause the one record was already tried, so CONTINUE goes to the end of the
      // table.
      if (!goTo(recCount() + 1)) return false;
      return true;
    }
    if (!skip(1)) return false;
    sc.rest = true;
    sc.next = 0;
  } else if (sc.record > 0) {
    if (!goTo(static_cast<uint32_t>(sc.record))) return false;
    // A RECORD search tests only that record, for visibility and the FOR condition, and does not
    // move on.
    if (!eof() && recordVisible() && (!sc.forBlock.isBlock() || evalBlock(sc.forBlock).asLogical())) found_ = true;
    return true;
  } else if (!sc.rest && !sc.whileBlock.isBlock() && sc.next <= 0) {
    if (!goTop()) return false;
  }
  long done = 0;
  while (!eof()) {
    // done counts every record looked at, matching or not, so LOCATE NEXT 3 tries three records
    // from the current one.
    if (sc.next > 0 && done >= sc.next) break;
    if (sc.whileBlock.isBlock() && !evalBlock(sc.whileBlock).asLogical()) break;
    if (!sc.forBlock.isBlock() || evalBlock(sc.forBlock).asLogical()) {
      found_ = true;
      return true;
    }
    ++done;
    if (!skip(1)) return false;
  }
  // Not found: the record pointer stands at the end of the scope; without a
  // WHILE or NEXT clause that is the end of the table.
  if (eof()) return true;
  if (!sc.whileBlock.isBlock() && sc.next <= 0) return goTo(recCount() + 1);
  return true;
}

bool WorkArea::evalScope(const Item& block, const ScopeInfo& scope) {
  return forScope(scope, [&] {
    // The block's result is ignored, so every record of the scope is visited.
    evalBlock(block);
    return true;
  });
}

bool WorkArea::lock(LockKind, uint32_t, bool& granted) {
  // The base area grants every lock without taking one, and unlock() has nothing to release.
  granted = true;
  return true;
}

bool WorkArea::lockRun(uint32_t, uint32_t, bool& granted) {
  granted = false;
  return true;
}

bool WorkArea::unlock(uint32_t) { return true; }

}  // namespace xb::rdd
