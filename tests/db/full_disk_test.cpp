// A real full disk under a shared table: a small tmpfs mounted over the
// test's folder (only where the process may mount one, as root; elsewhere
// the test says so and skips). Records are added to the shared table
// until the disk is full: the failure is reported, and every record the
// table counts afterwards holds all its values whole.
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

#include "db_test_env.h"

namespace lexmere::dbtest {
namespace {

using xb::Item;

class SharedFullDisk : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=2m") != 0)
      GTEST_SKIP() << "no small tmpfs can be mounted here (that needs root): " << std::strerror(errno);
    mounted_ = true;
  }
  void TearDown() override {
    {
      xb::ErrorBlockScope none{Item()};
      try {
        areas().closeAll();
      } catch (...) {
      }
    }
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    DbTest::TearDown();
  }
  bool mounted_ = false;
};

std::string textOf(int n) { return "text " + std::to_string(n) + std::string(2500, static_cast<char>('a' + n % 26)); }
std::string noteOf(int n) { return "note " + std::to_string(n) + std::string(2500, static_cast<char>('A' + n % 26)); }

TEST_F(SharedFullDisk, ARecordIsCountedOnlyWithEveryValue) {
  // The V value goes first in one half of the runs, the memo value in the
  // other: either may be the one the disk refuses.
  for (bool memoFirst : {false, true}) {
    SCOPED_TRACE(memoFirst ? "memo value first" : "V value first");
    ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("NAME,C,10:TEXT,V,6:NOTE,M,10:")}).asInt(), 0);
    areas().closeAll();
    ASSERT_TRUE(xb::rdd::useArea(false, "", path("t.dbf"), "T", true, false));
    int added = 0;
    xb::Ref<xb::ErrorObj> failure;
    for (int n = 1; n <= 2000 && !failure; ++n) {
      failure = errorOf([&] {
        area().append(true);
        area().putValue(1, Item::string("n" + std::to_string(n)));
        if (memoFirst) area().putValue(3, Item::string(noteOf(n)));
        area().putValue(2, Item::string(textOf(n)));
        if (!memoFirst) area().putValue(3, Item::string(noteOf(n)));
        area().flush();
      });
      if (!failure) added = n;
    }
    ASSERT_TRUE(failure) << "the disk never filled";
    EXPECT_EQ(failure->genCode, xb::EG_WRITE) << failure->description;
    errorOf([&] { areas().closeAll(); });

    ASSERT_TRUE(xb::rdd::useArea(false, "", path("t.dbf"), "T", true, true));
    EXPECT_EQ(area().recCount(), static_cast<uint32_t>(added));
    for (uint32_t r = 1; r <= area().recCount(); ++r) {
      SCOPED_TRACE("record " + std::to_string(r));
      ASSERT_TRUE(area().goTo(r));
      const int n = static_cast<int>(r);
      EXPECT_EQ(area().getValue(1).asString(), "n" + std::to_string(n) + std::string(10 - std::to_string(n).size() - 1, ' '));
      ASSERT_EQ(area().getValue(2).asString(), textOf(n));
      ASSERT_EQ(area().getValue(3).asString(), noteOf(n));
    }
    areas().closeAll();
    for (const char* f : {"t.dbf", "t.var", "t.dbt"}) std::filesystem::remove(path(f));
  }
}

// The new values of a run of locked records wait in memory and go to the
// heap together: when the disk takes only part of them, the failure is
// reported, and every record keeps a whole value, its old one or its new
// one, in a heap the check finds whole.
TEST_F(SharedFullDisk, ARunOfRecordsKeepsWholeValuesWhenTheDiskFills) {
  constexpr uint32_t kRecords = 256;
  constexpr uint32_t kRun = 64;
  ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("NAME,C,10:TEXT,V,6:")}).asInt(), 0);
  areas().closeAll();
  ASSERT_TRUE(xb::rdd::useArea(false, "", path("t.dbf"), "T", true, false));
  for (uint32_t r = 1; r <= kRecords; ++r) {
    ASSERT_TRUE(area().append(true));
    ASSERT_TRUE(area().putValue(2, Item::string(textOf(static_cast<int>(r)))));
  }
  ASSERT_TRUE(area().flush());
  // Each pass moves every value to the heap's end, one '+' longer.
  xb::Ref<xb::ErrorObj> failure;
  for (int pass = 1; pass <= 20 && !failure; ++pass) {
    for (uint32_t first = 1; first <= kRecords && !failure; first += kRun) {
      failure = errorOf([&] {
        bool granted = false;
        if (!area().lockRun(first, first + kRun - 1, granted) || !granted) return;
        for (uint32_t r = first; r < first + kRun; ++r)
          if (!area().goTo(r) || !area().putValue(2, Item::string(area().getValue(2).asString() + "+"))) return;
        area().unlock(0);
      });
    }
  }
  ASSERT_TRUE(failure) << "the disk never filled";
  EXPECT_EQ(failure->genCode, xb::EG_WRITE) << failure->description;
  errorOf([&] { areas().closeAll(); });

  ASSERT_TRUE(xb::rdd::useArea(false, "", path("t.dbf"), "T", true, true));
  ASSERT_EQ(area().recCount(), kRecords);
  for (uint32_t r = 1; r <= kRecords; ++r) {
    SCOPED_TRACE("record " + std::to_string(r));
    ASSERT_TRUE(area().goTo(r));
    const std::string v = area().getValue(2).asString();
    const std::string head = textOf(static_cast<int>(r));
    ASSERT_EQ(v.substr(0, head.size()), head);
    ASSERT_EQ(v.find_first_not_of('+', head.size()), std::string::npos);
  }
  areas().closeAll();
  Item found = call("LXMRDD_CHECK_VAR", {xb::str(path("t.dbf")), xb::str("")});
  EXPECT_EQ(found.arrayLen(), 0u) << (found.arrayLen() ? found.asArray()->items[0].asString() : "");
}

}  // namespace
}  // namespace lexmere::dbtest
