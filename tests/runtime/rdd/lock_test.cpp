// Locks: two work areas of one process, and two processes, on one table
// exclude each other; shared indexes see each other's changes.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "failing_file_ops.h"
#include "rdd_test_env.h"

namespace xb::rddtest {
namespace {

using rdd::AreaTable;
using rdd::LockKind;
using rdd::WorkArea;

class Locks : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    ASSERT_TRUE(rdd::createTable(path("t.dbf"), {{"NAME", "C", 8, 0}}, "DBFNTX", false, ""));
    for (const char* n : {"one", "two", "three"}) {
      area(1).append(true);
      area(1).putValue(1, Item::string(n));
    }
    AreaTable::global().closeAll();
  }
  WorkArea& area(int n) { return *AreaTable::global().at(n); }
  // Opens the table shared in area n.
  void openShared(int n) {
    AreaTable::global().select(n);
    ASSERT_TRUE(rdd::useArea(false, "DBFNTX", path("t.dbf"), "", true, false));
  }
  // An index t.ntx on NAME, made while the table is open exclusively.
  void makeIndex() {
    AreaTable::global().select(1);
    ASSERT_TRUE(rdd::useArea(false, "DBFNTX", path("t.dbf"), "", false, false));
    rdd::OrderCreateInfo oc;
    oc.bag = path("t.ntx");
    oc.keyText = "NAME";
    ASSERT_TRUE(area(1).orderCreate(oc));
    AreaTable::global().closeAll();
  }
  void openSharedIndexed(int n) {
    openShared(n);
    area(n).orderListAdd(path("t.ntx"), "");
  }
  // Another process that opens the table shared with its index and
  // appends a record of that name; it reports on `report` ('W' written).
  struct Appender {
    pid_t pid = -1;
    int report = -1;
  };
  Appender appendElsewhere(const std::string& name) {
    int done[2];
    EXPECT_EQ(pipe(done), 0);
    pid_t pid = fork();
    EXPECT_GE(pid, 0);
    if (pid == 0) {
      alarm(10);  // a lock left behind would block the append for good
      char c = 'E';
      try {
        openSharedIndexed(3);
        if (area(3).append(true) && area(3).putValue(1, Item::string(name)) && area(3).unlock(0)) c = 'W';
      } catch (...) {
      }
      (void)!write(done[1], &c, 1);
      _exit(0);
    }
    close(done[1]);
    return {pid, done[0]};
  }
  // Waits for the other process: true when its append went through.
  bool finished(Appender& a) {
    char c = 0;
    bool read1 = read(a.report, &c, 1) == 1;
    int status = 0;
    waitpid(a.pid, &status, 0);
    close(a.report);
    return read1 && c == 'W';
  }
  bool lock(int n, LockKind k, uint32_t rec) {
    bool granted = false;
    EXPECT_TRUE(area(n).lock(k, rec, granted));
    return granted;
  }
  // Another process writes `text` into record `rec` under its lock.
  void otherProcessWrites(uint32_t rec, const char* text) {
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child's own area: area 1 shares the parent's open files.
      char c = 'E';
      try {
        openShared(2);
        bool granted = false;
        if (area(2).lock(LockKind::Record, rec, granted) && granted && area(2).goTo(rec) &&
            area(2).putValue(1, Item::string(text)) && area(2).unlock(0))
          c = 'W';
      } catch (...) {
      }
      (void)!write(done[1], &c, 1);
      _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(done[0], &c, 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    close(done[0]);
    close(done[1]);
    ASSERT_EQ(c, 'W');
  }
};

TEST_F(Locks, TwoAreasOfOneProcessExcludeEachOther) {
  openShared(1);
  openShared(2);
  EXPECT_TRUE(lock(1, LockKind::Record, 2));
  EXPECT_FALSE(lock(2, LockKind::Record, 2));
  EXPECT_TRUE(lock(2, LockKind::Record, 3));
  // A file lock releases the area's record locks before it is tried.
  EXPECT_FALSE(lock(2, LockKind::File, 0));
  EXPECT_TRUE(lock(1, LockKind::RecordAdd, 3));
  EXPECT_TRUE(lock(2, LockKind::Record, 1));
  // Closing one area's files does not drop the other area's locks.
  AreaTable::global().close(1);
  openShared(1);
  EXPECT_FALSE(lock(1, LockKind::File, 0));
  area(2).unlock(0);
  EXPECT_TRUE(lock(1, LockKind::File, 0));
  EXPECT_FALSE(lock(2, LockKind::Record, 1));
  // An append needs the append lock, which the file lock covers.
  auto e = errorOf([&] { area(2).append(true); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->genCode, EG_APPENDLOCK);
  EXPECT_TRUE(AreaTable::global().netErr);
  EXPECT_EQ(area(2).recCount(), 3u);
}

// Records locked as a run are each locked: another area's lock on any of
// them is refused, and they go with the area's other locks. A run is
// refused whole while another area holds one of its records, and an RLOCK
// of one of them keeps that record alone.
TEST_F(Locks, ARunOfRecordsLocksEachOfThem) {
  openShared(1);
  openShared(2);
  auto lockRun = [&](int n, uint32_t first, uint32_t last) {
    bool granted = false;
    EXPECT_TRUE(area(n).lockRun(first, last, granted));
    return granted;
  };
  auto othersMayLock = [&] {
    std::vector<bool> may;
    for (uint32_t r = 1; r <= 3; ++r) may.push_back(lock(2, LockKind::RecordAdd, r));
    area(2).unlock(0);
    return may;
  };
  EXPECT_TRUE(lock(2, LockKind::Record, 3));
  EXPECT_FALSE(lockRun(1, 1, 3));
  EXPECT_TRUE(area(1).lockList().empty());
  area(2).unlock(0);

  EXPECT_TRUE(lockRun(1, 1, 3));
  EXPECT_EQ(area(1).lockList(), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(othersMayLock(), (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(lock(1, LockKind::Record, 2));
  EXPECT_EQ(area(1).lockList(), (std::vector<uint32_t>{2}));
  EXPECT_EQ(othersMayLock(), (std::vector<bool>{true, false, true}));

  EXPECT_TRUE(lockRun(1, 1, 3));
  EXPECT_TRUE(area(1).unlock(0));
  EXPECT_TRUE(area(1).lockList().empty());
  EXPECT_EQ(othersMayLock(), (std::vector<bool>{true, true, true}));
}

// A change saved by one area never writes back an older record count over
// records that another area added meanwhile.
TEST_F(Locks, AppendsOfTwoAreasAllCount) {
  openShared(1);
  openShared(2);
  ASSERT_TRUE(lock(1, LockKind::Record, 1));
  ASSERT_TRUE(area(1).goTo(1));
  ASSERT_TRUE(area(1).putValue(1, Item::string("changed")));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(area(2).append(true));
  ASSERT_TRUE(area(2).flush());
  ASSERT_TRUE(area(1).flush());
  AreaTable::global().closeAll();
  std::string d = readFile("t.dbf");
  EXPECT_EQ(static_cast<uint8_t>(d[4]), 6);
  openShared(1);
  EXPECT_EQ(area(1).recCount(), 6u);
}

// Under the file lock a shared table's records are written back in runs:
// they reach the file before the lock goes, whether it goes for a record
// lock or by an unlock, and the count of records added meanwhile by
// another area (and this one) stays whole.
TEST_F(Locks, RecordsWrittenUnderTheFileLockReachTheFileBeforeItGoes) {
  openShared(1);
  openShared(2);
  for (const char* n : {"four", "five"}) {
    ASSERT_TRUE(area(2).append(true));
    ASSERT_TRUE(area(2).putValue(1, Item::string(n)));
  }
  ASSERT_TRUE(area(2).unlock(0));
  auto valueIn2 = [&](uint32_t r) {
    EXPECT_TRUE(area(2).goTo(r));
    return area(2).getValue(1).asString();
  };
  for (bool byRecordLock : {true, false}) {
    SCOPED_TRACE(byRecordLock ? "file lock given up for a record lock" : "unlocked");
    const std::string mark = byRecordLock ? "+" : "!";
    ASSERT_TRUE(lock(1, LockKind::File, 0));
    const char* names[] = {"one", "two", "three"};
    for (uint32_t r : {1u, 2u, 3u}) {
      ASSERT_TRUE(area(1).goTo(r));
      ASSERT_TRUE(area(1).putValue(1, Item::string(names[r - 1] + mark)));
    }
    ASSERT_TRUE(area(1).append(true));
    ASSERT_TRUE(area(1).putValue(1, Item::string("add" + mark)));
    ASSERT_TRUE(area(1).goTo(1));
    if (byRecordLock)
      ASSERT_TRUE(lock(1, LockKind::Record, 1));
    else
      ASSERT_TRUE(area(1).unlock(0));
    EXPECT_EQ(valueIn2(2), "two" + mark + "    ");
    EXPECT_EQ(valueIn2(3), "three" + mark + "  ");
    EXPECT_EQ(valueIn2(area(1).recCount()), "add" + mark + "    ");
    ASSERT_TRUE(area(1).unlock(0));
  }
  AreaTable::global().closeAll();
  EXPECT_EQ(static_cast<uint8_t>(readFile("t.dbf")[4]), 7);
}

// The records changed under a run of record locks are written back: they
// go to the file in one write, before any lock of the run goes, however it
// goes; a count of records another area added meanwhile, read while they
// wait, keeps them.
TEST_F(Locks, RecordsChangedUnderARunGoBackInOneWriteBeforeItsLocksGo) {
  openShared(1);
  openShared(2);
  const std::pair<const char*, std::function<void()>> releases[] = {
      {"all unlocked", [&] { ASSERT_TRUE(area(1).unlock(0)); }},
      {"one record of the run unlocked", [&] { ASSERT_TRUE(area(1).unlock(2)); }},
      {"a record locked", [&] { ASSERT_TRUE(lock(1, LockKind::Record, 2)); }},
      {"the file locked", [&] { ASSERT_TRUE(lock(1, LockKind::File, 0)); }},
      {"the area closed", [&] { AreaTable::global().close(1); }},
      {"records another area added counted first",
       [&] {
         ASSERT_TRUE(area(2).append(true));
         ASSERT_TRUE(area(2).unlock(0));
         EXPECT_GT(area(1).recCount(), 3u);
         ASSERT_TRUE(area(1).unlock(0));
       }},
  };
  const std::string names[] = {"one", "two", "three"};
  int pass = 0;
  for (const auto& [how, release] : releases) {
    SCOPED_TRACE(how);
    const std::string mark = std::to_string(++pass);
    if (!AreaTable::global().at(1)) openShared(1);
    bool granted = false;
    ASSERT_TRUE(area(1).lockRun(1, 3, granted));
    ASSERT_TRUE(granted);
    {
      // The run's records: another area's append goes past them.
      const auto header = static_cast<uint64_t>(area(1).info(rdd::DBI_GETHEADERSIZE, Item()).asInt());
      iotest::CountedWrites writes(path("t.dbf"), header, header + 3 * 9);
      for (uint32_t r : {1u, 2u, 3u}) {
        ASSERT_TRUE(area(1).goTo(r));
        ASSERT_TRUE(area(1).putValue(1, Item::string(names[r - 1] + mark)));
      }
      ASSERT_TRUE(area(1).goTo(1));
      release();
      EXPECT_EQ(writes.count(), 1);
    }
    for (uint32_t r : {1u, 2u, 3u}) {
      ASSERT_TRUE(area(2).goTo(r));
      std::string v = area(2).getValue(1).asString();
      EXPECT_EQ(v.substr(0, v.find_last_not_of(' ') + 1), names[r - 1] + mark);
    }
    if (AreaTable::global().at(1)) ASSERT_TRUE(area(1).unlock(0));
  }
}

// Two processes add one to a counter, each waiting for its lock: this one
// under the file lock (or a run of record locks) that it then gives up in
// one of the ways a program can, the other under the counter's record
// lock. The counter ends at the exact total: the record changed under the
// file lock or the run, the current one included, reaches the file before
// the lock goes, and is never written again later over the other
// process's change.
TEST_F(Locks, AnIncrementUnderTheFileLockSurvivesEveryWayOfGivingItUp) {
  constexpr int kRounds = 1500;
  ASSERT_TRUE(rdd::createTable(path("n.dbf"), {{"N", "N", 8, 0}, {"PAD", "C", 20, 0}}, "DBFNTX", false, ""));
  for (int r = 0; r < 3; ++r) {
    ASSERT_TRUE(area(1).append(true));
    ASSERT_TRUE(area(1).putValue(1, Item::integer(0)));
  }
  AreaTable::global().closeAll();
  auto openCounter = [&] { return rdd::useArea(false, "DBFNTX", path("n.dbf"), "", true, false); };
  auto addOne = [&] { return area(1).putValue(1, Item::integer(area(1).getValue(1).asInt() + 1)); };
  // Runs kRounds of `round` (false: it failed) in a child process.
  auto inChild = [&](const std::function<bool()>& round) {
    pid_t pid = fork();
    if (pid == 0) {
      alarm(60);  // a lock never given up would keep the other waiting
      int status = 1;
      try {
        if (openCounter()) {
          status = 0;
          for (int i = 0; i < kRounds && status == 0; ++i) status = round() ? 0 : 2;
          AreaTable::global().closeAll();
        }
      } catch (...) {
        status = 3;
      }
      _exit(status);
    }
    return pid;
  };
  auto waitFor = [](const std::function<bool(bool&)>& tryLock) {
    bool granted = false;
    while (!granted) {
      if (!tryLock(granted)) return false;
      if (!granted) sched_yield();
    }
    return true;
  };
  const std::pair<const char*, std::function<bool()>> ways[] = {
      {"RLOCK() of the record", [&] { return waitFor([&](bool& g) { return area(1).lock(LockKind::Record, 1, g); }); }},
      {"RLOCK() of another record", [&] { return lock(1, LockKind::Record, 2); }},
      {"DBUNLOCK()", [&] { return area(1).unlock(0); }},
      {"FLOCK() again", [&] { return waitFor([&](bool& g) { return area(1).lock(LockKind::File, 0, g); }); }},
      {"closing", [&] {
         AreaTable::global().close(1);
         return openCounter();
       }},
  };
  int64_t expected = 0;
  for (bool run : {false, true}) {
    for (const auto& [how, giveUp] : ways) {
      SCOPED_TRACE(std::string(run ? "a run of record locks, " : "the file lock, ") + how);
      pid_t holder = inChild([&, run, giveUp = giveUp] {
        bool ok = waitFor([&](bool& g) {
          return run ? area(1).lockRun(1, 3, g) : area(1).lock(LockKind::File, 0, g);
        });
        ok = ok && area(1).goTo(1) && addOne() && giveUp();
        return area(1).unlock(0) && ok;
      });
      pid_t other = inChild([&] {
        bool ok = area(1).goTo(1) && waitFor([&](bool& g) { return area(1).lock(LockKind::Record, 1, g); }) &&
                  addOne();
        return area(1).unlock(0) && ok;
      });
      for (pid_t pid : {holder, other}) {
        int status = -1;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      }
      expected += 2 * kRounds;
      ASSERT_TRUE(openCounter());
      ASSERT_TRUE(area(1).goTo(1));
      const int64_t counter = area(1).getValue(1).asInt();
      AreaTable::global().closeAll();
      EXPECT_EQ(counter, expected) << "increments lost";
      expected = counter;  // the next pass counts on from here
    }
  }
}

// The file lock reads the count of records another area added before it
// was granted: a pack copying the table under the lock left them out.
TEST_F(Locks, TheFileLockCountsRecordsAddedBeforeIt) {
  openShared(1);
  openShared(2);
  const uint32_t before = area(1).recCount();
  ASSERT_TRUE(area(2).append(true));
  ASSERT_TRUE(area(2).putValue(1, Item::string("four")));
  ASSERT_TRUE(area(2).unlock(0));
  ASSERT_TRUE(lock(1, LockKind::File, 0));
  EXPECT_EQ(area(1).recCount(), before + 1);
  ASSERT_TRUE(area(1).unlock(0));
}

TEST_F(Locks, ExclusiveAndSharedOpensExcludeEachOther) {
  openShared(1);
  AreaTable::global().select(2);
  auto e = errorOf([&] { rdd::useArea(false, "DBFNTX", path("t.dbf"), "", false, false); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->genCode, EG_OPEN);
  EXPECT_EQ(e->osCode, 32);
  EXPECT_TRUE(AreaTable::global().netErr);
  EXPECT_EQ(AreaTable::global().at(2), nullptr);
}

TEST_F(Locks, SharedIndexesSeeEachOthersChanges) {
  makeIndex();
  for (int n : {1, 2}) openSharedIndexed(n);
  ASSERT_TRUE(area(1).append(true));
  ASSERT_TRUE(area(1).putValue(1, Item::string("four")));
  ASSERT_TRUE(area(1).unlock(0));
  ASSERT_TRUE(area(2).seek(false, Item::string("four"), false));
  EXPECT_TRUE(area(2).found());
  EXPECT_EQ(area(2).recNo(), 4u);
  EXPECT_TRUE(lock(2, LockKind::Record, 2));
  ASSERT_TRUE(area(2).goTo(2));
  ASSERT_TRUE(area(2).putValue(1, Item::string("aaa")));
  ASSERT_TRUE(area(2).unlock(0));
  ASSERT_TRUE(area(1).goTop());
  EXPECT_EQ(area(1).recNo(), 2u);
}

// A record locked by one process cannot be locked by another until the
// first lets it go.
TEST_F(Locks, TwoProcessesExcludeEachOther) {
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    char c = 0;
    bool granted = false;
    try {
      openShared(1);
      area(1).lock(LockKind::Record, 2, granted);
    } catch (...) {
    }
    c = granted ? 'L' : 'E';
    (void)!write(toParent[1], &c, 1);
    (void)!read(toChild[0], &c, 1);  // hold the lock until told
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(toParent[0], &c, 1), 1);
  ASSERT_EQ(c, 'L');
  openShared(1);
  EXPECT_FALSE(lock(1, LockKind::Record, 2));
  EXPECT_TRUE(lock(1, LockKind::RecordAdd, 1));
  EXPECT_FALSE(lock(1, LockKind::File, 0));
  c = 'x';
  ASSERT_EQ(write(toChild[1], &c, 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(lock(1, LockKind::Record, 2));
  EXPECT_TRUE(lock(1, LockKind::File, 0));
}


// Records read ahead in a shared table: a record that another process
// changed after this one read it ahead is read afresh once this process
// takes a lock, and the current record on DBSKIP(0).
TEST_F(Locks, ARecordReadAheadIsReadAfreshAfterALock) {
  openShared(1);
  ASSERT_TRUE(area(1).goTop());
  ASSERT_TRUE(area(1).skip(1));  // record 2, and record 3 read ahead with it
  ASSERT_EQ(area(1).getValue(1).asString(), "two     ");
  otherProcessWrites(3, "changed");
  EXPECT_TRUE(lock(1, LockKind::Record, 3));
  ASSERT_TRUE(area(1).skip(1));
  ASSERT_EQ(area(1).recNo(), 3u);
  EXPECT_EQ(area(1).getValue(1).asString(), "changed ");

  ASSERT_TRUE(area(1).unlock(0));
  otherProcessWrites(3, "again");
  ASSERT_TRUE(area(1).skip(0));
  EXPECT_EQ(area(1).getValue(1).asString(), "again   ");
}

// A write under a record's lock reads the records after it with it, and
// keeps them after the unlock: another process's later change to one of
// them is seen once this area locks it. A record written back as it was
// first read, after another process changed it, still reaches the file.
TEST_F(Locks, RecordsReadUnderALockAreReadAfreshAtTheNextLock) {
  openShared(1);
  ASSERT_TRUE(area(1).goTop());
  ASSERT_TRUE(lock(1, LockKind::Record, 1));
  ASSERT_TRUE(area(1).putValue(1, Item::string("uno")));
  ASSERT_TRUE(area(1).unlock(0));
  otherProcessWrites(3, "changed");
  ASSERT_TRUE(area(1).skip(1));
  ASSERT_TRUE(area(1).skip(1));
  ASSERT_EQ(area(1).recNo(), 3u);
  EXPECT_TRUE(lock(1, LockKind::Record, 3));
  EXPECT_EQ(area(1).getValue(1).asString(), "changed ");
  ASSERT_TRUE(area(1).unlock(0));

  // Record 2 ("two") was read before the other process changed it; put
  // back unchanged under the lock, it must replace that change.
  ASSERT_TRUE(area(1).goTo(2));
  ASSERT_EQ(area(1).getValue(1).asString(), "two     ");
  otherProcessWrites(2, "deux");
  ASSERT_TRUE(lock(1, LockKind::Record, 2));
  ASSERT_TRUE(area(1).putValue(1, Item::string("two")));
  ASSERT_TRUE(area(1).unlock(0));
  openShared(2);
  ASSERT_TRUE(area(2).goTo(1));
  EXPECT_EQ(area(2).getValue(1).asString(), "uno     ");
  ASSERT_TRUE(area(2).goTo(2));
  EXPECT_EQ(area(2).getValue(1).asString(), "two     ");
}

// A record write that fails half way leaves the file holding neither
// value: writing the former value again must reach the file.
TEST_F(Locks, ARecordWrittenAgainAfterAFailedWriteReachesTheFile) {
  openShared(1);
  ASSERT_TRUE(area(1).goTo(2));
  ASSERT_TRUE(lock(1, LockKind::Record, 2));
  ASSERT_TRUE(area(1).putValue(1, Item::string("changed")));
  {
    iotest::FailingFileOps failing(1, ENOSPC, true);
    failing.install();
    ErrorBlockScope none{Item()};
    bool committed = true;
    try {
      committed = area(1).flush();
    } catch (const ErrorThrow&) {
      committed = false;
    }
    ASSERT_TRUE(failing.fired());
    EXPECT_FALSE(committed);
  }
  ASSERT_TRUE(area(1).putValue(1, Item::string("two")));
  ASSERT_TRUE(area(1).unlock(0));
  openShared(2);
  ASSERT_TRUE(area(2).goTo(2));
  EXPECT_EQ(area(2).getValue(1).asString(), "two     ");
}

// A skip through a filter keeps the index's read lock for its whole walk:
// it still sees what another area changed in the index before it, and it
// lets the lock go at its end, so that another process can write.
TEST_F(Locks, AFilteredWalkSeesIndexChangesAndLetsTheLockGo) {
  makeIndex();
  for (int n : {1, 2}) openSharedIndexed(n);
  ASSERT_TRUE(area(1).setFilter(block([] { return Item::logical(true); }), ".T."));
  ASSERT_TRUE(area(1).goTop());
  ASSERT_EQ(area(1).recNo(), 1u);  // "one"
  // A key before the current one: the walk must find its place again.
  ASSERT_TRUE(area(2).append(true));
  ASSERT_TRUE(area(2).putValue(1, Item::string("aaa")));
  ASSERT_TRUE(area(2).unlock(0));
  ASSERT_TRUE(area(1).skip(1));
  EXPECT_EQ(area(1).recNo(), 3u);  // "three"
  ASSERT_TRUE(area(1).skip(-2));
  EXPECT_EQ(area(1).recNo(), 4u);  // "aaa"

  Appender other = appendElsewhere("zzz");
  EXPECT_TRUE(finished(other));
}

// A walk of many moves (a view filling its rows) keeps the index's read lock
// from its beginning to its end, through the moves' own holds: another
// process's append waits until the walk ends, and then goes through.
TEST_F(Locks, AWalkKeepsTheIndexLockedUntilItEnds) {
  makeIndex();
  openSharedIndexed(1);
  ASSERT_TRUE(area(1).setFilter(block([] { return Item::logical(true); }), ".T."));
  area(1).beginWalk();
  area(1).beginWalk();
  ASSERT_TRUE(area(1).goTop());
  ASSERT_TRUE(area(1).skip(1));
  area(1).endWalk();
  ASSERT_TRUE(area(1).skip(1));
  EXPECT_EQ(area(1).recNo(), 2u);  // one, three, two

  Appender other = appendElsewhere("aaa");
  pollfd waiting{other.report, POLLIN, 0};
  EXPECT_EQ(poll(&waiting, 1, 300), 0) << "the append did not wait for the walk";
  area(1).endWalk();
  EXPECT_TRUE(finished(other));
  ASSERT_TRUE(area(1).goTop());
  EXPECT_EQ(area(1).recNo(), 4u);  // the append's "aaa"
}

}  // namespace
}  // namespace xb::rddtest
