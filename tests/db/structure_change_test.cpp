// Structure changes: the structure table (LXCREATESTRUCT, LXAPPENDSTRUCT,
// LXREADSTRUCTFILE) and its application (LXMODIFYSTRUCTURE with
// FASTMODIFYSTRUCTURE's conversions).
#include <functional>

#include "db/var_heap.h"
#include "db_test_env.h"
#include "runtime/core/error.h"
#include "runtime/core/host.h"
#include "runtime/rdd/db_file.h"
#include "runtime/rdd/dbf_area.h"
#include "runtime/rdd/field_codec.h"

namespace lexmere::dbtest {
namespace {

using xb::Item;
namespace codec = xb::rdd::codec;

class StructureChange : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    scope_ = std::make_unique<xb::HostScope>(host_);
  }
  void TearDown() override {
    scope_.reset();
    DbTest::TearDown();
  }
  // Creates the table from a LXDBCREATE structure string and fills one record per row, so each
  // row's Item i goes to field i+1. Nil Items are skipped, which leaves that field blank in the
  // new record. All areas are closed afterwards, so the table is free for the command under test.
  void makeTable(const std::string& name, const std::string& structure, const std::vector<std::vector<Item>>& rows) {
    ASSERT_GT(call("LXDBCREATE", {xb::str(path(name)), xb::str(structure)}).asInt(), 0);
    ASSERT_TRUE(xb::rdd::useArea(false, "", path(name), "", false, false));
    for (const auto& row : rows) {
      ASSERT_TRUE(area().append(true));
      for (size_t i = 0; i < row.size(); ++i)
        if (!row[i].isNil()) {
          ASSERT_TRUE(area().putValue(static_cast<int>(i) + 1, row[i]));
        }
    }
    areas().closeAll();
  }
  // Writes a structure table of rows {name, type, len, dec, old[, alias]}.
  void writeStruct(const std::string& name, const std::vector<std::vector<Item>>& rows) {
    ASSERT_GT(call("LXDBCREATE", {xb::str(path(name)),
                                  xb::str("FIELD_NAME,C,10:FIELD_TYPE,C,1:FIELD_LEN,N,5:FIELD_DEC,N,4:FIELD_OLD,N,4:"
                                          "FIELD_ALS,C,255:")})
                  .asInt(),
              0);
    ASSERT_TRUE(xb::rdd::useArea(false, "", path(name), "", false, false));
    for (const auto& row : rows) {
      ASSERT_TRUE(area().append(true));
      for (size_t i = 0; i < row.size(); ++i) ASSERT_TRUE(area().putValue(static_cast<int>(i) + 1, row[i]));
    }
    areas().closeAll();
  }
  // One structure-table row: name, type, length, decimals, and the 1-based position of the old
  // field the value comes from. A position of 0 marks a field with no source, which stays blank.
  static std::vector<Item> row(const char* name, const std::string& type, int len, int dec, int old) {
    return {xb::str(name), xb::str(type), xb::num(len), xb::num(dec), xb::num(old)};
  }
  // Every value of a table, record by record, as the driver reads them.
  std::vector<std::vector<Item>> values(const std::string& name) {
    std::vector<std::vector<Item>> out;
    // The table is reopened for each call and every area is closed before returning, so no area
    // stays open for the next step.
    EXPECT_TRUE(xb::rdd::useArea(false, "", path(name), "", true, true));
    for (uint32_t r = 1; r <= area().recCount(); ++r) {
      area().goTo(r);
      std::vector<Item> rec;
      for (int f = 1; f <= area().fieldCount(); ++f) rec.push_back(area().getValue(f));
      out.push_back(rec);
    }
    areas().closeAll();
    return out;
  }
  // Renders the table's fields as "NAME,T,len,dec:" in field order, so whole structures can be
  // compared as one string.
  std::string structure(const std::string& name) {
    EXPECT_TRUE(xb::rdd::useArea(false, "", path(name), "", true, true));
    std::string s;
    for (const auto& f : area().fields())
      s += f.name + "," + std::string(1, f.type) + "," + std::to_string(f.len) + "," + std::to_string(f.dec) + ":";
    areas().closeAll();
    return s;
  }
  // Builds a date Item by evaluating STOD on a YYYYMMDD string.
  static Item date(const char* ymd) { return eval(std::string("STOD('") + ymd + "')"); }

