// SORT onto a table that another program has open: the table itself or
// another target. The sort is refused while the other program has it, so
// the edit that program makes afterwards reaches the table; once that
// program has closed it, the same sort goes through. From this process and
// from a script (lxrun).
#include <algorithm>
#include <filesystem>

#include "assist_test_env.h"
#include "other_program.h"

namespace lexmere::dbtest {
namespace {

using xb::Item;

using SharedSort = NamesTest;

TEST_F(SharedSort, ATargetAnotherProgramHasOpenIsRefusedAndItsEditsReachTheTable) {
  struct Case {
    const char* what;
    bool script;
    const char* target;  // "slavet" is the table itself
  } cases[] = {
      {"onto itself", false, "slavet"},
      {"onto another table", false, "other"},
      {"onto itself, from a script", true, "slavet"},
      {"onto another table, from a script", true, "other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove(e.path());
    makeNames("slavet.dbf", 12);
    makeNames("other.dbf", 3);
    const std::string target = c.target;
    const std::string held = target + ".dbf";
    Strings before = names(held);
    Strings edited = before;
    edited[0] = "edited";
    // A script names the tables relative to its folder.
    std::string refusal = "Could not open " + (c.script ? held : path(held)) +
                          " for exclusive access! Please check if the file is open in another application.";
    {
      lxtest::OtherProgram other(path(held), [] {
        return eval("DBGOTO(1), RLOCK() .AND. FIELDPUT(1, 'edited') == 'edited'").asLogical() &&
               eval("DBCOMMIT(), DBUNLOCK(), .T.").asLogical();
      });
      ASSERT_TRUE(other.opened());
      const std::string index = "'" + target + ".ntx'";
      if (c.script) {
        int status = -1;
        std::string out =
            lxrun({"LXUSE('slavet') > 0", "INDEX(" + index + ", 'NAME')", "'[' + SORT('" + target + "') + ']'"},
                  &status);
        EXPECT_EQ(status, 0) << readFile("stderr.txt");
        EXPECT_EQ(out, ".T.\n.T.\n[]\n");
        EXPECT_NE(readFile("stderr.txt").find(refusal), std::string::npos) << readFile("stderr.txt");
      } else {
        host_.shown.clear();
        openTable("slavet.dbf");
        ASSERT_TRUE(call("INDEX", {xb::str(path(target + ".ntx")), xb::str("NAME")}).asLogical());
        EXPECT_EQ(str("SORT", {xb::str(target)}), "");
        ASSERT_FALSE(host_.shown.empty());
        EXPECT_EQ(host_.shown.back().text, refusal);
        EXPECT_EQ(area().info(xb::rdd::DBI_FULLPATH, Item()).asString(), path("slavet.dbf")) << "open again";
        call("LXUSE");
      }
      EXPECT_EQ(names(held), before) << "neither sorted nor replaced";
      EXPECT_TRUE(other.finish()) << "the other program's edit went through";
    }
    EXPECT_EQ(names(held), edited) << "the other program's edit is in the table";

    // Nobody else has it open now: the same sort goes through.
    openTable("slavet.dbf");
    ASSERT_TRUE(call("INDEX", {xb::str(path(target + ".ntx")), xb::str("NAME")}).asLogical());
    EXPECT_EQ(str("SORT", {xb::str(target)}), path(held));
    Strings sorted = column(1);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    EXPECT_EQ(sorted.size(), 12u);
    call("LXUSE");
  }
}

}  // namespace
}  // namespace lexmere::dbtest
