// LXUSE and the table helpers around it: the record number saved at close
// and gone back to at open, tables of other programs and read-only files
// left as they are, the file time of a run that only read, renaming a
// field, copying a table with its companions, and the small functions that
// test, name and move in tables.
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "db_test_env.h"
#include "failing_file_ops.h"
#include "runtime/core/host.h"
#include "runtime/rdd/rdd_codes.h"

namespace lexmere::dbtest {
namespace {

using xb::Item;

class TableUse : public DbTest {
 protected:
  // Creates a NUMBER (N,5) and TEXT (V,6) table and opens it through LXUSE in area 1 with a true
  // fourth argument, which the renaming test treats as exclusive. Record i holds 100 + i and "text
  // i". The table stays open, on the last record appended.
  void makeTable(const std::string& name, int records) {
    ASSERT_GT(call("LXDBCREATE", {xb::str(path(name)), xb::str("NUMBER,N,5:TEXT,V,6:")}).asInt(), 0);
    call("LXUSE", {xb::str(path(name)), xb::str(""), xb::num(1), xb::lgc(true)});
    for (int i = 1; i <= records; ++i) {
      ASSERT_TRUE(area().append(true));
      area().putValue(1, xb::num(100 + i));
      area().putValue(2, xb::str("text " + std::to_string(i)));
    }
  }
  // Returns LXUSE's handle: above zero when the table opened, and zero when the open was refused.
  long use(const std::string& name) { return call("LXUSE", {xb::str(path(name))}).asInt(); }
  // LXUSE with no argument closes the current table, and that close writes the saved record
  // number.
  void closeTable() { call("LXUSE"); }
  // Bytes 12-31 but the change count the driver keeps in 24-27, as zeros.
  std::string saved(const std::string& name) { return bytesAt(name, 12, 20).replace(12, 4, 4, '\0'); }
};

TEST_F(TableUse, ReopeningGoesToTheRecordSavedAtClose) {
  makeTable("t.dbf", 7);
  area().goTo(5);
  closeTable();
  // The record number is kept in readable digits, "5", with NUL bytes on either side and 0x01
  // closing the 20 bytes.
  EXPECT_EQ(hex(saved("t.dbf")), hex(std::string(9, '\0') + "5" + std::string(9, '\0') + "\x01"));
  // A reader that drops the NUL bytes and reads the number from what is
  // left meets nothing of a number after the "5" (the change count kept
  // among the NUL bytes is of bytes above 0x7F) up to the closing 0x01.
  std::string read = bytesAt("t.dbf", 12, 20);
  std::erase(read, '\0');
  // At least the '5' and the closing 0x01 must survive the removal of the NUL bytes.
  ASSERT_GE(read.size(), 2u);
  EXPECT_EQ(read.front(), '5');
  EXPECT_EQ(read.back(), '\x01');
  for (size_t i = 1; i + 1 < read.size(); ++i) EXPECT_GE(static_cast<unsigned char>(read[i]), 0x80u) << hex(read);
  EXPECT_GT(use("t.dbf"), 0);
  EXPECT_EQ(area().recNo(), 5u);
  EXPECT_EQ(area().getValue(2).asString(), "text 5");
  // With 7 records, the end position is one past the last.
  area().goTo(1234567);  // past the end: the number kept is 8, reading as the end
  closeTable();
  EXPECT_EQ(hex(saved("t.dbf")), hex(std::string(9, '\0') + "8" + std::string(9, '\0') + "\x01"));
}

// The area is opened through useArea and closed directly rather than through LXUSE. Bytes 12-31
// then stay zero, and a reopen falls back to record 1.
TEST_F(TableUse, ANewTableOpensAtItsFirstRecord) {
  ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("A,C,3:")}).asInt(), 0);
  ASSERT_TRUE(xb::rdd::useArea(false, "", path("t.dbf"), "", false, false));
  for (int i = 0; i < 3; ++i) area().append(true);
  areas().close(areas().current());
  EXPECT_EQ(saved("t.dbf"), std::string(20, '\0'));
  use("t.dbf");
  EXPECT_EQ(area().recNo(), 1u);
}

