// LXMRDD as a driver of the run time: tables made by DBCREATE, the field
// kind V as the field functions see it, the information codes, the heap's
// name, headers with bytes after the descriptors, the errors of a heap that
// cannot be opened or created, and copies that write every value anew.
#include "db/lxm_area.h"
#include "db/var_heap.h"
#include "db_test_env.h"
#include "runtime/rdd/rdd_codes.h"

namespace lexmere::dbtest {
namespace {

using xb::Item;
using xb::rdd::FieldSpec;

class LxmDriver : public DbTest {
 protected:
  void create(const std::string& name, const std::vector<FieldSpec>& fields) {
    ASSERT_TRUE(xb::rdd::createTable(path(name), fields, "", false, ""));
  }
};

// DBCREATE was given width 0 for the V field, yet DBSTRUCT reports width 6. The header and heap
// bytes are checked only after closeAll, so that they reach the files.
TEST_F(LxmDriver, ATableMadeByDbcreateMarksItsVariableFieldsInTheHeader) {
  create("t.dbf", {{"NAME", "C", 10, 0}, {"TEXT", "V", 0, 0}});
  EXPECT_EQ(area().sysName(), "LXMRDD");
  EXPECT_EQ(eval("DBSTRUCT()[2][2] + STR(DBSTRUCT()[2][3], 2)").asString(), "V 6");
  EXPECT_EQ(eval("FIELDTYPE(2)").asString(), "V");
  ASSERT_TRUE(area().append(true));
  ASSERT_TRUE(area().putValue(2, Item::string("a value longer than six bytes")));
  areas().closeAll();
  std::string h = readFile("t.dbf");
  EXPECT_EQ(static_cast<unsigned char>(h[0]), 0x03);  // no memo file
  // The second descriptor starts at byte 64. Its type byte at offset 11 holds 'C' and the next
  // byte holds 'V', which marks the field as variable; offset 16 holds the width, 6.
  EXPECT_EQ(h.substr(64 + 11, 2), "CV");
  EXPECT_EQ(static_cast<unsigned char>(h[64 + 16]), 6);
  EXPECT_EQ(readFile("t.var").substr(0, 1), "\x13");
  ASSERT_TRUE(xb::rdd::useArea(false, "", path("t.dbf"), "", true, false));
  EXPECT_EQ(eval("FIELDGET(2)").asString(), "a value longer than six bytes");
}

// With a memo-type field beside the V field, the first header byte is 0xF5 instead of the 0x03
// above. Values in both kinds of field read back while the table is still open.
TEST_F(LxmDriver, ATableWithMemoFieldsKeepsItsMemoVersion) {
  create("m.dbf", {{"TEXT", "V", 6, 0}, {"WIDE", "\x1C", 4, 0}});
  EXPECT_EQ(static_cast<unsigned char>(readFile("m.dbf")[0]), 0xF5);
  ASSERT_TRUE(area().append(true));
  ASSERT_TRUE(area().putValue(2, Item::string("unicode memo")));
  ASSERT_TRUE(area().putValue(1, Item::string("variable")));
  EXPECT_EQ(area().getValue(2).asString(), "unicode memo");
  EXPECT_EQ(area().getValue(1).asString(), "variable");
}

// The table is reopened before the checks. Code 1002 answers .F. until the first FIELDPUT and .T.
// after it. Code 1006 answers the heap's full path. Code 1001 stores and returns the array given
// as its second argument. DBFIELDINFO(16, 2) goes from 0 on a blank record to 1 once a value is
// written.
TEST_F(LxmDriver, AnswersItsInformationCodes) {
  create("t.dbf", {{"NAME", "C", 10, 0}, {"TEXT", "V", 6, 0}, {"WIDE", "\x1A", 4, 0}});
  areas().closeAll();
  ASSERT_TRUE(xb::rdd::useArea(false, "", path("t.dbf"), "", false, false));
  EXPECT_FALSE(eval("DBINFO(1002)").asLogical());  // nothing written yet
  EXPECT_FALSE(eval("DBINFO(1003)").asLogical());
  EXPECT_GT(eval("DBINFO(1005)").asInt(), 0);
  EXPECT_EQ(eval("DBINFO(1006)").asString(), path("t.var"));
  EXPECT_FALSE(eval("DBINFO(1008)").asLogical());
  EXPECT_TRUE(eval("DBINFO(1001)").isNil());
  eval("DBINFO(1001, {'cargo'})");
  EXPECT_EQ(eval("DBINFO(1001)[1]").asString(), "cargo");
  eval("DBAPPEND()");
  EXPECT_EQ(eval("DBFIELDINFO(16, 2)").asInt(), 0);  // blank
  eval("FIELDPUT(2, 'x')");
  EXPECT_TRUE(eval("DBINFO(1002)").asLogical());
  EXPECT_EQ(eval("DBFIELDINFO(16, 2)").asInt(), 1);
  EXPECT_FALSE(eval("DBFIELDINFO(17, 1)").asLogical());
  EXPECT_TRUE(eval("DBFIELDINFO(17, 3)").asLogical());
}

TEST_F(LxmDriver, TheHeapIsNamedAfterTheTable) {
  struct Case {
    const char* table;
    const char* heap;
  } cases[] = {{"/d/words.dbf", "/d/words.var"}, {"/d/words.sdx", "/d/words.vdx"},
               {"/d/words.stp", "/d/words.vdx"}, {"/d/words.usdx", "/d/words.vdx"},
               {"/d/words.ustp", "/d/words.vdx"}, {"/d/words.SDX", "/d/words.var"},
               {"/d.x/words", "/d.x/words.var"}, {"words.sdxx", "words.var"}};
  for (const Case& c : cases) EXPECT_EQ(db::VarHeap::pathFor(c.table), c.heap) << c.table;
}

// The reader must stop at the descriptor terminator and take the start of the records from the
// header-length field. It must not count descriptors up to that length.
TEST_F(LxmDriver, ReadsTheDescriptorsUpToTheirTerminator) {
  ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("NAME,C,10:TEXT,V,6:")}).asInt(), 0);
  call("LXUSE", {xb::str(path("t.dbf"))});
  ASSERT_TRUE(area().append(true));
  ASSERT_TRUE(area().putValue(1, Item::string("first")));
  ASSERT_TRUE(area().putValue(2, Item::string("a variable value")));
  call("LXUSE");
  // Another program's header: 64 more bytes after the terminator, holding
  // what looks like one more descriptor of a variable field.
  std::string t = readFile("t.dbf");
  // These 64 bytes look like one more variable-field descriptor: named JUNK, with 'C' plus the 'V'
  // mark and width 6.
  std::string extra(64, '\0');
  extra.replace(0, 4, "JUNK");
  extra[11] = 'C';
  extra[12] = 'V';
  extra[16] = 6;
  // 98 is the original header length (32 + 2×32 + 2), so the extra bytes sit between the
  // terminator and the first record. The length byte becomes 162 so that records are still found
  // after them.
  t.insert(98, extra);
  t[8] = static_cast<char>(98 + 64);
  writeFile("t.dbf", t);
  ASSERT_TRUE(xb::rdd::useArea(false, "", path("t.dbf"), "", true, true));
  EXPECT_EQ(area().fieldCount(), 2);
  EXPECT_EQ(eval("FIELDGET(1)").asString(), "first     ");
  EXPECT_EQ(eval("FIELDGET(2)").asString(), "a variable value");
}

