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

// A bucket's entries stay in their slots; `age` lists the slots in use,
// oldest first, and the oldest slot takes a new key in place. The record and
// field of each slot lie packed side by side, apart from the tables and
// values, so that a lookup, which on paging mostly misses, reads little
// memory.
struct Bucket {
  struct Stored {
    std::string table;
    xb::Item value;
  };
  size_t count = 0;                             // slots in use
  std::array<uint64_t, kBucketEntries> keys{};  // packedKey() of each slot
  std::array<uint8_t, kBucketEntries> age{};    // slot numbers, oldest first
  std::array<Stored, kBucketEntries> stored;

  // Makes a slot in use the newest.
  void touch(uint8_t slot) {
    auto end = age.begin() + static_cast<long>(count);
    auto at = std::find(age.begin(), end, slot);
    std::rotate(at, at + 1, end);
  }
};

// Record and field in one number; false when they do not fit (no field has
// such a number, so there is nothing to cache).
bool packedKey(long record, long field, uint64_t& key) {
  if (record < 0 || record > 0xFFFFFFFFL || field < 0 || field > 0xFFFF) return false;
  key = static_cast<uint64_t>(record) << 16 | static_cast<uint64_t>(field);
  return true;
}

struct DisplayReads {
  std::array<Bucket, kDisplayBuckets> buckets;
  std::vector<CacheEntry> edit = std::vector<CacheEntry>(64);  // by field number - 1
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
  uint64_t packed = 0;
  if (!packedKey(record, number, packed)) return s.allowed ? field_get_short(number) : xb::Item();
  Bucket& bucket = s.buckets[static_cast<size_t>(display_bucket(record, number) - 1)];
  size_t slot = 0;
  while (slot < bucket.count && !(bucket.keys[slot] == packed && bucket.stored[slot].table == table)) ++slot;
  if (slot < bucket.count) {
    bucket.touch(static_cast<uint8_t>(slot));
  } else {
    if (bucket.count < kBucketEntries) {
      bucket.age[bucket.count++] = static_cast<uint8_t>(slot);
    } else {
      slot = bucket.age[0];
      bucket.touch(static_cast<uint8_t>(slot));
      bucket.stored[slot].value = {};
    }
    bucket.keys[slot] = packed;
    bucket.stored[slot].table = table;
  }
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