  // Records what the code under test prints to the console and what it shows to the user. The
  // HostScope created in SetUp routes the calls through it until TearDown resets the scope.
  xb::ScriptedHost host_;
  std::unique_ptr<xb::HostScope> scope_;
};

TEST_F(StructureChange, TheStructureTableListsTheFieldsAndTakesMore) {
  // PRICE,N,8_2 gives length 8 with 2 decimals; it is listed as "PRICE N 8 2 2".
  makeTable("w.dbf", "NAME,C,20:PRICE,N,8_2:BORN,D,8:TEXT,V,6:NOTE,M,10:", {});
  // The table path is given without an extension, and the returned structure table sits beside it
  // with a .struct extension.
  EXPECT_EQ(call("LXCREATESTRUCT", {xb::str(path("w"))}).asString(), path("w.struct"));
  EXPECT_EQ(structure("w.struct"),
            "FIELD_NAME,C,10,0:FIELD_TYPE,C,1,0:FIELD_LEN,N,5,0:FIELD_DEC,N,4,0:FIELD_OLD,N,4,0:FIELD_ALS,C,255,0:");
  Item rows = call("LXREADSTRUCTFILE", {xb::str(path("w.struct"))});
  std::vector<std::string> got;
  // Each row of LXREADSTRUCTFILE is an array whose first five elements match the structure table's
  // first five fields. The last number is the field's 1-based position in the table.
  for (const Item& r : rows.elements()) {
    auto e = r.elements();
    got.push_back(e[0].asString() + " " + e[1].asString() + " " + std::to_string(e[2].asInt()) + " " +
                  std::to_string(e[3].asInt()) + " " + std::to_string(e[4].asInt()));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"NAME C 20 0 1", "PRICE N 8 2 2", "BORN D 8 0 3", "TEXT V 6 0 4",
                                           "NOTE M 10 0 5"}));

  makeTable("o.dbf", "NAME,C,5:EXTRA,C,8:LATER,N,3:", {});
  ASSERT_TRUE(xb::rdd::useArea(false, "", path("w.struct"), "", true, false));
  // Record 2 is current before the append. The next check shows that LXAPPENDSTRUCT leaves the
  // record pointer where it was.
  area().goTo(2);
  call("LXAPPENDSTRUCT", {xb::str(path("o")), xb::lgc(false)});
  EXPECT_EQ(area().recNo(), 2u);
  call("LXAPPENDSTRUCT", {xb::str(path("o.dbf")), xb::lgc(true)});  // nothing new now
  // 5 rows from w plus EXTRA and LATER from o gives 7. NAME is already listed, so it is not added
  // again, and the second call, with a .dbf extension and true, adds nothing.
  ASSERT_EQ(area().recCount(), 7u);
  area().goTo(6);
  // FIELD_NAME is C,10, so "EXTRA" comes back padded to ten characters. Its FIELD_OLD of 0 marks
  // it as new, with no source field.
  EXPECT_EQ(area().getValue(1).asString(), "EXTRA     ");
  EXPECT_EQ(area().getValue(5).asInt(), 0);
  area().goTo(7);
  EXPECT_EQ(area().getValue(1).asString(), "LATER     ");
  EXPECT_EQ(area().getValue(3).asInt(), 3);
}

