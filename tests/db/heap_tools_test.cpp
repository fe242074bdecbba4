// The heap check (LXMRDD_CHECK_VAR) and heap packing (LXMRDD_VARPACK).
#include <set>

#include "db/var_heap.h"
#include "runtime/rdd/db_file.h"
#include "runtime/rdd/dbf_area.h"
#include "db_test_env.h"
#include "failing_file_ops.h"
#include "runtime/rdd/field_codec.h"
#include "runtime/rdd/table_ops.h"

namespace lexmere::dbtest {
namespace {

using xb::Item;
namespace codec = xb::rdd::codec;

// Helpers for heap-tool tests: build and open a table, write values by field position, read or
// patch the raw six-byte reference of a V field straight from the table file, and run the heap
// check, returning its messages as plain strings.
class HeapTools : public DbTest {
 protected:
  // A table made by LXDBCREATE and opened exclusively in the current area.
  void make(const std::string& name, const std::string& structure) {
    ASSERT_GT(call("LXDBCREATE", {xb::str(path(name)), xb::str(structure)}).asInt(), 0);
    // The table is opened exclusively, so values may wait in memory until the area is closed; the
    // tests close all areas before reading files.
    open(name, false);
  }
  void open(const std::string& name, bool shared) {
    // Closing the current area first lets one test make several tables in turn; each new one takes
    // the place of the last.
    areas().close(areas().current());
    ASSERT_TRUE(xb::rdd::useArea(false, "", path(name), "", shared, false));
  }
  void append(std::initializer_list<Item> values) {
    ASSERT_TRUE(area().append(true));
    int pos = 1;
    for (const Item& v : values) {
      // A NIL item skips its field but still moves the position on, so the record keeps blank
      // bytes there.
      if (!v.isNil()) {
        ASSERT_TRUE(area().putValue(pos, v));
      }
      ++pos;
    }
  }
  void put(uint32_t rec, int pos, const Item& v) {
    ASSERT_TRUE(area().goTo(rec));
    ASSERT_TRUE(area().putValue(pos, v));
  }
  // Offset and length of the reference of a V field in a closed table.
  std::pair<uint32_t, uint16_t> ref(const std::string& table, uint32_t rec, uint32_t fieldOffset) {
    std::string t = readFile(table);
    // The header length sits at bytes 8-9 and the record length at bytes 10-11, both
    // little-endian. The field offset counts from the record's start, deletion byte included. With
    // a 98-byte header and 17-byte records, record 3 at offset 11 is byte 98 + 2*17 + 11 = 143.
    size_t at = codec::le16(reinterpret_cast<const uint8_t*>(t.data()) + 8) +
                (rec - 1) * codec::le16(reinterpret_cast<const uint8_t*>(t.data()) + 10) + fieldOffset;
    auto* p = reinterpret_cast<const uint8_t*>(t.data()) + at;
    return {codec::le32(p), codec::le16(p + 4)};
  }
  // Reads the table file as it is on disk and patches six bytes there: offset first, then length,
  // the layout that ref() reads back.
  void setRef(const std::string& table, uint32_t rec, uint32_t fieldOffset, uint32_t offset, uint16_t len) {
    std::string t = readFile(table);
    size_t at = codec::le16(reinterpret_cast<const uint8_t*>(t.data()) + 8) +
                (rec - 1) * codec::le16(reinterpret_cast<const uint8_t*>(t.data()) + 10) + fieldOffset;
    uint8_t bytes[6];
    codec::putLe32(bytes, offset);
    codec::putLe16(bytes + 4, len);
    patch(table, at, std::string(reinterpret_cast<char*>(bytes), 6));
  }
  // An empty vector means the check found nothing; each array element is one message.
  std::vector<std::string> check(const std::string& table, const std::string& heap) {
    Item r = call("LXMRDD_CHECK_VAR", {xb::str(path(table)), xb::str(path(heap))});
    std::vector<std::string> out;
    for (const Item& m : r.elements()) out.push_back(m.asString());
    return out;
  }
};

// "alpha" takes 10 bytes from offset 1 (value and five-byte trailer), so "beta" starts at 11.
// Record 3 is then pointed at record 1's slot.
TEST_F(HeapTools, CheckReportsValuesThatShareHeapBytes) {
  make("t.dbf", "NAME,C,10:TEXT,V,6:");
  append({xb::str("one"), xb::str("alpha")});  // heap offset 1
  append({xb::str("two"), xb::str("beta")});   // 11
  append({xb::str("three"), xb::str("gamma")});
  areas().closeAll();
  EXPECT_TRUE(check("t.dbf", "t.var").empty());
  setRef("t.dbf", 3, 11, 1, 5);
  EXPECT_EQ(check("t.dbf", "t.var"),
            std::vector<std::string>{
                "Record 3 field offset 11 points to var offset 0x1 where record 1 field offset 11 data is stored"});
  // Record 2 now overlaps the end of record 1's value too; the last overlap
  // found comes first.
  setRef("t.dbf", 2, 11, 4, 3);
  // Record 2 at offset 4 for 3 bytes covers bytes 4-6: it overlaps alpha's bytes 1-5, and record
  // 3's bytes 1-5 overlap it in turn. Each message names the offset of the reference being
  // reported, not of the slot it overlaps.
  EXPECT_EQ(check("t.dbf", "t.var"),
            (std::vector<std::string>{
                "Record 3 field offset 11 points to var offset 0x1 where record 2 field offset 11 data is stored",
                "Record 3 field offset 11 points to var offset 0x1 where record 1 field offset 11 data is stored",
                "Record 2 field offset 11 points to var offset 0x4 where record 1 field offset 11 data is stored"}));
}

TEST_F(HeapTools, CheckReportsAValueCutShortInPlace) {
  make("t.dbf", "NAME,C,10:TEXT,V,6:");
  append({xb::str("one"), xb::str("abcdefghij")});  // heap offset 1, trailer at 11
  append({xb::str("two"), xb::str("beta")});
  areas().closeAll();
  EXPECT_TRUE(check("t.dbf", "t.var").empty());
  // A killed writer's shorter value over the slot, its record still naming
  // ten bytes: "xyz", a trailer of record 1, then the old value's tail.
  patch("t.var", 1, std::string("xyz\x01\x00\x00\x00\x12", 8));
  EXPECT_EQ(check("t.dbf", "t.var"),
            std::vector<std::string>{
                "Record 1 field offset 11: the value at var offset 0x1 was overwritten in place by a shorter one"});
}

// A long value has length 0 in its reference and is measured by its four-byte prefix. So a short
// reference 1000 bytes inside it (0x3e9 = 1001) counts as an overlap.
TEST_F(HeapTools, CheckMeasuresLongValuesByTheirExtent) {
  make("t.dbf", "TEXT,V,6:");
  append({xb::str(std::string(70000, 'x'))});
  append({xb::str("short")});
  append({xb::str(std::string(70000, 'y'))});
  areas().closeAll();
  EXPECT_TRUE(check("t.dbf", "t.var").empty());
  auto [longAt, len] = ref("t.dbf", 1, 1);
  ASSERT_EQ(len, 0);
  // A short value inside the long one, and a second long value at its place.
  setRef("t.dbf", 2, 1, longAt + 1000, 5);
  setRef("t.dbf", 3, 1, longAt, 0);
  EXPECT_EQ(check("t.dbf", "t.var"),
            (std::vector<std::string>{
                "Record 3 field offset 1 points to var offset 0x1 where record 2 field offset 1 data is stored",
                "Record 3 field offset 1 points to var offset 0x1 where record 1 field offset 1 data is stored",
                "Record 2 field offset 1 points to var offset 0x3e9 where record 1 field offset 1 data is stored"}));
}

TEST_F(HeapTools, CheckFindsVariableFieldsBehindMemoFieldsOfWidthFour) {
  // The memo field is 4 bytes wide, so TEXT starts at byte 1 + 4 + 5 = 10. The check must use that
  // width to find the reference.
  make("t.dbf", "NOTE,M,4:NUM,N,5_1:TEXT,V,6:");
  append({xb::str("a memo"), Item::number(1.5, 5, 1), xb::str("first")});
  append({xb::str("b memo"), Item::number(2.5, 5, 1), xb::str("second")});
  areas().closeAll();
  setRef("t.dbf", 2, 10, 1, 5);
  EXPECT_EQ(check("t.dbf", "t.var"),
            std::vector<std::string>{
                "Record 2 field offset 10 points to var offset 0x1 where record 1 field offset 10 data is stored"});
}

TEST_F(HeapTools, CheckOfFilesThatCannotBeReadGivesOneMessage) {
  make("plain.dbf", "NAME,C,10:");
  append({xb::str("x")});
  make("t.dbf", "TEXT,V,6:");
  areas().closeAll();
  // plain.dbf has no V field, so the missing heap goes unnoticed. A table that cannot be opened
  // gives "Could not open", and a heap that cannot be opened gives "Cannot open".
  EXPECT_TRUE(check("plain.dbf", "none.var").empty());  // no heap is opened
  EXPECT_EQ(check("missing.dbf", "t.var"), std::vector<std::string>{"Could not open " + path("missing.dbf")});
  EXPECT_EQ(check("t.dbf", "none.var"), std::vector<std::string>{"Cannot open " + path("none.var")});
  writeFile("junk.dbf", "not a table");
  EXPECT_EQ(check("junk.dbf", "t.var"), std::vector<std::string>{"Could not open " + path("junk.dbf")});
}

// Every slot a table's references name, walked from the heap's start:
// the heap holds these values and nothing else.
void expectOnlyLiveSlots(const std::string& heap, const std::vector<std::pair<uint32_t, uint16_t>>& refs) {
  // Walks from offset 1, past the 0x13 first byte. A short slot takes its length + 5 bytes. A long
  // slot takes 4 + its prefix, the prefix holding length + 5: for a 70000-byte value that is 4 +
  // 70005. The walk stops at a start no reference names and must end exactly at the heap's end.
  ASSERT_FALSE(heap.empty());
  EXPECT_EQ(static_cast<uint8_t>(heap[0]), 0x13);
  std::set<uint32_t> starts;
  for (auto [off, len] : refs) starts.insert(off);
  uint64_t at = 1;
  while (at < heap.size()) {
    EXPECT_TRUE(starts.count(static_cast<uint32_t>(at))) << "a slot no record names at " << at;
    EXPECT_NE(static_cast<uint8_t>(heap[at]), 0xFF) << "a freed slot at " << at;
    auto it = std::find_if(refs.begin(), refs.end(), [&](auto& r) { return r.first == at; });
    if (it == refs.end()) return;
    uint64_t bytes = it->second ? it->second + 5u
                                : 4u + codec::le32(reinterpret_cast<const uint8_t*>(heap.data()) + at);
    at += bytes;
  }
  EXPECT_EQ(at, heap.size());
}

TEST_F(HeapTools, PackKeepsEveryValueAndMemoAndLeavesNoFreedSlot) {
  // Runs once with memo width 10 (a .dbt file) and once with width 4 (a .fpt file).
  for (const char* memo : {"10", "4"}) {
    SCOPED_TRACE(memo);
    std::string ext = std::string(memo) == "4" ? ".fpt" : ".dbt";
    make("w.dbf", std::string("WORD,C,12:TEXT,V,6:NOTE,M,") + memo + ":GLOSS,V,6:");
    std::vector<std::vector<std::string>> rows = {
        {"first", "a text", "memo one", "gloss"},
        {"second", std::string(70000, 'L'), "memo two", ""},
        {"third", "", "", "only gloss"},
        {"fourth", "x", std::string(3000, 'm'), "y"},
    };
    // Placeholders first, then each V field is rewritten through a longer value, so the heap holds
    // freed slots before the pack.
    for (auto& r : rows) append({xb::str(r[0]), xb::str("tmp"), xb::str("old memo"), xb::str("tmp value")});
    // Rewrites that leave freed slots (and grown memos) behind.
    for (uint32_t i = 0; i < rows.size(); ++i) {
      put(i + 1, 2, xb::str("a longer value that moves " + std::to_string(i)));
      put(i + 1, 2, xb::str(rows[i][1]));
      put(i + 1, 3, xb::str(rows[i][2]));
      put(i + 1, 4, xb::str(rows[i][3]));
    }
    // Record 3 is deleted but must survive the pack, still marked deleted: the count stays 4.
    ASSERT_TRUE(area().goTo(3));
    ASSERT_TRUE(area().deleteRec());
    areas().closeAll();
    // The pre-pack bytes are kept to compare with the .bak copies the pack leaves.
    std::string oldTable = readFile("w.dbf"), oldHeap = readFile("w.var"), oldMemo = readFile("w" + ext);

    call("LXUSE", {xb::str(path("w.dbf"))});
    // Both the filter and the alias must come through the pack unchanged.
    eval("DBSETFILTER({|| .T.}, '.T.')");
    std::string alias = area().alias();
    call("LXMRDD_VARPACK");
    EXPECT_EQ(area().alias(), alias);
    EXPECT_EQ(eval("DBFILTER()").asString(), ".T.");
    EXPECT_EQ(area().recCount(), rows.size());
    for (uint32_t i = 0; i < rows.size(); ++i) {
      ASSERT_TRUE(area().goTo(i + 1));
      EXPECT_EQ(area().getValue(1).asString(), (rows[i][0] + std::string(12, ' ')).substr(0, 12));
      for (int f = 2; f <= 4; ++f) EXPECT_EQ(area().getValue(f).asString(), rows[i][static_cast<size_t>(f - 1)]);
      EXPECT_EQ(area().deleted(), i == 2);
    }
    areas().closeAll();
    EXPECT_EQ(readFile("w.dbf.bak"), oldTable);
    EXPECT_EQ(readFile("w.var.bak"), oldHeap);
    EXPECT_EQ(readFile("w" + ext + ".bak"), oldMemo);
    EXPECT_LT(readFile("w.var").size(), oldHeap.size());
    std::vector<std::pair<uint32_t, uint16_t>> refs;
    // TEXT is at 13 (the deletion byte plus the 12-byte WORD); GLOSS follows the memo field at 19
    // + its width. References of 0, or of blanks read as 0x20202020, name no slot and are left
    // out.
    for (uint32_t i = 1; i <= rows.size(); ++i)
      for (uint32_t off : {13u, 19u + (std::string(memo) == "4" ? 4u : 10u)})
        if (auto r = ref("w.dbf", i, off); r.first != 0 && r.first != 0x20202020) refs.push_back(r);
    expectOnlyLiveSlots(readFile("w.var"), refs);
    // No file whose name starts with ".lx" may remain in the folder after the pack.
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      EXPECT_EQ(e.path().filename().string().rfind(".lx", 0), std::string::npos) << e.path();
    // Everything is removed so that the second pass starts from new files.
    for (const char* f : {"w.dbf", "w.var", "w.dbt", "w.fpt", "w.dbf.bak", "w.var.bak", "w.dbt.bak", "w.fpt.bak"})
      std::filesystem::remove(path(f));
  }
}

TEST_F(HeapTools, PackThatWouldLoseRecordsChangesNothing) {
  make("w.dbf", "WORD,C,10:TEXT,V,6:");
  append({xb::str("keep"), xb::str("one")});
  append({xb::str("drop"), xb::str("two")});
  put(2, 2, xb::str("two, rewritten longer"));
  areas().closeAll();
  std::string table = readFile("w.dbf"), heap = readFile("w.var");
  call("LXUSE", {xb::str(path("w.dbf"))});
  bool broke = false;
  try {
    // The block is false for the record "drop". The pack must end in a Break and leave both files
    // byte for byte as they were, with no .bak file.
    call("LXMRDD_VARPACK", {Item(), eval("{|| FIELDGET(1) = 'keep'}")});
  } catch (const xb::Break&) {
    broke = true;
  }
  EXPECT_TRUE(broke);
  // After the Break the table is open in the current area again, with both records.
  ASSERT_NE(areas().currentArea(), nullptr);  // open again
  EXPECT_EQ(area().recCount(), 2u);
  areas().closeAll();
  EXPECT_EQ(readFile("w.dbf"), table);
  EXPECT_EQ(readFile("w.var"), heap);
  EXPECT_FALSE(exists("w.dbf.bak"));
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().rfind(".lx", 0), std::string::npos) << e.path();
}

TEST_F(HeapTools, PackWaitsUntilNoOtherProcessHasTheTableOpen) {
  make("w.dbf", "WORD,C,10:TEXT,V,6:");
  append({xb::str("a"), xb::str("one")});
  put(1, 2, xb::str("one, rewritten longer"));
  areas().closeAll();
  std::string table = readFile("w.dbf"), heap = readFile("w.var");
  int os = 0;
  // A second read-only handle locks the byte at kOpenLockPos and so stands for another process
  // that has the table open. While it holds the lock, the pack breaks off without changing the
  // files.
  auto other = xb::rdd::DbFile::open(path("w.dbf"), xb::rdd::DbFile::Mode::ReadOnly, &os);
  ASSERT_TRUE(other && other->lock(xb::rdd::DbfArea::kOpenLockPos, 1, false));
  call("LXUSE", {xb::str(path("w.dbf"))});
  EXPECT_THROW(call("LXMRDD_VARPACK"), xb::Break);
  areas().closeAll();
  EXPECT_EQ(readFile("w.dbf"), table);
  EXPECT_EQ(readFile("w.var"), heap);
  // Releasing the handle drops its lock, so the next pack goes ahead and the heap shrinks.
  other.reset();
  call("LXUSE", {xb::str(path("w.dbf"))});
  call("LXMRDD_VARPACK");
  EXPECT_EQ(area().getValue(2).asString(), "one, rewritten longer");
  EXPECT_LT(readFile("w.var").size(), heap.size());
}

TEST_F(HeapTools, PackOfATableOpenReadOnlyIsRefusedAndChangesNothing) {
  make("w.dbf", "WORD,C,10:TEXT,V,6:NOTE,M,10:");
  append({xb::str("a"), xb::str("one"), xb::str("memo")});
  put(1, 2, xb::str("one, rewritten longer"));
  areas().closeAll();
  auto before = xb::iotest::namesIn(dir_);
  std::string table = readFile("w.dbf"), heap = readFile("w.var"), memo = readFile("w.dbt");
  // In both shared and exclusive read-only opens, the pack gives EG_READONLY. The folder's file
  // names and the bytes of all three files stay as they were.
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared" : "exclusive");
    call("DBUSEAREA", {xb::lgc(true), Item(), xb::str(path("w.dbf")), xb::str("W"), xb::lgc(shared), xb::lgc(true)});
    auto e = errorOf([&] { call("LXMRDD_VARPACK"); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->genCode, xb::EG_READONLY);
    EXPECT_NE(e->description.find("read-only"), std::string::npos) << e->description;
    ASSERT_NE(areas().currentArea(), nullptr);
    EXPECT_EQ(area().getValue(2).asString(), "one, rewritten longer");
    areas().closeAll();
    EXPECT_EQ(xb::iotest::namesIn(dir_), before);
    EXPECT_EQ(readFile("w.dbf"), table);
    EXPECT_EQ(readFile("w.var"), heap);
    EXPECT_EQ(readFile("w.dbt"), memo);
  }
}

// A table with no V field has no heap: the pack leaves no .bak file and keeps the record.
TEST_F(HeapTools, PackOfATableWithoutHeapDoesNothing) {
  make("p.dbf", "NAME,C,10:");
  append({xb::str("x")});
  call("LXMRDD_VARPACK");
  EXPECT_FALSE(exists("p.dbf.bak"));
  EXPECT_EQ(area().recCount(), 1u);
}

}  // namespace
}  // namespace lexmere::dbtest