TEST_F(TableUse, OtherProgramsTablesKeepTheirHeaderBytes) {
  makeTable("t.dbf", 3);
  closeTable();
  struct Case {
    const char* what;
    size_t offset;
    std::string bytes;
  } cases[] = {{"a code page in byte 29 (CP866, which is written as read)", 29, "\x65"},
               {"flags in byte 28", 28, "\x01"},
               {"another version byte", 0, "\x30"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string original = readFile("t.dbf");
    // Clearing bytes 12-31 first keeps the record number of the earlier close out of `before`, so
    // the header differs from this driver's own only in the patched byte.
    patch("t.dbf", 12, std::string(20, '\0'));
    patch("t.dbf", c.offset, c.bytes);
    std::string before = bytesAt("t.dbf", 0, 32);
    use("t.dbf");
    area().goTo(2);
    closeTable();
    EXPECT_EQ(hex(bytesAt("t.dbf", 0, 32)), hex(before));
    // An edit keeps no change count there either.
    use("t.dbf");
    eval("DBGOTO(2), RLOCK(), FIELDPUT(1, 7), DBUNLOCK()");
    closeTable();
    EXPECT_EQ(hex(bytesAt("t.dbf", 12, 20)), hex(before.substr(12)));
    // Restores the untouched file so that each case starts from the same header.
    writeFile("t.dbf", original);
  }
}

TEST_F(TableUse, AReadOnlyFileIsOpenedReadOnlyWithoutChangingIt) {
  makeTable("t.dbf", 2);
  closeTable();
  // With mode 0444 the open must not fail and must not try to write the header or change the
  // file's mode.
  ASSERT_EQ(chmod(path("t.dbf").c_str(), 0444), 0);
  std::string before = readFile("t.dbf");
  EXPECT_GT(use("t.dbf"), 0);
  EXPECT_TRUE(eval("DBINFO(129)").asLogical());  // DBI_ISREADONLY
  EXPECT_EQ(eval("FIELDGET(2)").asString(), "text 2");
  // The read-only open still reads values, but a write raises an error with the read-only code.
  auto err = errorOf([&] { eval("FIELDPUT(2, 'changed')"); });
  ASSERT_TRUE(err);
  EXPECT_EQ(err->genCode, xb::EG_READONLY);
  area().goTo(1);
  closeTable();
  struct stat st;
  ASSERT_EQ(stat(path("t.dbf").c_str(), &st), 0);
  // The mode and every byte are compared after the close, so even moving to record 1 left no saved
  // record number on the file.
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  EXPECT_EQ(readFile("t.dbf"), before);
}

TEST_F(TableUse, ARunThatOnlyReadKeepsTheTablesTime) {
  makeTable("t.dbf", 2);
  closeTable();
  auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  // The table is backdated 48 hours and its .var file one hour more, so that any rewrite would
  // show in either time.
  std::filesystem::last_write_time(path("t.dbf"), old);
  std::filesystem::last_write_time(path("t.var"), old - std::chrono::hours(1));
  use("t.dbf");
  area().goTo(2);
  closeTable();
  EXPECT_EQ(std::filesystem::last_write_time(path("t.dbf")), old);
  EXPECT_EQ(std::filesystem::last_write_time(path("t.var")), old - std::chrono::hours(1));
  // Hex digits 18-19 are file byte 21, where the digit '2' (0x32) of the record number sits.
  EXPECT_EQ(hex(saved("t.dbf")).substr(18, 2), "32");  // the record number was saved all the same
  // A run that wrote a value leaves the time of its writing.
  call("LXUSE", {xb::str(path("t.dbf")), xb::str(""), xb::num(1), xb::lgc(true)});
  eval("FIELDPUT(1, 7)");
  closeTable();
  // A real write sets the time to now, well past the backdated time plus 47 hours.
  EXPECT_GT(std::filesystem::last_write_time(path("t.dbf")), old + std::chrono::hours(47));
}

TEST_F(TableUse, AnExclusiveOpenOfATableInUseAnswersZero) {
  makeTable("t.dbf", 1);
  closeTable();
  use("t.dbf");  // shared, in area 1
  // An error block that answers false makes LXUSE return 0 rather than raise the error.
  xb::ErrorBlockScope defaults(block([](std::span<const Item>) { return Item::logical(false); }));
  Item h = call("LXUSE", {xb::str(path("t.dbf")), xb::str(""), xb::num(2), xb::lgc(true)});
  EXPECT_EQ(h.asInt(), 0);
  // The requested area 2 is still selected, yet no table is open in it.
  EXPECT_EQ(areas().current(), 2);
  EXPECT_EQ(areas().currentArea(), nullptr);
}

TEST_F(TableUse, AMissingTableIsLoggedAndAbandoned) {
  // With the same error block, a table that does not exist ends in an xb::Break that the caller
  // must catch, and no area is left open.
  xb::ErrorBlockScope defaults(block([](std::span<const Item>) { return Item::logical(false); }));
  bool broke = false;
  try {
    use("missing.dbf");
  } catch (const xb::Break&) {
    broke = true;
  }
  EXPECT_TRUE(broke);
  EXPECT_EQ(areas().currentArea(), nullptr);
}

TEST_F(TableUse, RenamingAFieldKeepsRecordsAddedSinceTheOpen) {
  makeTable("t.dbf", 4);  // open exclusively: the count on disk is still 0
  // LXFIELDSETNAME takes the field by number or by name, and the area, its four unsaved records
  // and the current record number all stay in place.
  EXPECT_TRUE(call("LXFIELDSETNAME", {xb::num(2), xb::str("gloss")}).asLogical());
  EXPECT_EQ(areas().current(), 1);
  EXPECT_EQ(eval("LASTREC()").asInt(), 4);
  EXPECT_EQ(eval("FIELDNAME(2)").asString(), "GLOSS");
  EXPECT_EQ(eval("LXFIELDALIAS(2)").asString(), "GLOSS");  // no alias carried over from the old name
  // Field 2's descriptor begins at byte 64 (the 32-byte header, then 32 bytes for field 1): the
  // name padded with NUL bytes to 11, then the stored type byte, which is 'C' here.
  EXPECT_EQ(bytesAt("t.dbf", 64, 12), std::string("GLOSS\0\0\0\0\0\0C", 12));
  area().goTo(3);
  EXPECT_EQ(eval("GLOSS").asString(), "text 3");
  // A name that differs only in case counts as no change and answers true.
  EXPECT_TRUE(call("LXFIELDSETNAME", {xb::str("gloss"), xb::str("GLOSS")}).asLogical());  // no change
  // Field 1 cannot take a name that field 2 already holds, and gets an argument error.
  auto err = errorOf([&] { call("LXFIELDSETNAME", {xb::num(1), xb::str("gloss")}); });
  ASSERT_TRUE(err);
  EXPECT_EQ(err->genCode, xb::EG_ARG);
  // A field number past the last answers false without an error.
  EXPECT_FALSE(call("LXFIELDSETNAME", {xb::num(9), xb::str("X")}).asLogical());
  // Names a field cannot have are refused and the header keeps its name.
  // A name longer than the header's ten characters is not cut short.
  for (const char* bad : {"a b", "9x", "ab-c", "abcdefghijkl"}) {
    SCOPED_TRACE(bad);
    auto refused = errorOf([&] { call("LXFIELDSETNAME", {xb::num(2), xb::str(bad)}); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->genCode, xb::EG_ARG);
    EXPECT_EQ(eval("FIELDNAME(2)").asString(), "GLOSS");
  }
}

TEST_F(TableUse, SavingAsCopiesEveryCompanionFile) {
  // The memo and V fields give the table a .dbt and a .var file beside its .dbf.
  ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("NOTE,M,10:TEXT,V,6:")}).asInt(), 0);
  use("t.dbf");
  eval("DBAPPEND()");
  eval("FIELDPUT(1, 'memo value')");
  eval("FIELDPUT(2, 'variable value')");
  writeFile("t.inf", "filter=.T.\r\n");
  writeFile("t.prt", "layout");
  std::filesystem::create_directory(path("copy"));
  // The same stem in another folder: every companion file goes along.
  EXPECT_TRUE(call("LXDBSAVEAS", {xb::str(path("copy/t"))}).asLogical());
  for (const char* f : {"copy/t.dbf", "copy/t.dbt", "copy/t.var", "copy/t.inf", "copy/t.prt"})
    EXPECT_TRUE(exists(f)) << f;
  // After saving, the current area holds the copy, and its values read back from the copied files.
  EXPECT_EQ(call("LXDBFNAMEEXT").asString(), path("copy/t.dbf"));
  EXPECT_EQ(eval("FIELDGET(1)").asString(), "memo value");
  EXPECT_EQ(eval("FIELDGET(2)").asString(), "variable value");
  // A target that differs only in case from the current table's name is still taken as the same
  // file and refused.
  EXPECT_FALSE(call("LXDBSAVEAS", {xb::str(path("COPY/T.DBF"))}).asLogical());  // onto itself

  // Files in the way: replaced only when the user agrees.
  use("t.dbf");
  // Without t.inf, the copy has no metadata to bring, yet n.inf is one of the files in the way.
  std::filesystem::remove(path("t.inf"));
  writeFile("n.dbf", "not a table");
  writeFile("n.inf", "metadata of another table");
  xb::ScriptedHost host;
  xb::HostScope scope(host);
  // The first save sees NO and the second sees YES, each after the same replace prompt.
  host.answers = {xb::ID_NO, xb::ID_YES};
  // Declining leaves n.dbf untouched and keeps t.dbf as the current table.
  EXPECT_FALSE(call("LXDBSAVEAS", {xb::str(path("n.dbf"))}).asLogical());
  EXPECT_EQ(readFile("n.dbf"), "not a table");
  EXPECT_EQ(call("LXDBFNAMEEXT").asString(), path("t.dbf"));
  EXPECT_TRUE(call("LXDBSAVEAS", {xb::str(path("n.dbf"))}).asLogical());
  // Both saves showed the prompt, listing n.dbf and n.inf.
  ASSERT_EQ(host.shown.size(), 2u);
  EXPECT_EQ(host.shown[0].text, "To continue the operation, the following files need to be replaced:\r\n" +
                                    path("n.dbf") + "\r\n" + path("n.inf") + "\r\nDo you wish to replace them now?");
  EXPECT_FALSE(exists("n.inf"));  // the old table's metadata does not belong to the copy
  EXPECT_EQ(eval("FIELDGET(2)").asString(), "variable value");
  EXPECT_FALSE(call("LXDBSAVEAS", {xb::str(path("t.dbf")), xb::lgc(false)}).asLogical());
}