TEST_F(StructureChange, ConversionsReadBackEveryValueWithBackupsOfEveryFile) {
  // The whole test runs twice, with NOTE as M,10 and as M,4. The width decides the memo file's
  // extension, as memo below shows.
  for (const char* memoWidth : {"10", "4"}) {
    SCOPED_TRACE(memoWidth);
    std::string memo = std::string(memoWidth) == "4" ? ".fpt" : ".dbt";
    std::string longText(70000, 'v');
    makeTable("w.dbf", std::string("WORD,C,20:BORN,D,8:NUM,N,5:TEXT,V,6:NOTE,M,") + memoWidth + ":",
              {{xb::str("abc"), date("19991231"), xb::num(123), xb::str("var one"), xb::str("memo one")},
               {Item(), Item(), Item(), Item(), Item()},
               {xb::str("a much longer word"), date("20240309"), xb::num(-7), xb::str(longText), xb::str("memo 3")}});
    // Snapshots taken before the change, for comparing the backups and the heap prefix later.
    std::string oldTable = readFile("w.dbf"), oldHeap = readFile("w.var"), oldMemo = readFile("w" + memo);
    // WORD goes C to V, BORN D to C, and NUM N to L. TEXT and NOTE keep their types, and FRESH has
    // old position 0, so it starts blank.
    writeStruct("w.struct", {row("WORD", "V", 6, 0, 1), row("BORN", "C", 10, 0, 2), row("NUM", "L", 1, 0, 3),
                             row("TEXT", "V", 6, 0, 4), row("NOTE", "M", std::stoi(memoWidth), 0, 5),
                             row("FRESH", "C", 5, 0, 0)});
    EXPECT_TRUE(call("LXMODIFYSTRUCTURE", {xb::str(path("w.dbf"))}).asLogical());
    EXPECT_TRUE(host_.shown.empty()) << host_.shown[0].text;
    EXPECT_NE(host_.console.find("Modifying structure"), std::string::npos);
    EXPECT_EQ(structure("w.dbf"), std::string("WORD,V,6,0:BORN,C,10,0:NUM,L,1,0:TEXT,V,6,0:NOTE,M,") + memoWidth +
                                      ",0:FRESH,C,5,0:");
    auto v = values("w.dbf");
    ASSERT_EQ(v.size(), 3u);
    std::vector<std::string> words = {"abc", "", "a much longer word"};
    // A date turned into C,10 is written as MM/DD/YYYY, and an empty date becomes slashes between
    // spaces of the same width.
    std::vector<std::string> dates = {"12/31/1999", "  /  /    ", "03/09/2024"};
    std::vector<std::string> texts = {"var one", "", longText};
    std::vector<std::string> memos = {"memo one", "", "memo 3"};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(v[i][0].asString(), words[i]);
      EXPECT_EQ(v[i][1].asString(), dates[i]);
      EXPECT_TRUE(v[i][2].isLogical());
      EXPECT_FALSE(v[i][2].asLogical());  // "123", "0", "-7": none starts with T, t, Y or y
      EXPECT_EQ(v[i][3].asString(), texts[i]);
      EXPECT_EQ(v[i][4].asString(), memos[i]);
      EXPECT_EQ(v[i][5].asString(), "     ");
    }
    // The converted "abc" went to the end of the old heap: value, record
    // number 1 and 0x12; TEXT kept its reference.
    std::string t = readFile("w.dbf");
    // In the DBF header, bytes 8 and 9 hold the header length in little endian, which is where
    // record 1 starts. Adding 1 skips the record's deletion flag byte, so the first field, WORD,
    // is decoded there.
    auto* rec1 = reinterpret_cast<const uint8_t*>(t.data()) + codec::le16(reinterpret_cast<const uint8_t*>(t.data()) + 8);
    db::VarRef word = db::VarRef::decode(rec1 + 1);
    EXPECT_EQ(word.length, 3u);
    EXPECT_EQ(hex(bytesAt("w.var", word.offset, 8)), hex(std::string("abc\x01\0\0\0\x12", 8)));
    // The old heap bytes are untouched, so new values are only appended after them.
    EXPECT_EQ(readFile("w.var").substr(0, oldHeap.size()), oldHeap);
    // Backups under their own names; the structure table is gone.
    EXPECT_EQ(readFile("w.bak"), oldTable);
    EXPECT_EQ(readFile("w.var.bak").substr(0, oldHeap.size()), oldHeap);
    EXPECT_EQ(readFile("w" + memo + ".bak"), oldMemo);
    EXPECT_FALSE(exists("w.struct"));
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      EXPECT_EQ(e.path().filename().string().rfind(".lx", 0), std::string::npos) << e.path();
    // The directory and the console are reset so the second memo width starts from empty state.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    host_.console.clear();
  }
}

TEST_F(StructureChange, FilesNoFieldNeedsBecomeBackups) {
  makeTable("w.dbf", "WORD,C,10:TEXT,V,6:NOTE,M,10:", {{xb::str("a"), xb::str("text"), xb::str("memo")}});
  std::string heap = readFile("w.var"), memo = readFile("w.dbt");
  // No V or M field remains in the new structure. Both w.var and w.dbt therefore move to .bak
  // names, and no file of those names is left.
  writeStruct("w.struct", {row("WORD", "C", 10, 0, 1), row("TEXT", "C", 10, 0, 2)});
  EXPECT_TRUE(call("LXMODIFYSTRUCTURE", {xb::str(path("w.dbf"))}).asLogical());
  EXPECT_FALSE(exists("w.var"));
  EXPECT_FALSE(exists("w.dbt"));
  EXPECT_EQ(readFile("w.var.bak"), heap);
  EXPECT_EQ(readFile("w.dbt.bak"), memo);
  auto v = values("w.dbf");
  // TEXT went from V to C,10, so "text" is padded to ten characters.
  EXPECT_EQ(v[0][1].asString(), "text      ");
}

