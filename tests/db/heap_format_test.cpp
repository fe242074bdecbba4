// The heap file byte for byte: where values land, the short and long slot
// forms, the trailer, rewriting in place and moving to the end, freed
// slots, the old format, the offsets that are never used, and writes that
// fail or would pass 4 GiB.
#include <signal.h>
#include <sys/resource.h>

#include "db/lxm_area.h"
#include "db_test_env.h"
#include "failing_file_ops.h"
#include "runtime/rdd/rdd_codes.h"

namespace lexmere::dbtest {
namespace {

using xb::Item;

std::string le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
  return s;
}
std::string le16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string trailer(uint32_t rec) { return le32(rec) + "\x12"; }
std::string ref(uint32_t off, uint16_t len) { return le32(off) + le16(len); }

// "NAME,C,10:TEXT,V,6:": header 98 bytes, records of 17, the V field's
// reference at bytes 11-16 of a record.
constexpr size_t kHeader = 98;
constexpr size_t kRecord = 17;
constexpr size_t kRefAt = 11;

class HeapFormat : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("NAME,C,10:TEXT,V,6:")}).asInt(), 0);
  }
  void open() { call("LXUSE", {xb::str(path("t.dbf")), xb::str(""), xb::num(1), xb::lgc(true)}); }
  void close() { call("LXUSE"); }
  void append(const std::string& v) {
    ASSERT_TRUE(area().append(true));
    ASSERT_TRUE(area().putValue(2, Item::string(v)));
  }
  void put(uint32_t rec, const std::string& v) {
    ASSERT_TRUE(area().goTo(rec));
    ASSERT_TRUE(area().putValue(2, Item::string(v)));
  }
  std::string get(uint32_t rec) {
    area().goTo(rec);
    return area().getValue(2).asString();
  }
  // The reference bytes of a record as the table file holds them.
  std::string refInFile(uint32_t rec) { return bytesAt("t.dbf", kHeader + (rec - 1) * kRecord + kRefAt, 6); }
  void setRefInFile(uint32_t rec, const std::string& r) { patch("t.dbf", kHeader + (rec - 1) * kRecord + kRefAt, r); }
  std::string heap() { return readFile("t.var"); }
};

TEST_F(HeapFormat, TheFirstValueLandsAtOffsetOneWithItsRecordNumber) {
  EXPECT_EQ(heap(), "\x13");
  open();
  append("hello");
  append("world");
  close();
  EXPECT_EQ(hex(heap()), hex("\x13hello" + trailer(1) + "world" + trailer(2)));
  EXPECT_EQ(hex(refInFile(1)), hex(ref(1, 5)));
  EXPECT_EQ(hex(refInFile(2)), hex(ref(11, 5)));
}

TEST_F(HeapFormat, ValuesOf65530BytesAreShortAndLongerOnesLong) {
  std::string shortValue(65530, 'a'), longValue(65531, 'b');
  open();
  append(shortValue);
  append(longValue);
  close();
  std::string h = heap();
  ASSERT_EQ(h.size(), 1 + 65535 + 4 + 65531 + 5);
  EXPECT_EQ(hex(refInFile(1)), hex(ref(1, 65530)));
  EXPECT_EQ(hex(h.substr(1 + 65530, 5)), hex(trailer(1)));
  EXPECT_EQ(hex(refInFile(2)), hex(ref(65536, 0)));
  EXPECT_EQ(hex(h.substr(65536, 4)), hex(le32(65536)));  // the prefix: length + 5
  EXPECT_EQ(h.substr(65540, 65531), longValue);
  EXPECT_EQ(hex(h.substr(65540 + 65531)), hex(trailer(2)));
  open();
  EXPECT_EQ(get(1), shortValue);
  EXPECT_EQ(get(2), longValue);
}

TEST_F(HeapFormat, OnlyAValueOfTheSameLengthStaysInItsSlot) {
  open();
  append("abcdef");  // slot 1..11
  put(1, "uvwxyz");
  area().flush();
  EXPECT_EQ(hex(refInFile(1)), hex(ref(1, 6)));
  EXPECT_EQ(hex(heap()), hex("\x13uvwxyz" + trailer(1)));
  // A shorter value written over the old one would read with the old
  // length until the record is written: it moves to the end like a longer
  // one, and the old slot is given up only once the record naming the new
  // one is written.
  put(1, "xyz");
  EXPECT_EQ(heap()[1], 'u');
  area().flush();
  EXPECT_EQ(hex(refInFile(1)), hex(ref(12, 3)));
  put(1, "0123456789AB");
  area().flush();
  EXPECT_EQ(hex(refInFile(1)), hex(ref(20, 12)));
  EXPECT_EQ(hex(heap()), hex("\x13\xFFvwxyz" + trailer(1) + "\xFFyz" + trailer(1) + "0123456789AB" + trailer(1)));
  EXPECT_EQ(get(1), "0123456789AB");
}

