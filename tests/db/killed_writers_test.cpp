// A process writing a table, killed at any instant, leaves every record
// reading a whole value: its old one or its new one, never a mix, and the
// index in step with the records. Real child processes are killed
// (SIGKILL) at random points of their runs and every value is checked
// afterwards.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "db/lxm_area.h"
#include "db/table_use.h"
#include "assist_test_env.h"
#include "db_test_env.h"
#include "failing_file_ops.h"

namespace lexmere::dbtest {
namespace {

using xb::Item;

// A value names its record and generation and has a length that varies
// with both; a third of the records keep one length in every generation
// (their values are rewritten in their own slots), the others grow and
// shrink at random.
std::string valueFor(uint32_t rec, int gen) {
  uint32_t h = rec * 2654435761u ^ static_cast<uint32_t>(gen) * 40503u;
  size_t len = rec % 3 == 0 ? 30 + rec % 50 : 30 + (h >> 7) % 400;
  std::string v = "R" + std::to_string(rec) + "G" + std::to_string(gen) + ":";
  v.append(len > v.size() ? len - v.size() : 0, static_cast<char>('a' + (rec + static_cast<uint32_t>(gen)) % 26));
  return v;
}

// The generation a value was written in; -1 when it is no value valueFor()
// makes for the record (a garbled one).
int generationOf(uint32_t rec, const std::string& v) {
  std::string head = "R" + std::to_string(rec) + "G";
  if (v.compare(0, head.size(), head) != 0) return -1;
  int gen = std::atoi(v.c_str() + head.size());
  return valueFor(rec, gen) == v ? gen : -1;
}

// Kills the process `pid` once `delay` has passed.
void killAfter(pid_t pid, std::chrono::microseconds delay) {
  struct timespec ts{static_cast<time_t>(delay.count() / 1000000), static_cast<long>(delay.count() % 1000000) * 1000};
  nanosleep(&ts, nullptr);
  kill(pid, SIGKILL);
}

// Runs `work` in a child process, which writes a byte to the pipe it is
// given once it has started; returns once it has.
pid_t startChild(const std::function<void(int started)>& work) {
  int started[2];
  EXPECT_EQ(pipe(started), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(started[0]);
    work(started[1]);
    _exit(0);
  }
  close(started[1]);
  char c = 0;
  EXPECT_EQ(read(started[0], &c, 1), 1) << "the writer did not start";
  close(started[0]);
  return pid;
}

// Runs `work` in a child process (startChild()) and kills it `delay` after
// it started (never, when zero: it must then exit 0). Answers how long it
// ran.
std::chrono::microseconds runKilledAfter(const std::function<void(int started)>& work,
                                         std::chrono::microseconds delay) {
  const pid_t pid = startChild(work);
  auto from = std::chrono::steady_clock::now();
  if (delay.count() > 0) killAfter(pid, delay);
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  auto ran = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - from);
  if (delay.count() == 0) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  return ran;
}

class KilledWriters : public DbTest {
 protected:
  static constexpr uint32_t kRecords = 3000;