TEST_F(StructureChange, WithoutBackupsOnlyTheTableIsReplaced) {
  makeTable("w.dbf", "WORD,C,10:TEXT,V,6:", {{xb::str("a"), xb::str("text")}});
  // The rows list the old fields in reverse order, so the values swap places.
  writeStruct("w.struct", {row("TEXT", "V", 6, 0, 2), row("WORD", "V", 6, 0, 1)});
  // The second argument false turns backups off. Afterwards only .dbf files and w.var may remain
  // in the directory: no .bak and no .struct.
  EXPECT_TRUE(call("LXMODIFYSTRUCTURE", {xb::str(path("w.dbf")), xb::lgc(false)}).asLogical());
  auto v = values("w.dbf");
  EXPECT_EQ(v[0][0].asString(), "text");
  EXPECT_EQ(v[0][1].asString(), "a");
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(e.path().extension(), e.path().filename() == "w.var" ? ".var" : ".dbf") << e.path();
}

TEST_F(StructureChange, ValuesThatNoLongerFitAreReported) {
  makeTable("w.dbf", "WORD,C,10:NUM,N,8_1:WHEN,C,12:",
            {{xb::str("abcdef"), Item::number(12345.6, 8, 1), xb::str("03/09/2024")},
             {xb::str("ab"), Item::number(1.5, 8, 1), xb::str("not a date")}});
  // SMALL takes its value from old field 2, like NUM does, so one old field feeds two new ones.
  // Its 1.5 becomes 2.
  writeStruct("w.struct", {row("WORD", "C", 3, 0, 1), row("NUM", "N", 4, 1, 2), row("WHEN", "D", 8, 0, 3),
                           row("SMALL", "I", 1, 0, 2)});
  EXPECT_TRUE(call("LXMODIFYSTRUCTURE", {xb::str(path("w.dbf"))}).asLogical());
  auto v = values("w.dbf");
  EXPECT_EQ(v[0][0].asString(), "abc");
  // 12345.6 needs more than N(4,1) allows, so the field stays empty and reads as 0, while 1.5 in
  // record 2 fits.
  EXPECT_EQ(v[0][1].asDouble(), 0);  // left blank
  EXPECT_EQ(v[0][2].asDate(), date("20240309").asDate());
  EXPECT_EQ(v[1][0].asString(), "ab ");
  EXPECT_DOUBLE_EQ(v[1][1].asDouble(), 1.5);
  // "not a date" cannot be read as MM/DD/YYYY, so WHEN is left as an empty date.
  EXPECT_EQ(v[1][2].asDate(), 0);
  EXPECT_EQ(v[1][3].asInt(), 2);  // 1.5 rounded
  // Each value that is cut or dropped is reported on the console with its record number, field
  // name and old value.
  for (const char* report : {"Record 1 field WORD: \"abcdef\" cut to 3 characters",
                             "Record 1 field NUM: \"12345.6\" does not fit N(4,1)",
                             "Record 1 field SMALL: \"12345.6\" does not fit I(1)",
                             "Record 2 field WHEN: \"not a date\" is not a date MM/DD/YYYY"})
    EXPECT_NE(host_.console.find(report), std::string::npos) << report << "\n" << host_.console;
}

