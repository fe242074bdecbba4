// LXREPLACE under record locks, with its change log, against a record that
// a second process holds; LXRECORDDELETE's lock; REPLACE's runs of locked
// records, written back while held.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "dblayer_test_env.h"
#include "failing_file_ops.h"
#include "runtime/core/host.h"
#include "runtime/rdd/dbf_area.h"
#include "shell/shell_functions.h"

namespace lexmere::dbtest {
namespace {

// A second process that holds the lock of one record of a table until it
// is told to let go.
class RecordHolder {
 public:
  RecordHolder(const std::string& table, uint32_t rec) {
    if (::pipe(toChild_) != 0 || ::pipe(toParent_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      int fd = ::open(table.c_str(), O_RDWR);
      struct flock fl {};
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      fl.l_start = static_cast<off_t>(xb::rdd::DbfArea::kLockBase + rec);
      fl.l_len = 1;
      char held = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 'L' : 'F';
      (void)!::write(toParent_[1], &held, 1);
      char c;
      (void)!::read(toChild_[0], &c, 1);
      ::_exit(0);
    }
    char c = 0;
    held_ = pid_ > 0 && ::read(toParent_[0], &c, 1) == 1 && c == 'L';
  }
  ~RecordHolder() { release(); }
  bool held() const { return held_; }
  void release() {
    if (pid_ <= 0) return;
    (void)!::write(toChild_[1], "x", 1);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    for (int fd : {toChild_[0], toChild_[1], toParent_[0], toParent_[1]}) ::close(fd);
  }

 private:
  int toChild_[2] = {-1, -1};
  int toParent_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool held_ = false;
};

class LockedReplace : public DbLayerTest {
 protected:
  // A record left out is told through LXMESSAGE, a shell function.
  void SetUp() override {
    DbLayerTest::SetUp();
    static const bool once = [] {
      shell::register_shell_functions();
      return true;
    }();
    (void)once;
  }
  std::string logText() const {
    std::string text;
    if (std::filesystem::exists(path("logs")))
      for (const auto& e : std::filesystem::directory_iterator(path("logs"))) text += readFile("logs/" + e.path().filename().string());
    return text;
  }