// Saving as the name of another table, killed at each file call in turn:
// the other table is afterwards as it was or the whole copy, never the
// copy's table file beside the other's heap or memo file.
TEST_F(TableUse, SavingOverATableKilledAtAnyFileCallLeavesItWhole) {
  // The values grow with i (i * 13 % 70 and i * 7 % 40 extra letters), so the memo and heap slots
  // differ in size from record to record.
  auto fill = [&](const std::string& name, const std::string& prefix, int records) {
    ASSERT_GT(call("LXDBCREATE", {xb::str(path(name)), xb::str("NOTE,M,10:TEXT,V,6:")}).asInt(), 0);
    use(name);
    for (int i = 1; i <= records; ++i) {
      eval("DBAPPEND()");
      eval("FIELDPUT(1, '" + prefix + " memo " + std::to_string(i) + std::string(i * 13 % 70, 'm') + "')");
      eval("FIELDPUT(2, '" + prefix + " text " + std::string(i * 7 % 40, 'v') + "')");
    }
    closeTable();
  };
  fill("t.dbf", "copied", 12);
  fill("u.dbf", "former", 5);
  writeFile("u.inf", "filter=.T.\r\n");
  std::map<std::string, std::string> kept;
  for (const char* f : {"t.dbf", "t.dbt", "t.var", "u.dbf", "u.dbt", "u.var", "u.inf"}) kept[f] = readFile(f);
  // Closes every area, deletes the work folders whose names begin with ".lx", and rewrites the
  // seven kept files, so that each kill starts from the same folder.
  auto restore = [&] {
    xb::rdd::AreaTable::global().closeAll();
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.path().filename().string().rfind(".lx", 0) == 0) std::filesystem::remove_all(e.path());
    for (const auto& [name, bytes] : kept) writeFile(name, bytes);
  };
  // Lists each record as memo|text, or returns {"refused"} when the table cannot be opened or
  // read, so that a broken mix of files never compares equal to a whole table.
  auto rowsOf = [&](const std::string& name) {
    std::vector<std::string> rows;
    try {
      if (use(name) <= 0) return std::vector<std::string>{"refused"};
      for (long r = 1; r <= eval("LASTREC()").asInt(); ++r) {
        eval("DBGOTO(" + std::to_string(r) + ")");
        rows.push_back(eval("FIELDGET(1)").asString() + "|" + eval("FIELDGET(2)").asString());
      }
    } catch (...) {
      rows = {"refused"};
    }
    closeTable();
    return rows;
  };
  const std::vector<std::string> former = rowsOf("u.dbf"), copied = rowsOf("t.dbf");
  // The true second argument lets the save replace u's files without asking.
  auto saveAs = [&] {
    use("t.dbf");
    return call("LXDBSAVEAS", {xb::str(path("u.dbf")), xb::lgc(true)}).asLogical();
  };
  // After each kill and before the restore, u must read as either its own five records or t's
  // twelve.
  xb::iotest::killAtEachCall(saveAs, restore, [&] {
    const std::vector<std::string> now = rowsOf("u.dbf");
    const bool whole = now == former || now == copied;
    EXPECT_TRUE(whole) << (now.empty() ? "no records" : now[0]);
    return whole;
  });
}