TEST_F(HeapFormat, PuttingTheValueAFieldHoldsWritesNothing) {
  open();
  append("same");
  close();
  // Shared, under the record's lock, as REPLACE writes; the record is
  // written back at the unlock.
  call("DBUSEAREA", {xb::lgc(true), Item(), xb::str(path("t.dbf")), xb::str("T"), xb::lgc(true), xb::lgc(false)});
  bool granted = false;
  ASSERT_TRUE(area().lock(xb::rdd::LockKind::Record, 1, granted) && granted);
  ASSERT_EQ(get(1), "same");
  {
    xb::iotest::FailingFileOps failing(1, EIO, false);
    failing.install();
    EXPECT_TRUE(area().putValue(2, Item::string("same")));
    EXPECT_TRUE(area().unlock(0));
    EXPECT_EQ(failing.calls(), 0);
  }
  EXPECT_EQ(get(1), "same");
}

TEST_F(HeapFormat, ASlotAcrossAPageBoundaryIsNotRewrittenInPlace) {
  // A rewrite there could be cut between the pages by a killed process.
  open();
  append(std::string(4085, 'a'));  // bytes 1..4090, within the first page
  append("0123456789");            // bytes 4091..4105, across the boundary
  put(1, std::string(4085, 'b'));
  put(2, "9876543210");
  close();
  EXPECT_EQ(hex(refInFile(1)), hex(ref(1, 4085)));
  EXPECT_EQ(hex(refInFile(2)), hex(ref(4106, 10)));
  open();
  EXPECT_EQ(get(1), std::string(4085, 'b'));
  EXPECT_EQ(get(2), "9876543210");
}

TEST_F(HeapFormat, EmptyValuesBlankTheReferenceAndFreeTheSlot) {
  open();
  append("");  // into a blank field: the record keeps its bytes
  append("value");
  put(2, "");
  close();
  EXPECT_EQ(refInFile(1), "      ");
  EXPECT_EQ(refInFile(2), "      ");
  EXPECT_EQ(hex(heap()), hex("\x13\xFF" "alue" + trailer(2)));
  open();
  EXPECT_EQ(get(2), "");
}

// The slots freed by one commit are marked in runs where nobody else may
// write the heap (exclusive, or under the file lock): the bytes between the
// marks stay as they were, and a slot more than a page away starts a run of
// its own. Under record locks each mark is its own write; the file is the
// same.
TEST_F(HeapFormat, FreedSlotsAreMarkedAndNothingElseChanges) {
  const std::string far(5000, 'c');
  for (const char* mode : {"exclusive", "file lock", "record locks"}) {
    SCOPED_TRACE(mode);
    std::filesystem::remove(path("t.var"));
    ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("NAME,C,10:TEXT,V,6:")}).asInt(), 0);
    const bool shared = std::string(mode) != "exclusive";
    call("LXUSE", {xb::str(path("t.dbf")), xb::str(""), xb::num(1), xb::lgc(!shared)});
    bool granted = false;
    if (std::string(mode) == "file lock") ASSERT_TRUE(area().lock(xb::rdd::LockKind::File, 0, granted) && granted);
    for (const std::string& v : {std::string("aaaa"), std::string("bbbb"), far, std::string("dddd"),
                                 std::string("eeee")}) {
      ASSERT_TRUE(area().append(true));
      ASSERT_TRUE(area().putValue(2, Item::string(v)));
    }
    ASSERT_TRUE(area().flush());
    for (uint32_t r : {4u, 1u, 2u}) {
      if (std::string(mode) == "record locks")
        ASSERT_TRUE(area().lock(xb::rdd::LockKind::Record, r, granted) && granted);
      put(r, std::string(5, static_cast<char>('A' + r - 1)));
    }
    ASSERT_TRUE(area().flush());
    const std::string freed = "\xFF";
    EXPECT_EQ(hex(heap()), hex("\x13" + freed + "aaa" + trailer(1) + freed + "bbb" + trailer(2) + far + trailer(3) +
                               freed + "ddd" + trailer(4) + "eeee" + trailer(5) + "DDDDD" + trailer(4) + "AAAAA" +
                               trailer(1) + "BBBBB" + trailer(2)));
    EXPECT_EQ(get(3), far);
    EXPECT_EQ(get(2), "BBBBB");
    close();
  }
}

