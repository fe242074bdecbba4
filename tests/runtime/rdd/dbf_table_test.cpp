// The DBF driver: the file it writes, values of every field type, memo
// files, navigation, deletion and filters, and failed writes.
#include <signal.h>
#include <sys/resource.h>

#include "rdd_test_env.h"
#include "runtime/rdd/dbf_area.h"
#include "runtime/rdd/field_codec.h"
#include "runtime/rtl/dates.h"

namespace xb::rddtest {
namespace {

using rdd::AreaTable;
using rdd::FieldSpec;
using rdd::WorkArea;

// Every test calls this only after createTable or useArea has made an area current, and holds the
// reference only until the next close.
WorkArea& area() { return *AreaTable::global().currentArea(); }

// Reads the little-endian 32-bit value at byte off of a file's contents; off + 4 must not pass
// s.size().
uint32_t le32(const std::string& s, size_t off) {
  return rdd::codec::le32(reinterpret_cast<const uint8_t*>(s.data() + off));
}
uint16_t le16(const std::string& s, size_t off) {
  return rdd::codec::le16(reinterpret_cast<const uint8_t*>(s.data() + off));
}

// Each test builds its tables in the folder TableTest's path() names; the fixture adds only the
// shared six-type layout.
class DbfTable : public TableTest {
 protected:
  // A table of every plain type, opened exclusively in area 1.
  void makeAllTypes(const std::string& name) {
    // With the deletion flag a record is 1 + 10 + 10 + 8 + 1 + 10 + 4 = 44 bytes, and six
    // descriptors make a header of 32 + 6 * 32 + 2 = 226 bytes, as the next test checks.
    std::vector<FieldSpec> f = {{"NAME", "C", 10, 0}, {"PRICE", "N", 10, 2}, {"BORN", "D", 8, 0},
                                {"OK", "L", 1, 0},    {"NOTE", "M", 10, 0},  {"COUNT", "I", 4, 0}};
    ASSERT_TRUE(rdd::createTable(path(name), f, "DBFNTX", false, ""));
  }
};

TEST_F(DbfTable, WritesTheClassicHeaderRecordsAndEndMark) {
  makeAllTypes("all.dbf");
  WorkArea& a = area();
  // A leap day, so record 2's date, day + 1, must come out as the first of March.
  long day = julianFromYmd(2024, 2, 29);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(a.append(true));
    ASSERT_TRUE(a.putValue(1, Item::string(i ? "second" : "first")));
    // The item carries 3 decimals but the field keeps 2: -12.345 is written as -12.35 and record
    // 2's -24.690 as -24.69.
    ASSERT_TRUE(a.putValue(2, Item::number(-12.345 * (i + 1), 10, 3)));
    ASSERT_TRUE(a.putValue(3, Item::date(day + i)));
    ASSERT_TRUE(a.putValue(4, Item::logical(i == 0)));
    ASSERT_TRUE(a.putValue(5, Item::string(i ? "" : "a memo")));
    ASSERT_TRUE(a.putValue(6, Item::integer(-70000 * (i + 1))));
  }
  AreaTable::global().closeAll();

