/*
 * Carries out UPDATE. update_table resolves both tables' files, flushes the current area and backs
 * up the target. It then opens the source and the target in their own command areas and pairs
 * source fields with target fields (every same-named one, or the single pair asked for). It writes
 * either by record number or by key. The by-key path builds a temporary index on the target's key
 * field in the target's folder, seeks each source key in it, and removes the index file
 * afterwards. Every write goes through put, which selects the target area, so the selected area
 * changes during a run.
 */
#include "db/table_update.h"

#include <cstdio>
#include <vector>

#include "db/assist_support.h"
#include "db/condition.h"
#include "db/progress_blocks.h"
#include "db/table_backup.h"
#include "db/table_use.h"
#include "db/temp_names.h"
#include "runtime/core/operators.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/rdd_codes.h"
#include "shell/item_text.h"

namespace lexmere::db {

namespace {

using xb::Item;
using xb::rdd::WorkArea;

bool isTextType(char t) { return t == 'C' || t == 'M' || t == 'V' || t == 0x1A || t == 0x1C; }

// Answers the 1-based position of the field whose stored name equals upperName exactly, or 0;
// callers trim and upper-case names first so they match.
int fieldOf(WorkArea& w, const std::string& upperName) {
  for (size_t i = 0; i < w.fields().size(); ++i)
    if (w.fields()[i].name == upperName) return static_cast<int>(i + 1);
  return 0;
}

// pos must be at least 1, as fieldOf answers it for a field that exists.
char typeOf(WorkArea& w, int pos) { return w.fields()[static_cast<size_t>(pos - 1)].type; }

// Blank text, zero, an empty date, false and NIL count as no value; any other type is never empty.
bool isEmpty(const Item& v) {
  switch (v.type()) {
    case xb::Type::String: return v.str().find_first_not_of(" \t\r\n") == std::string_view::npos;
    case xb::Type::Numeric: return v.asDouble() == 0;
    case xb::Type::Date: return v.asDate() == 0;
    case xb::Type::Logical: return !v.asLogical();
    case xb::Type::Nil: return true;
    default: return false;
  }
}

// Text values are equal when their trimmed forms are, so padding from fixed-width fields does not
// matter; other values must also be of the same type.
bool sameValue(const Item& a, const Item& b) {
  if (a.isString() && b.isString()) return assist::trim(a.str()) == assist::trim(b.str());
  return a.type() == b.type() && xb::comparable(a, b) && xb::compare(a, b, true) == 0;
}

// A value as the field takes it: text for text fields, a number from text
// for numeric ones.
Item castFor(const Item& v, char type) {
  // The number 5 going into a character field becomes the text item_text gives it. "12.5abc" going
  // into a numeric field becomes 12.5, since strtod stops at the first character it cannot read,
  // and text with no number becomes 0.
  if (isTextType(type) && !v.isString()) return xb::str(shell::item_text(v));
  if ((type == 'N' || type == 'I') && v.isString()) return Item::number(std::strtod(v.asString().c_str(), nullptr), 0);
  return v;
}

// The locked write in the target's area.
void put(const assist::CommandArea& target, int field, const Item& value) {
  // replace_field is given no area, so the target is selected before each write.
  target.select();
  assist::replace_field(field, castFor(value, typeOf(target.area(), field)));
}

// A source field position and the target field it is written to, both 1-based.
struct FieldPair {
  int source;  // 0: the source's record number
  int target;
};

// The n-th record of the scope goes to target record n. With first 3 and last 5, source records 3,
// 4 and 5 go to target records 1, 2 and 3, and a target of 2 records gets one appended. It stops
// when progress.step answers false or an append fails, keeping what was already written.
void byRecordNumber(const assist::CommandArea& src, const assist::CommandArea& dst,
                    const std::vector<FieldPair>& pairs, long first, long last, const ProgressBlocks& progress) {
  uint32_t next = 1;
  for (long rec = first; rec <= last; ++rec, ++next) {
    if (!progress.step(rec)) break;
    src.area().goTo(static_cast<uint32_t>(rec));
    std::vector<Item> values;
    for (const FieldPair& p : pairs) values.push_back(p.source ? src.area().getValue(p.source) : xb::num(rec));
    WorkArea& t = dst.area();
    // next passes recCount only when the target has fewer records than the scope; from then on
    // every step appends.
    if (next > t.recCount()) {
      if (!t.append(true)) return;
    } else {
      t.goTo(next);
    }
    for (size_t i = 0; i < pairs.size(); ++i) put(dst, pairs[i].target, values[i]);
  }
}

// For each non-empty value, the target records sharing the source's key are walked. If one already
// holds the value nothing is written; otherwise the first one with an empty field takes it, and
// failing that a record with the key is appended. Answers false when the index file cannot be
// created or an append fails.
bool byKey(const assist::CommandArea& src, const assist::CommandArea& dst, const std::vector<FieldPair>& pairs,
           int keySource, int keyTarget, const std::string& targetPath, long first, long last,
           const ProgressBlocks& progress) {
  WorkArea& t = dst.area();
  dst.select();
  // An empty name means no unique index file could be made in the target's folder.
  std::string index = create_unique_file(xb::rdd::folderOf(targetPath), "_fld_", ".ntx");
  if (index.empty()) return false;
  xb::rdd::OrderCreateInfo order;
  order.bag = index;
  order.keyText = process_condition(t.fields()[static_cast<size_t>(keyTarget - 1)].name, true);
  t.orderCondition(xb::rdd::OrderCondInfo{});
  bool ok = t.orderCreate(order);
  bool textKey = isTextType(typeOf(src.area(), keySource));
  // The key width cuts text keys for the seek: with width 10, the source key "ABCDEFGHIJKL" seeks
  // "ABCDEFGHIJ". sameKey still compares the whole trimmed text, so only records whose full key
  // equals the source's count.
  size_t keySize = static_cast<size_t>(t.orderInfo(xb::rdd::DBOI_KEYSIZE, {}, Item()).asInt());
  for (long rec = first; ok && rec <= last; ++rec) {
    if (!progress.step(rec)) break;
    src.area().goTo(static_cast<uint32_t>(rec));
    Item key = src.area().getValue(keySource);
    std::string keyText = textKey ? assist::trim(key.str()) : std::string();
    Item seekKey = textKey ? xb::str(keyText.substr(0, keySize)) : key;
    auto sameKey = [&](const Item& k) { return textKey ? assist::trim(k.str()) == keyText : sameValue(k, key); };
    for (const FieldPair& p : pairs) {
      Item value = p.source ? src.area().getValue(p.source) : xb::num(rec);
      if (isEmpty(value)) continue;
      // The seek is repeated for each pair because the previous pair may have moved the target or
      // appended a record.
      t.seek(false, seekKey, false);
      uint32_t emptyRec = 0;
      bool held = false;
      // The walk goes on past the first empty field, since a later record with the same key may
      // already hold the value.
      for (; !t.eof() && sameKey(t.getValue(keyTarget)); t.skip(1)) {
        Item current = t.getValue(p.target);
        if (sameValue(current, value)) {
          held = true;
          break;
        }
        if (!emptyRec && isEmpty(current)) emptyRec = t.recNo();
      }
      if (held) continue;
      if (emptyRec) {
        t.goTo(emptyRec);
      } else {
        if (!t.append(true)) return false;
        // The appended record gets the key too, so that later values with this key find it through
        // the index.
        put(dst, keyTarget, key);
      }
      put(dst, p.target, value);
    }
  }
  // The temporary order leaves the area before its file is removed.
  t.orderListClear();
  std::remove(index.c_str());
  return ok;
}

// Arguments are taken by position: target, source, key, scope, target field, source field, start
// and step; the answer is logical.
Item fnUpdate(xb::Args& a) {
  UpdateRequest r;
  r.target = std::string(a.strAt(0));
  r.source = std::string(a.strAt(1));
  r.key = std::string(a.strAt(2));
  r.scope = std::string(a.strAt(3));
  r.targetField = std::string(a.strAt(4));
  r.sourceField = std::string(a.strAt(5));
  r.start = a[6];
  r.step = a[7];
  return xb::lgc(update_table(r));
}

}  // namespace

bool update_table(const UpdateRequest& r) {
  std::string key = assist::upper(assist::trim(r.key));
  std::string sourceField = assist::upper(assist::trim(r.sourceField));
  std::string targetField = assist::upper(assist::trim(r.targetField));
  std::string targetPath = xb::rdd::findExisting(table_file_name(r.target));
  std::string sourcePath = xb::rdd::findExisting(table_file_name(r.source));
  // Pending writes of the current area are flushed so the backup copy includes them.
  if (WorkArea* current = assist::current_area()) current->flush();
  if (!back_up_table(targetPath)) {
    assist::error_box("File creation error!");
    return false;
  }
  assist::BusyTable busy(targetPath);
  assist::CommandArea src(sourcePath, "", "_SYSUPDATE2", true);
  if (!src.ok()) return false;
  // The scope starts as the whole source table, and valid_scope may narrow first and last.
  long first = 1, last = static_cast<long>(src.area().recCount());
  if (!assist::valid_scope(r.scope, first, last)) return false;
  assist::CommandArea dst(targetPath, "", "_SYSUPDATE1");
  if (!dst.ok()) return false;
  // With key RECNO() no key fields are looked up, and both key positions stay 0.
  bool byRecno = key == "RECNO()";
  int keySource = byRecno ? 0 : fieldOf(src.area(), key);
  int keyTarget = byRecno ? 0 : fieldOf(dst.area(), key);
  if (!byRecno && (!keySource || !keyTarget)) return false;
  std::vector<FieldPair> pairs;
  if (sourceField == "*") {
    for (size_t j = 0; j < src.area().fields().size(); ++j) {
      const std::string& name = src.area().fields()[j].name;
      // The key is left out of "*" so it is not written as a value; source fields with no
      // same-named target field are skipped.
      if (name == key) continue;
      if (int t = fieldOf(dst.area(), name)) pairs.push_back({static_cast<int>(j + 1), t});
    }
  } else {
    int s = sourceField == "RECNO()" ? 0 : fieldOf(src.area(), sourceField);
    int t = fieldOf(dst.area(), targetField);
    // A source field of RECNO() gives position 0, which the writers read as the source's record
    // number.
    if ((!s && sourceField != "RECNO()") || !t) return false;
    pairs.push_back({s, t});
  }
  ProgressBlocks progress(r.start, r.step);
  progress.start(last - first);
  if (byRecno) {
    byRecordNumber(src, dst, pairs, first, last, progress);
    // This path answers true even when progress or a failed append stopped it early.
    return true;
  }
  return byKey(src, dst, pairs, keySource, keyTarget, targetPath, first, last, progress);
}

void register_table_update() {
  static const xb::FuncDef defs[] = {{"UPDATE", fnUpdate, xb::kSideEffect}};
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::db