TEST_F(HeapFormat, AWriteThatFailsKeepsTheOldValue) {
  open();
  append("old value");
  append(std::string(8000, 'h'));  // the heap now passes the limit below
  area().flush();
  std::string before = heap();
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  area().goTo(1);
  // The table is open exclusively: the value may wait in memory, and the
  // failure shows by the commit at the latest. The table is closed while
  // the heap still cannot grow: the record that would name the value is
  // not written either.
  auto err = errorOf([&] {
    area().putValue(2, Item::string(std::string(100, 'n')));
    area().flush();
  });
  errorOf([&] { areas().closeAll(); });
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  ASSERT_TRUE(err);
  EXPECT_EQ(err->genCode, xb::EG_WRITE);
  EXPECT_NE(err->filename.find("t.var"), std::string::npos);
  EXPECT_EQ(hex(refInFile(1)), hex(ref(1, 9)));
  EXPECT_EQ(heap().substr(0, 15), before.substr(0, 15));  // the old slot is not marked free
  open();
  EXPECT_EQ(get(1), "old value");
}

TEST_F(HeapFormat, NoSlotStartsAtTheBlankOffset) {
  std::filesystem::resize_file(path("t.var"), 0x20202020);
  open();
  append("v");
  close();
  EXPECT_EQ(hex(refInFile(1)), hex(ref(0x20202021, 1)));
  EXPECT_EQ(bytesAt("t.var", 0x20202020, 7), " v" + trailer(1));
  open();
  EXPECT_EQ(get(1), "v");
}

TEST_F(HeapFormat, AWriteThatWouldPass4GiBIsRefused) {
  const uint64_t end = (uint64_t{1} << 32) - 8;
  std::filesystem::resize_file(path("t.var"), end);
  open();
  ASSERT_TRUE(area().append(true));
  auto err = errorOf([&] { area().putValue(2, Item::string("ten bytes!")); });
  ASSERT_TRUE(err);
  EXPECT_EQ(err->genCode, xb::EG_LIMIT);
  EXPECT_EQ(std::filesystem::file_size(path("t.var")), end);
  ASSERT_TRUE(area().putValue(2, Item::string("ok!")));  // its last byte at 2^32 - 1
  close();
  EXPECT_EQ(hex(refInFile(1)), hex(ref(static_cast<uint32_t>(end), 3)));
  EXPECT_EQ(std::filesystem::file_size(path("t.var")), uint64_t{1} << 32);
}

TEST_F(HeapFormat, OldFormatHeapsHoldValuesWithoutTrailers) {
  open();
  append("");
  append("");
  close();
  writeFile("t.var", "Ahelloworld");
  setRefInFile(1, ref(1, 5));
  setRefInFile(2, ref(6, 5));  // ends exactly at the end of the file
  open();
  EXPECT_TRUE(area().info(db::DBI_LXM_OLDVAR, Item()).asLogical());
  EXPECT_EQ(get(1), "hello");
  EXPECT_EQ(get(2), "world");
  put(1, "new!");
  std::string longValue(65536, 'L');
  put(2, longValue);
  close();
  // Old slots name no owner, so no value is rewritten in place and no old
  // slot is marked free: both values went to the end.
  std::string h = heap();
  EXPECT_EQ(h.substr(0, 15), "Ahelloworldnew!");
  EXPECT_EQ(hex(refInFile(1)), hex(ref(11, 4)));
  EXPECT_EQ(hex(refInFile(2)), hex(ref(15, 0)));
  EXPECT_EQ(hex(h.substr(15, 4)), hex(le32(65541)));
  EXPECT_EQ(hex(h.substr(19 + 65536)), hex(trailer(2)));
  open();
  EXPECT_EQ(get(1), "new!");
  EXPECT_EQ(get(2), longValue);
  // Clearing a long value of the old format blanks the field; its slot is
  // neither freed nor reused.
  put(2, "");
  close();
  EXPECT_EQ(refInFile(2), "      ");
  EXPECT_EQ(hex(heap().substr(15, 4)), hex(le32(65541)));
}

TEST_F(HeapFormat, AnEmptyOldFormatHeapNeverPutsAValueAtOffsetZero) {
  writeFile("t.var", "");
  open();
  EXPECT_TRUE(area().info(db::DBI_LXM_OLDVAR, Item()).asLogical());
  append("abc");
  close();
  EXPECT_EQ(hex(heap()), hex(std::string("\0abc", 4)));
  EXPECT_EQ(hex(refInFile(1)), hex(ref(1, 3)));
  open();
  EXPECT_EQ(get(1), "abc");
}