  void makeTable() {
    // A wide NAME makes records long enough that an exclusive table writes
    // its records back in several blocks per pass.
    ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("NAME,C,40:SEQ,N,8:TEXT,V,6:")}).asInt(), 0);
    ASSERT_TRUE(db::open_in_current_area(path("t.dbf"), false, false));
    for (uint32_t r = 1; r <= kRecords; ++r) {
      ASSERT_TRUE(area().append(true));
      ASSERT_TRUE(area().putValue(3, Item::string(valueFor(r, 0))));
    }
    call("LXUSE");
    generations_.assign(kRecords + 1, 0);
  }

  // How a writer holds what it writes.
  enum class Writes {
    Exclusive,    // the table open exclusively, committed every 500 records
    RecordLocks,  // shared, each record locked and committed alone
    RunLocks,     // shared, a run of 64 records locked at a time, as REPLACE does
    FileLock,     // shared, each pass under the file lock
  };

  // Rewrites every record's value, generation after generation from
  // `firstGen`, held as `writes` says; `passes` bounds the run (0: until
  // killed).
  [[noreturn]] void writeInChild(Writes writes, int firstGen, int passes, int startedPipe) {
    constexpr uint32_t kRun = 64;
    const bool shared = writes != Writes::Exclusive;
    int status = 1;
    try {
      if (!db::open_in_current_area(path("t.dbf"), shared, false)) _exit(2);
      char c = 1;
      if (write(startedPipe, &c, 1) != 1) _exit(3);
      for (int gen = firstGen; passes == 0 || gen < firstGen + passes; ++gen) {
        bool granted = true;
        if (writes == Writes::FileLock && (!area().lock(xb::rdd::LockKind::File, 0, granted) || !granted)) _exit(4);
        for (uint32_t r = 1; r <= kRecords; ++r) {
          if (writes == Writes::RunLocks && r % kRun == 1 &&
              (!area().lockRun(r, std::min(kRecords, r + kRun - 1), granted) || !granted))
            _exit(4);
          if (!area().goTo(r)) _exit(4);
          if (writes == Writes::RecordLocks && (!area().lock(xb::rdd::LockKind::Record, r, granted) || !granted))
            _exit(5);
          if (!area().putValue(2, Item::integer(gen)) || !area().putValue(3, Item::string(valueFor(r, gen)))) _exit(6);
          if (writes == Writes::RecordLocks && (!area().flush() || !area().unlock(r))) _exit(7);
          if (writes == Writes::RunLocks && (r % kRun == 0 || r == kRecords) && !area().unlock(0)) _exit(7);
          if (writes == Writes::Exclusive && r % 500 == 0 && !area().flush()) _exit(8);
        }
        if (writes == Writes::FileLock && !area().unlock(0)) _exit(7);
      }
      call("LXUSE");
      status = 0;
    } catch (...) {
      status = 9;
    }
    _exit(status);
  }

  // Starts a writer and kills it after `delay` (never, when zero: it then
  // runs `passes` generations to their end). Answers how long it ran.
  std::chrono::microseconds runWriter(Writes writes, int passes, std::chrono::microseconds delay) {
    int firstGen = *std::max_element(generations_.begin(), generations_.end()) + 1;
    return runKilledAfter([&](int started) { writeInChild(writes, firstGen, passes, started); }, delay);
  }

  // Every record reads a whole value of a generation no older than the one
  // it read before; the heap check finds nothing wrong.
  void checkEveryValue(const std::string& when) {
    ASSERT_TRUE(db::open_in_current_area(path("t.dbf"), false, false)) << when;
    ASSERT_EQ(area().recCount(), kRecords) << when;
    int garbled = 0, older = 0;
    std::string first;
    for (uint32_t r = 1; r <= kRecords; ++r) {
      ASSERT_TRUE(area().goTo(r));
      std::string v = area().getValue(3).asString();
      int gen = generationOf(r, v);
      if (gen < 0) {
        if (!garbled++) first = "record " + std::to_string(r) + ": " + hex(v.substr(0, 60));
        continue;
      }
      if (gen < generations_[r]) ++older;
      generations_[r] = gen;
    }
    call("LXUSE");
    EXPECT_EQ(garbled, 0) << when << "; the first " << first;
    EXPECT_EQ(older, 0) << when << ": committed values went back";
    Item found = call("LXMRDD_CHECK_VAR", {xb::str(path("t.dbf")), xb::str("")});
    EXPECT_EQ(found.arrayLen(), 0u) << when << ": " << (found.arrayLen() ? found.asArray()->items[0].asString() : "");
  }

  void killAtRandom(Writes writes, int kills, unsigned seed) {
    makeTable();
    // One run to its end shows how long a run takes; the kills fall within.
    auto whole = runWriter(writes, 2, std::chrono::microseconds(0));
    checkEveryValue("after a whole run");
    std::mt19937 rng(seed);
    std::uniform_int_distribution<long> at(1, std::max<long>(2, whole.count()));
    for (int k = 1; k <= kills && !HasFailure(); ++k) {
      runWriter(writes, 2, std::chrono::microseconds(at(rng)));
      checkEveryValue("after kill " + std::to_string(k));
    }
  }

  std::vector<int> generations_;
};

TEST_F(KilledWriters, ExclusiveWriterKilledAnywhereLeavesOldOrNewValues) { killAtRandom(Writes::Exclusive, 12, 71); }

TEST_F(KilledWriters, SharedWriterKilledAnywhereLeavesOldOrNewValues) { killAtRandom(Writes::RecordLocks, 24, 17); }

// The values of a run of locked records, or of records under the file
// lock, wait in memory and go to the heap together, before the records
// that name them; the slots they leave are marked free together after.
TEST_F(KilledWriters, SharedWriterOfRunsKilledAnywhereLeavesOldOrNewValues) {
  killAtRandom(Writes::RunLocks, 24, 29);
}

TEST_F(KilledWriters, SharedWriterUnderTheFileLockKilledAnywhereLeavesOldOrNewValues) {
  killAtRandom(Writes::FileLock, 24, 37);
}

