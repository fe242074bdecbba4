// Commands that put new files in a table's place (a copy, a sort or a
// conversion onto it, a new table of its name, a renumbering, a backup put
// back, a table of results written anew) or write records straight into it
// while another program has the table open: each is refused with the
// message a structure change gives, the table keeps its file, and the edit
// the other program makes afterwards reaches it. Once nobody else has the table open, the same
// command replaces it as before. The commands run in a script (lxrun), a
// program of their own, or, where no script reaches them alone, here.
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "assist_test_env.h"
#include "db/table_backup.h"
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
    std::string table = "slavet.dbf";  // the one the other program has open
    bool inPlace = false;              // written into, not replaced: its names change
    std::function<void()> here = {};   // run in this process in place of the script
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
      // As the identification of words puts the wordlist back when it stops.
      {"restore_table_backup",
       {},
       "slavet.dbf",
       false,
       [this] { db::back_up_table(path("slavet.dbf")) && db::restore_table_backup(path("slavet.dbf")); }},
      {"ROOTMATR", {"ROOTMATR('src.dbf')"}, "srctall.dbf"},
      {"FASTMODIFYSTRUCTURE",
       {"FASTMODIFYSTRUCTURE('src.dbf', 'slavet.dbf', {{'NAME', 'C', 10, 0, 1}, {'GLOSS', 'V', 6, 0, 2}})"},
       "slavet.dbf",
       true},
  };
  auto run = [&](const Case& c) {
    host_.shown.clear();
    if (c.here) {
      c.here();
    } else {
      int status = -1;
      lxrun(c.script, &status);
    }
  };
  // The messages the command gave.
  auto said = [&](const Case& c) {
    if (!c.here) return readFile("stderr.txt");
    std::string all;
    for (const auto& m : host_.shown) all += m.text + "\n";
    return all;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The table's name as the command found it, with or without a folder.
    const std::string refusal =
        c.table + " for exclusive access! Please check if the file is open in another application.";
    for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path());
    makeNames("slavet.dbf", 12);
    makeNames("src.dbf", 3);
    makeNames("src2.dbf", 2);
    makeTable("pairs.dbf", "A,C,4:B,C,4:", {{xb::str("abc"), xb::str("def")}});
    makeNames("srctall.dbf", 2);
    call("LXUSE");
    writeFile("t.txt", "NAME\r\nx\r\n");
    Strings before = names(c.table);
    Strings edited = before;
    edited[0] = "edited";
    ino_t file = inode(c.table);
    {
      lxtest::OtherProgram other(path(c.table), [] {
        return eval("DBGOTO(1), RLOCK() .AND. FIELDPUT(1, 'edited') == 'edited'").asLogical() &&
               eval("DBCOMMIT(), DBUNLOCK(), .T.").asLogical();
      });
      ASSERT_TRUE(other.opened());
      run(c);
      EXPECT_NE(said(c).find(refusal), std::string::npos) << said(c);
      EXPECT_EQ(inode(c.table), file) << "the table keeps its file";
      EXPECT_EQ(names(c.table), before);
      EXPECT_TRUE(other.finish()) << "the other program's edit went through";
    }
    EXPECT_EQ(names(c.table), edited) << "the other program's edit is in the table";

    // Nobody else has it open now: the command replaces it.
    run(c);
    EXPECT_EQ(said(c).find(refusal), std::string::npos) << said(c);
    if (c.inPlace) {
      EXPECT_NE(names(c.table), edited) << "written";
    } else {
      EXPECT_NE(inode(c.table), file) << "replaced";
    }
  }
}

}  // namespace
}  // namespace lexmere::dbtest