TEST_F(StructureChange, UnicodeTypesTakeTheConvertedValues) {
  makeTable("w.dbf", "WORD,C,10:", {{xb::str("h\xC3\xA9llo")}, {xb::str("plain")}});
  // All three new fields read old field 1. Width 4 counts characters here: "h\xC3\xA9llo" keeps
  // four characters, which are five bytes.
  writeStruct("w.struct", {row("WIDE", "\x1A", 4, 0, 1), row("UMEMO", "\x1C", 4, 0, 1), row("WORD", "C", 10, 0, 1)});
  EXPECT_TRUE(call("LXMODIFYSTRUCTURE", {xb::str(path("w.dbf"))}).asLogical());
  auto v = values("w.dbf");
  EXPECT_EQ(v[0][0].asString(), "h\xC3\xA9ll");  // four characters
  EXPECT_EQ(v[0][1].asString(), "h\xC3\xA9llo");
  EXPECT_EQ(v[1][0].asString(), "plai");
  EXPECT_EQ(v[1][1].asString(), "plain");
  EXPECT_TRUE(exists("w.fpt"));
  // And back to text.
  writeStruct("w.struct", {row("WORD", "C", 8, 0, 1), row("LONG", "V", 6, 0, 2)});
  EXPECT_TRUE(call("LXMODIFYSTRUCTURE", {xb::str(path("w.dbf"))}).asLogical());
  v = values("w.dbf");
  EXPECT_EQ(v[0][0].asString(), "h\xC3\xA9ll   ");
  EXPECT_EQ(v[0][1].asString(), "h\xC3\xA9llo");
}

TEST_F(StructureChange, UnknownTypesAndLockedTablesChangeNothing) {
  makeTable("w.dbf", "WORD,C,10:", {{xb::str("a")}});
  std::string table = readFile("w.dbf");
  // One row has type X, which is not known. The call still returns true, but it only shows a
  // message and leaves the table and its backups as they were.
  writeStruct("w.struct", {row("WORD", "C", 10, 0, 1), row("ODD", "X", 3, 0, 0)});
  EXPECT_TRUE(call("LXMODIFYSTRUCTURE", {xb::str(path("w.dbf"))}).asLogical());
  ASSERT_EQ(host_.shown.size(), 1u);
  EXPECT_EQ(host_.shown[0].text, "Unknown field type X of field ODD: the structure of " + path("w.dbf") +
                                     " was not changed");
  EXPECT_EQ(readFile("w.dbf"), table);
  EXPECT_FALSE(exists("w.bak"));
  // FASTMODIFYSTRUCTURE takes the source table, the target table and an array of five-element
  // rows. With the unknown type it returns false and writes nothing.
  EXPECT_FALSE(call("FASTMODIFYSTRUCTURE", {xb::str(path("w.dbf")), xb::str(path("w.dbf")),
                                            xb::makeArray({xb::makeArray({xb::str("ODD"), xb::str("X"), xb::num(3),
                                                                          xb::num(0), xb::num(1)})})})
                   .asLogical());
  EXPECT_EQ(readFile("w.dbf"), table);

  // Another process has the table open.
  writeStruct("w.struct", {row("WORD", "C", 12, 0, 1)});
  int os = 0;
  // A second handle locks one byte at DbfArea::kOpenLockPos. While that lock is held, the table
  // cannot be opened for exclusive access.
  auto other = xb::rdd::DbFile::open(path("w.dbf"), xb::rdd::DbFile::Mode::ReadOnly, &os);
  ASSERT_TRUE(other && other->lock(xb::rdd::DbfArea::kOpenLockPos, 1, false));
  host_.shown.clear();
  EXPECT_TRUE(call("LXMODIFYSTRUCTURE", {xb::str(path("w.dbf"))}).asLogical());
  ASSERT_EQ(host_.shown.size(), 1u);
  EXPECT_EQ(host_.shown[0].text, "Could not open " + path("w.dbf") +
                                     " for exclusive access! Please check if the file is open in another application.");
  EXPECT_EQ(readFile("w.dbf"), table);
  // The refused change keeps the structure table, so the same call can be repeated once the lock
  // is released.
  EXPECT_TRUE(exists("w.struct"));
  other.reset();
  EXPECT_TRUE(call("LXMODIFYSTRUCTURE", {xb::str(path("w.dbf"))}).asLogical());
  // After the lock is released, the change goes through and WORD is padded to its new width of 12.
  EXPECT_EQ(values("w.dbf")[0][0].asString(), "a           ");
}