// A writer that changes the key of every record under the file lock of a
// shared table with its index open, killed at any instant: every record
// but the one being written at that instant is found by its own key, and
// the index holds one key for each record (give or take that one).
class KilledIndexedWriter : public DbTest {
 protected:
  static constexpr uint32_t kRecords = 500;

  static std::string keyFor(uint32_t rec, int gen) {
    char key[16];
    std::snprintf(key, sizeof key, "G%03dR%05u", gen % 1000, rec);
    return key;
  }

  void openIndexed(bool shared) {
    ASSERT_TRUE(db::open_in_current_area(path("t.dbf"), shared, false));
    ASSERT_TRUE(area().orderListAdd(path("t.ntx"), ""));
  }

  void makeTable() {
    ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("KEY,C,10:SEQ,N,8:")}).asInt(), 0);
    ASSERT_TRUE(db::open_in_current_area(path("t.dbf"), false, false));
    for (uint32_t r = 1; r <= kRecords; ++r) {
      ASSERT_TRUE(area().append(true));
      ASSERT_TRUE(area().putValue(1, Item::string(keyFor(r, 0))));
    }
    xb::rdd::OrderCreateInfo oc;
    oc.bag = path("t.ntx");
    oc.keyText = "KEY";
    ASSERT_TRUE(area().orderCreate(oc));
    call("LXUSE");
  }

  // Gives every record a new key under the file lock, generation after
  // generation from `firstGen`, for `passes` generations.
  [[noreturn]] void writeInChild(int firstGen, int passes, int startedPipe) {
    int status = 1;
    try {
      openIndexed(true);
      if (HasFailure()) _exit(2);
      char c = 1;
      if (write(startedPipe, &c, 1) != 1) _exit(3);
      for (int gen = firstGen; gen < firstGen + passes; ++gen) {
        bool granted = false;
        if (!area().lock(xb::rdd::LockKind::File, 0, granted) || !granted) _exit(4);
        for (uint32_t r = 1; r <= kRecords; ++r)
          if (!area().goTo(r) || !area().putValue(1, Item::string(keyFor(r, gen)))) _exit(5);
        if (!area().unlock(0)) _exit(6);
      }
      call("LXUSE");
      status = 0;
    } catch (...) {
      status = 9;
    }
    _exit(status);
  }

  // The records not found by their own key; the index is then built
  // afresh, so that the next kill is judged alone.
  void checkKeys(const std::string& when) {
    openIndexed(false);
    uint32_t astray = 0;
    std::string first;
    for (uint32_t r = 1; r <= kRecords; ++r) {
      ASSERT_TRUE(area().goTo(r));
      const std::string key = area().getValue(1).asString();
      ASSERT_TRUE(area().seek(false, Item::string(key), false));
      if (area().found() && area().recNo() == r) continue;
      if (!astray++) first = "record " + std::to_string(r) + " (" + key + ")";
    }
    const int64_t keys = area().orderInfo(xb::rdd::DBOI_KEYCOUNT, xb::rdd::OrderRef{}, Item()).asInt();
    EXPECT_LE(astray, 1u) << when << ": records not found by their own key, the first " << first;
    EXPECT_LE(std::abs(keys - static_cast<int64_t>(kRecords)), 1) << when << ": keys in the index";
    ASSERT_TRUE(area().orderListRebuild());
    call("LXUSE");
  }

  int gen_ = 0;
};

TEST_F(KilledIndexedWriter, AWriterKilledUnderTheFileLockLeavesTheIndexInStepWithTheRecords) {
  makeTable();
  auto whole = runKilledAfter([&](int started) { writeInChild(gen_ + 1, 2, started); }, std::chrono::microseconds(0));
  gen_ += 2;
  checkKeys("after a whole run");
  std::mt19937 rng(23);
  std::uniform_int_distribution<long> at(1, std::max<long>(2, whole.count()));
  for (int k = 1; k <= 16 && !HasFailure(); ++k) {
    runKilledAfter([&](int started) { writeInChild(gen_ + 1, 2, started); }, std::chrono::microseconds(at(rng)));
    gen_ += 2;
    checkKeys("after kill " + std::to_string(k));
  }
}

// Writers that give random records a new key in each of two indexes, and
// now and then add one, killed at random instants: one or two at a time,
// under the file lock or record locks, committing before or after the
// unlock. After every kill the table opened with both indexes finds each
// record by its own key in each, and each index holds one key a record.
class KilledKeyWriters : public DbTest {
 protected:
  static constexpr uint32_t kRecords = 400;
  static constexpr uint32_t kMostRecords = 1200;  // appends stop there
  static constexpr int kChangesPerPass = 20;