  std::string d = readFile("all.dbf");
  // hlen = 226 and rlen = 44, so two records and the end mark make a file of 226 + 88 + 1 = 315
  // bytes.
  const size_t hlen = 32 + 32 * 6 + 2, rlen = 1 + 10 + 10 + 8 + 1 + 10 + 4;
  // 0x83 is the DBF version byte of a dBASE III table with a memo file.
  EXPECT_EQ(static_cast<uint8_t>(d[0]), 0x83);
  EXPECT_EQ(le32(d, 4), 2u);
  EXPECT_EQ(le16(d, 8), hlen);
  EXPECT_EQ(le16(d, 10), rlen);
  EXPECT_EQ(d.substr(32, 4), std::string("NAME", 4));
  EXPECT_EQ(d[32 + 11], 'C');
  EXPECT_EQ(d[32 + 32 + 11], 'N');
  // Bytes 16 and 17 of PRICE's descriptor hold its width 10 and its 2 decimals.
  EXPECT_EQ(d[32 + 32 + 16], 10);
  EXPECT_EQ(d[32 + 32 + 17], 2);
  EXPECT_EQ(d[32 + 32 * 6], 0x0D);
  ASSERT_EQ(d.size(), hlen + 2 * rlen + 1);
  EXPECT_EQ(d.back(), 0x1A);
  // Record 1 as the bytes of the dialect's DBF files.
  std::string r1 = d.substr(hlen, rlen);
  // A blank deletion flag, NAME padded to 10, PRICE right-aligned in 10, the date as YYYYMMDD and
  // the logical as T.
  EXPECT_EQ(r1.substr(0, 1 + 10 + 10 + 8 + 1), std::string(" first     ") + "    -12.35" + "20240229" + "T");
  // The memo field starts at 1 + 10 + 10 + 8 + 1 = 30 and holds block number 1 as right-aligned
  // digits.
  EXPECT_EQ(r1.substr(30, 10), "         1");
  // COUNT starts at byte 40 and is stored as 4-byte two's complement, so -70000 compares equal to
  // its unsigned cast.
  EXPECT_EQ(le32(r1, 40), static_cast<uint32_t>(-70000));
  // The memo file: next free block 2, the value in block 1 ended by 0x1A 0x1A.
  std::string m = readFile("all.dbt");
  EXPECT_EQ(le32(m, 0), 2u);
  // DBT blocks are 512 bytes, with block 0 as the header, so block 1 starts at byte 512.
  EXPECT_EQ(m.substr(512, 8), std::string("a memo\x1A\x1A", 8));

