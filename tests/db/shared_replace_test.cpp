// Commands that put new files in a table's place (a copy, a sort or a
// conversion onto it, a new table of its name, a renumbering) while
// another program has the table open: each is refused with the message a
// structure change gives, the table keeps its file, and the edit the other program makes
// afterwards reaches it. Once nobody else has the table open, the same
// command replaces it as before. The commands run in a script (lxrun), a
// program of their own.
#include <sys/stat.h>

#include <filesystem>

#include "assist_test_env.h"
#include "other_program.h"

namespace lexmere::dbtest {
namespace {

class SharedReplace : public NamesTest {
 protected:
  ino_t inode(const std::string& name) const {
    struct stat st {};
    return ::stat(path(name).c_str(), &st) == 0 ? st.st_ino : 0;
  }
};

TEST_F(SharedReplace, ACommandThatReplacesATableAnotherProgramHasOpenIsRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> script;
  } cases[] = {
      {"__DBCOPY", {"LXUSE('src') > 0", "__DBCOPY('slavet.dbf')"}},
      {"__DBSORT", {"LXUSE('src') > 0", "__DBSORT('slavet.dbf', {'NAME'})"}},
      {"DBCREATE", {"DBCREATE('slavet.dbf', {{'NAME', 'C', 10, 0}})"}},
      {"LXDBCREATE", {"LXDBCREATE('slavet.dbf', {{'NAME', 'C', 10, 0}})"}},
      {"LXDBSAVEAS", {"LXUSE('src') > 0", "LXDBSAVEAS('slavet.dbf', .T.)"}},
      {"DBFCOPY", {"DBFCOPY('src.dbf', 'slavet.dbf', 255, {||.T.}, {||.T.})"}},
      {"SQLITE2DBF",
       {"SQLITE3_EXEC(SQLITE3_OPEN('s.db', .T.), 'create table t(NAME text); insert into t values(1)')",
        "SQLITE2DBF('s.db', 't', 'slavet.dbf', .F., {||.T.}, {||.T.}, '')"}},
      {"TEXT2DBF", {"TEXT2DBF('t.txt', 'slavet.dbf', .F., ';', '', .T., {||.T.})"}},
      {"MERGE_MANY", {"MERGE_MANY({'src.dbf', 'src2.dbf'}, 'slavet.dbf', {||.T.})"}},
      {"REVER", {"REVER('pairs.dbf', 'slavet.dbf', {||.T.}, {||.T.})"}},
      {"RECOVERY", {"RECOVERY('src.var', 'slavet.dbf', {||.T.})"}},
      {"RENUMBER", {"RENUMBER('slavet.dbf', {|s| .T.})"}},
  };
  const std::string refusal =
      "Could not open slavet.dbf for exclusive access! Please check if the file is open in another application.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path());
    makeNames("slavet.dbf", 12);
    makeNames("src.dbf", 3);
    makeNames("src2.dbf", 2);
    makeTable("pairs.dbf", "A,C,4:B,C,4:", {{xb::str("abc"), xb::str("def")}});
    call("LXUSE");
    writeFile("t.txt", "NAME\r\nx\r\n");
    Strings before = names("slavet.dbf");
    Strings edited = before;
    edited[0] = "edited";
    ino_t file = inode("slavet.dbf");
    {
      lxtest::OtherProgram other(path("slavet.dbf"), [] {
        return eval("DBGOTO(1), RLOCK() .AND. FIELDPUT(1, 'edited') == 'edited'").asLogical() &&
               eval("DBCOMMIT(), DBUNLOCK(), .T.").asLogical();
      });
      ASSERT_TRUE(other.opened());
      int status = -1;
      lxrun(c.script, &status);
      EXPECT_NE(readFile("stderr.txt").find(refusal), std::string::npos) << readFile("stderr.txt");
      EXPECT_EQ(inode("slavet.dbf"), file) << "the table keeps its file";
      EXPECT_EQ(names("slavet.dbf"), before);
      EXPECT_TRUE(other.finish()) << "the other program's edit went through";
    }
    EXPECT_EQ(names("slavet.dbf"), edited) << "the other program's edit is in the table";

    // Nobody else has it open now: the command replaces it.
    int status = -1;
    lxrun(c.script, &status);
    EXPECT_EQ(readFile("stderr.txt").find(refusal), std::string::npos) << readFile("stderr.txt");
    EXPECT_NE(inode("slavet.dbf"), file) << "replaced";
  }
}

}  // namespace
}  // namespace lexmere::dbtest