  struct Case {
    const char* what;
    int writers;
    bool fileLock;     // else a record lock for each record changed
    bool commitFirst;  // DBCOMMIT before DBUNLOCK, else after
    int kills;
  };

  // Keys unique to their record: the record number, then the writer's
  // count of its changes.
  static std::string nameFor(uint32_t rec, uint32_t change) {
    char name[24];
    std::snprintf(name, sizeof name, "N%05u-%08u", rec, change);
    return name;
  }
  static Item kFor(uint32_t rec, uint32_t change) { return Item::integer(int64_t{rec} * 10000 + change % 10000); }

  void openIndexed(bool shared) {
    ASSERT_TRUE(db::open_in_current_area(path("n.dbf"), shared, false));
    ASSERT_TRUE(area().orderListAdd(path("n1.ntx"), ""));
    ASSERT_TRUE(area().orderListAdd(path("n2.ntx"), ""));
  }

  void makeTable() {
    ASSERT_GT(call("LXDBCREATE", {xb::str(path("n.dbf")), xb::str("NAME,C,20:K,N,8:TEXT,V,6:")}).asInt(), 0);
    ASSERT_TRUE(db::open_in_current_area(path("n.dbf"), false, false));
    for (uint32_t r = 1; r <= kRecords; ++r) {
      ASSERT_TRUE(area().append(true));
      ASSERT_TRUE(area().putValue(1, Item::string(nameFor(r, 0))) && area().putValue(2, kFor(r, 0)) &&
                  area().putValue(3, Item::string("text of " + std::to_string(r))));
    }
    for (const char* index : {"n1.ntx", "n2.ntx"}) {
      xb::rdd::OrderCreateInfo oc;
      oc.bag = path(index);
      oc.keyText = index[1] == '1' ? "NAME" : "STR(K, 8)";
      ASSERT_TRUE(area().orderCreate(oc));
    }
    call("LXUSE");
  }

  // Writer `writer` changes records until it is killed; with `dieAtWrite`,
  // for one pass that kills it at that write of its files (it closes the
  // table and exits when the pass takes fewer).
  [[noreturn]] void writeInChild(const Case& c, uint32_t writer, unsigned seed, int startedPipe,
                                 long dieAtWrite = 0) {
    int status = 1;
    try {
      // Failures the test found before the fork are not the writer's.
      if (!db::open_in_current_area(path("n.dbf"), true, false) || !area().orderListAdd(path("n1.ntx"), "") ||
          !area().orderListAdd(path("n2.ntx"), ""))
        _exit(2);
      char ch = 1;
      if (write(startedPipe, &ch, 1) != 1) _exit(3);
      if (dieAtWrite) new xb::iotest::DyingFileOps(dieAtWrite);
      std::mt19937 rng(seed);
      // Each writer's own changes: no two writers give a record one key.
      uint32_t change = writer;
      for (int pass = 0; !dieAtWrite || pass < 4; ++pass) {
        bool granted = false;
        if (c.fileLock)
          while (!area().lock(xb::rdd::LockKind::File, 0, granted) || !granted) usleep(200);
        const uint32_t records = area().recCount();
        for (int i = 0; i < kChangesPerPass; ++i) {
          const uint32_t r = 1 + rng() % records;
          if (!c.fileLock && (!area().lock(xb::rdd::LockKind::Record, r, granted) || !granted)) continue;
          change += c.writers;
          if (!area().goTo(r) || !area().putValue(1, Item::string(nameFor(r, change))) ||
              !area().putValue(2, kFor(r, change)))
            _exit(4);
        }
        if (pass % 4 == 3 && records < kMostRecords) {
          change += c.writers;
          if (!area().append(!c.fileLock)) _exit(5);
          const uint32_t r = area().recNo();
          if (!area().putValue(1, Item::string(nameFor(r, change))) || !area().putValue(2, kFor(r, change)) ||
              !area().putValue(3, Item::string("added")))
            _exit(6);
        }
        const bool ok = c.commitFirst ? area().flush() && area().unlock(0) : area().unlock(0) && area().flush();
        if (!ok) _exit(7);
      }
      call("LXUSE");
      status = 0;
    } catch (...) {
      status = 9;
    }
    _exit(status);
  }

