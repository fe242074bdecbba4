// A real full disk: a small tmpfs mounted over the test's folder (only
// where the process may mount one, as root; elsewhere the tests say so and
// skip). Records are appended until the disk is full and a file is
// replaced with more than the disk holds: the failure is reported, every
// record held before reads back whole, the old file stays, and no
// temporary file remains.
#include <sys/mount.h>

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

TEST_F(FullDisk, ReplacingAFileWithMoreThanFitsKeepsTheOldOne) {
  writeFile("memo.txt", "the old text");
  EXPECT_FALSE(eval("MEMOWRIT(" + lit("memo.txt") + ", REPLICATE('y', 400000))").asLogical());
  EXPECT_NE(eval("FERROR()").asInt(), 0);
  EXPECT_EQ(readFile("memo.txt"), "the old text");
  EXPECT_EQ(iotest::namesIn(dir_), (std::set<std::string>{"memo.txt"}));
}

}  // namespace
}  // namespace xb::rddtest