// An error handler that returns .T. asks for a retry; one that returns .F. takes the default, and
// the open then fails with no current area.
TEST_F(LxmDriver, AMissingHeapRaisesOpenErrorWithRetry) {
  create("t.dbf", {{"TEXT", "V", 6, 0}});
  ASSERT_TRUE(area().append(true));
  ASSERT_TRUE(area().putValue(1, Item::string("kept")));
  areas().closeAll();
  std::string heap = readFile("t.var");
  std::filesystem::remove(path("t.var"));
  std::vector<xb::Ref<xb::ErrorObj>> seen;
  // The handler puts the heap back and asks to retry.
  xb::ErrorBlockScope scope(block([&](std::span<const Item> args) {
    // The error object is held by a Ref so that it stays valid after the handler returns.
    seen.push_back(xb::Ref<xb::ErrorObj>(static_cast<xb::ErrorObj*>(args[0].asObject())));
    // The heap is restored before the retry, so the second attempt opens and exactly one error is
    // recorded.
    writeFile("t.var", heap);
    return Item::logical(true);
  }));
  ASSERT_TRUE(xb::rdd::useArea(false, "", path("t.dbf"), "", true, false));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]->genCode, 21);
  EXPECT_EQ(seen[0]->subCode, 1001);
  EXPECT_EQ(seen[0]->description, "Open error");
  EXPECT_EQ(seen[0]->filename, path("t.var"));
  EXPECT_TRUE(seen[0]->canRetry);
  EXPECT_TRUE(seen[0]->canDefault);
  EXPECT_EQ(eval("FIELDGET(1)").asString(), "kept");
  // Without the heap and with the default taken, the table does not open.
  areas().closeAll();
  std::filesystem::remove(path("t.var"));
  xb::ErrorBlockScope no(block([](std::span<const Item>) { return Item::logical(false); }));
  EXPECT_FALSE(xb::rdd::useArea(false, "", path("t.dbf"), "", true, false));
  EXPECT_EQ(areas().currentArea(), nullptr);
}