  // Whether the current order finds record `rec` by `key`: among the
  // records of that key (those an append killed before its values leaves
  // blank share one).
  bool foundByKey(uint32_t rec, const Item& key) {
    if (!area().seek(false, key, false) || !area().found()) return false;
    while (area().recNo() != rec) {
      if (!area().skip(1) || area().eof()) return false;
      const Item next = area().orderInfo(xb::rdd::DBOI_KEYVAL, xb::rdd::OrderRef{}, Item());
      if (!next.isString() || next.asString() != key.asString()) return false;
    }
    return true;
  }

  // Opens the table with both indexes as a user would: the records not
  // found by their own key in each index, and those the keys of the index
  // do not number one a record.
  void checkKeys(const std::string& when, int& killsLeavingIndexesOut) {
    openIndexed(true);
    const uint32_t records = area().recCount();
    std::string found;
    for (int order = 1; order <= 2; ++order) {
      ASSERT_TRUE(area().orderListFocus(xb::rdd::OrderRef{Item::integer(order), ""}));
      uint32_t missed = 0;
      std::string first;
      for (uint32_t r = 1; r <= records; ++r) {
        ASSERT_TRUE(area().goTo(r));
        const Item key = area().orderInfo(xb::rdd::DBOI_KEYVAL, xb::rdd::OrderRef{}, Item());
        if (foundByKey(r, key)) continue;
        if (!missed++) first = ", the first record " + std::to_string(r) + " (" + key.asString() + ")";
      }
      const int64_t keys = area().orderInfo(xb::rdd::DBOI_KEYCOUNT, xb::rdd::OrderRef{}, Item()).asInt();
      if (missed || keys != records)
        found += " index " + std::to_string(order) + ": " + std::to_string(missed) + " records not found by their key" +
                 first + ", " + std::to_string(keys) + " keys for " + std::to_string(records) + " records;";
    }
    call("LXUSE");
    if (!found.empty()) {
      ++killsLeavingIndexesOut;
      ADD_FAILURE() << when << ":" << found;
    }
  }

  void killAtRandom(const Case& c, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<long> delay(5'000, 80'000);
    int out = 0;
    for (int k = 1; k <= c.kills; ++k) {
      std::vector<pid_t> pids;
      for (int w = 0; w < c.writers; ++w) {
        const unsigned writerSeed = rng();
        pids.push_back(
            startChild([&](int started) { writeInChild(c, static_cast<uint32_t>(w), writerSeed, started); }));
      }
      for (pid_t pid : pids) killAfter(pid, std::chrono::microseconds(delay(rng) / c.writers));
      for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << c.what << ", kill " << k << ": a writer stopped by itself, status "
                                         << WEXITSTATUS(status);
      }
      checkKeys(std::string(c.what) + ", kill " + std::to_string(k), out);
    }
    EXPECT_EQ(out, 0) << c.what << ": kills that left an index out of step with the table, of " << c.kills;
  }
};

TEST_F(KilledKeyWriters, EveryRecordIsFoundByItsOwnKeysAfterEachKill) {
  const Case cases[] = {
      {"one writer under the file lock, committing first", 1, true, true, 20},
      {"one writer under the file lock, committing after the unlock", 1, true, false, 20},
      {"one writer under record locks, committing first", 1, false, true, 20},
      {"one writer under record locks, committing after the unlock", 1, false, false, 20},
      {"two writers under the file lock", 2, true, true, 15},
      {"two writers under record locks", 2, false, false, 15},
  };
  unsigned seed = 41;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path());
    makeTable();
    killAtRandom(c, seed++);
  }
}

// The same writer's passes, one of which adds a record, killed at each of
// their writes in turn.
TEST_F(KilledKeyWriters, AWriterKilledAtEachOfItsWritesLeavesEveryRecordFoundByItsKeys) {
  makeTable();
  const Case c{"under the file lock", 1, true, true, 0};
  int out = 0;
  long n = 1;
  for (;; ++n) {
    const pid_t pid = startChild([&](int started) { writeInChild(c, 0, 7, started, n); });
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0) << "write " << n;
      break;
    }
    checkKeys("killed at write " + std::to_string(n), out);
  }
  EXPECT_EQ(out, 0) << "kills that left an index out of step with the table, of " << n - 1;
  EXPECT_GT(n, 50) << "writes of the passes";
}

