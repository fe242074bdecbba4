/*
 * Reads the two optional variant tables, opening each in its own shared, read-only work area for
 * the length of one query. Words are located by binary search over record numbers. variantsOf
 * searches varia.dbf directly and reads the run of records with an equal word. glossRecordsOf
 * first finds the word's list of record numbers in varindex.dbf, closes that table, and then
 * fetches the listed records from varia.dbf. readVariant turns the current record into a
 * VariantRecord, looking fields up by name with fixed positions as the fallback.
 */
#include "lang/variant_tables.h"

#include <cstdlib>

#include "lang/table_calls.h"
#include "runtime/core/error.h"
#include "shell/paths.h"

namespace lang {

namespace {

// Upper bound, in characters, on the record-number list taken from varindex.dbf. The list is cut
// back to the last blank within this bound, so no number is split.
constexpr size_t kRecordListLimit = 3000;

// A table opened shared and read-only in a new work area for the life of
// the object; the work area selected before is selected again afterwards.
class ReadOnlyTable {
 public:
  explicit ReadOnlyTable(const std::string& path, const std::string& stem) {
    alias_ = stem;
    // Picks an alias that no open area uses: the stem, then stem1, stem2 and so on. For example,
    // when VARIA is taken, the table opens as VARIA1, so an existing area with that name is never
    // closed by this object.
    for (int n = 1; callTable("SELECT", {xb::Item::string(alias_)}).asInt() > 0; ++n) alias_ = stem + std::to_string(n);
    xb::ErrorBlockScope noHandler{xb::Item()};
    try {
      callTable("DBUSEAREA",
                {xb::lgc(true), xb::str("DBFNTX"), xb::Item::string(path), xb::Item::string(alias_), xb::lgc(true),
                 xb::lgc(true)});
      // The table counts as open only when NETERR reports no failure and the alias now names an
      // area. After a throw the object stays closed, and its destructor does nothing.
      open_ = !callTable("NETERR").asLogical() && callTable("SELECT", {xb::Item::string(alias_)}).asInt() > 0;
    } catch (const xb::ErrorThrow&) {
      open_ = false;
    } catch (const xb::Break&) {
      open_ = false;
    }
  }
  // Selects its own alias so that DBCLOSEAREA closes this table. keep_ is destroyed after this
  // body runs, which selects the earlier area again.
  ~ReadOnlyTable() {
    if (!open_) return;
    select();
    callTable("DBCLOSEAREA");
  }
  ReadOnlyTable(const ReadOnlyTable&) = delete;
  ReadOnlyTable& operator=(const ReadOnlyTable&) = delete;

  bool open() const { return open_; }
  void select() const { callTable("DBSELECTAREA", {xb::Item::string(alias_)}); }