// A directory named t.var keeps the heap from being created. The handler removes it and asks for a
// retry; only the first error is kept. The new heap holds just the one byte that every empty heap
// starts with.
TEST_F(LxmDriver, AHeapThatCannotBeCreatedRaisesCreateErrorWithRetry) {
  std::filesystem::create_directory(path("t.var"));
  int calls = 0;
  xb::Ref<xb::ErrorObj> first;
  xb::ErrorBlockScope scope(block([&](std::span<const Item> args) {
    if (calls++ == 0) first = xb::Ref<xb::ErrorObj>(static_cast<xb::ErrorObj*>(args[0].asObject()));
    std::filesystem::remove(path("t.var"));
    return Item::logical(true);
  }));
  create("t.dbf", {{"TEXT", "V", 6, 0}});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->genCode, 20);
  EXPECT_EQ(first->subCode, 1004);
  EXPECT_TRUE(first->canRetry);
  EXPECT_EQ(readFile("t.var"), "\x13");
}

// Each value is written three times, so the source heap keeps freed slots. A copy writes only the
// live values, so its heap size is predictable.
TEST_F(LxmDriver, CopiesWriteEveryValueAnewIntoTheirOwnHeap) {
  create("src.dbf", {{"NAME", "C", 8, 0}, {"TEXT", "V", 6, 0}});
  const std::string values[] = {"one", std::string(70000, 'L'), "", "three"};
  for (const std::string& v : values) {
    ASSERT_TRUE(area().append(true));
    ASSERT_TRUE(area().putValue(1, Item::string(std::to_string(area().recNo()))));
    ASSERT_TRUE(area().putValue(2, Item::string("a first value that is replaced")));
    ASSERT_TRUE(area().putValue(2, Item::string(v + " grown beyond the first value's slot")));
    ASSERT_TRUE(area().putValue(2, Item::string(v)));
  }
  // The count starts at 1 for the heap's first byte. Each non-empty value adds its length plus 5,
  // and 4 more when that sum exceeds 65535; an empty value adds nothing. "one" 8 + 70000 L's 70009
  // + "three" 10 + 1 = 70028.
  size_t live = 1;
  for (const std::string& v : values)
    if (!v.empty()) live += v.size() + 5 + (v.size() + 5 > 65535 ? 4 : 0);
  // The old dst.var is removed each time, so the size reflects only this copy. Names "1"–"4" keep
  // the sort's order equal to the record order.
  for (const char* command : {"__DBCOPY('%s')", "__DBSORT('%s', {'NAME'})"}) {
    SCOPED_TRACE(command);
    std::filesystem::remove(path("dst.var"));
    char expr[512];
    std::snprintf(expr, sizeof expr, command, path("dst.dbf").c_str());
    eval(expr);
    EXPECT_EQ(readFile("dst.var").size(), live);
    // Selecting area 0 opens the copy in a free area, leaving the source open; the previous area
    // is selected again afterwards.
    int prev = areas().select(0);
    ASSERT_TRUE(xb::rdd::useArea(false, "", path("dst.dbf"), "", true, true));
    for (uint32_t r = 1; r <= 4; ++r) {
      area().goTo(r);
      EXPECT_EQ(area().getValue(2).asString(), values[r - 1]) << r;
    }
    areas().close(areas().current());
    areas().select(prev);
  }
  areas().closeAll();
  create("app.dbf", {{"NAME", "C", 8, 0}, {"TEXT", "V", 6, 0}});
  eval("__DBAPP('" + path("src.dbf") + "')");
  eval("DBCOMMIT()");  // a table open exclusively writes its values by the commit
  EXPECT_EQ(readFile("app.var").size(), live);
  area().goTo(2);
  EXPECT_EQ(area().getValue(2).asString(), values[1]);
}

}  // namespace
}  // namespace lexmere::dbtest