// PACK and ZAP of the table opened exclusively with both indexes, killed
// at each of their file calls in turn (the switch of the table's file and
// each index's rebuild among them), then records added: every record is
// found by its own keys afterwards.
TEST_F(KilledKeyWriters, APackOrZapKilledAtEachFileCallLeavesEveryRecordFoundByItsKeys) {
  for (const bool zap : {false, true}) {
    SCOPED_TRACE(zap ? "ZAP" : "PACK");
    int out = 0;
    long n = 1;
    for (;; ++n) {
      for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path());
      makeTable();
      const pid_t pid = startChild([&](int started) {
        if (!db::open_in_current_area(path("n.dbf"), false, false) || !area().orderListAdd(path("n1.ntx"), "") ||
            !area().orderListAdd(path("n2.ntx"), ""))
          _exit(2);
        for (uint32_t r = 3; r <= kRecords; r += 7)
          if (!area().goTo(r) || !area().deleteRec()) _exit(3);
        char ch = 1;
        if (write(started, &ch, 1) != 1) _exit(3);
        new xb::iotest::DyingFileOps(n);
        if (!(zap ? area().zap() : area().pack())) _exit(4);
        for (uint32_t change = 1; change <= 3; ++change) {
          if (!area().append(false)) _exit(5);
          const uint32_t r = area().recNo();
          if (!area().putValue(1, Item::string(nameFor(r, change))) || !area().putValue(2, kFor(r, change)))
            _exit(6);
        }
        call("LXUSE");
        _exit(0);
      });
      int status = 0;
      waitpid(pid, &status, 0);
      if (WIFEXITED(status)) {
        ASSERT_EQ(WEXITSTATUS(status), 0) << "file call " << n;
        checkKeys("run to its end", out);
        break;
      }
      checkKeys("killed at file call " + std::to_string(n), out);
    }
    EXPECT_EQ(out, 0) << "kills that left an index out of step with the table, of " << n - 1;
    EXPECT_GT(n, 10) << "file calls";
  }
}

// Dies at the nth rename, the other file calls pass.
class DyingAtRename : public xb::io::FileOps {
 public:
  explicit DyingAtRename(long dieAt) : dieAt_(dieAt) { xb::io::setOps(this); }
  int rename(const char* from, const char* to) override {
    if (++renames_ == dieAt_) ::raise(SIGKILL);
    return FileOps::rename(from, to);
  }

 private:
  long dieAt_;
  long renames_ = 0;
};

// LXMRDD_VARPACK killed at each of its file calls in turn (the steps of the
// switch of table, heap and memo among them), and at random instants of a
// larger pack: the table opens afterwards with every value it held, the
// pack runs again, and no work file outlives the packs.
class KilledPack : public DbTest {
 protected:
  void makeTable(uint32_t records) {
    ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("NAME,C,10:TEXT,V,6:NOTE,M,10:")}).asInt(), 0);
    ASSERT_TRUE(db::open_in_current_area(path("t.dbf"), false, false));
    for (uint32_t r = 1; r <= records; ++r) {
      ASSERT_TRUE(area().append(true));
      ASSERT_TRUE(area().putValue(2, Item::string(valueFor(r, 0))));
      ASSERT_TRUE(area().putValue(3, Item::string("note " + std::to_string(r))));
    }
    // Values that move leave freed slots for the pack to drop.
    for (uint32_t r = 1; r <= records; r += 3) {
      ASSERT_TRUE(area().goTo(r));
      ASSERT_TRUE(area().putValue(2, Item::string(valueFor(r, 1))));
    }
    call("LXUSE");
    records_ = records;
  }

  // Packs in a child, killed at its `dieAt`th file call (0: never) or
  // rename (`atRename`), or after `delay`. Answers whether the pack ran
  // to its end.
  bool packInChild(long dieAt, std::chrono::microseconds delay, bool atRename = false) {
    pid_t pid = fork();
    if (pid == 0) {
      int status = 1;
      try {
        std::unique_ptr<xb::io::FileOps> dying;
        if (dieAt > 0 && atRename) dying = std::make_unique<DyingAtRename>(dieAt);
        else if (dieAt > 0) dying = std::make_unique<xb::iotest::DyingFileOps>(dieAt);
        if (db::open_in_current_area(path("t.dbf"), false, false)) {
          call("LXMRDD_VARPACK");
          call("LXUSE");
          status = 0;
        }
      } catch (...) {
        status = 2;
      }
      _exit(status);
    }
    if (delay.count() > 0) killAfter(pid, delay);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status)) return false;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return true;
  }

  void checkTable(const std::string& when) {
    ASSERT_TRUE(db::open_in_current_area(path("t.dbf"), false, false)) << when;
    EXPECT_FALSE(exists(".t.dbf.lxswitch")) << when;
    ASSERT_EQ(area().recCount(), records_) << when;
    for (uint32_t r = 1; r <= records_; ++r) {
      ASSERT_TRUE(area().goTo(r));
      ASSERT_EQ(area().getValue(2).asString(), valueFor(r, r % 3 == 1 ? 1 : 0)) << when << ", record " << r;
      ASSERT_EQ(area().getValue(3).asString(), "note " + std::to_string(r)) << when << ", record " << r;
    }
    call("LXUSE");
    Item found = call("LXMRDD_CHECK_VAR", {xb::str(path("t.dbf")), xb::str("")});
    EXPECT_EQ(found.arrayLen(), 0u) << when;
  }

  // The work folders and links of backups being kept in the table's folder.
  std::vector<std::string> workFiles() const {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      std::string name = e.path().filename().string();
      if (name.rfind(".lxwork-", 0) == 0 || name.rfind(".lxbak", 0) == 0) found.push_back(name);
    }
    return found;
  }

  uint32_t records_ = 0;
};

