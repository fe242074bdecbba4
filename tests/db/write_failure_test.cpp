// The table commands that replace files, with each of their file calls
// failing in turn (a full disk, a broken device): SORT onto its own table
// with a memo file, and REFORM of a text file. At every failure the command
// says so, the files are wholly as before, and nothing new is left in the
// folder. Also values written into a table open exclusively, which wait in
// memory: no record that reaches the file names one that did not, and a
// heap that fills up keeps the records whose values reached it.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "assist_test_env.h"
#include "failing_file_ops.h"

namespace lexmere::dbtest {
namespace {

using xb::Item;

class DbWriteFailure : public AssistTest {
 protected:
  std::set<std::string> names() const { return xb::iotest::namesIn(dir_); }
  // Runs the command with any run error taken as its failure.
  static bool succeeds(const std::function<bool()>& command) {
    xb::ErrorBlockScope none{Item()};
    try {
      return command();
    } catch (const xb::ErrorThrow&) {
      return false;
    }
  }
};

TEST_F(DbWriteFailure, SortOntoItsOwnTableIsWhollyOldOrWhollySorted) {
  auto make = [&] {
    call("LXUSE");
    eval("DBCREATE(" + lit("t") + ", {{'NAME','C',10,0},{'NOTE','M',10,0}}, 'DBFNTX')");
    eval("DBUSEAREA(.T., 'DBFNTX', " + lit("t") + ", 'T', .F.)");
    for (const char* name : {"Cy", "Ann", "Bob"}) {
      eval("DBAPPEND()");
      eval("FIELD->NAME := '" + std::string(name) + "'");
      eval("FIELD->NOTE := REPLICATE('" + std::string(name) + "', 200)");
    }
    eval("DBCLOSEALL()");
    openTable("t.dbf");
    ASSERT_TRUE(call("INDEX", {xb::str(path("t.ntx")), xb::str("NAME")}).asLogical());
  };
  // The records in the order they are stored.
  auto stored = [&] {
    call("LXUSE");
    EXPECT_TRUE(xb::rdd::useArea(true, "DBFNTX", path("t"), "R", false, false)) << "the table is held or broken";
    std::string all;
    for (eval("DBGOTOP()"); !eval("EOF()").asLogical(); eval("DBSKIP()"))
      all += eval("TRIM(FIELD->NAME) + '=' + FIELD->NOTE + ';'").asString();
    eval("DBCLOSEALL()");
    return all;
  };
  make();
  const std::string before = stored();
  std::string sorted;
  for (const char* name : {"Ann", "Bob", "Cy"}) {
    std::string note;
    for (int i = 0; i < 200; ++i) note += name;
    sorted += std::string(name) + "=" + note + ";";
  }
  make();
  const std::set<std::string> files = names();
  xb::iotest::failEachCall(
      [&] { return succeeds([&] { return !call("SORT", {xb::str(path("t")), xb::lgc(false)}).asString().empty(); }); },
      [&] {
        const std::string now = stored();
        EXPECT_TRUE(now == before || now == sorted) << now.substr(0, 200);
        EXPECT_EQ(names(), files);
      },
      make);
}

TEST_F(DbWriteFailure, ARecordNeverNamesAValueThatDidNotReachTheFile) {
  auto make = [&] {
    for (const char* ext : {".dbf", ".var"}) std::filesystem::remove(path(std::string("t") + ext));
    ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("NAME,C,10:TEXT,V,6:")}).asInt(), 0);
  };
  // Values of 30,000 bytes: the heap's block in memory fills and is
  // written between the records.
  const std::string letters = "abcd";
  make();
  xb::iotest::failEachCall(
      [&] {
        const bool written = succeeds([&] {
          call("LXUSE", {xb::str(path("t.dbf")), xb::str(""), xb::num(1), xb::lgc(true)});
          for (char c : letters) {
            eval("DBAPPEND()");
            eval("FIELD->NAME := '" + std::string(1, c) + "'");
            eval("FIELD->TEXT := REPLICATE('" + std::string(1, c) + "', 30000)");
          }
          return true;
        });
        const bool closed = succeeds([&] { return xb::rdd::AreaTable::global().close(1); });
        return written && closed;
      },
      [&] {
        ASSERT_TRUE(xb::rdd::useArea(true, "", path("t.dbf"), "T", false, false)) << "the table is held or broken";
        long held = 0;
        for (eval("DBGOTOP()"); !eval("EOF()").asLogical(); eval("DBSKIP()"), ++held) {
          const std::string name = eval("TRIM(FIELD->NAME)").asString();
          ASSERT_EQ(name.size(), 1u) << "record " << held + 1;
          EXPECT_EQ(eval("FIELD->TEXT").asString(), std::string(30000, name[0])) << "record " << held + 1;
        }
        EXPECT_LE(held, 4);
        eval("DBCLOSEALL()");
      },
      make);
}

