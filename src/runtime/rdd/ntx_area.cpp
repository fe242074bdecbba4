#include "runtime/rdd/ntx_area.h"

#include <algorithm>
#include <cstring>

#include "runtime/core/registry.h"
#include "runtime/core/sets.h"
#include "runtime/rdd/driver.h"
#include "runtime/rdd/expression.h"
#include "runtime/rdd/field_codec.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/rdd_codes.h"

namespace xb::rdd {

// ------------------------------------------------------------- keys --

bool NtxArea::keyFromItem(const Order& o, const Item& v, std::string& key, size_t* len) {
  size_t ks = o.index->header().keySize;
  switch (o.keyType) {
    case 'C': {
      if (!v.isString()) return false;
      const std::string& s = v.asString();
      key.assign(s, 0, std::min(s.size(), ks));
      if (len) *len = key.size();
      key.resize(ks, ' ');
      return true;
    }
    case 'N':
      if (!v.isNumeric()) return false;
      key = ntxNumberKey(v.asDouble(), static_cast<int>(ks), o.index->header().keyDec);
      break;
    case 'D': {
      if (!v.isDate()) return false;
      char t[8];
      codec::dateToText(v.asDate(), t);
      key.assign(t, 8);
      key.resize(ks, ' ');
      break;
    }
    case 'L':
      if (!v.isLogical()) return false;
      key.assign(ks, ' ');
      key[0] = v.asLogical() ? 'T' : 'F';
      break;
    default: return false;
  }
  if (len) *len = ks;
  return true;
}

bool NtxArea::keyOf(Order& o, std::string& key, bool& in) {
  in = !o.forBlock.isBlock() || evalBlock(o.forBlock).asLogical();
  Item v = evalBlock(o.keyBlock);
  if (!keyFromItem(o, v, key, nullptr)) {
    raise(EG_DATATYPE, EDBF_DATATYPE,
          "the key of order " + o.name + " gives a value of type " + std::string(1, v.typeLetter()) +
              " instead of " + std::string(1, o.keyType));
    return false;
  }
  return true;
}

bool NtxArea::indexFailed(Order& o, bool write) {
  std::string problem = o.index->problem();
  bool corrupt = o.index->corrupt();
  bool lockFailed = o.index->lockFailed();
  o.index->unlock();
  o.cursor.path.clear();
  o.cursorRec = 0;
  if (corrupt)
    raise(EG_CORRUPTION, EDBF_CORRUPT, problem, o.index->path());
  else if (lockFailed)
    raise(EG_LOCK, EDBF_LOCK, problem, o.index->path(), o.index->file().lastError());
  else
    raise(write ? EG_WRITE : EG_READ, write ? EDBF_WRITE : EDBF_READ, problem, o.index->path(),
          o.index->file().lastError());
  return false;
}

int NtxArea::resolveOrder(const OrderRef& ref) {
  const Item& o = ref.order;
  if (o.isNumeric()) {
    int64_t n = o.asInt();
    if (n == 0) return focus_;
    return n >= 1 && n <= static_cast<int64_t>(orders_.size()) ? static_cast<int>(n) : -1;
  }
  if (o.isString()) {
    std::string up = upperAscii(o.asString());
    while (!up.empty() && up.back() == ' ') up.pop_back();
    if (up.empty()) return focus_;
    for (size_t i = 0; i < orders_.size(); ++i)
      if (orders_[i]->name == up || upperAscii(fileStem(orders_[i]->index->path())) == up)
        return static_cast<int>(i) + 1;
    return -1;
  }
  return focus_;
}

// ------------------------------------------------------- navigation --

bool NtxArea::placeAt(Order& o) {
  uint32_t rec = o.index->recAt(o.cursor);
  uint32_t n = knownRecCount();
  if (rec > n) n = recCount();
  if (rec < 1 || rec > n) {
    o.index->unlock();
    raise(EG_CORRUPTION, EDBF_CORRUPT,
          "the index refers to record " + std::to_string(rec) + " of a table of " + std::to_string(n) + " records",
          o.index->path());
    return false;
  }
  o.index->unlock();
  // The record must agree with the index page just read.
  if (!readFreshNext() || !DbfArea::goTo(rec)) return false;
  o.cursorRec = rec;
  return true;
}

bool NtxArea::syncCursor(Order& o, bool* exact) {
  *exact = true;
  bool changed = false;
  if (!o.index->refresh(&changed)) return indexFailed(o, false);
  if (!changed && o.cursorRec == recNo() && o.cursor.valid()) return true;
  std::string key;
  bool in = false;
  if (!keyOf(o, key, in)) return false;
  if (!o.index->find(o.cursor, key.data(), recNo(), exact)) return indexFailed(o, false);
  o.cursorRec = o.cursor.valid() ? o.index->recAt(o.cursor) : 0;
  return true;
}

bool NtxArea::goTop() {
  Order* o = controlling();
  if (!o) return DbfArea::goTop();
  if (!goCold()) return false;
  if (!o->index->lockRead() || !o->index->refresh()) return indexFailed(*o, false);
  bool desc = o->index->header().descend;
  if (!(desc ? o->index->last(o->cursor) : o->index->first(o->cursor))) return indexFailed(*o, false);
  if (!o->cursor.valid()) {
    o->index->unlock();
    DbfArea::goTo(0);
    bof_ = eof_ = true;
    return true;
  }
  if (!placeAt(*o)) return false;
  if (!skipFilter(1)) return false;
  if (eof_) bof_ = true;
  return true;
}

bool NtxArea::goBottom() {
  Order* o = controlling();
  if (!o) return DbfArea::goBottom();
  if (!goCold()) return false;
  if (!o->index->lockRead() || !o->index->refresh()) return indexFailed(*o, false);
  bool desc = o->index->header().descend;
  if (!(desc ? o->index->first(o->cursor) : o->index->last(o->cursor))) return indexFailed(*o, false);
  if (!o->cursor.valid()) {
    o->index->unlock();
    DbfArea::goTo(0);
    bof_ = eof_ = true;
    return true;
  }
  if (!placeAt(*o)) return false;
  return skipFilter(-1);
}

bool NtxArea::skip(long n) {
  // A skip of several steps, or one through a filter, holds the read lock
  // of the controlling order for its whole walk instead of taking it for
  // every step.
  Order* o = controlling();
  bool filtering = sets().deleted || filterBlock_.isBlock();
  if (!o || (n >= -1 && n <= 1 && !filtering)) return DbfArea::skip(n);
  if (!goCold()) return false;
  if (!o->index->holdRead()) return indexFailed(*o, false);
  // Released however the walk ends (a filter may raise an error).
  struct Release {
    NtxIndex& index;
    ~Release() { index.releaseHold(); }
  } release{*o->index};
  return DbfArea::skip(n);
}

void NtxArea::beginWalk() {
  if (walks_++) return;
  // A hot record is written first: the write lock it takes must not wait
  // behind the read lock held here. When the hold cannot be taken, each
  // move takes its own lock and reports what went wrong.
  Order* o = controlling();
  if (!o || !isShared() || hot_) return;
  if (o->index->holdRead()) walkHeld_ = o->index.get();
}

void NtxArea::endWalk() {
  if (walks_ == 0 || --walks_) return;
  dropWalkHold();
}

void NtxArea::dropWalkHold() {
  if (!walkHeld_) return;
  walkHeld_->releaseHold();
  walkHeld_ = nullptr;
}

bool NtxArea::skipRaw(long n) {
  Order* o = controlling();
  if (!o || n == 0) return DbfArea::skipRaw(n);
  if (!goCold()) return false;
  bool desc = o->index->header().descend;
  if (!o->index->lockRead()) return indexFailed(*o, false);
  long steps = n > 0 ? n : -n;
  bool forward = n > 0;
  if (eof_) {
    if (forward) {
      o->index->unlock();
      return true;
    }
    if (!o->index->refresh()) return indexFailed(*o, false);
    if (!(desc ? o->index->first(o->cursor) : o->index->last(o->cursor))) return indexFailed(*o, false);
    --steps;
  } else {
    bool exact = true;
    if (!syncCursor(*o, &exact)) return false;
    // A record outside the order (its FOR condition failed) stands between
    // two stored keys; the cursor is on the greater one.
    if (!exact) {
      if (forward != desc) {
        --steps;
      } else if (!o->cursor.valid()) {
        if (!o->index->last(o->cursor)) return indexFailed(*o, false);
        --steps;
      }
    }
  }
  for (long i = 0; i < steps && o->cursor.valid(); ++i) {
    bool ok = (forward != desc) ? o->index->next(o->cursor) : o->index->prev(o->cursor);
    if (!ok) return indexFailed(*o, false);
  }
  if (!o->cursor.valid()) {
    if (forward) {
      o->index->unlock();
      DbfArea::goTo(0);
      bof_ = false;
      eof_ = true;
      return true;
    }
    // Past the first key: stand on it, with BOF().
    if (!(desc ? o->index->last(o->cursor) : o->index->first(o->cursor))) return indexFailed(*o, false);
    if (!o->cursor.valid()) {
      o->index->unlock();
      DbfArea::goTo(0);
      bof_ = eof_ = true;
      return true;
    }
    if (!placeAt(*o)) return false;
    bof_ = true;
    return true;
  }
  return placeAt(*o);
}

bool NtxArea::seek(bool soft, const Item& value, bool findLast) {
  Order* o = controlling();
  if (!o) return DbfArea::seek(soft, value, findLast);
  if (!goCold()) return false;
  found_ = false;
  std::string key;
  size_t len = 0;
  if (!keyFromItem(*o, value, key, &len)) {
    raise(EG_DATATYPE, EDBF_DATATYPE,
          "a value of type " + std::string(1, value.typeLetter()) + " cannot be sought in order " + o->name +
              " of type " + std::string(1, o->keyType));
    return false;
  }
  NtxIndex& x = *o->index;
  if (!x.lockRead() || !x.refresh()) return indexFailed(*o, false);
  bool desc = x.header().descend;
  auto matches = [&] { return o->cursor.valid() && std::memcmp(x.keyAt(o->cursor), key.data(), len) == 0; };
  // The first key of the order that matches: the lowest stored one for an
  // ascending order, the highest for a descending one (and the other way
  // round for the last).
  bool fromLow = desc == findLast;
  bool ok = fromLow ? x.lowerBound(o->cursor, key.data(), len)
                    : (x.upperBound(o->cursor, key.data(), len) &&
                       (o->cursor.valid() ? x.prev(o->cursor) : x.last(o->cursor)));
  if (!ok) return indexFailed(*o, false);
  bool match = matches();
  if (!match && soft && !fromLow) {
    // Soft seek stands on the next key of the order after the value.
    if (desc) {
      // Already there: the highest key below the value.
    } else if (!x.lowerBound(o->cursor, key.data(), len)) {
      return indexFailed(*o, false);
    }
  } else if (!match && soft && fromLow && desc) {
    if (!x.upperBound(o->cursor, key.data(), len) ||
        !(o->cursor.valid() ? x.prev(o->cursor) : x.last(o->cursor)))
      return indexFailed(*o, false);
  }
  if (!o->cursor.valid() || (!match && !soft)) {
    x.unlock();
    DbfArea::goTo(0);
    found_ = false;
    return true;
  }
  if (!placeAt(*o)) return false;
  uint32_t placed = recNo();
  if (!skipFilter(findLast ? -1 : 1)) return false;
  if (match && !eof_) {
    // Still on the record found: its key in the index page matched.
    if (recNo() == placed) {
      found_ = true;
      return true;
    }
    std::string cur;
    bool in = false;
    if (!keyOf(*o, cur, in)) return false;
    found_ = std::memcmp(cur.data(), key.data(), len) == 0;
  }
  return true;
}

// --------------------------------------------------------- changes --

bool NtxArea::goHot() {
  // The first write takes the change count's lock, then the indexes' write
  // locks: never while a walk holds an index's read lock, which a writer
  // holding the count's lock may be waiting for.
  if (!hot_) {
    dropWalkHold();
    beginOwnWrites();
  }
  if (!hot_ && !appended_ && !eof_) {
    for (auto& o : orders_)
      if (!keyOf(*o, o->oldKey, o->oldIn)) return false;
  }
  return DbfArea::goHot();
}

bool NtxArea::append(bool unlockAll) {
  dropWalkHold();  // as goHot() does
  beginOwnWrites();
  if (!DbfArea::append(unlockAll)) return false;
  for (auto& o : orders_) o->cursorRec = 0;
  return true;
}

bool NtxArea::goCold() {
  if (!hot_) return true;
  dropWalkHold();
  bool added = appended_;
  uint32_t rec = recNo();
  std::vector<std::string> keys(orders_.size());
  std::vector<char> ins(orders_.size());
  std::vector<char> changes(orders_.size());
  bool anyChange = false;
  for (size_t i = 0; i < orders_.size(); ++i) {
    Order& o = *orders_[i];
    bool in = false;
    if (!keyOf(o, keys[i], in)) return false;
    ins[i] = in;
    changes[i] = added || o.oldIn != in || o.oldKey != keys[i];
    anyChange = anyChange || changes[i];
  }
  if (!DbfArea::goCold()) return false;
  // A shared table's index pages reach the file at once, while the record
  // may wait in the block (under the file lock or a run of record locks):
  // a record whose keys change is written first, so that no reader finds
  // a new key on the record's old values, and a writer killed in between
  // leaves this one record alone out of step with its indexes.
  if (anyChange && isShared() && !flushCache()) return false;
  for (size_t i = 0; i < orders_.size(); ++i) {
    if (!changes[i]) continue;
    Order& o = *orders_[i];
    NtxIndex& x = *o.index;
    if (!x.lockWrite() || !x.refresh()) return indexFailed(o, true);
    if (!added && o.oldIn && !x.remove(o.oldKey.data(), rec)) return indexFailed(o, true);
    if (ins[i]) {
      bool present = false;
      if (x.header().unique && !x.contains(keys[i].data(), &present)) return indexFailed(o, true);
      if (!present && !x.insert(keys[i].data(), rec)) return indexFailed(o, true);
    }
    if (isShared() && !x.flush()) return indexFailed(o, true);
    x.unlock();
    o.cursorRec = 0;
    o.cursor.path.clear();
  }
  return true;
}

bool NtxArea::flush() {
  // What others wrote to a shared table since this area last wrote it is
  // seen before the flush's writes (the header, freed heap slots) hide it.
  if (ownWritesSinceIndexTimes_ && isShared())
    for (auto& o : orders_) noteUnheldChanges(*o, true);
  if (!DbfArea::flush()) return false;
  for (auto& o : orders_)
    if (!o->index->flush()) return indexFailed(*o, true);
  return true;
}

bool NtxArea::changesBegin(bool counted, uint32_t before, uint32_t after) {
  for (auto& o : orders_)
    if (!o->index->beginChanges(counted, before, after)) return indexFailed(*o, true);
  return true;
}

bool NtxArea::changesEnd(bool counted, uint32_t before, uint32_t after) {
  // A walk's read lock would stay on as the write lock of the header.
  dropWalkHold();
  for (auto& o : orders_)
    if (!o->index->flush() || !o->index->endChanges(counted, before, after)) return indexFailed(*o, true);
  return true;
}

bool NtxArea::close() {
  dropWalkHold();
  bool ok = true;
  try {
    // The orders' writer slots go with the changes under way.
    ok = flush() && endChanges();
  } catch (...) {
    orders_.clear();
    focus_ = 0;
    DbfArea::close();
    throw;
  }
  if (ok) setIndexTimes();
  orders_.clear();
  focus_ = 0;
  return DbfArea::close() && ok;
}

bool NtxArea::pack() {
  if (!DbfArea::pack()) return false;
  return orderListRebuild();
}

bool NtxArea::zap() {
  if (!DbfArea::zap()) return false;
  return orderListRebuild();
}

// ------------------------------------------------------------ orders --

std::unique_ptr<NtxArea::Order> NtxArea::buildOrder(const std::string& path, const std::string& tag,
                                                    const std::string& keyText, Item keyBlock,
                                                    const std::string& forText, Item forBlock, bool unique,
                                                    bool descend, const OrderCondInfo& scope) {
  auto o = std::make_unique<Order>();
  o->keyBlock = keyBlock.isBlock() ? keyBlock : compileExpression(*this, keyText);
  if (!o->keyBlock.isBlock()) return nullptr;
  if (forBlock.isBlock())
    o->forBlock = forBlock;
  else if (!forText.empty())
    o->forBlock = compileExpression(*this, forText);
  std::string expr = keyText.empty() ? o->keyBlock.asBlock()->text() : keyText;
  if (expr.empty()) {
    raise(EG_ARG, EDBF_CREATE_INDEX, "an index needs the text of its key expression", path);
    return nullptr;
  }
  Item sample = evalBlock(o->keyBlock);
  NtxIndex::Header h;
  switch (sample.type()) {
    case Type::String:
      o->keyType = 'C';
      if (sample.strLen() == 0 || sample.strLen() > NtxIndex::kMaxKeySize) {
        raise(EG_DATAWIDTH, EDBF_DATAWIDTH,
              "the key \"" + expr + "\" is " + std::to_string(sample.strLen()) + " bytes long (1 to 256)", path);
        return nullptr;
      }
      h.keySize = static_cast<uint16_t>(sample.strLen());
      break;
    case Type::Numeric: {
      o->keyType = 'N';
      int pos = plainFieldOf(*this, expr);
      int w = pos ? fields_[static_cast<size_t>(pos - 1)].len : sample.width();
      int d = pos ? fields_[static_cast<size_t>(pos - 1)].dec : sample.decimals();
      if (w <= 0) w = 10;
      h.keySize = static_cast<uint16_t>(std::min(w, 64));
      h.keyDec = static_cast<uint16_t>(d);
      break;
    }
    case Type::Date:
      o->keyType = 'D';
      h.keySize = 8;
      break;
    case Type::Logical:
      o->keyType = 'L';
      h.keySize = 1;
      break;
    default:
      raise(EG_DATATYPE, EDBF_DATATYPE,
            "the key \"" + expr + "\" gives a value of type " + std::string(1, sample.typeLetter()), path);
      return nullptr;
  }
  h.keyExpr = expr;
  h.forExpr = forText;
  h.tag = tag;
  h.unique = unique;
  h.descend = descend;
  // The index holds every change up to the count read now, unless writers
  // without it may have changes under way that the walk below misses (a
  // shared table whose writers are not held off): a count the table no
  // longer holds then has it built again at its next open.
  uint32_t changes = 0;
  h.countsChanges = readChangeCount(changes);
  h.tableChanges = !isShared() || changesHeld() ? changes : changes - 1;
  // A scratch order object so that keyFromItem knows size and type.
  Order probe;
  probe.keyType = o->keyType;
  // A key that is a character field as it stands is taken from the record.
  int plain = plainFieldOf(*this, expr);
  const FieldDesc* direct = plain && fields_[static_cast<size_t>(plain - 1)].type == 'C' &&
                                    fields_[static_cast<size_t>(plain - 1)].size == h.keySize &&
                                    givesStoredValue(plain)
                                ? &fields_[static_cast<size_t>(plain - 1)]
                                : nullptr;
  NtxKeySorter sorter(h.keySize, path, recCount());
  auto sortFailed = [&] {
    raise(EG_WRITE, EDBF_WRITE, sorter.problem(), path, sorter.osError());
    return false;
  };
  auto keysOf = [&]() -> bool {
    uint32_t saved = recNo();
    uint32_t n = recCount();
    bool fromHere = scope.rest || scope.whileBlock.isBlock() || scope.next > 0;
    uint32_t start = scope.record > 0 ? static_cast<uint32_t>(scope.record) : fromHere ? recNo() : 1;
    uint32_t end = scope.record > 0 ? std::min<uint32_t>(start, n) : n;
    long done = 0;
    std::string k;
    for (uint32_t r = start; r >= 1 && r <= end; ++r) {
      if (!DbfArea::goTo(r)) return false;
      if (scope.whileBlock.isBlock() && !evalBlock(scope.whileBlock).asLogical()) break;
      bool in = !o->forBlock.isBlock() || evalBlock(o->forBlock).asLogical();
      if (in && direct) {
        const uint8_t* p = recordBuffer().data() + direct->offset;
        if (!sorter.add(reinterpret_cast<const char*>(p), r)) return sortFailed();
      } else if (in) {
        Item v = evalBlock(o->keyBlock);
        if (!v.isString() && !v.isNumeric() && !v.isDate() && !v.isLogical()) {
          raise(EG_DATATYPE, EDBF_DATATYPE, "the key gives a value of type " + std::string(1, v.typeLetter()));
          return false;
        }
        std::string tmp;
        if (o->keyType == 'C') {
          if (!v.isString()) {
            raise(EG_DATATYPE, EDBF_DATATYPE, "the key changes its type at record " + std::to_string(r));
            return false;
          }
          tmp.assign(v.asString(), 0, std::min<size_t>(v.strLen(), h.keySize));
          tmp.resize(h.keySize, ' ');
        } else if (o->keyType == 'N') {
          tmp = ntxNumberKey(v.asDouble(), h.keySize, h.keyDec);
        } else if (o->keyType == 'D') {
          char t[8];
          codec::dateToText(v.asDate(), t);
          tmp.assign(t, 8);
        } else {
          tmp.assign(1, v.asLogical() ? 'T' : 'F');
        }
        if (!sorter.add(tmp.data(), r)) return sortFailed();
      }
      ++done;
      if (scope.evalBlock.isBlock() && scope.every > 0 && done % scope.every == 0 &&
          evalBlock(scope.evalBlock).isLogical() && !evalBlock(scope.evalBlock).asLogical())
        break;
      if (scope.next > 0 && done >= scope.next) break;
    }
    if (saved >= 1 && saved <= n) return DbfArea::goTo(saved);
    return DbfArea::goTo(0);
  };
  if (!keysOf()) return nullptr;
  if (!sorter.finish(unique)) {
    sortFailed();
    return nullptr;
  }
  for (;;) {
    int os = 0;
    o->index = NtxIndex::build(path, h, sorter, isShared(), &os);
    if (o->index) break;
    if (!sorter.problem().empty()) {
      sortFailed();
      return nullptr;
    }
    if (!sorter.rewind()) {
      sortFailed();
      return nullptr;
    }
    Ref<ErrorObj> e = makeError(EG_CREATE, EDBF_CREATE_INDEX, {}, {},
                                std::string(genCodeDescription(EG_CREATE)) + ": " + std::strerror(os));
    e->filename = path;
    e->osCode = os;
    e->canRetry = true;
    e->canDefault = true;
    if (error(e) != ErrorAnswer::Retry) return nullptr;
  }
  o->name = upperAscii(tag.empty() ? fileStem(path) : tag);
  return o;
}

bool NtxArea::orderCondition(const OrderCondInfo& cond) {
  cond_ = cond;
  cond_.active = true;
  return true;
}

bool NtxArea::orderCreate(const OrderCreateInfo& info) {
  // What this area wrote reaches the files before the index is made, so
  // that the index is not older than the table, and its changes end.
  if (!flush() || !endChanges()) return false;
  OrderCondInfo cond = cond_.active ? cond_ : OrderCondInfo{};
  cond_ = OrderCondInfo{};
  std::string bag = info.bag.empty() ? info.tag : info.bag;
  if (bag.empty()) {
    raise(EG_ARG, EDBF_CREATE_INDEX, "an index needs a file name");
    return false;
  }
  std::string path = withDefaultExtension(normalisePath(bag), driver().orderExt);
  std::string tag = info.tag.empty() ? upperAscii(fileStem(path)) : upperAscii(info.tag);
  if (tag.size() > 10) tag.resize(10);
  // Others' changes under way would make the index miss them (buildOrder()).
  const ChangesHold hold(*this);
  auto o = buildOrder(path, tag, info.keyText, info.keyBlock, cond.forText, cond.forBlock,
                      info.unique || sets().unique, cond.descend, cond);
  if (!o) return false;
  if (!cond.additive) orderListClear();
  orders_.push_back(std::move(o));
  focus_ = static_cast<int>(orders_.size());
  return goTop();
}

bool NtxArea::orderListAdd(const std::string& bag, const std::string&) {
  // What this area wrote without the index reaches the files first, where
  // the index's time tells it apart, and its changes end.
  if (!flush() || !endChanges()) return false;
  std::string path = findExisting(withDefaultExtension(normalisePath(bag), driver().orderExt));
  std::unique_ptr<NtxIndex> x;
  for (;;) {
    int os = 0;
    std::string problem;
    x = NtxIndex::open(path, isReadOnly(), isShared(), &os, &problem);
    if (x) break;
    if (!problem.empty()) {
      raise(EG_CORRUPTION, EDBF_CORRUPT, problem, path);
      return false;
    }
    Ref<ErrorObj> e = makeError(EG_OPEN, EDBF_OPEN_INDEX, {}, {},
                                std::string(genCodeDescription(EG_OPEN)) + ": " + std::strerror(os));
    e->filename = path;
    e->osCode = os;
    e->canRetry = true;
    e->canDefault = true;
    if (error(e) != ErrorAnswer::Retry) return false;
  }
  auto o = std::make_unique<Order>();
  const NtxIndex::Header& h = x->header();
  o->keyBlock = compileStoredExpression(*this, h.keyExpr, path);
  if (!o->keyBlock.isBlock()) return false;
  if (!h.forExpr.empty()) o->forBlock = compileStoredExpression(*this, h.forExpr, path);
  Item sample = evalBlock(o->keyBlock);
  switch (sample.type()) {
    case Type::String: o->keyType = 'C'; break;
    case Type::Numeric: o->keyType = 'N'; break;
    case Type::Date: o->keyType = 'D'; break;
    case Type::Logical: o->keyType = 'L'; break;
    default:
      raise(EG_DATATYPE, EDBF_DATATYPE,
            "the key \"" + h.keyExpr + "\" gives a value of type " + std::string(1, sample.typeLetter()), path);
      return false;
  }
  o->name = upperAscii(h.tag.empty() ? fileStem(path) : h.tag);
  o->index = std::move(x);
  if (!putInStep(o)) return false;
  noteUnheldChanges(*o, false);
  orders_.push_back(std::move(o));
  if (focus_ == 0) focus_ = static_cast<int>(orders_.size());
  return true;
}

std::vector<DbFile*> NtxArea::dataFiles() {
  std::vector<DbFile*> files{dataFile()};
  if (memoFile()) files.push_back(&memoFile()->file());
  return files;
}

bool NtxArea::orderListClear() {
  // The indexes' times after this area's writes are set before they go:
  // what it writes later they do not hold.
  if (ownWritesSinceIndexTimes_) {
    if (!flush()) return false;
    setIndexTimes();
  }
  // Changes under way end first: the orders going would leave their
  // writers' slots behind.
  if (changesUnderWay() && (!flush() || !endChanges())) return false;
  if (!goCold()) return false;
  dropWalkHold();
  bool ok = true;
  for (auto& o : orders_)
    if (!o->index->flush()) ok = indexFailed(*o, true);
  orders_.clear();
  focus_ = 0;
  return ok;
}

bool NtxArea::orderListFocus(const OrderRef& ref) {
  int n = resolveOrder(ref);
  if (ref.order.isNumeric() && ref.order.asInt() == 0) n = 0;
  if (n < 0) return true;  // an unknown order leaves the focus alone
  focus_ = n;
  if (Order* o = controlling()) o->cursorRec = 0;
  return true;
}

bool NtxArea::orderListRebuild() {
  if (!flush()) return false;
  if (isShared()) {
    raise(EG_SHARED, EDBF_SHARED, "rebuilding the indexes needs the table opened exclusively");
    return false;
  }
  // Changes under way (a pack, a zap) end only once every index is built
  // again: an index not yet replaced keeps its writer's slot, so that a
  // kill before its new file is in place leaves it to be built at the next
  // open.
  for (auto& o : orders_) {
    const NtxIndex::Header h = o->index->header();
    std::string path = o->index->path();
    OrderCondInfo all;
    auto fresh = buildOrder(path, h.tag, h.keyExpr, o->keyBlock, h.forExpr, o->forBlock, h.unique, h.descend, all);
    if (!fresh) return false;
    fresh->name = o->name;
    o = std::move(fresh);
  }
  return endChanges() && goTop();
}

Item NtxArea::orderInfo(int code, const OrderRef& ref, const Item& value) {
  if (code == DBOI_ORDERCOUNT) return Item::integer(static_cast<int64_t>(orders_.size()));
  if (code == DBOI_BAGEXT) return Item::string(driver().orderExt);
  int n = resolveOrder(ref);
  if (code == DBOI_NUMBER) return Item::integer(n < 0 ? 0 : n);
  if (n <= 0) return WorkArea::orderInfo(code, ref, value);
  Order& o = *orders_[static_cast<size_t>(n - 1)];
  const NtxIndex::Header& h = o.index->header();
  switch (code) {
    case DBOI_CONDITION: return Item::string(h.forExpr);
    case DBOI_EXPRESSION: return Item::string(h.keyExpr);
    case DBOI_NAME: return Item::string(o.name);
    case DBOI_BAGNAME: {
      const std::string& p = o.index->path();
      size_t s = p.rfind('/');
      return Item::string(s == std::string::npos ? p : p.substr(s + 1));
    }
    case DBOI_FULLPATH: return Item::string(o.index->path());
    case DBOI_FILEHANDLE: return Item::integer(o.index->file().fd());
    case DBOI_ISCOND: return Item::logical(!h.forExpr.empty());
    case DBOI_ISDESC: return Item::logical(h.descend);
    case DBOI_UNIQUE: return Item::logical(h.unique);
    case DBOI_KEYTYPE: return Item::string(std::string(1, o.keyType));
    case DBOI_KEYSIZE: return Item::integer(h.keySize);
    case DBOI_KEYDEC: return Item::integer(h.keyDec);
    case DBOI_RECNO: return Item::integer(eof() ? 0 : recNo());
    case DBOI_KEYVAL: return eof() ? Item() : evalBlock(o.keyBlock);
    case DBOI_KEYCOUNT: {
      if (!goCold()) return Item();
      uint64_t cnt = 0;
      if (!o.index->lockRead() || !o.index->refresh() || !o.index->keyCount(cnt)) {
        indexFailed(o, false);
        return Item();
      }
      o.index->unlock();
      return Item::integer(static_cast<int64_t>(cnt));
    }
    case DBOI_POSITION: {
      if (eof() || !goCold()) return Item::integer(0);
      if (!o.index->lockRead()) {
        indexFailed(o, false);
        return Item();
      }
      bool exact = false;
      if (!syncCursor(o, &exact)) return Item();
      if (!exact) {
        o.index->unlock();
        return Item::integer(0);
      }
      // Counts the keys before the current one in the order's direction.
      NtxIndex::Cursor c = o.cursor;
      int64_t pos = 1;
      bool desc = h.descend;
      for (;;) {
        if (!(desc ? o.index->next(c) : o.index->prev(c))) {
          indexFailed(o, false);
          return Item();
        }
        if (!c.valid()) break;
        ++pos;
      }
      o.index->unlock();
      return Item::integer(pos);
    }
    default: return WorkArea::orderInfo(code, ref, value);
  }
}

}  // namespace xb::rdd