TEST_F(KilledPack, APackKilledAtAnyFileCallLeavesTheTableWhole) {
  makeTable(300);
  for (long n = 1;; ++n) {
    ASSERT_LT(n, 5000) << "the pack never ends";
    bool ended = packInChild(n, std::chrono::microseconds(0));
    checkTable((ended ? "after the pack that ended, at call " : "killed at call ") + std::to_string(n));
    if (HasFailure() || ended) break;
  }
  // The last pack removed the work files the killed ones left.
  EXPECT_EQ(workFiles(), std::vector<std::string>{});
}

// A pack killed at each rename in turn, its journal (when it left one)
// then removed by hand: the table opens with every value it held, or is
// refused because the heap or memo file is no longer its own; it is never
// read beside them.
TEST_F(KilledPack, AJournalRemovedByHandNeverPairsTheTableWithAnotherHeap) {
  int refused = 0;
  for (long n = 1;; ++n) {
    ASSERT_LT(n, 100) << "the pack never ends";
    SCOPED_TRACE("killed at rename " + std::to_string(n));
    areas().closeAll();
    for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path());
    makeTable(60);
    const bool ended = packInChild(n, std::chrono::microseconds(0), true);
    std::filesystem::remove(path(".t.dbf.lxswitch"));
    xb::Ref<xb::ErrorObj> e = errorOf([&] { db::open_in_current_area(path("t.dbf"), false, false); });
    if (e) {
      EXPECT_NE(e->description.find("not belong to the table"), std::string::npos) << e->description;
      ++refused;
      continue;
    }
    call("LXUSE");
    checkTable("");
    if (HasFailure() || ended) break;
  }
  EXPECT_GT(refused, 0);
}

TEST_F(KilledPack, APackKilledAtRandomLeavesTheTableWhole) {
  makeTable(20000);
  auto from = std::chrono::steady_clock::now();
  ASSERT_TRUE(packInChild(0, std::chrono::microseconds(0)));
  long whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - from).count();
  std::mt19937 rng(5);
  std::uniform_int_distribution<long> at(1, std::max<long>(2, whole));
  for (int k = 1; k <= 8 && !HasFailure(); ++k) {
    packInChild(0, std::chrono::microseconds(at(rng)));
    checkTable("after kill " + std::to_string(k));
  }
}

// SORT killed at each of its file calls in turn (the switch of the sorted
// copy's table, memo and heap files into the target's places among them),
// onto the table itself and onto another table: the target opens
// afterwards as its former table or as the sorted one, each record with
// its own memo and V values, never the one table beside the other's memo
// or heap file.
class KilledSort : public AssistTest {
 protected:
  // NAME C (falling, so that the sort moves every memo), TEXT V, NOTE M.
  void makeNames(const std::string& file, const std::string& prefix, int records) {
    std::vector<std::vector<Item>> rows;
    for (int i = records; i >= 1; --i) {
      std::string name = prefix + std::to_string(100 + i);
      rows.push_back({xb::str(name), xb::str("text " + name), xb::str("note " + name)});
    }
    makeTable(file, "NAME,C,10:TEXT,V,6:NOTE,M,10:", rows);
    call("LXUSE");
  }
  // The names of the table in record order; each record's values must be
  // its own.
  Strings wholeNames(const std::string& file) {
    openTable(file);
    Strings names = column(1), texts = column(2), notes = column(3);
    call("LXUSE");
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(texts[i], "text " + names[i]) << "record " << i + 1;
      EXPECT_EQ(notes[i], "note " + names[i]) << "record " << i + 1;
    }
    return names;
  }
};

