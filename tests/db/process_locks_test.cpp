// Locks between two processes, for the plain DBF driver, DBFNTX and LXMRDD
// alike: a file lock against the other's record lock, the append lock,
// both appending with an index open, a lock kept when another descriptor of
// the same table closes, and the locks of a killed holder freed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "db_test_env.h"

namespace lexmere::dbtest {
namespace {

using xb::Item;
using xb::rdd::LockKind;

class ProcessLocks : public DbTest, public ::testing::WithParamInterface<const char*> {
 protected:
  static constexpr int kChildArea = 10;

  void SetUp() override {
    DbTest::SetUp();
    ASSERT_TRUE(xb::rdd::createTable(path("t.dbf"), {{"NAME", "C", 8, 0}}, driver(), false, ""));
    for (const char* n : {"one", "two", "three"}) {
      area().append(true);
      area().putValue(1, Item::string(n));
    }
    if (indexed()) {
      xb::rdd::OrderCreateInfo oc;
      oc.bag = path("t.ntx");
      oc.keyText = "NAME";
      ASSERT_TRUE(area().orderCreate(oc));
    }
    areas().closeAll();
  }
  void TearDown() override {
    if (child_ > 0) release();
    DbTest::TearDown();
  }
  const char* driver() const { return GetParam(); }
  bool indexed() const { return std::string(driver()) != "DBF"; }

  // Opens the table shared in area n, with its index.
  void openShared(int n) {
    areas().select(n);
    ASSERT_TRUE(xb::rdd::useArea(false, driver(), path("t.dbf"), "", true, false));
    if (indexed()) area().orderListAdd(path("t.ntx"), "");
  }
  bool lock(LockKind k, uint32_t rec) {
    bool granted = false;
    return area().lock(k, rec, granted) && granted;
  }

  // Another process opens the table, runs `take` and holds what it took
  // until released or killed. Answers whether `take` succeeded there.
  bool holdInChild(const std::function<bool()>& take) {
    startChild(take);
    return childTook();
  }
  // The same in two steps, so that the parent works while `take` runs.
  void startChild(const std::function<bool()>& take) {
    if (pipe(up_) != 0 || pipe(down_) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      char c = 'E';
      try {
        // An area of its own: closing one the parent opened would unlock
        // the file description both processes share after the fork.
        openShared(kChildArea);
        if (take()) c = 'L';
      } catch (...) {
      }
      (void)!write(up_[1], &c, 1);
      (void)!read(down_[0], &c, 1);  // hold until told, or killed
      _exit(0);
    }
  }
  bool childTook() {
    char c = 0;
    (void)!read(up_[0], &c, 1);
    close(up_[0]);
    close(up_[1]);
    return c == 'L';
  }
  void release() {
    char c = 'x';
    (void)!write(down_[1], &c, 1);
    waitpid(child_, nullptr, 0);
    child_ = -1;
    close(down_[0]);
    close(down_[1]);
  }
  void killChild() {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
    child_ = -1;
    close(down_[0]);
    close(down_[1]);
  }

