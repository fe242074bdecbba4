// A real full disk: a small tmpfs mounted over the test's folder (only
// where the process may mount one, as root; elsewhere the tests say so and
// skip). Records are appended until the disk is full and a file is
// replaced with more than the disk holds: the failure is reported, every
// record held before reads back whole, the old file stays, and no
// temporary file remains.
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "failing_file_ops.h"
#include "rdd_test_env.h"

namespace xb::rddtest {
namespace {

class FullDisk : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=256k") != 0)
      GTEST_SKIP() << "no small tmpfs can be mounted here (that needs root): " << std::strerror(errno);
    mounted_ = true;
  }
  void TearDown() override {
    {
      ErrorBlockScope none{Item()};
      try {
        rdd::AreaTable::global().closeAll();
      } catch (...) {
      }
    }
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    TableTest::TearDown();
  }
  bool mounted_ = false;
};

TEST_F(FullDisk, AppendingUntilFullKeepsEveryRecordHeld) {
  eval("DBCREATE(" + lit("t") + ", {{'NAME','C',10,0},{'NOTE','M',10,0}}, 'DBFNTX', .T., 'T')");
  eval("ORDCREATE(" + lit("t") + ",,'NAME')");
  const std::string note = "REPLICATE('x', 3000)";
  int held = 0;
  for (; held < 1000; ++held) {
    const std::string name = "'n" + std::to_string(held) + "'";
    bool failed = errorOf([&] {
                    eval("DBAPPEND()");
                    eval("FIELD->NAME := " + name);
                    eval("FIELD->NOTE := " + note);
                    eval("DBCOMMIT()");
                  }) != nullptr;
    if (failed) break;
  }
  ASSERT_LT(held, 1000) << "the disk never filled";
  ASSERT_GT(held, 5);
  errorOf([&] { rdd::AreaTable::global().closeAll(); });

  ASSERT_TRUE(rdd::useArea(true, "DBFNTX", path("t"), "T", false, false));
  for (int i = 0; i < held; ++i) {
    SCOPED_TRACE("record " + std::to_string(i + 1));
    eval("DBGOTO(" + std::to_string(i + 1) + ")");
    EXPECT_EQ(eval("TRIM(FIELD->NAME)").asString(), "n" + std::to_string(i));
    EXPECT_EQ(eval("FIELD->NOTE").asString(), std::string(3000, 'x'));
  }
  eval("DBCLOSEALL()");
  EXPECT_EQ(iotest::namesIn(dir_), (std::set<std::string>{"t.dbf", "t.dbt", "t.ntx"}));
}

// A file-size limit in a child process fills up as a disk would, without
// mounting anything. An exclusive table keeps its added records and their
// memo values in memory: when the memo values cannot all be written, the
// records whose values reached the file are written and counted all the
// same, and the error is reported.
class FileSizeLimit : public TableTest {};

std::string noteFor(int i) { return std::string(500, static_cast<char>('a' + i % 26)) + std::to_string(i); }

TEST_F(FileSizeLimit, RecordsWhoseMemoValuesReachedTheFileAreKept) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit{300 * 1024, 300 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    bool reported = false;
    ErrorBlockScope none{Item()};
    try {
      eval("DBCREATE(" + lit("t") + ", {{'N','N',6,0},{'NOTE','M',10,0}}, 'DBFNTX', .T., 'T')");
      for (int i = 1; i <= 3000; ++i) {
        eval("DBAPPEND()");
        eval("FIELD->N := " + std::to_string(i));
        eval("FIELD->NOTE := REPLICATE('" + std::string(1, static_cast<char>('a' + i % 26)) + "', 500) + '" +
             std::to_string(i) + "'");
      }
    } catch (const ErrorThrow&) {
      reported = true;
    }
    try {
      rdd::AreaTable::global().closeAll();
    } catch (const ErrorThrow&) {
      reported = true;
    }
    _exit(reported ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the full file was not reported";

  ASSERT_TRUE(rdd::useArea(true, "DBFNTX", path("t"), "T", false, false));
  int kept = static_cast<int>(eval("LASTREC()").asInt());
  EXPECT_GT(kept, 300);
  EXPECT_LT(kept, 3000);
  for (int i = 1; i <= kept; ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    eval("DBGOTO(" + std::to_string(i) + ")");
    ASSERT_EQ(eval("FIELD->N").asInt(), i);
    ASSERT_EQ(eval("FIELD->NOTE").asString(), noteFor(i));
  }
  eval("DBCLOSEALL()");
}

TEST_F(FullDisk, ReplacingAFileWithMoreThanFitsKeepsTheOldOne) {
  writeFile("memo.txt", "the old text");
  EXPECT_FALSE(eval("MEMOWRIT(" + lit("memo.txt") + ", REPLICATE('y', 400000))").asLogical());
  EXPECT_NE(eval("FERROR()").asInt(), 0);
  EXPECT_EQ(readFile("memo.txt"), "the old text");
  EXPECT_EQ(iotest::namesIn(dir_), (std::set<std::string>{"memo.txt"}));
}

}  // namespace
}  // namespace xb::rddtest