// Two fields of one name, once cut to ten letters and with case ignored,
// are refused on every way of making or changing a structure, with
// nothing made or changed.
TEST_F(StructureChange, TwoFieldsOfOneNameAreRefused) {
  makeTable("k.dbf", "CF,C,5:MF,C,5:", {{xb::str("a"), xb::str("b")}});
  const std::string table = readFile("k.dbf");
  // Runs a command and collects how it was refused. While the command runs, the error block is set
  // to a nil Item. An ErrorThrow becomes "description: detail", and a Break is caught and dropped.
  // Any messages shown to the user are then appended, so the search works whichever way a refusal
  // is reported.
  auto refused = [&](const std::function<void()>& command) {
    std::string told;
    {
      xb::ErrorBlockScope none{Item()};
      try {
        command();
      } catch (const xb::ErrorThrow& t) {
        told = t.error()->description + ": " + t.error()->detail;
      } catch (const xb::Break&) {
      }
    }
    for (const auto& s : host_.shown) told += s.text;
    host_.shown.clear();
    return told;
  };
  // "A" and "a" differ only in case. Both long names cut to "LONGFIELDN" at ten letters, so each
  // structure holds one name twice.
  for (const char* structure : {"A,C,5:a,C,5:", "LONGFIELDNAME1,C,5:longfieldname2,N,3:"}) {
    EXPECT_NE(refused([&] {
                call("LXDBCREATE", {xb::str(path("dup.dbf")), xb::str(structure)});
              }).find("two fields are named"),
              std::string::npos)
        << structure;
    EXPECT_FALSE(exists("dup.dbf")) << structure;
  }
  // The second name here is "a " with a trailing space, and it is still taken as A.
  EXPECT_NE(refused([&] {
              call("DBCREATE",
                   {xb::str(path("dup.dbf")),
                    xb::makeArray({xb::makeArray({xb::str("A"), xb::str("C"), xb::num(5), xb::num(0)}),
                                   xb::makeArray({xb::str("a "), xb::str("N"), xb::num(5), xb::num(0)})})});
            }).find("two fields are named A"),
            std::string::npos);
  EXPECT_FALSE(exists("dup.dbf"));

  // Row 2 renamed to the name of row 1.
  writeStruct("k.struct", {row("CF", "C", 5, 0, 1), row("cf", "C", 5, 0, 2)});
  EXPECT_NE(
      refused([&] { call("LXMODIFYSTRUCTURE", {xb::str(path("k.dbf"))}); }).find("Two fields are named CF"),
      std::string::npos);
  EXPECT_EQ(readFile("k.dbf"), table);
  EXPECT_FALSE(exists("k.bak"));
  // The refused structure table is kept, and no backup is made.
  EXPECT_TRUE(exists("k.struct"));
  EXPECT_FALSE(call("FASTMODIFYSTRUCTURE",
                    {xb::str(path("k.dbf")), xb::str(path("k.dbf")),
                     xb::makeArray(
                         {xb::makeArray({xb::str("CF"), xb::str("C"), xb::num(5), xb::num(0), xb::num(1)}),
                          xb::makeArray({xb::str("CF"), xb::str("C"), xb::num(5), xb::num(0), xb::num(2)})})})
                   .asLogical());
  EXPECT_EQ(readFile("k.dbf"), table);
}

TEST_F(StructureChange, AnUnchangedStructureRewritesNoFileAndAMissingTableIsMade) {
  makeTable("w.dbf", "WORD,C,10:TEXT,V,6:", {{xb::str("a"), xb::str("b")}});
  std::string table = readFile("w.dbf");
  // The structure table written here describes the table exactly as it is.
  ASSERT_EQ(call("LXCREATESTRUCT", {xb::str(path("w.dbf"))}).asString(), path("w.struct"));
  EXPECT_TRUE(call("LXMODIFYSTRUCTURE", {xb::str(path("w.dbf"))}).asLogical());
  EXPECT_EQ(readFile("w.dbf"), table);
  EXPECT_FALSE(exists("w.bak"));
  EXPECT_FALSE(exists("w.struct"));
  // With nothing to change, the table is not rewritten, no backup or console message appears, and
  // the structure table is still deleted.
  EXPECT_EQ(host_.console.find("Modifying structure"), std::string::npos);

  // All rows have old position 0 because new.dbf does not exist.
  writeStruct("new.struct", {row("NAME", "C", 8, 0, 0), row("TEXT", "V", 6, 0, 0)});
  // The call returns false, yet it creates new.dbf with the listed structure, a .var file for its
  // V field, and removes new.struct.
  EXPECT_FALSE(call("LXMODIFYSTRUCTURE", {xb::str(path("new"))}).asLogical());
  EXPECT_EQ(structure("new.dbf"), "NAME,C,8,0:TEXT,V,6,0:");
  EXPECT_TRUE(exists("new.var"));
  EXPECT_FALSE(exists("new.struct"));
}

}  // namespace
}  // namespace lexmere::dbtest
