// LXDBCREATE: the header written byte by byte, the widths and version
// bytes, the companion files, the forms a structure is given in, and the
// structures it refuses.
#include <filesystem>

#include "db_test_env.h"
#include "failing_file_ops.h"
#include "runtime/rdd/area_table.h"

namespace lexmere::dbtest {
namespace {

using xb::Item;

// Tests call LXDBCREATE with a path in the fixture's directory and a structure in one of its
// forms; row builds one {name, type, width, decimals} row.
class TableCreate : public DbTest {
 protected:
  static Item row(const char* name, const char* type, int len, int dec) {
    return xb::makeArray({xb::str(name), xb::str(type), xb::num(len), xb::num(dec)});
  }
  Item create(const std::string& name, Item fields) { return call("LXDBCREATE", {xb::str(path(name)), fields}); }
  static unsigned byteAt(const std::string& s, size_t i) { return static_cast<unsigned char>(s[i]); }
};

TEST_F(TableCreate, WritesTheHeaderByteByByte) {
  Item fields = xb::makeArray({row("NAME", "C", 10, 0), row("TEXT", "V", 6, 0)});
  EXPECT_GT(create("t.dbf", fields).asInt(), 0);
  std::string f = readFile("t.dbf");
  // Two fields: a 32-byte header, 32 bytes per field, then 0D and 00, give a header length of 98
  // (62 00 at offset 8). A record is the deletion byte plus 10 plus 6, so 17 (11 00 at offset 10).
  // The 0x1A end byte makes 99.
  ASSERT_EQ(f.size(), 99u);
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  EXPECT_EQ(byteAt(f, 0), 0x03);
  // Byte 1 is the year of creation modulo 100.
  EXPECT_EQ(byteAt(f, 1), static_cast<unsigned>(t.tm_year % 100));
  EXPECT_EQ(hex(f.substr(4, 28)), hex(std::string("\0\0\0\0\x62\0\x11\0", 8) + std::string(20, '\0')));
  EXPECT_EQ(hex(f.substr(32, 32)),
            hex(std::string("NAME\0\0\0\0\0\0\0C\x01\0\0\0\x0A\0", 18) + std::string(14, '\0')));
  EXPECT_EQ(hex(f.substr(64, 32)),
            hex(std::string("TEXT\0\0\0\0\0\0\0CV\x0B\0\0\x06\0", 18) + std::string(14, '\0')));
  EXPECT_EQ(hex(f.substr(96)), "0D001A");
  EXPECT_EQ(readFile("t.var"), "\x13");
  // Without a memo field no memo file is made; the V field gets the .var heap.
  EXPECT_FALSE(exists("t.dbt"));
  // Without the create flag the header comes back as text and nothing is
  // written.
  Item text = call("LXDBCREATE", {xb::str(path("u.dbf")), fields, xb::lgc(false)});
  // The text is the header through the 0D and 00, without the 0x1A end byte.
  EXPECT_EQ(hex(text.asString()), hex(f.substr(0, 98)));
  EXPECT_FALSE(exists("u.dbf"));
}

TEST_F(TableCreate, ADisplacementWithLowByteVIsWrittenOneHigher) {
  // Field B would start at 1 + 85 = 86, whose low byte reads as the V mark, so 87 is written. C
  // truly starts at 87 and is written as such.
  EXPECT_GT(create("t.dbf", xb::str("A,C,85:B,C,1:C,C,1:")).asInt(), 0);
  std::string f = readFile("t.dbf");
  EXPECT_EQ(byteAt(f, 32 + 12), 1u);
  EXPECT_EQ(byteAt(f, 64 + 12), 87u);  // 86 is 'V'
  EXPECT_EQ(byteAt(f, 96 + 12), 87u);  // the true displacement goes on from 86
  call("LXUSE", {xb::str(path("t.dbf"))});
  // Both fields still read as C, so the bumped byte is not taken for a V field.
  EXPECT_EQ(eval("FIELDTYPE(2) + FIELDTYPE(3)").asString(), "CC");
}

TEST_F(TableCreate, MemoFieldsDecideTheVersionAndTheMemoFile) {
  EXPECT_GT(create("d.dbf", xb::str("NOTE,M,10:")).asInt(), 0);
  std::string d = readFile("d.dbf");
  // A memo field gives version byte 0x83 and a 512-byte .dbt.
  EXPECT_EQ(byteAt(d, 0), 0x83u);
  std::string dbt = readFile("d.dbt");
  EXPECT_EQ(hex(dbt), hex(std::string("\x01\0\0\0", 4) + std::string(508, ' ')));

  // A Unicode memo field makes every memo field 4 wide, with an .fpt.
  EXPECT_GT(create("f.dbf", xb::makeArray({row("NOTE", "M", 10, 0), row("WIDE", "\x1C", 10, 0)})).asInt(), 0);
  std::string f = readFile("f.dbf");
  EXPECT_EQ(byteAt(f, 0), 0xF5u);
  // Offset 16 is each field's width, set to 4 for both memo fields although 10 was asked.
  EXPECT_EQ(byteAt(f, 32 + 16), 4u);
  EXPECT_EQ(byteAt(f, 64 + 16), 4u);
  EXPECT_EQ(hex(readFile("f.fpt")),
            hex(std::string("\0\0\0\x10\0\0\0\x40SIxMemo", 15) + std::string(497, '\0')));
  EXPECT_FALSE(exists("f.dbt"));
  call("LXUSE", {xb::str(path("f.dbf"))});
  eval("DBAPPEND()");
  eval("FIELDPUT(1, 'a memo value')");
  // A memo value written through the new table reads back whole.
  EXPECT_EQ(eval("FIELDGET(1)").asString(), "a memo value");
}

// As the cases show: an empty entry ends a field list, character fields drop their decimals, row
// names are trimmed, "Char" is read as C, a date is 8 wide whatever is given, a nil name drops its
// column of the parallel arrays, and no structure at all gives the four fields of the structure
// table.
TEST_F(TableCreate, TakesTheStructureInEachOfItsForms) {
  struct Case {
    const char* what;
    std::vector<Item> args;
    const char* expect;  // name type len dec, per field
  };
  const Case cases[] = {
      {"field list text", {xb::str("NAME,C,20:PRICE,N,10_2:")}, "NAME C 20 0|PRICE N 10 2|"},
      {"field list text ended early", {xb::str("A,C,3::B,C,4:")}, "A C 3 0|"},
      {"decimals on a character field", {xb::str("A,C,5_2:")}, "A C 5 0|"},
      {"rows", {xb::makeArray({row(" NAME ", "Char", 5, 0), row("WHEN", "d", 0, 0)})}, "NAME C 5 0|WHEN D 8 0|"},
      {"parallel arrays",
       {xb::makeArray({xb::str("A"), Item(), xb::str("B")}), xb::makeArray({xb::str("C"), xb::str("C"), xb::str("N")}),
        xb::makeArray({xb::num(5), xb::num(1), xb::num(6)}), xb::makeArray({xb::num(0), xb::num(0), xb::num(2)})},
       "A C 5 0|B N 6 2|"},
      {"nothing: the structure table",
       {},
       "FIELD_NAME C 10 0|FIELD_TYPE C 1 0|FIELD_LEN N 4 0|FIELD_DEC N 3 0|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Item> args = {xb::str(path("s.dbf"))};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ASSERT_GT(xb::callByName("LXDBCREATE", args).asInt(), 0);
    call("LXUSE", {xb::str(path("s.dbf"))});
    std::string got;
    Item structure = eval("DBSTRUCT()");
    for (const Item& r : structure.elements()) {
      auto e = r.elements();
      got += e[0].asString() + " " + e[1].asString() + " " + std::to_string(e[2].asInt()) + " " +
             std::to_string(e[3].asInt()) + "|";
    }
    EXPECT_EQ(got, c.expect);
    // Closing the area lets the next case create s.dbf over it.
    call("LXUSE");
  }
}

TEST_F(TableCreate, RefusesStructuresItCannotWrite) {
  std::string many;
  // 2047 one-byte fields need 32 + 2047 * 32 + 2 = 65538 header bytes. 300 fields of 255 make
  // records of 1 + 76500 bytes.
  for (int i = 0; i < 2047; ++i) many += "F" + std::to_string(i) + ",C,1:";
  std::string wide;
  for (int i = 0; i < 300; ++i) wide += "W" + std::to_string(i) + ",C,255:";
  struct Case {
    const char* what;
    std::string fields;
  } cases[] = {{"a header over 65,535 bytes", many},
               {"a record over 65,535 bytes", wide},
               {"an unknown type", "A,X,5:"},
               {"a width of 0", "A,C,0:"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto err = errorOf([&] { create("r.dbf", xb::str(c.fields)); });
    ASSERT_TRUE(err);
    EXPECT_EQ(err->genCode, xb::EG_ARG);
    EXPECT_FALSE(exists("r.dbf"));
  }
  // 2046 fields are the most a header holds.
  many.resize(many.rfind("F2046"));
  EXPECT_GT(create("r.dbf", xb::str(many)).asInt(), 0);
  EXPECT_EQ(readFile("r.dbf").size(), 32u * 2046 + 35);
}

TEST_F(TableCreate, ATableIsReplacedOnlyOnceAllItsFilesAreWritten) {
  EXPECT_GT(create("t.dbf", xb::str("A,C,5:")).asInt(), 0);
  std::string before = readFile("t.dbf");
  // A directory named t.var blocks the new heap, so creation fails, the old t.dbf stays as it was,
  // and no other file is left in the directory.
  std::filesystem::create_directory(path("t.var"));  // the new heap cannot take its place
  EXPECT_LE(create("t.dbf", xb::str("A,C,5:B,V,6:")).asInt(), 0);
  EXPECT_EQ(readFile("t.dbf"), before);
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_TRUE(e.path().filename() == "t.dbf" || e.path().filename() == "t.var") << e.path();
}

// Created over a table that holds records, killed at each file call in
// turn: the table opens afterwards with its records, each value its own,
// or as the new empty table; never its table file beside the new empty
// heap or memo file.
TEST_F(TableCreate, ATableCreatedOverAnotherKilledAtAnyFileCallLeavesOneOfThemWhole) {
  const Item structure = xb::str("NAME,C,10:TEXT,V,6:NOTE,M,10:");
  // make rebuilds the starting state: a fresh table of six records whose V and memo values grow
  // with the record number.
  auto make = [&] {
    xb::rdd::AreaTable::global().closeAll();
    for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path());
    ASSERT_GT(create("t.dbf", structure).asInt(), 0);
    call("LXUSE", {xb::str(path("t.dbf"))});
    for (int i = 1; i <= 6; ++i) {
      eval("DBAPPEND()");
      eval("FIELDPUT(1, 'n" + std::to_string(i) + "')");
      eval("FIELDPUT(2, 'text of n" + std::to_string(i) + std::string(i * 9, '.') + "')");
      eval("FIELDPUT(3, 'note of n" + std::to_string(i) + std::string(i * 40, '-') + "')");
    }
    call("LXUSE");
  };
  // rows reads every record as name|text|note, or answers "refused" when the table cannot be
  // opened or reading throws.
  auto rows = [&] {
    std::vector<std::string> all;
    try {
      if (call("LXUSE", {xb::str(path("t.dbf"))}).asInt() <= 0) return std::vector<std::string>{"refused"};
      for (long r = 1; r <= eval("LASTREC()").asInt(); ++r) {
        eval("DBGOTO(" + std::to_string(r) + ")");
        all.push_back(eval("TRIM(FIELDGET(1)) + '|' + FIELDGET(2) + '|' + FIELDGET(3)").asString());
      }
    } catch (...) {
      all = {"refused"};
    }
    call("LXUSE");
    return all;
  };
  make();
  const std::vector<std::string> before = rows();
  xb::iotest::killAtEachCall([&] { return create("t.dbf", structure).asInt() > 0; }, make, [&] {
    const std::vector<std::string> now = rows();
    // The table must read as it did before, or as the new empty table.
    const bool whole = now == before || now.empty();
    EXPECT_TRUE(whole) << (now.empty() ? "" : now[0]);
    return whole;
  });
}

TEST_F(TableCreate, ANameThatCannotBeCreatedAnswersANonPositiveNumber) {
  // A path through folders that do not exist fails without creating any of them.
  EXPECT_LE(call("LXDBCREATE", {xb::str(path("no/such/folder/t.dbf")), xb::str("A,C,1:")}).asInt(), 0);
  EXPECT_FALSE(exists("no"));
}

}  // namespace
}  // namespace lexmere::dbtest