TEST_F(TableUse, TellsDbfFilesFromOthers) {
  struct Case {
    const char* what;
    std::string bytes;
    bool dbf;
  } cases[] = {
      {"dBASE III", std::string("\x03\x7D\x01\x01\x05\0\0\0", 8), true},
      {"the character 0", std::string("0\0\0\0\0\0\0\0", 8), true},
      {"the character 1", std::string("1\0\0\0\0\0\0\0", 8), true},
      {"FoxPro with memo", std::string("\xF5\0\0\0\0\0\0\0", 8), true},
      {"seven bytes", std::string("\x03\0\0\0\0\0\0", 7), false},
      {"1,000,000,000 records", std::string("\x03\0\0\0\x00\xCA\x9A\x3B", 8), true},
      {"1,000,000,001 records", std::string("\x03\0\0\0\x01\xCA\x9A\x3B", 8), false},
      {"text", "Hello, world", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("f.dbf", c.bytes);
    // TRUEDBF takes the name without an extension, and DBFOK takes the full file name. Both must
    // agree on every case.
    EXPECT_EQ(call("TRUEDBF", {xb::str(path("f"))}).asLogical(), c.dbf);
    EXPECT_EQ(call("DBFOK", {xb::str(path("f.dbf"))}).asLogical(), c.dbf);
  }
  EXPECT_FALSE(call("TRUEDBF", {xb::str(path("none"))}).asLogical());
}

TEST_F(TableUse, MakesAliasesFromFileNames) {
  // The folder and the extension are dropped and the name is upper-cased. The leading digit and
  // the hyphen each become '_', so "1-words" gives "__WORDS".
  EXPECT_EQ(call("LXDB_MAKE_ALIAS", {xb::str("/any/where/1-words.dbf")}).asString(), "__WORDS");
  // A one-letter name gets a leading '_'.
  EXPECT_EQ(call("LXDB_MAKE_ALIAS", {xb::str("x.dbf")}).asString(), "_X");
  // A backslash also counts as a folder separator.
  EXPECT_EQ(call("LXDB_MAKE_ALIAS", {xb::str("d\\Ab9.dbf")}).asString(), "AB9");
  makeTable("t.dbf", 0);
  closeTable();
  ASSERT_TRUE(xb::rdd::useArea(true, "", path("t.dbf"), "__WORDS", true, false));
  ASSERT_TRUE(xb::rdd::useArea(true, "", path("t.dbf"), "__WORDS1", true, false));
  // With __WORDS and __WORDS1 already in use, the next free suffix is 2.
  EXPECT_EQ(call("LXDB_MAKE_ALIAS", {xb::str("1-words.dbf")}).asString(), "__WORDS2");
}

TEST_F(TableUse, HelpersNameAndMoveInTheCurrentTable) {
  makeTable("t.dbf", 5);
  closeTable();
  EXPECT_EQ(call("LXDBFNAMEEXT").asString(), "");
  // SSELECT opens the table in the given area and answers that area's number.
  EXPECT_EQ(call("SSELECT", {xb::num(3), xb::str(path("t"))}).asInt(), 3);
  EXPECT_EQ(call("LXDBFNAMEEXT").asString(), path("t.dbf"));
  EXPECT_EQ(call("LXDBFNAME").asString(), path("t"));
  EXPECT_EQ(call("F_DBF").asString(), path("t.dbf"));
  EXPECT_TRUE(eval("ALIAS()").asString().empty());  // tables are reached by number
  call("LXGOTO", {xb::num(2)});
  // NEXTREC answers the number after the current record without moving to it.
  EXPECT_EQ(call("NEXTREC").asInt(), 3);
  EXPECT_EQ(area().recNo(), 2u);
  call("LXGOBOTTOM");
  EXPECT_EQ(area().recNo(), 5u);
  call("LXGOTOP");
  EXPECT_EQ(area().recNo(), 1u);
  EXPECT_EQ(call("LXHEADER").asString(), bytesAt("t.dbf", 0, 98));
  Item names = call("LXAFIELDS", {Item(), xb::num(2)});
  ASSERT_EQ(names.arrayLen(), 1u);
  EXPECT_EQ(names.elements()[0].asString(), "TEXT");
  // Reading field names from another table leaves area 3 current.
  Item other = call("LXAFIELDS", {xb::str(path("t")), xb::num(1), xb::num(2)});
  ASSERT_EQ(other.arrayLen(), 1u);
  EXPECT_EQ(other.elements()[0].asString(), "NUMBER");
  EXPECT_EQ(areas().current(), 3);
  auto err = errorOf([&] { call("LXAFIELDS", {Item(), xb::num(1), xb::num(0)}); });
  ASSERT_TRUE(err);
  EXPECT_EQ(err->genCode, xb::EG_ARG);
  // The block runs against t's five records, giving 5 * 10 = 50, and afterwards only area 3
  // remains in use.
  EXPECT_EQ(call("LXEVALINFILE", {xb::str(path("t")), eval("{|| LASTREC() * 10}")}).asInt(), 50);
  EXPECT_EQ(areas().current(), 3);
  EXPECT_EQ(areas().usedAreas().size(), 1u);

  EXPECT_FALSE(call("NTXOPEN").asLogical());
  EXPECT_EQ(call("ORDFNAME").asString(), "");
  eval("ORDCREATE('" + path("num") + "', 'NUM', 'NUMBER')");
  EXPECT_TRUE(call("NTXOPEN").asLogical());
  // ORDFNAME gives the folder and the upper-case order name, with no extension.
  EXPECT_EQ(call("ORDFNAME").asString(), dir_ + "/NUM");
  call("LXSETINDEX", {xb::str(path("num.ntx"))});
  EXPECT_EQ(eval("DBORDERINFO(9)").asInt(), 1);  // the order count

  EXPECT_FALSE(call("BUSY").asLogical());
  call("DBFINFORM", {xb::str("t.dbf")});
  // BUSY follows DBFINFORM: true after a table name, false again after an empty string.
  EXPECT_TRUE(call("BUSY").asLogical());
  call("DBFINFORM", {xb::str("")});
  EXPECT_FALSE(call("BUSY").asLogical());

  // Without a visible-field list, the V_ functions report every field of the table.
  EXPECT_EQ(call("V_FCOUNT").asInt(), 2);
  EXPECT_EQ(call("V_FIELDNAME", {xb::num(2)}).asString(), "TEXT");
  EXPECT_EQ(call("V_FIELDTYPE", {xb::num(2)}).asString(), "V");
}

// Stands in for a metadata list that makes only TEXT visible.
xb::Item fakeFieldsVisible(xb::Args&) { return xb::str("TEXT"); }
xb::Item fakeGlottoRange(xb::Args& a) {
  // Answers the range {2} for TEXT and an empty array for any other name.
  return a.strAt(0) == "TEXT" ? xb::makeArray({xb::num(2)}) : xb::Item::array();
}

TEST_F(TableUse, VisibleFieldListsFollowTheTablesMetadata) {
  makeTable("t.dbf", 1);
  closeTable();
  // The metadata and range functions of other parts, stood in for here.
  auto& reg = xb::Registry::global();
  const xb::Function* visible = reg.find("LXFIELDSVISIBLE");
  const xb::Function* range = reg.find("GLOTTORANGE");
  // The registered entries are copied so that they can be put back at the end.
  xb::Function savedVisible = visible ? *visible : xb::Function{};
  xb::Function savedRange = range ? *range : xb::Function{};
  reg.add("LXFIELDSVISIBLE", fakeFieldsVisible);
  reg.add("GLOTTORANGE", fakeGlottoRange);
  call("GLOTTO_ACTIVATE", {xb::lgc(true)});
  use("t.dbf");
  // With the lists active, only TEXT is counted, and it becomes visible field 1.
  EXPECT_EQ(call("V_FCOUNT").asInt(), 1);
  EXPECT_EQ(call("V_FIELDNAME", {xb::num(1)}).asString(), "TEXT");
  EXPECT_EQ(call("V_FIELDTYPE", {xb::num(1)}).asString(), "V");
  EXPECT_EQ(call("V_FIELDNAME", {xb::num(2)}).asString(), "");
  // Area 18 has no list, so both fields are counted.
  call("SSELECT", {xb::num(18), xb::str(path("t"))});  // beyond the areas with lists
  EXPECT_EQ(call("V_FCOUNT").asInt(), 2);
  call("LXUSE");
  call("SSELECT", {xb::num(1)});
  closeTable();
  // With no table open, the count is 0.
  EXPECT_EQ(call("V_FCOUNT").asInt(), 0);
  call("GLOTTO_ACTIVATE", {xb::lgc(false)});
  if (savedVisible.fn) reg.add("LXFIELDSVISIBLE", savedVisible.fn, savedVisible.flags);
  if (savedRange.fn) reg.add("GLOTTORANGE", savedRange.fn, savedRange.flags);
}

TEST_F(TableUse, RemembersTheLastNumber) {
  makeTable("t.dbf", 3);
  area().goTo(2);
  closeTable();  // NUMBER of record 2
  // Closing records the NUMBER field of the current record, which is 102 for record 2.
  EXPECT_EQ(call("LASTNUMGET").asString(), "102");
  ASSERT_GT(call("LXDBCREATE", {xb::str(path("u.dbf")), xb::str("A,C,1:")}).asInt(), 0);
  use("u.dbf");
  eval("DBAPPEND()");
  eval("DBAPPEND()");
  // Here the close saves the record number, 2.
  closeTable();  // no NUMBER field: the record number
  EXPECT_EQ(call("LASTNUMGET").asString(), "2");
  EXPECT_FALSE(call("ALLOW_LASTNUMSAVE", {xb::lgc(false)}).asLogical());
  use("t.dbf");
  closeTable();
  // With saving turned off, closing t leaves the last number at 2.
  EXPECT_EQ(call("LASTNUMGET").asString(), "2");
  call("ALLOW_LASTNUMSAVE", {xb::lgc(true)});
  // The leading space is dropped from the number that is set.
  call("LASTNUMSET", {xb::str(" 17")});
  EXPECT_EQ(call("LASTNUMGET").asString(), "17");
}

}  // namespace
}  // namespace lexmere::dbtest
