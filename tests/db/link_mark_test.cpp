// LINKPROC: link marks of both styles resolved to a table, a field and a
// record; targets named in text are taken beside the current table and
// given only when they are tables.
#include <string>
#include <vector>

#include "dblayer_test_env.h"
#include "runtime/core/memvar.h"

namespace lexmere::dbtest {
namespace {

class LinkMark : public DbLayerTest {};

TEST_F(LinkMark, MarksResolveToTableFieldRecordAndText) {
  std::filesystem::create_directory(path("sub"));
  eval("LXDBCREATE('" + path("sub/roots.dbf") + "', 'ROOT,C,10:')");
  writeFile("notes.txt", "not a table, though long enough");
  std::string current = path("words.dbf");
  makeTable(1);
  writeFile("words.inf", "lookup[2] = sub\\roots\r\nlookup[3] = notes.txt\r\nlookup[4] = missing.dbf\r\n");
  xb::memvar::find("CFG")->value.elements()[18] = xb::makeArray({xb::makeArray({xb::str(path("sub/roots")), xb::str("ROOT")})});
  // Relative names are taken beside the table, not in the current folder.
  std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path("/");

  struct Case {
    const char* mark;
    std::string table;
    const char* field;
    int64_t record;
    const char* text;
  };
  const std::string roots = path("sub/roots.dbf");
  const std::vector<Case> cases = {
      {"\\X<0.12>Smith\\x", current, "", 12, "Smith"},
      {"\\X<2.5> Jones \\x tail", roots, "", 5, "Jones"},
      {"\\X<2>Jones\\x", roots, "", 0, "Jones"},
      {"\\X<5.7>Nobody\\x", current, "", 7, "Nobody"},  // no lookup[5]: the table itself
      {"\\X<3.1>Notes\\x", "", "", 1, "Notes"},          // not a table
      {"\\X<4.1>Gone\\x", "", "", 1, "Gone"},            // no such file
      {"\\X<sub/roots>Smith\\x", roots, "", 0, "Smith"},
      {"\\X<notes.txt>Notes\\x", "", "", 0, "Notes"},
      {"\\X<>Plain\\x", "", "", 0, "Plain"},
      {"\\X1Smith\\x", roots, "ROOT", 0, "Smith"},       // LOOKUP entry 1 of the configuration
      {"\\XB<33>Word\\x", current, "name", 33, "Word"},  // B = 2: no entry, the first C field
      {"\\X0Mid<4>dle\\x", current, "name", 0, "Mid<4>dle"},
      {"no mark at all", "", "", 0, "no mark at all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mark);
    xb::memvar::declarePublic("LINK_TEXT")->value = xb::str(c.mark);
    xb::memvar::declarePublic("LINK_FIELD")->value = xb::str("old");
    xb::memvar::declarePublic("LINK_REC")->value = xb::num(99);
    EXPECT_EQ(eval("LINKPROC(@LINK_TEXT, @LINK_FIELD, @LINK_REC)").asString(), c.table);
    EXPECT_EQ(xb::memvar::get("LINK_TEXT").asString(), c.text);
    EXPECT_EQ(xb::memvar::get("LINK_FIELD").asString(), c.field);
    EXPECT_EQ(xb::memvar::get("LINK_REC").asInt(), c.record);
  }
  std::filesystem::current_path(cwd);
  for (const char* name : {"LINK_TEXT", "LINK_FIELD", "LINK_REC"}) xb::memvar::release(name);
}

}  // namespace
}  // namespace lexmere::dbtest