  // Starts a process that reads `table` without locks, pass after pass,
  // until stopReader() and one pass more then; `pass(replacing, status)`
  // reads the records once and sets the process's exit status.
  void startReader(const std::string& table, const std::function<void(bool replacing, int& status)>& pass) {
    ASSERT_EQ(pipe(readerDone_), 0);
    reader_ = fork();
    ASSERT_GE(reader_, 0);
    if (reader_ > 0) {
      close(readerDone_[0]);
      return;
    }
    alarm(60);
    close(readerDone_[1]);
    int status = 0;
    try {
      areas().select(2);
      if (!xb::rdd::useArea(false, "", table, "", true, true)) _exit(3);
      for (bool replacing = true; replacing;) {
        pollfd p{readerDone_[0], POLLIN, 0};
        replacing = poll(&p, 1, 0) == 0;  // one pass more once REPLACE has returned
        pass(replacing, status);
      }
    } catch (...) {
      status = 4;
    }
    _exit(status);
  }
  // Tells the reader that REPLACE has returned; answers its exit status
  // (-1: it did not exit).
  int stopReader() {
    close(readerDone_[1]);
    int status = 0;
    if (waitpid(reader_, &status, 0) != reader_ || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

 private:
  int readerDone_[2] = {-1, -1};
  pid_t reader_ = -1;
};

TEST_F(LockedReplace, ARecordAnotherProcessHoldsIsNotWritten) {
  std::filesystem::create_directory(path("logs"));
  makeTable(3);
  xb::ScriptedHost host;
  host.gui = true;
  xb::HostScope scope(host);
  eval("CACHEING(.T.)");
  eval("DBGOTO(2)");
  std::string table = readFile("words.dbf"), heap = readFile("words.var");
  {
    RecordHolder other(path("words.dbf"), 2);
    ASSERT_TRUE(other.held());
    EXPECT_FALSE(eval("LXREPLACE('TEXT', 'changed', 'extra')").asLogical());
    EXPECT_FALSE(eval("LXRECORDDELETE()").asLogical());
    EXPECT_NE(logText().find("ERROR: Record in use by another process!"), std::string::npos) << logText();
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].text, "Record in use by other process!");
    EXPECT_EQ(host.shown[0].title, "Error");
    EXPECT_EQ(readFile("words.dbf"), table);
    EXPECT_EQ(readFile("words.var"), heap);
    EXPECT_EQ(eval("LEN(CACHE())").asInt(), 0);
    EXPECT_FALSE(eval("DELETED()").asLogical());
    // Another record is free.
    eval("DBGOTO(3)");
    EXPECT_TRUE(eval("LXREPLACE(1, 'three')").asLogical());
    eval("DBGOTO(2)");
  }
  // Without a window system the refusal is only logged.
  host.gui = false;
  {
    RecordHolder other(path("words.dbf"), 2);
    ASSERT_TRUE(other.held());
    EXPECT_FALSE(eval("LXREPLACE(5, 'changed')").asLogical());
    EXPECT_EQ(host.shown.size(), 1u);
  }
  EXPECT_EQ(eval("LXFIELDGET(5)").asString(), textOf(2));
  ASSERT_TRUE(eval("LXREPLACE('TEXT', 'changed', 'extra')").asLogical());
  EXPECT_EQ(eval("LXFIELDGET(5)").asString(), "changed");
  // The change log: {record, field name, value, extra}, numbers named.
  xb::Item log = eval("CACHE()");
  ASSERT_EQ(log.arrayLen(), 2u);
  EXPECT_EQ(eval("CACHE()[1][2] + CACHE()[2][2] + CACHE()[2][3] + CACHE()[2][4]").asString(), "NAMETEXTchangedextra");
  EXPECT_EQ(eval("CACHE()[2][1]").asInt(), 2);
  EXPECT_EQ(eval("LEN(CACHE(NIL))").asInt(), 0);
  // The locks are released after the write.
  EXPECT_TRUE(area().lockList().empty());
  EXPECT_TRUE(eval("LXRECORDDELETE()").asLogical());
  EXPECT_TRUE(eval("DELETED()").asLogical());
  eval("CACHEING(.F.)");
}

// REPLACE locks the records of a shared table a run at a time; where
// another process holds one record of a run, the run's records are locked
// one by one, so that only the held record is left out (and reported).
TEST_F(LockedReplace, ReplaceLeavesOutOnlyTheRecordAnotherProcessHolds) {
  std::filesystem::create_directory(path("logs"));
  makeTable(5);
  xb::ScriptedHost host;
  xb::HostScope scope(host);
  {
    RecordHolder other(path("words.dbf"), 3);
    ASSERT_TRUE(other.held());
    eval("REPLACE('TEXT', 'ALL', '', .F., \"'new'\")");
  }
  EXPECT_NE(logText().find("ERROR: Record in use by another process!"), std::string::npos) << logText();
  for (int rec = 1; rec <= 5; ++rec) {
    eval("DBGOTO(" + std::to_string(rec) + ")");
    EXPECT_EQ(eval("LXFIELDGET(5)").asString(), rec == 3 ? textOf(3) : "new") << "record " << rec;
  }
}

// REPLACE ALL on a shared table writes the records of each run it holds
// in one write, before the run's locks go. Another process reading all the
// while without locks gets only whole records, and every new value once
// REPLACE has returned.
TEST_F(LockedReplace, ReplaceAllWritesEachRunOnceAndReadersGetWholeRecords) {
  constexpr uint32_t kRecords = 3000;
  constexpr long kPasses = 4;
  constexpr long kStep = 1111111;  // a step that changes most digits
  const std::string table = path("n.dbf");
  eval("LXDBCREATE('" + table + "', 'NUM,N,10:')");
  eval("LXUSE('" + table + "', '', 1, .T.)");
  for (uint32_t r = 1; r <= kRecords; ++r) {
    eval("DBAPPEND()");
    ASSERT_TRUE(area().putValue(1, xb::num(r)));
  }
  eval("LXUSE()");
  eval("LXUSE('" + table + "', 1)");
  const auto headerSize = static_cast<uint64_t>(area().info(xb::rdd::DBI_GETHEADERSIZE, xb::Item()).asInt());

  startReader(table, [&](bool replacing, int& status) {
    // A record that reads half written is read again a moment later: a
    // writer the system stopped in the middle of copying a record into
    // the file can show two agreeing reads of it half copied, which no
    // unlocked reader can tell; a record that stays half written was
    // written so.
    auto steps = [&](uint32_t r) {
      if (!area().goTo(r)) _exit(5);
      return static_cast<long>(area().getValue(1).asInt()) - static_cast<long>(r);
    };
    auto whole = [](long v) { return v % kStep == 0 && v / kStep >= 0 && v / kStep <= kPasses; };
    for (uint32_t r = 1; r <= kRecords; ++r) {
      long v = steps(r);
      if (!whole(v)) {
        usleep(20000);
        v = steps(r);
      }
      if (!whole(v)) status = 1;
      else if (!replacing && v / kStep != kPasses && status == 0) status = 2;
    }
  });
  long writes = 0;
  {
    xb::ScriptedHost quiet;  // REPLACE shows its field list in a box
    xb::HostScope scope(quiet);
    xb::iotest::CountedWrites counted(table, headerSize, headerSize + kRecords * 11);
    for (long p = 0; p < kPasses; ++p)
      EXPECT_TRUE(eval("REPLACE('NUM', 'ALL', '', .F., 'NUM + " + std::to_string(kStep) + "')").asLogical());
    writes = counted.count();
  }
  EXPECT_EQ(stopReader(), 0) << "1: a record read half written; 2: a new value missed after REPLACE";
  // A run is 64 records; the first of a REPLACE may take two writes.
  EXPECT_LE(writes, kPasses * (kRecords / 64 + 2));
}

// REPLACE ALL of a V field on a shared table writes the values of each run
// it holds in one write to the heap, and marks the slots they leave free
// in one more (two writes a record before). Another process reading all
// the while without locks gets only whole values, each one the record
// held, and every new value once REPLACE has returned.
TEST_F(LockedReplace, ReplaceAllOfHeapValuesWritesEachRunsValuesOnceAndReadersGetWholeValues) {
  constexpr uint32_t kRecords = 3000;
  constexpr size_t kPasses = 4;
  const std::string table = path("v.dbf");
  auto first = [](uint32_t r) { return "R" + std::to_string(r) + ":" + std::string(r % 50, 'a'); };
  eval("LXDBCREATE('" + table + "', 'NUM,N,10:TEXT,V,6:')");
  eval("LXUSE('" + table + "', '', 1, .T.)");
  for (uint32_t r = 1; r <= kRecords; ++r) {
    eval("DBAPPEND()");
    ASSERT_TRUE(area().putValue(1, xb::num(r)));
    ASSERT_TRUE(area().putValue(2, xb::str(first(r))));
  }
  eval("LXUSE()");
  eval("LXUSE('" + table + "', 1)");

  startReader(table, [&](bool replacing, int& status) {
    for (uint32_t r = 1; r <= kRecords; ++r) {
      if (!area().goTo(r)) _exit(5);
      // The number is read first: the value is the one the record held
      // when it was read.
      const auto num = static_cast<uint32_t>(area().getValue(1).asInt());
      const std::string v = area().getValue(2).asString();
      const size_t head = first(num).size();
      const bool whole = num == r && v.compare(0, head, first(r)) == 0 && v.size() - head <= kPasses &&
                         v.find_first_not_of('+', head) == std::string::npos;
      if (!whole) status = 1;
      else if (!replacing && v.size() - head != kPasses && status == 0) status = 2;
    }
  });
  long writes = 0;
  {
    xb::ScriptedHost quiet;  // REPLACE shows its field list in a box
    xb::HostScope scope(quiet);
    xb::iotest::CountedWrites counted(path("v.var"), 0, UINT64_MAX);
    for (size_t p = 0; p < kPasses; ++p)
      EXPECT_TRUE(eval("REPLACE('TEXT', 'ALL', '', .F., \"TEXT + '+'\")").asLogical());
    writes = counted.count();
  }
  EXPECT_EQ(stopReader(), 0) << "1: a value read half written or not the record's; 2: a new value missed";
  // A run is 64 records: its values in one write, its freed slots, which
  // lie end to end, in another; the first run of a REPLACE may be split.
  EXPECT_LE(writes, static_cast<long>(kPasses * 2 * (kRecords / 64 + 2)));
  eval("LXUSE('" + table + "', 1)");
  for (uint32_t r = 1; r <= kRecords; r += 997) {
    area().goTo(r);
    EXPECT_EQ(area().getValue(2).asString(), first(r) + std::string(kPasses, '+')) << r;
  }
  eval("LXUSE()");
  EXPECT_EQ(eval("LXMRDD_CHECK_VAR('" + table + "', '')").arrayLen(), 0u);
}

}  // namespace
}  // namespace lexmere::dbtest