// A table open exclusively whose heap fills up (a file-size limit in a
// child process) while records and values wait in memory: the records
// whose values reached the heap are written and counted, no other, and the
// error is reported.
TEST_F(DbWriteFailure, RecordsWhoseValuesReachedAFullHeapAreKept) {
  auto valueFor = [](int i) { return std::string(500, static_cast<char>('a' + i % 26)) + std::to_string(i); };
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit{300 * 1024, 300 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    bool reported = !succeeds([&] {
      if (call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("N,N,6:TEXT,V,6:")}).asInt() <= 0) return false;
      call("LXUSE", {xb::str(path("t.dbf")), xb::str(""), xb::num(1), xb::lgc(true)});
      for (int i = 1; i <= 3000; ++i)
        if (!area().append(true) || !area().putValue(1, Item::integer(i)) ||
            !area().putValue(2, Item::string(valueFor(i))))
          return false;
      return true;
    });
    reported = !succeeds([&] { return call("LXUSE").asLogical(); }) || reported;
    _exit(reported ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the full heap was not reported";

  call("LXUSE", {xb::str(path("t.dbf")), xb::str(""), xb::num(1), xb::lgc(true)});
  auto kept = static_cast<int>(area().recCount());
  EXPECT_GT(kept, 300);
  EXPECT_LT(kept, 3000);
  for (int i = 1; i <= kept; ++i) {
    ASSERT_TRUE(area().goTo(static_cast<uint32_t>(i)));
    ASSERT_EQ(area().getValue(1).asInt(), i);
    ASSERT_EQ(area().getValue(2).asString(), valueFor(i)) << "record " << i;
  }
}

TEST_F(DbWriteFailure, ReformOfATextFileKeepsItWhole) {
  const std::string text = "one line\r\nsecond line\r\n";
  auto make = [&] {
    // Fresh files: a backup left as a link of the text must not take its
    // new content.
    std::filesystem::remove(path("notes.txt"));
    writeFile("notes.txt", text);
    std::filesystem::remove(path("notes.bak"));
    writeFile("notes.bak", "older backup");
  };
  make();
  const std::set<std::string> files = names();
  // After a failure at the last rename the backup is a link of the text
  // itself; a second REFORM then still leaves no stray link.
  {
    xb::iotest::FailingFileOps failing(4, ENOSPC, false);
    failing.install();
    EXPECT_FALSE(succeeds([&] { return call("REFORM", {xb::str(path("notes.txt")), xb::str("line LINE")}).asLogical(); }));
  }
  EXPECT_TRUE(succeeds([&] { return call("REFORM", {xb::str(path("notes.txt")), xb::str("line LINE")}).asLogical(); }));
  EXPECT_EQ(names(), files);
  make();
  xb::iotest::failEachCall(
      [&] { return succeeds([&] { return call("REFORM", {xb::str(path("notes.txt")), xb::str("line LINE")}).asLogical(); }); },
      [&] {
        EXPECT_EQ(readFile("notes.txt"), text);
        const std::string backup = readFile("notes.bak");
        EXPECT_TRUE(backup == "older backup" || backup == text) << backup;
        EXPECT_EQ(names(), files);
      },
      make);
}

}  // namespace
}  // namespace lexmere::dbtest