TEST_F(KilledSort, ASortKilledAtAnyFileCallLeavesTheTargetWhole) {
  for (const std::string target : {"t", "other"}) {
    for (long n = 1;; ++n) {
      ASSERT_LT(n, 2000) << "the sort never ends";
      SCOPED_TRACE("onto " + target + ", killed at call " + std::to_string(n));
      for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path());
      makeNames("t.dbf", "n", 20);
      makeNames("other.dbf", "o", 3);
      const Strings before = wholeNames(target + ".dbf");
      Strings sorted = wholeNames("t.dbf");
      std::sort(sorted.begin(), sorted.end());
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        int status = 1;
        try {
          openTable("t.dbf");
          if (call("INDEX", {xb::str(path(target + ".ntx")), xb::str("NAME")}).asLogical()) {
            xb::iotest::DyingFileOps dying(n);
            if (str("SORT", {xb::str(target)}) == path(target + ".dbf")) status = 0;
          }
        } catch (...) {
          status = 2;
        }
        _exit(status);
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      const bool ended = WIFEXITED(status);
      ASSERT_TRUE(ended ? WEXITSTATUS(status) == 0 : WIFSIGNALED(status)) << status;
      const Strings after = wholeNames(target + ".dbf");
      EXPECT_TRUE(after == before || after == sorted) << "neither the former table nor the sorted one";
      EXPECT_FALSE(exists("." + target + ".dbf.lxswitch"));
      if (HasFailure() || ended) break;
    }
  }
}

// A sort onto a table whose former replacement was killed in the middle of
// its switch, run before anything opened that table: the pending switch is
// settled first, as the next open would, and the sort replaces the table
// (it failed without a word, the pending journal refusing a new switch).
TEST_F(KilledSort, ASortOntoATableWhoseSwitchAKillLeftPendingSettlesItAndSorts) {
  bool pendingMet = false;
  for (long n = 1;; ++n) {
    ASSERT_LT(n, 50) << "the sort never ends";
    SCOPED_TRACE("killed at rename " + std::to_string(n));
    for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path());
    makeNames("t.dbf", "n", 20);
    makeNames("other.dbf", "o", 3);
    Strings sorted = wholeNames("t.dbf");
    std::sort(sorted.begin(), sorted.end());
    auto sortOntoOther = [&] {
      openTable("t.dbf");
      return call("INDEX", {xb::str(path("other.ntx")), xb::str("NAME")}).asLogical() &&
             str("SORT", {xb::str("other")}) == path("other.dbf");
    };
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int status = 1;
      try {
        DyingAtRename dying(n);
        if (sortOntoOther()) status = 0;
      } catch (...) {
        status = 2;
      }
      _exit(status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0);
      break;
    }
    pendingMet = pendingMet || exists(".other.dbf.lxswitch");
    call("LXUSE");
    EXPECT_TRUE(sortOntoOther());
    call("LXUSE");
    EXPECT_EQ(wholeNames("other.dbf"), sorted);
    EXPECT_FALSE(exists(".other.dbf.lxswitch"));
    if (HasFailure()) break;
  }
  EXPECT_TRUE(pendingMet);
}

// A sort of a table onto itself killed at each of its renames, the table
// then opened through the plain driver (as a script may, with DBFNTX): the
// pending switch is settled by that open too, so each record reads its own
// memo, never the sorted memo file's value at its former place.
TEST_F(KilledSort, AnOpenThroughThePlainDriverSettlesASwitchAKillLeftPending) {
  for (long n = 1;; ++n) {
    ASSERT_LT(n, 50) << "the sort never ends";
    SCOPED_TRACE("killed at rename " + std::to_string(n));
    for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path());
    makeNames("t.dbf", "n", 20);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      DyingAtRename dying(n);
      openTable("t.dbf");
      const bool sorted = call("INDEX", {xb::str(path("t.ntx")), xb::str("NAME")}).asLogical() &&
                          str("SORT", {xb::str("t")}) == path("t.dbf");
      _exit(sorted ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    eval("DBUSEAREA(.T., 'DBFNTX', '" + path("t.dbf") + "')");
    const Strings names = column(1), notes = column(3);
    call("DBCLOSEAREA");
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(notes[i], "note " + names[i]) << "record " << i + 1;
    EXPECT_FALSE(exists(".t.dbf.lxswitch"));
    if (HasFailure() || WIFEXITED(status)) break;
  }
}

}  // namespace
}  // namespace lexmere::dbtest
