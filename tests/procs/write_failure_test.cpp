// The exports and imports with each of their file calls failing in turn
// (a full disk, a broken device): every run that meets the fault answers
// .F., the earlier target is byte for byte as it was, and nothing new is
// left in the folder.
#include <filesystem>
#include <functional>
#include <map>

#include "export_test_env.h"
#include "failing_file_ops.h"
#include "procs/export_functions.h"
#include "procs/import_functions.h"
#include "procs/table_procedures.h"
#include "runtime/rdd/area_table.h"

namespace lexmere::procs::test {
namespace {

// Fixture that runs each procedure while its file calls fail one at a time, then compares the
// folder and its files with a snapshot taken beforehand.
class ProcsWriteFailure : public ExportTest {
 protected:
  // The set of names in the test folder; a name that appears only after a run is something that
  // run left behind.
  std::set<std::string> names() const { return xb::iotest::namesIn(dir_); }
  // What the operation answers (false when it throws), every table closed
  // afterwards.
  static bool closing_all(const std::function<bool()>& run) {
    // Any exception counts as the answer false, so a fault that throws is judged like one that
    // returns .F.
    bool ok = false;
    try {
      ok = run();
    } catch (...) {
    }
    // Tables are closed even after a throw, so the check and the reset can read and remove the
    // files freely.
    xb::rdd::AreaTable::global().closeAll();
    return ok;
  }
};

TEST_F(ProcsWriteFailure, AFailedTargetLeavesTheOldFileAndNoTemporary) {
  const std::string source = make_fixture_table();
  write_file(path("words.csv"), "NAME,GLOSS\r\none,first\r\ntwo,second\r\n");
  struct Case {
    const char* what;
    std::string target;
    std::function<bool()> run;
  };
  const Case cases[] = {
      {"EXPORT_SQL", path("out.sql"),
       [&] {
         ExportSqlArgs a;
         a.source = source;
         a.target = xb::str(path("out.sql"));
         return export_sql(a);
       }},
      {"SDF copy", path("out.txt"),
       [&] {
         SdfCopyArgs a;
         a.source = source;
         a.target = path("out.txt");
         return sdf_copy(a);
       }},
      {"DBF copy", path("out.dbf"),
       [&] {
         DbfCopyArgs a;
         a.source = source;
         a.target = path("out.dbf");
         return dbf_copy(a);
       }},
      {"TEXT2DBF", path("imported.dbf"),
       [&] {
         Text2DbfArgs a;
         a.source = path("words.csv");
         a.target = path("imported.dbf");
         a.delimiter = ",";
         a.names = true;
         return text_to_dbf(a);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The target already holds known bytes before each run, so a failed run that touched it shows
    // up as a difference.
    const std::string old = "the old file";
    write_file(c.target, old);
    // The snapshot is taken after the old target is written, so the target counts as expected and
    // is not treated as new.
    const std::set<std::string> before = names();
    // The first lambda runs the procedure, the second checks that the target and the folder are
    // unchanged, and the third restores the folder.
    xb::iotest::failEachCall(
        [&] { return closing_all(c.run); },
        [&] {
          EXPECT_EQ(read_file(c.target), old);
          EXPECT_EQ(names(), before);
        },
        [&] {
          // remove_all also clears new folders. The target is rewritten in case a run replaced it.
          for (const std::string& n : names())
            if (!before.count(n)) std::filesystem::remove_all(path(n));
          write_file(c.target, old);
        });
  }
}

// The procedures that change tables in place: a failure leaves every file
// of every table as it was.
TEST_F(ProcsWriteFailure, TablesChangedInPlaceStayWholeOrUnchanged) {
  // Builds the spec of an N 5 0 field with the given name.
  auto n = [](const char* name) { return std::vector<xb::Item>{xb::str(name), xb::str("N"), xb::num(5), xb::num(0)}; };
  make_table("noted.dbf",
             {{xb::str("NAME"), xb::str("C"), xb::num(5), xb::num(0)},
              {xb::str("GLOSS"), xb::str("V"), xb::num(6), xb::num(0)},
              {xb::str("MEMO"), xb::str("M"), xb::num(10), xb::num(0)}},
             {{xb::str("a"), xb::str("gloss one"), xb::str("memo one")}, {xb::str("b"), xb::str("gloss two"), xb::str("")}});
  // noted.stm sits beside noted.dbf; it is part of the snapshot, so its bytes are checked as well.
  write_file(path("noted.stm"), "RECORD    2\r\nthe note");
  make_table("rootet.dbf", {n("NUMBER"), n("SUBREC")}, {{xb::num(30), xb::num(2)}, {xb::num(10), xb::num(1)}});
  make_table("sub.dbf", {n("ROOTETREC")}, {{xb::num(0)}, {xb::num(0)}});
  struct Case {
    const char* what;
    std::function<bool()> run;
  };
  const Case cases[] = {
      {"NOTEFIELD", [&] { return notefield(path("noted"), "NOTES", Progress{}); }},
      {"RENUMBER", [&] { return renumber(path("rootet"), Progress{}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::set<std::string> before = names();
    std::map<std::string, std::string> kept;
    // Every file's bytes are kept, not just one target, since these procedures may change several
    // files of several tables.
    for (const std::string& name : before) kept[name] = read_file(path(name));
    xb::iotest::failEachCall(
        [&] { return closing_all(c.run); },
        [&] {
          EXPECT_EQ(names(), before);
          for (const auto& [name, bytes] : kept) EXPECT_EQ(read_file(path(name)), bytes) << name;
        },
        [&] {
          for (const std::string& name : names())
            if (!before.count(name)) std::filesystem::remove_all(path(name));
          // Each kept file is rewritten before the next run, so a change by an earlier run cannot
          // carry over.
          for (const auto& [name, bytes] : kept) write_file(path(name), bytes);
        });
  }
}

}  // namespace
}  // namespace lexmere::procs::test
