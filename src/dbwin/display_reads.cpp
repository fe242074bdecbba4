#include "dbwin/display_reads.h"

#include <algorithm>
#include <array>
#include <list>
#include <string>
#include <vector>

#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/workarea.h"

namespace lexmere::dbwin {

namespace {

struct CacheKey {
  // Compared in this order: the numbers tell most entries apart at once.
  long record = 0;
  long field = 0;
  std::string table;
  bool operator==(const CacheKey&) const = default;
};

struct CacheEntry {
  CacheKey key;
  xb::Item value;
};

struct DisplayReads {
  std::array<std::vector<CacheEntry>, kDisplayBuckets> buckets;  // oldest first
  std::vector<CacheEntry> edit = std::vector<CacheEntry>(64);    // by field number - 1
  bool allowed = true;
};

DisplayReads& state() {
  static DisplayReads s;
  return s;
}

xb::rdd::WorkArea* current() { return xb::rdd::AreaTable::global().currentArea(); }

// The current table and record, and the field number of a field given by
// number or name (0 when there is no such field).
CacheKey keyOf(const xb::Item& field) {
  CacheKey key;
  xb::rdd::WorkArea* w = current();
  if (!w) return key;
  key.table = w->tablePath();
  key.record = static_cast<long>(w->recNo());
  if (field.isNumeric()) {
    key.field = static_cast<long>(field.asInt());
  } else if (field.isString()) {
    std::string name = xb::upperAscii(field.asString());
    name.erase(name.find_last_not_of(' ') + 1);
    const auto& fields = w->fields();
    for (size_t i = 0; i < fields.size(); ++i)
      if (fields[i].name == name) key.field = static_cast<long>(i + 1);
  }
  return key;
}

bool validField(long field) {
  xb::rdd::WorkArea* w = current();
  return w && field >= 1 && field <= w->fieldCount();
}

xb::Item fnLxFieldGetShort(xb::Args& a) { return lx_field_get_short(a[0]); }
xb::Item fnFieldGetShort(xb::Args& a) { return field_get_short(static_cast<long>(a.intAt(0))); }
xb::Item fnLxFieldGetEdit(xb::Args& a) { return lx_field_get_edit(static_cast<long>(a.intAt(0))); }
xb::Item fnDbfAllow(xb::Args& a) {
  if (a.isLogical(0)) set_reads_allowed(a.logAt(0));
  return xb::lgc(reads_allowed());
}
xb::Item fnAllowed(xb::Args&) { return xb::lgc(reads_allowed()); }

}  // namespace

int display_bucket(long record, long field) {
  long n = (record * 63 + field) % kDisplayBuckets;
  if (n < 0) n += kDisplayBuckets;
  return static_cast<int>(n) + 1;
}

bool reads_allowed() { return state().allowed; }
void set_reads_allowed(bool allowed) { state().allowed = allowed; }

xb::Item field_get_short(long field) {
  if (!validField(field)) return {};
  xb::rdd::WorkArea& w = *current();
  xb::Item v = w.getValue(static_cast<int>(field));
  if (v.isString() && v.strLen() > kDisplayBytes) {
    char type = w.fields()[static_cast<size_t>(field - 1)].type;
    if (type == 'C' || type == 'M' || type == 'V' || w.fields()[static_cast<size_t>(field - 1)].unicode)
      return xb::str(v.asString().substr(0, kDisplayBytes));
  }
  return v;
}

xb::Item lx_field_get_short(const xb::Item& field) {
  CacheKey key = keyOf(field);
  std::vector<CacheEntry>& bucket = state().buckets[static_cast<size_t>(display_bucket(key.record, key.field) - 1)];
  auto hit = std::find_if(bucket.rbegin(), bucket.rend(), [&](const CacheEntry& e) { return e.key == key; });
  CacheEntry entry;
  if (hit != bucket.rend()) {
    // To the newest place.
    auto it = std::next(hit).base();
    entry = std::move(*it);
    bucket.erase(it);
  } else {
    entry.key = key;
    if (bucket.size() >= kBucketEntries) bucket.erase(bucket.begin());
  }
  if (state().allowed) entry.value = field_get_short(key.field);
  xb::Item result = entry.value;
  bucket.push_back(std::move(entry));
  return result;
}

xb::Item lx_field_get_edit(long field) {
  if (field < 1) return {};
  std::vector<CacheEntry>& edit = state().edit;
  if (edit.size() < static_cast<size_t>(field)) edit.resize(static_cast<size_t>(field));
  CacheEntry& slot = edit[static_cast<size_t>(field - 1)];
  CacheKey key = keyOf(xb::num(field));
  if (!state().allowed) return slot.key == key ? slot.value : xb::Item();
  slot.key = key;
  slot.value = validField(field) ? current()->getValue(static_cast<int>(field)) : xb::Item();
  return slot.value;
}

void register_display_read_functions() {
  static const xb::FuncDef defs[] = {
      {"LXFIELDGETSHORT", fnLxFieldGetShort},
      {"FIELDGETSHORT", fnFieldGetShort},
      {"LXFIELDGETEDIT", fnLxFieldGetEdit},
      {"DBFALLOW", fnDbfAllow},
      {"ALLOWED", fnAllowed},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::dbwin