// Damage in the manner of a storage-corruption test: build a table, change
// bytes at an offset, and check which values survive. A damaged reference
// or slot is an error (never an empty value or a part of one) and costs no
// other value; writing over it appends the new value and leaves the
// damaged place alone.
TEST_F(HeapFormat, DamagedReferencesAndSlotsAreErrorsAndHarmNothingElse) {
  const std::string longValue(65531, 'L');
  // Slots: "alpha" at 1 (10 bytes), the long value at 11 (65,540 bytes),
  // "gamma" at 65551 (10 bytes); the heap ends at 65561.
  struct Case {
    const char* what;
    const char* file;
    size_t offset;
    std::string bytes;
    const char* r1;  // "#damaged": the read is refused as damaged
    bool r2;         // the long value survives (else it is refused)
    const char* r3;
    bool leftAlone;  // the damaged long slot is not marked free when rewritten
  };
  const size_t r1Ref = kHeader + kRefAt, r3Ref = kHeader + 2 * kRecord + kRefAt;
  const Case cases[] = {
      {"offset past the heap's end", "t.dbf", r1Ref, le32(999999), "#damaged", true, "gamma", false},
      {"blank offset", "t.dbf", r1Ref, "    ", "", true, "gamma", false},
      {"length past the heap's end", "t.dbf", r3Ref + 4, le16(0xFFFF), "alpha", true, "#damaged", false},
      {"length within the heap, no trailer there", "t.dbf", r3Ref + 4, le16(3), "alpha", true, "#damaged", false},
      {"long prefix of 5, no trailer after it", "t.var", 11, le32(5), "alpha", false, "gamma", false},
      {"long prefix below 5", "t.var", 11, le32(2), "alpha", false, "gamma", true},
      {"long prefix past the end", "t.var", 11, le32(0x7FFFFFFF), "alpha", false, "gamma", true},
      {"overwritten trailer", "t.var", 6, "\xEE\xEE\xEE\xEE\xEE", "#damaged", true, "gamma", false},
      {"slot overwritten with zeros", "t.var", 65551, std::string(10, '\0'), "alpha", true, "#damaged", false},
  };
  auto read = [&](uint32_t rec) -> std::string {
    std::string v;
    xb::Ref<xb::ErrorObj> e = errorOf([&] { v = get(rec); });
    if (e) return e->genCode == xb::EG_CORRUPTION && e->description.find("heap file") != std::string::npos ? "#damaged" : "#error";
    return v;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    areas().closeAll();
    ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("NAME,C,10:TEXT,V,6:")}).asInt(), 0);
    open();
    append("alpha");
    append(longValue);
    append("gamma");
    close();
    ASSERT_EQ(heap().size(), 65561u);
    patch(c.file, c.offset, c.bytes);
    std::string damaged = heap();
    open();
    EXPECT_EQ(read(1), c.r1);
    EXPECT_EQ(read(2), c.r2 ? longValue : "#damaged");
    EXPECT_EQ(read(3), c.r3);
    // Rewriting every value appends the damaged ones; the damaged places
    // keep their bytes.
    put(1, "alpha");
    put(2, longValue);
    put(3, "gamma");
    close();
    std::string h = heap();
    if (c.leftAlone) EXPECT_EQ(h.substr(11, 4), damaged.substr(11, 4));
    open();
    EXPECT_EQ(get(1), "alpha");
    EXPECT_EQ(get(2), longValue);
    EXPECT_EQ(get(3), "gamma");
  }
}

// A reference damaged to name another record's slot: whatever is written
// over it (a shorter value, a longer one, the empty value) goes elsewhere,
// and the other record's value is neither overwritten nor freed.
TEST_F(HeapFormat, AReferenceIntoAnotherRecordsSlotNeverTouchesThatValue) {
  for (const std::string value : {"zz", "a much longer value", ""}) {
    SCOPED_TRACE(value);
    areas().closeAll();
    ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("NAME,C,10:TEXT,V,6:")}).asInt(), 0);
    open();
    append("alpha");
    append("beta!");
    close();
    setRefInFile(2, ref(1, 5));  // record 2 now names record 1's slot
    open();
    put(2, value);
    close();
    EXPECT_EQ(bytesAt("t.var", 1, 10), "alpha" + trailer(1));
    open();
    EXPECT_EQ(get(1), "alpha");
    EXPECT_EQ(get(2), value);
    close();
  }
}

}  // namespace
}  // namespace lexmere::dbtest