  // The name without its extension still opens all.dbf.
  ASSERT_TRUE(rdd::useArea(false, "DBFNTX", path("all"), "", true, false));
  WorkArea& b = area();
  EXPECT_EQ(b.recCount(), 2u);
  ASSERT_TRUE(b.goTo(2));
  // A character field reads back padded with blanks to its width of 10.
  EXPECT_EQ(b.getValue(1).asString(), "second    ");
  EXPECT_DOUBLE_EQ(b.getValue(2).asDouble(), -24.69);
  // decimals() reports the field's 2, not the 3 the item was written with.
  EXPECT_EQ(b.getValue(2).decimals(), 2);
  EXPECT_EQ(b.getValue(3).asDate(), day + 1);
  EXPECT_FALSE(b.getValue(4).asLogical());
  // Record 2 was given an empty memo, which reads back as an empty string.
  EXPECT_EQ(b.getValue(5).asString(), "");
  EXPECT_EQ(b.getValue(6).asInt(), -140000);
  ASSERT_TRUE(b.goTo(1));
  EXPECT_EQ(b.getValue(5).asString(), "a memo");
}

TEST_F(DbfTable, TypeAndWidthErrorsLeaveTheRecordAlone) {
  makeAllTypes("t.dbf");
  WorkArea& a = area();
  ASSERT_TRUE(a.append(true));
  ASSERT_TRUE(a.putValue(2, Item::number(12.5, 10, 2)));
  // Once the field holds 12.5, a string into an N field is a type error.
  auto e = errorOf([&] { a.putValue(2, Item::string("12")); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->genCode, EG_DATATYPE);
  // 1e12 with 2 decimals needs 16 characters, more than the field's 10, and the failed write
  // leaves 12.5 in place (checked next).
  e = errorOf([&] { a.putValue(2, Item::number(1e12, 20, 2)); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->genCode, EG_DATAWIDTH);
  EXPECT_DOUBLE_EQ(a.getValue(2).asDouble(), 12.5);
  // 2^40 does not fit the 4 bytes of COUNT.
  e = errorOf([&] { a.putValue(6, Item::integer(int64_t{1} << 40)); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->genCode, EG_DATAWIDTH);
  // A structure that cannot be is the caller's argument error.
  for (FieldSpec bad : {FieldSpec{"X", "Q", 5, 0}, FieldSpec{"X", "N", 0, 0}, FieldSpec{"", "C", 5, 0}}) {
    e = errorOf([&] { rdd::createTable(path("bad.dbf"), {bad}, "DBFNTX", std::nullopt, ""); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->genCode, EG_ARG) << e->description;
  }
  EXPECT_FALSE(std::filesystem::exists(path("bad.dbf")));
}

TEST_F(DbfTable, IntegersOfEveryWidthAndUnicodeFields) {
  std::vector<FieldSpec> f = {{"I2", "I", 2, 0}, {"I8", "I", 8, 0}, {"U", std::string(1, '\x1A'), 5, 0},
                              {"UM", std::string(1, '\x1C'), 10, 0}};
  ASSERT_TRUE(rdd::createTable(path("u.dbf"), f, "DBFNTX", false, ""));
  WorkArea& a = area();
  ASSERT_TRUE(a.append(true));
  // -32768 is the smallest value of a 2-byte integer.
  ASSERT_TRUE(a.putValue(1, Item::integer(-32768)));
  ASSERT_TRUE(a.putValue(2, Item::integer(int64_t{-1} << 62)));
  // Seven UTF-16 units into a field of five (the emoji takes two): the
  // rest is cut, never half a surrogate pair.
  ASSERT_TRUE(a.putValue(3, Item::string("\xD0\x96\xF0\x9F\x98\x80xyzw")));
  // The UM memo gets multibyte text, so its bytes must come back unchanged through the memo file.
  ASSERT_TRUE(a.putValue(4, Item::string("\xD0\xB4\xD0\xBE\xD0\xBC \xE2\x82\xAC")));
  AreaTable::global().closeAll();
  std::string d = readFile("u.dbf");
  EXPECT_EQ(static_cast<uint8_t>(d[0]), 0xF5);  // a Unicode memo needs an FPT
  EXPECT_EQ(d[32 + 64 + 11], '\x1A');
  // The descriptor of U holds 10 bytes for its 5 units, while fields() reports the width of 5
  // (checked at the end).
  EXPECT_EQ(le16(d, 32 + 64 + 16), 10);
  EXPECT_EQ(le16(d, 32 + 96 + 16), 10);
  ASSERT_TRUE(rdd::useArea(false, "DBFNTX", path("u.dbf"), "", false, true));
  WorkArea& b = area();
  EXPECT_EQ(b.getValue(1).asInt(), -32768);
  EXPECT_EQ(b.getValue(2).asInt(), int64_t{-1} << 62);
  // The first character, the emoji's two units, x and y fill the five units; z and w are dropped.
  EXPECT_EQ(b.getValue(3).asString(), "\xD0\x96\xF0\x9F\x98\x80xy");
  EXPECT_EQ(b.getValue(4).asString(), "\xD0\xB4\xD0\xBE\xD0\xBC \xE2\x82\xAC");
  EXPECT_EQ(b.fields()[2].len, 5);
}

// Whole numbers past a double's 53 bits are written to integer and number
// fields exactly and read back the same; those a field cannot hold are
// refused.
TEST_F(DbfTable, WholeNumbersPastADoublesDigitsAreExact) {
  // I8D is an 8-byte integer field with 2 decimals, and N19 is one character too narrow for
  // INT64_MIN's 20.
  std::vector<FieldSpec> f = {{"I8", "I", 8, 0},   {"I4", "I", 4, 0},   {"I8D", "I", 8, 2},
                              {"N20", "N", 20, 0}, {"N19", "N", 19, 0}, {"N22", "N", 22, 2}};
  ASSERT_TRUE(rdd::createTable(path("w.dbf"), f, "DBFNTX", false, ""));
  // 2^53 + 1 = 9007199254740993 is the smallest positive whole number a double cannot hold, so any
  // trip through a double would change it.
  const int64_t past53 = (int64_t{1} << 53) + 1, most = INT64_MAX, least = INT64_MIN;
  struct Case {
    const char* what;
    int field;
    int64_t value;
    bool fits;
  };
  // Each case appends its own record, so case i is read back from record i + 1.
  const Case cases[] = {
      {"2^53 + 1 in I(8)", 1, past53, true},
      {"the largest in I(8)", 1, most, true},
      {"the smallest in I(8)", 1, least, true},
      {"2^31 in I(4)", 2, int64_t{1} << 31, false},
      {"the largest in I(8) with 2 decimals", 3, most, false},
      {"2^53 + 1 in N(20,0)", 4, past53, true},
      {"the largest in N(20,0)", 4, most, true},
      {"the smallest in N(20,0)", 4, least, true},
      {"the smallest in N(19,0)", 5, least, false},
  };
  WorkArea& a = area();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(a.append(true));
    if (c.fits) {
      EXPECT_TRUE(a.putValue(c.field, Item::integer(c.value)));
    } else {
      auto e = errorOf([&] { a.putValue(c.field, Item::integer(c.value)); });
      ASSERT_TRUE(e);
      EXPECT_EQ(e->genCode, EG_DATAWIDTH);
    }
  }
  // Into N(22,2), 2^53 + 1 must be written with ".00" and no rounding, which the search of the raw
  // file below checks.
  ASSERT_TRUE(a.append(true));
  ASSERT_TRUE(a.putValue(6, Item::integer(past53)));
  AreaTable::global().closeAll();
  EXPECT_NE(readFile("w.dbf").find(" 9007199254740993.00"), std::string::npos);
  ASSERT_TRUE(rdd::useArea(false, "DBFNTX", path("w.dbf"), "", false, true));
  // Refused cases are skipped; their records exist but their fields stay empty.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    if (!c.fits) continue;
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(area().goTo(static_cast<uint32_t>(i + 1)));
    Item v = area().getValue(c.field);
    // The value must read back as an integer item, since a double would lose the last digit.
    EXPECT_TRUE(v.isInteger());
    EXPECT_EQ(v.asInt(), c.value);
  }
}

TEST_F(DbfTable, AnAppendedRecordAndTheEofRecordReadEmpty) {
  std::vector<FieldSpec> f = {{"N", "I", 4, 0}, {"U", std::string(1, '\x1A'), 3, 0}, {"C", "C", 2, 0}};
  ASSERT_TRUE(rdd::createTable(path("b.dbf"), f, "DBFNTX", false, ""));
  WorkArea& a = area();
  ASSERT_TRUE(a.append(true));
  EXPECT_EQ(a.getValue(1).asInt(), 0);  // not four blanks read as 538,976,288
  EXPECT_EQ(a.getValue(2).asString(), "   ");
  AreaTable::global().closeAll();
  EXPECT_EQ(readFile("b.dbf").substr(le16(readFile("b.dbf"), 8) + 1, 4), std::string(4, '\0'));
  ASSERT_TRUE(rdd::useArea(false, "DBFNTX", path("b.dbf"), "", false, true));
  // goTo past the last record leaves the area at eof, where values read as empty.
  area().goTo(2);  // past the end
  EXPECT_TRUE(area().eof());
  EXPECT_EQ(area().getValue(1).asInt(), 0);
}

TEST_F(DbfTable, MemoValuesReuseTheirBlocksWhenTheyFit) {
  for (const char* kind : {"DBT", "FPT"}) {
    SCOPED_TRACE(kind);
    bool fpt = std::string(kind) == "FPT";
    // memoType is driver-wide state read when a table is created; it is reset to DBT after the
    // loop so later tests start from the default.
    rdd::findDriver("DBFNTX")->memoType = fpt ? rdd::DB_MEMO_FPT : rdd::DB_MEMO_DBT;
    std::string name = std::string("m") + kind;
    ASSERT_TRUE(rdd::createTable(path(name + ".dbf"), {{"M", "M", 10, 0}}, "DBFNTX", false, ""));
    WorkArea& a = area();
    std::string big(1500, 'x');
    ASSERT_TRUE(a.append(true));
    ASSERT_TRUE(a.putValue(1, Item::string(big)));
    ASSERT_TRUE(a.append(true));
    ASSERT_TRUE(a.putValue(1, Item::string("tail")));
    ASSERT_TRUE(a.goTo(1));
    // The record without its deletion flag is just the 10-byte memo pointer.
    auto pointer = [&] {
      std::string raw;
      a.getRec(raw);
      return raw.substr(1);
    };
    std::string first = pointer();
    ASSERT_TRUE(a.putValue(1, Item::string("short now")));
    // 1500 bytes span several blocks, and "short now" fits in them, so the pointer is unchanged.
    EXPECT_EQ(pointer(), first);  // shrinks in place
    ASSERT_TRUE(a.putValue(1, Item::string(std::string(5000, 'y'))));
    // 5000 bytes no longer fit the old blocks, so the value is stored at the end with a new
    // pointer, and record 2's "tail" is untouched.
    EXPECT_NE(pointer(), first);  // grows to the end
    ASSERT_TRUE(a.goTo(2));
    EXPECT_EQ(a.getValue(1).asString(), "tail");
    ASSERT_TRUE(a.goTo(1));
    EXPECT_EQ(a.getValue(1).asString(), std::string(5000, 'y'));
    AreaTable::global().closeAll();
    std::string m = readFile(name + (fpt ? ".fpt" : ".dbt"));
    if (fpt) {
      // The FPT header holds its block size of 64 big-endian in bytes 4 to 7 and the text SIxMemo
      // from byte 8.
      EXPECT_EQ(m.substr(8, 7), "SIxMemo");
      EXPECT_EQ(rdd::codec::be32(reinterpret_cast<const uint8_t*>(m.data() + 4)), 64u);
    }
  }
  rdd::findDriver("DBFNTX")->memoType = rdd::DB_MEMO_DBT;
}

// An exclusive table keeps appended records in memory and writes them in
// blocks. A process killed before close() leaves the file as it is now:
// every record that reached the file must be counted by its header, or the
// next append writes over them.
TEST_F(DbfTable, RecordsWrittenBeforeCloseAreCountedByTheHeader) {
  ASSERT_TRUE(rdd::createTable(path("k.dbf"), {{"N", "N", 10, 0}}, "DBFNTX", false, ""));
  WorkArea& a = area();
  for (int i = 1; i <= 12000; ++i) {  // more records than one block holds
    ASSERT_TRUE(a.append(true));
    ASSERT_TRUE(a.putValue(1, Item::integer(i)));
  }
  // The file as a killed process would leave it.
  std::filesystem::copy_file(path("k.dbf"), path("killed.dbf"));
  AreaTable::global().closeAll();
  std::string d = readFile("killed.dbf");
  // One N(10) field gives a 66-byte header and 11-byte records.
  const size_t hlen = 32 + 32 + 2, rlen = 11;
  uint32_t counted = le32(d, 4);
  EXPECT_GT(counted, 5000u);
  // With no end mark in the copy, every whole record in the file must be counted; more than 5000
  // shows that blocks were written before close.
  EXPECT_EQ(counted, (d.size() - hlen) / rlen);
  ASSERT_TRUE(rdd::useArea(false, "DBFNTX", path("killed.dbf"), "", false, false));
  ASSERT_TRUE(area().goBottom());
  // Record i was given the value i, so the last counted record holds the count itself.
  EXPECT_EQ(area().getValue(1).asInt(), counted);
  // The append after reopening must become record counted + 1 and leave the written records in
  // place.
  ASSERT_TRUE(area().append(true));
  ASSERT_TRUE(area().putValue(1, Item::integer(-1)));
  AreaTable::global().closeAll();
  ASSERT_TRUE(rdd::useArea(false, "DBFNTX", path("killed.dbf"), "", false, false));
  EXPECT_EQ(area().recCount(), counted + 1);
  ASSERT_TRUE(area().goTo(counted));
  EXPECT_EQ(area().getValue(1).asInt(), counted);
}

// An append writes its records, then the count: a process killed in
// between leaves records (or part of one) past the count, which other
// programs count. The next writer to open the table cuts off the blank
// records and a partial one; a reader changes nothing. Whole records that
// hold values (another program's) stay where they are, and a record added
// goes after them.
TEST_F(DbfTable, RecordsPastTheCountAreCutByTheNextWriterOnlyWhenBlank) {
  ASSERT_TRUE(rdd::createTable(path("c.dbf"), {{"N", "N", 10, 0}}, "DBFNTX", false, ""));
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(area().append(true));
    ASSERT_TRUE(area().putValue(1, Item::integer(i)));
  }
  AreaTable::global().closeAll();
  const std::string whole = readFile("c.dbf");
  // The header and three records with the 0x1A end mark removed, so each case chooses what
  // follows.
  const std::string body = whole.substr(0, whole.size() - 1);  // without the end mark
  struct Case {
    const char* what;
    std::string past;  // what follows the counted records
    bool shared, readOnly;
    std::string after;  // what follows them after the open ("=": as before)
  };
  // An 11-byte record is a blank flag and a 10-byte field, so valued holds 42 right-aligned.
  const std::string blank(11, ' '), valued = "         42", same = "=";
  std::string manyValued, manyBlank, sixValued;  // more records than one write holds
  for (int i = 0; i < 7000; ++i) manyValued += valued, manyBlank += blank;
  for (int i = 0; i < 6; ++i) sixValued += valued;
  const Case cases[] = {
      {"a blank record, a shared writer", blank + "\x1A", true, false, "\x1A"},
      {"two blank records, an exclusive writer", blank + blank + "\x1A", false, false, "\x1A"},
      {"a blank record without the end mark", blank, true, false, "\x1A"},
      {"a blank record, a reader", blank + "\x1A", true, true, same},
      {"six records with values, a shared writer", sixValued + "\x1A", true, false, same},
      {"a record with a value, an exclusive writer", valued, false, false, same},
      {"a record with a value, an exclusive reader", valued, false, true, same},
      {"records with values, a blank one and part of one", valued + blank + valued + blank + "   ", true, false,
       valued + blank + valued + "\x1A"},
      {"a blank record and part of one", blank + "   ", true, false, "\x1A"},
      {"part of a record with a value", valued.substr(0, 10), false, false, "\x1A"},
      {"one byte of a record", " ", false, false, "\x1A"},
      {"many blank records", manyBlank + "\x1A", false, false, "\x1A"},
      {"many records with values", manyValued + "\x1A", false, false, same},
      {"nothing but the end mark", "\x1A", true, false, "\x1A"},
      {"no end mark", "", true, false, same},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("c.dbf", body + c.past);
    ASSERT_TRUE(rdd::useArea(false, "DBFNTX", path("c.dbf"), "", c.shared, c.readOnly));
    // The header still counts 3 whatever follows, and no open adds to that.
    EXPECT_EQ(area().recCount(), 3u);
    AreaTable::global().closeAll();
    // "=" means the file must be byte for byte as written; otherwise the tail must now be the
    // case's after, e.g. valued, blank, valued, blank, "   " becomes valued, blank, valued and the
    // end mark, keeping the blank record that lies between values.
    EXPECT_EQ(readFile("c.dbf"), body + (c.after == same ? c.past : c.after));
  }
  // After a cut the next append is record 4, as before; after records
  // that stay, it goes after them.
  for (bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "shared" : "exclusive");
    writeFile("c.dbf", body + blank + "\x1A");
    ASSERT_TRUE(rdd::useArea(false, "DBFNTX", path("c.dbf"), "", shared, false));
    ASSERT_TRUE(area().append(true));
    ASSERT_TRUE(area().putValue(1, Item::integer(4)));
    AreaTable::global().closeAll();
    // The blank record was cut, so record 4 takes its place and the file grows by one 11-byte
    // record over the original.
    EXPECT_EQ(readFile("c.dbf").size(), whole.size() + 11);

    writeFile("c.dbf", body + valued + valued + blank + "\x1A");
    ASSERT_TRUE(rdd::useArea(false, "DBFNTX", path("c.dbf"), "", shared, false));
    ASSERT_TRUE(area().append(true));
    // Two valued records stay as 4 and 5 while the trailing blank one is cut, so the append
    // becomes record 6.
    EXPECT_EQ(area().recNo(), 6u);
    ASSERT_TRUE(area().putValue(1, Item::integer(6)));
    AreaTable::global().closeAll();
    ASSERT_TRUE(rdd::useArea(false, "DBFNTX", path("c.dbf"), "", shared, true));
    EXPECT_EQ(area().recCount(), 6u);
    for (uint32_t r : {4u, 5u}) {
      ASSERT_TRUE(area().goTo(r));
      EXPECT_EQ(area().getValue(1).asInt(), 42);
    }
    ASSERT_TRUE(area().goTo(6));
    EXPECT_EQ(area().getValue(1).asInt(), 6);
    AreaTable::global().closeAll();
  }
}

TEST_F(DbfTable, NavigationHonoursDeletedRecordsAndTheFilter) {
  ASSERT_TRUE(rdd::createTable(path("n.dbf"), {{"V", "N", 3, 0}}, "DBFNTX", false, ""));
  WorkArea& a = area();
  for (int i = 1; i <= 6; ++i) {
    ASSERT_TRUE(a.append(true));
    ASSERT_TRUE(a.putValue(1, Item::integer(i)));
  }
  ASSERT_TRUE(a.goTop());
  EXPECT_FALSE(a.bof());
  // A skip back from the first record sets bof and stays on record 1.
  ASSERT_TRUE(a.skip(-1));
  EXPECT_TRUE(a.bof());
  EXPECT_EQ(a.recNo(), 1u);
  ASSERT_TRUE(a.goBottom());
  ASSERT_TRUE(a.skip(1));
  EXPECT_TRUE(a.eof());
  // A skip past the last record gives eof at recCount + 1 = 7.
  EXPECT_EQ(a.recNo(), 7u);
  ASSERT_TRUE(a.skip(-1));
  EXPECT_EQ(a.recNo(), 6u);

  ASSERT_TRUE(a.goTo(1));
  ASSERT_TRUE(a.deleteRec());
  ASSERT_TRUE(a.goTo(6));
  ASSERT_TRUE(a.deleteRec());
  // With deleted records hidden, 1 and 6 drop out, and the filter removes 3, leaving 2, 4 and 5.
  sets().deleted = true;
  a.setFilter(block([&] { return Item::logical(a.getValue(1).asInt() != 3); }), "V != 3");
  std::vector<uint32_t> seen;
  for (a.goTop(); !a.eof(); a.skip(1)) seen.push_back(a.recNo());
  EXPECT_EQ(seen, (std::vector<uint32_t>{2, 4, 5}));
  ASSERT_TRUE(a.goBottom());
  EXPECT_EQ(a.recNo(), 5u);
  // From record 5 a skip of -5 runs out at record 2, the first visible one, with bof set.
  ASSERT_TRUE(a.skip(-5));
  EXPECT_TRUE(a.bof());
  EXPECT_EQ(a.recNo(), 2u);
  // A filter that rejects every record leaves the area at eof and bof at once.
  a.setFilter(block([] { return Item::logical(false); }), ".F.");
  ASSERT_TRUE(a.goTop());
  EXPECT_TRUE(a.eof());
  EXPECT_TRUE(a.bof());
  a.clearFilter();
  sets().deleted = false;
  ASSERT_TRUE(a.goTo(1));
  EXPECT_TRUE(a.deleted());
  // Record 1 is recalled, so pack removes only record 6, leaving five records with 5 last.
  ASSERT_TRUE(a.recall());
  ASSERT_TRUE(a.pack());
  EXPECT_EQ(a.recCount(), 5u);
  ASSERT_TRUE(a.goBottom());
  EXPECT_EQ(a.getValue(1).asInt(), 5);
  ASSERT_TRUE(a.zap());
  EXPECT_EQ(a.recCount(), 0u);
  EXPECT_TRUE(a.eof() && a.bof());
}

TEST_F(DbfTable, ReadOnlyAndUnlockedWritesAreRefused) {
  ASSERT_TRUE(rdd::createTable(path("r.dbf"), {{"V", "N", 3, 0}}, "DBFNTX", false, ""));
  area().append(true);
  AreaTable::global().closeAll();
  // Opened shared and read-only, a write is refused as read-only before any lock question.
  ASSERT_TRUE(rdd::useArea(false, "DBFNTX", path("r.dbf"), "", true, true));
  auto e = errorOf([] { area().putValue(1, Item::integer(1)); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->genCode, EG_READONLY);
  // Opened shared and writable, a write needs the record lock first.
  ASSERT_TRUE(rdd::useArea(false, "DBFNTX", path("r.dbf"), "", true, false));
  e = errorOf([] { area().putValue(1, Item::integer(1)); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->genCode, EG_UNLOCKED);
  bool granted = false;
  ASSERT_TRUE(area().lock(rdd::LockKind::Record, 1, granted));
  EXPECT_TRUE(granted);
  EXPECT_TRUE(area().putValue(1, Item::integer(7)));
  // Pack is refused on a shared table even while a record lock is held.
  e = errorOf([] { area().pack(); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->genCode, EG_SHARED);
}

// A write that the file system refuses is an error, not a success.
TEST_F(DbfTable, AFailedWriteIsReported) {
  ASSERT_TRUE(rdd::createTable(path("w.dbf"), {{"C", "C", 100, 0}}, "DBFNTX", false, ""));
  WorkArea& a = area();
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  // 100 records of 101 bytes come to over 10,000 bytes, past the 4096-byte limit.
  small.rlim_cur = 4096;
  // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  Ref<ErrorObj> e = errorOf([&] {
    for (int i = 0; i < 100; ++i) {
      a.append(true);
      a.putValue(1, Item::string("x"));
    }
    // flush forces out the records the area may still hold in memory, so the refused write
    // surfaces here if not before.
    a.flush();
  });
  // The limit and the handler are restored before any assertion, so a failure cannot leave them
  // set for later tests.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->genCode, EG_WRITE);
  // "File too large" is the system's message for EFBIG, carried into the description.
  EXPECT_NE(e->description.find("File too large"), std::string::npos) << e->description;
}

}  // namespace
}  // namespace xb::rddtest
