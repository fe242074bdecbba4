#include "dbwin/display_reads.h"

#include <algorithm>
#include <array>
#include <cstdint>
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

// A bucket's entries stay in their slots: an entry is found and aged by its
// mark, and the oldest one takes a new key in place. The marks lie side by
// side apart from the tables and values, so that a lookup, which on paging
// mostly misses, reads little memory.
struct Bucket {
  struct Mark {
    long record = 0;
    long field = 0;
    uint64_t used = 0;  // the read count when last used: the smallest is the oldest
  };
  struct Stored {
    std::string table;
    xb::Item value;
  };
  std::vector<Mark> marks;
  std::vector<Stored> stored;  // by slot, as the marks
};

struct DisplayReads {
  std::array<Bucket, kDisplayBuckets> buckets;
  std::vector<CacheEntry> edit = std::vector<CacheEntry>(64);  // by field number - 1
  uint64_t reads = 0;
  bool allowed = true;
};

DisplayReads& state() {
  static DisplayReads s;
  return s;
}

xb::rdd::WorkArea* current() { return xb::rdd::AreaTable::global().currentArea(); }

// The field number of a field given by number or name (0 when there is no
// such field).
long fieldNumber(const xb::rdd::WorkArea& w, const xb::Item& field) {
  if (field.isNumeric()) return static_cast<long>(field.asInt());
  if (!field.isString()) return 0;
  std::string name = xb::upperAscii(field.asString());
  name.erase(name.find_last_not_of(' ') + 1);
  const auto& fields = w.fields();
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == name) return static_cast<long>(i + 1);
  return 0;
}

// The current table and record, and the field's number.
CacheKey keyOf(const xb::Item& field) {
  CacheKey key;
  xb::rdd::WorkArea* w = current();
  if (!w) return key;
  key.table = w->tablePath();
  key.record = static_cast<long>(w->recNo());
  key.field = fieldNumber(*w, field);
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
  // Called for every cell drawn: the key is compared in place, without
  // copying the table's path.
  static const std::string none;
  xb::rdd::WorkArea* w = current();
  const std::string& table = w ? w->tablePath() : none;
  long record = w ? static_cast<long>(w->recNo()) : 0;
  long number = w ? fieldNumber(*w, field) : 0;
  DisplayReads& s = state();
  Bucket& bucket = s.buckets[static_cast<size_t>(display_bucket(record, number) - 1)];
  size_t slot = bucket.marks.size();
  size_t oldest = 0;
  for (size_t i = 0; i < bucket.marks.size(); ++i) {
    const Bucket::Mark& m = bucket.marks[i];
    if (m.record == record && m.field == number && bucket.stored[i].table == table) {
      slot = i;
      break;
    }
    if (m.used < bucket.marks[oldest].used) oldest = i;
  }
  if (slot == bucket.marks.size()) {
    if (slot < kBucketEntries) {
      bucket.marks.emplace_back();
      bucket.stored.emplace_back();
    } else {
      slot = oldest;
      bucket.stored[slot].value = {};
    }
    bucket.marks[slot].record = record;
    bucket.marks[slot].field = number;
    bucket.stored[slot].table = table;
  }
  bucket.marks[slot].used = ++s.reads;
  Bucket::Stored& entry = bucket.stored[slot];
  if (s.allowed) entry.value = field_get_short(number);
  return entry.value;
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