  pid_t child_ = -1;
  int up_[2] = {-1, -1};
  int down_[2] = {-1, -1};
};

TEST_P(ProcessLocks, ARecordLockBarsTheFileLockButNotOtherRecordsOrAppends) {
  ASSERT_TRUE(holdInChild([&] { return lock(LockKind::Record, 2); }));
  openShared(1);
  EXPECT_FALSE(lock(LockKind::File, 0));
  EXPECT_FALSE(lock(LockKind::Record, 2));
  EXPECT_TRUE(lock(LockKind::RecordAdd, 3));
  EXPECT_TRUE(area().append(true));
  EXPECT_TRUE(area().putValue(1, Item::string("four")));
  EXPECT_TRUE(area().unlock(0));
  // A killed holder's locks go with it.
  killChild();
  EXPECT_TRUE(lock(LockKind::File, 0));
  EXPECT_EQ(area().recCount(), 4u);
}

TEST_P(ProcessLocks, AFileLockBarsRecordLocksAndAppends) {
  ASSERT_TRUE(holdInChild([&] { return lock(LockKind::File, 0); }));
  openShared(1);
  EXPECT_FALSE(lock(LockKind::Record, 1));
  xb::Ref<xb::ErrorObj> e;
  {
    xb::ErrorBlockScope none{Item()};
    try {
      area().append(true);
    } catch (const xb::ErrorThrow& t) {
      e = t.error();
    }
  }
  ASSERT_TRUE(e);
  EXPECT_EQ(e->genCode, xb::EG_APPENDLOCK);
  EXPECT_EQ(area().recCount(), 3u);
  release();
  EXPECT_TRUE(lock(LockKind::Record, 1));
}

TEST_P(ProcessLocks, ClosingAnotherDescriptorOfTheTableKeepsTheLock) {
  openShared(1);
  ASSERT_TRUE(lock(LockKind::Record, 2));
  openShared(2);
  areas().close(2);
  areas().select(1);
  EXPECT_FALSE(holdInChild([&] { return lock(LockKind::Record, 2); }));
  release();
}

TEST_P(ProcessLocks, BothAppendingWithTheIndexOpenKeepItsOrder) {
  constexpr int kEach = 300;
  auto appendAll = [&](const std::string& prefix) {
    for (int i = 0; i < kEach; ++i) {
      char name[9];
      std::snprintf(name, sizeof name, "%s%04d", prefix.c_str(), (i * 7919) % 10000);
      if (!area().append(true) || !area().putValue(1, Item::string(name)) || !area().unlock(0)) return false;
    }
    return true;
  };
  startChild([&] { return appendAll("c"); });
  openShared(1);
  ASSERT_TRUE(appendAll("p"));
  ASSERT_TRUE(childTook());
  release();
  EXPECT_EQ(area().recCount(), 3u + 2 * kEach);
  if (!indexed()) return;
  std::string previous;
  uint32_t seen = 0;
  for (area().goTop(); !area().eof(); area().skip(1), ++seen) {
    std::string name = area().getValue(1).asString();
    EXPECT_LE(previous, name) << "record " << area().recNo();
    previous = name;
  }
  EXPECT_EQ(seen, 3u + 2 * kEach);
}

// Opening a table while another process appends to it: the header's count
// may grow between two reads of the opener, never past the records that
// reached the file.
TEST_P(ProcessLocks, OpensWhileAnotherProcessAppendsSeeNoDamage) {
  constexpr int kRounds = 300;
  startChild([&] {
    for (int i = 0; i < kRounds; ++i) {
      areas().close(kChildArea);
      areas().select(kChildArea);
      if (!xb::rdd::useArea(false, driver(), path("t.dbf"), "", true, false)) return false;
    }
    return true;
  });
  openShared(1);
  for (int i = 0; i < kRounds; ++i) ASSERT_TRUE(area().append(true) && area().unlock(0));
  EXPECT_TRUE(childTook()) << "an open during the appends was refused";
  release();
}

// Another process changes the key of every record under the file lock,
// or under a run of record locks, and holds the lock: this one, reading
// without locks, finds each new key in the index only on a record that
// holds it, never on the record's old values.
TEST_P(ProcessLocks, ANewKeyIsFoundOnlyOnARecordThatHoldsIt) {
  if (!indexed()) return;
  const char* const names[] = {"one", "two", "three"};
  for (bool run : {false, true}) {
    SCOPED_TRACE(run ? "a run of record locks" : "the file lock");
    const std::string mark = run ? "-r" : "-f";  // NAME is 8 wide
    ASSERT_TRUE(holdInChild([&] {
      bool granted = false;
      if (!(run ? area().lockRun(1, 3, granted) : area().lock(LockKind::File, 0, granted)) || !granted) return false;
      for (uint32_t r = 1; r <= 3; ++r)
        if (!area().goTo(r) || !area().putValue(1, Item::string(names[r - 1] + mark))) return false;
      return area().goTo(1);  // the last record changed goes cold too
    }));
    openShared(1);
    for (uint32_t r = 1; r <= 3; ++r) {
      const std::string key = names[r - 1] + mark;
      ASSERT_TRUE(area().seek(false, Item::string(key), false));
      if (!area().found()) continue;  // the index does not hold it yet
      EXPECT_EQ(area().recNo(), r);
      std::string held = area().getValue(1).asString();
      EXPECT_EQ(held.substr(0, held.find_last_not_of(' ') + 1), key) << "record " << r;
    }
    release();
    areas().closeAll();
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ProcessLocks, ::testing::Values("DBF", "DBFNTX", "LXMRDD"));

}  // namespace
}  // namespace lexmere::dbtest