 private:
  // Declared first, so it is built before the constructor body opens the table and destroyed after
  // the destructor closes it.
  KeepSelectedArea keep_;
  std::string alias_;
  bool open_ = false;
};

// FIELDPOS answers 0 for an unknown field name, and the fixed position is used instead.
int fieldPos(const char* name, int fallback) {
  int64_t n = callTable("FIELDPOS", {xb::str(name)}).asInt();
  return n > 0 ? static_cast<int>(n) : fallback;
}

// The first record whose word is not below the value (the record count + 1
// when every word is below), over the physical order.
long firstNotBelow(LegacyView value, int field) {
  // lo starts at 0, before the first record, and hi at the record count. Each step visits a mid
  // strictly between them; a word below the value moves lo up, any other word moves hi down. For
  // example, with words a, b, c, c, d and value c, the steps visit 2 and then 3, and the result is
  // 3. The record at hi is never compared, so callers check the word at the returned record. An
  // empty table returns 1.
  long lo = 0, hi = static_cast<long>(callTable("RECCOUNT").asInt());
  for (long mid; (mid = (hi - lo) / 2 + lo) > lo;) {
    callTable("DBGOTO", {xb::num(mid)});
    if (LegacyView(fieldText(field)) < value)
      lo = mid;
    else
      hi = mid;
  }
  return lo + 1;
}

VariantRecord readVariant() {
  VariantRecord r;
  // The record number is kept so that callers can tell which varia.dbf record each result came
  // from.
  r.record = static_cast<long>(callTable("RECNO").asInt());
  r.word = fieldText(fieldPos("WORD", 1));
  r.upcase = callTable("FIELDGET", {xb::num(fieldPos("UPCASE", 2))}).asLogical();
  r.language = fieldText(fieldPos("LANGUAGE", 3));
  int count = static_cast<int>(callTable("FCOUNT").asInt());
  // Every field from the fourth on becomes a gloss labelled by its field name. A table with three
  // fields gives no glosses.
  for (int i = 4; i <= count; ++i)
    r.glosses.emplace_back(std::string(callTable("FIELDNAME", {xb::num(i)}).str()), fieldText(i));
  return r;
}

}  // namespace

std::string VariantTables::path(const std::string& name) const {
  std::string p = dir_.empty() ? name : dir_.back() == '/' ? dir_ + name : dir_ + "/" + name;
  std::string found = lexmere::shell::path_find_existing(p);
  return found.empty() ? p : found;
}

bool VariantTables::available() const { return lexmere::shell::path_exists(path("varia.dbf")); }

// Both files must exist, because glossRecordsOf reads varia.dbf through the numbers listed in
// varindex.dbf.
bool VariantTables::indexed() const { return available() && lexmere::shell::path_exists(path("varindex.dbf")); }

std::vector<VariantRecord> VariantTables::variantsOf(LegacyView word) const {
  std::vector<VariantRecord> out;
  if (!available() || word.empty()) return out;
  ReadOnlyTable varia(path("varia.dbf"), "VARIA");
  if (!varia.open()) return out;
  varia.select();
  int field = fieldPos("WORD", 1);
  long count = static_cast<long>(callTable("RECCOUNT").asInt());
  // Reads forward while the word matches. This depends on varia.dbf being sorted by word; an
  // absent word stops at the first record read.
  for (long rec = firstNotBelow(word, field); rec <= count; ++rec) {
    callTable("DBGOTO", {xb::num(rec)});
    if (fieldText(field) != word) break;
    out.push_back(readVariant());
  }
  return out;
}

std::vector<VariantRecord> VariantTables::glossRecordsOf(LegacyView word) const {
  std::vector<VariantRecord> out;
  if (!indexed() || word.empty()) return out;
  std::string list;
  {
    ReadOnlyTable index(path("varindex.dbf"), "VARINDEX");
    if (!index.open()) return out;
    index.select();
    int field = fieldPos("WORD", 1);
    long rec = firstNotBelow(word, field);
    // The search ran past the last record, so no entry equals the word.
    if (rec > static_cast<long>(callTable("RECCOUNT").asInt())) return out;
    callTable("DBGOTO", {xb::num(rec)});
    if (fieldText(field) != word) return out;
    list = fieldText(fieldPos("RECORDS", 2));
  }
  // For example, a list longer than 3000 characters is cut to 3000 and then back to its last
  // blank. A list with no blank in those 3000 characters becomes empty.
  if (list.size() > kRecordListLimit) {
    list.resize(kRecordListLimit);
    size_t blank = list.rfind(' ');
    list.resize(blank == std::string::npos ? 0 : blank);
  }
  ReadOnlyTable varia(path("varia.dbf"), "VARIA");
  if (!varia.open()) return out;
  varia.select();
  long count = static_cast<long>(callTable("RECCOUNT").asInt());
  for (const char* p = list.c_str(); *p;) {
    char* end = nullptr;
    long rec = std::strtol(p, &end, 10);
    // strtol skips leading blanks itself. A byte that does not start a number is stepped over one
    // at a time.
    if (end == p) {
      ++p;
      continue;
    }
    p = end;
    // A number outside 1 to the record count is skipped. A number listed twice gives the record
    // twice. For example, "12 7 x 9999" with 500 records gives records 12 and 7.
    if (rec < 1 || rec > count) continue;
    callTable("DBGOTO", {xb::num(rec)});
    out.push_back(readVariant());
  }
  return out;
}

}  // namespace lang
