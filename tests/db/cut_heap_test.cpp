// A heap file that another program cuts short while a process has its table
// open shared (a copy over the file, a restore by another tool): the
// process reads its values through a map of the heap, and a read of a page
// the file no longer has must not end it. Each value reads right or fails
// with the corruption error, never as other bytes; the process goes on and
// reads every value again once the file is restored. LXMRDD_CHECK_VAR
// names the values the cut took.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "db_test_env.h"

namespace lexmere::dbtest {
namespace {

using xb::Item;

constexpr int kRecords = 2000;

std::string valueOf(int rec) { return "value " + std::to_string(rec) + " " + std::string(rec * 7 % 200, 'x'); }

class CutHeap : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("KEY,N,6:TEXT,V,6:")}).asInt(), 0);
    ASSERT_TRUE(xb::rdd::useArea(false, "", path("t.dbf"), "T", false, false));
    for (int rec = 1; rec <= kRecords; ++rec)
      ASSERT_TRUE(area().append(true) && area().putValue(1, Item::integer(rec)) &&
                  area().putValue(2, Item::string(valueOf(rec))));
    areas().closeAll();
    heap_ = readFile("t.var");
  }

  // Reads every value of the open table: "right wrong cut" counts.
  static std::string readAll() {
    int right = 0, wrong = 0, cut = 0;
    for (int rec = 1; rec <= kRecords; ++rec) {
      xb::Ref<xb::ErrorObj> e;
      std::string value;
      e = errorOf([&] {
        area().goTo(static_cast<uint32_t>(rec));
        value = std::string(area().getValue(2).asString());
      });
      if (e && e->genCode == xb::EG_CORRUPTION && e->description.find("cut short") != std::string::npos)
        ++cut;
      else if (!e && value == valueOf(rec))
        ++right;
      else
        ++wrong;
    }
    return std::to_string(right) + " " + std::to_string(wrong) + " " + std::to_string(cut);
  }

  std::string heap_;
};

TEST_F(CutHeap, ReaderReportsTheCutAndGoesOnOnceRestored) {
  // The child reports what it read after each of the parent's steps.
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(toChild[1]);
    close(toParent[0]);
    int status = 0;
    try {
      if (!xb::rdd::useArea(false, "", path("t.dbf"), "T", true, false)) _exit(3);
      char step;
      do {
        std::string report = readAll() + "\n";
        if (write(toParent[1], report.data(), report.size()) != static_cast<ssize_t>(report.size())) _exit(4);
      } while (read(toChild[0], &step, 1) == 1);
      areas().closeAll();
    } catch (...) {
      status = 5;
    }
    _exit(status);
  }
  close(toChild[0]);
  close(toParent[1]);
  // However the test ends, the child gets no more steps and is waited for
  // (a step to a child that died is refused, not a signal).
  signal(SIGPIPE, SIG_IGN);
  struct Child {
    pid_t pid;
    int steps;
    int status = -1;
    void end() {
      if (steps < 0) return;
      close(steps);
      steps = -1;
      waitpid(pid, &status, 0);
    }
    ~Child() { end(); }
  } child{pid, toChild[1]};
  std::unique_ptr<FILE, int (*)(FILE*)> reports(fdopen(toParent[0], "r"), fclose);
  auto nextReport = [&] {
    char line[64] = {};
    if (!std::fgets(line, sizeof line, reports.get())) return std::string("none");
    return std::string(line, std::strlen(line) - 1);
  };
  auto step = [&] { ASSERT_EQ(write(child.steps, "s", 1), 1); };

  EXPECT_EQ(nextReport(), std::to_string(kRecords) + " 0 0");
  // Cut at an odd size: the page that holds the new end shows zeros past
  // it, the pages after it fault.
  const size_t half = heap_.size() / 2 | 1;
  ASSERT_EQ(::truncate(path("t.var").c_str(), static_cast<off_t>(half)), 0);
  step();
  std::string afterHalf = nextReport();
  int right = 0, wrong = -1, cut = 0;
  ASSERT_EQ(std::sscanf(afterHalf.c_str(), "%d %d %d", &right, &wrong, &cut), 3) << afterHalf;
  EXPECT_EQ(wrong, 0) << afterHalf;
  EXPECT_GT(right, kRecords / 3) << afterHalf;
  EXPECT_GT(cut, kRecords / 3) << afterHalf;
  EXPECT_EQ(right + cut, kRecords);

  ASSERT_EQ(::truncate(path("t.var").c_str(), 0), 0);
  step();
  EXPECT_EQ(nextReport(), "0 0 " + std::to_string(kRecords));

  writeFile("t.var", heap_);  // another tool puts the file back
  step();
  EXPECT_EQ(nextReport(), std::to_string(kRecords) + " 0 0");

  child.end();
  ASSERT_TRUE(WIFEXITED(child.status)) << "the reader died of signal " << WTERMSIG(child.status);
  EXPECT_EQ(WEXITSTATUS(child.status), 0);

  // A later open reads every value.
  ASSERT_TRUE(xb::rdd::useArea(false, "", path("t.dbf"), "T", true, false));
  EXPECT_EQ(readAll(), std::to_string(kRecords) + " 0 0");
}

TEST_F(CutHeap, CheckNamesTheValuesPastTheEnd) {
  auto check = [&] {
    std::vector<std::string> out;
    Item found = call("LXMRDD_CHECK_VAR", {xb::str(path("t.dbf")), xb::str(path("t.var"))});
    for (const Item& m : found.asArray()->items) out.push_back(std::string(m.asString()));
    return out;
  };
  EXPECT_TRUE(check().empty());
  // The last value loses its last bytes.
  ASSERT_EQ(::truncate(path("t.var").c_str(), static_cast<off_t>(heap_.size() - 10)), 0);
  char want[128];
  std::snprintf(want, sizeof want, "Record %d field offset 7: the value at var offset 0x%x lies past the end of the heap",
                kRecords, static_cast<unsigned>(heap_.size() - valueOf(kRecords).size() - 5));
  EXPECT_EQ(check(), std::vector<std::string>{want});
  ASSERT_EQ(::truncate(path("t.var").c_str(), 0), 0);
  EXPECT_EQ(check().size(), static_cast<size_t>(kRecords));
}

// Another program cuts a table's memo or heap file to half and puts it
// back, again and again, while a process opens the shared table and reads
// it without locks: each value reads right or fails with the corruption
// error, never as an empty or shorter value.
class CutAndRestored : public DbTest {
 protected:
  static constexpr int kRows = 300;
  static std::string textOf(int rec) { return "text " + std::to_string(rec) + std::string(rec * 13 % 90, 't'); }
  static std::string noteOf(int rec) { return "note " + std::to_string(rec) + std::string(rec * 31 % 700, 'n'); }

  void makeTable() {
    ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("KEY,N,6:TEXT,V,6:NOTE,M,10:")}).asInt(), 0);
    ASSERT_TRUE(xb::rdd::useArea(false, "", path("t.dbf"), "T", false, false));
    for (int rec = 1; rec <= kRows; ++rec)
      ASSERT_TRUE(area().append(true) && area().putValue(1, Item::integer(rec)) &&
                  area().putValue(2, Item::string(textOf(rec))) && area().putValue(3, Item::string(noteOf(rec))));
    areas().closeAll();
    ASSERT_TRUE(exists("t.dbt"));
  }

  // Opens the table and reads it, again and again until `stop` exists,
  // making `started` after the first whole pass: "reads wrong
  // first-wrong".
  std::string readUntil(const std::string& started, const std::string& stop) {
    long reads = 0, wrong = 0;
    std::string first;
    for (bool firstPass = true; !exists(stop); firstPass = false) {
      if (!firstPass && !exists(started)) writeFile(started, "");
      areas().closeAll();
      if (errorOf([&] { xb::rdd::useArea(false, "", path("t.dbf"), "T", true, true); })) continue;
      for (int rec = 1; rec <= kRows; ++rec, ++reads) {
        std::string key, text, note;
        xb::Ref<xb::ErrorObj> e = errorOf([&] {
          area().goTo(static_cast<uint32_t>(rec));
          key = std::to_string(area().getValue(1).asInt());
          text = area().getValue(2).asString();
          note = area().getValue(3).asString();
        });
        if (e ? e->genCode == xb::EG_CORRUPTION
              : key == std::to_string(rec) && text == textOf(rec) && note == noteOf(rec))
          continue;
        if (!wrong++)
          first = "record " + std::to_string(rec) + (e ? " error " + e->description
                                                        : ": " + key + " '" + text.substr(0, 12) + "' '" +
                                                              note.substr(0, 12) + "'");
      }
    }
    return std::to_string(reads) + " " + std::to_string(wrong) + " " + first;
  }
};

TEST_F(CutAndRestored, NoValueReadsEmptyOrShort) {
  makeTable();
  for (const char* file : {"t.dbt", "t.var"}) {
    SCOPED_TRACE(file);
    const std::string started = std::string("started-") + file, stop = std::string("stop-") + file;
    const std::string whole = readFile(file);
    pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
      int status = 0;
      try {
        writeFile(std::string("report-") + file, readUntil(started, stop));
        areas().closeAll();
      } catch (...) {
        status = 4;
      }
      _exit(status);
    }
    // The cuts begin once the reader has read the whole table (a slow,
    // instrumented reader could otherwise start after they end).
    for (int waited = 0; !exists(started); ++waited) {
      ASSERT_LT(waited, 120000) << "the reader did not start";
      ASSERT_EQ(waitpid(reader, nullptr, WNOHANG), 0) << "the reader ended before reading";
      usleep(1000);
    }
    // Cut at an odd size: the page that holds the new end shows zeros past
    // it, the pages after it fault. Put back as a copying tool would.
    const size_t half = whole.size() / 2 | 1;
    int fd = ::open(path(file).c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 400; ++i) {
      ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(half)), 0);
      usleep(200);
      ASSERT_EQ(::pwrite(fd, whole.data() + half, whole.size() - half, static_cast<off_t>(half)),
                static_cast<ssize_t>(whole.size() - half));
      usleep(200);
    }
    ::close(fd);
    writeFile(stop, "");
    int status = 0;
    ASSERT_EQ(waitpid(reader, &status, 0), reader);
    ASSERT_TRUE(WIFEXITED(status)) << "the reader died of signal " << WTERMSIG(status);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    long reads = 0, wrong = -1;
    std::string report = readFile(std::string("report-") + file);
    ASSERT_EQ(std::sscanf(report.c_str(), "%ld %ld", &reads, &wrong), 2) << report;
    EXPECT_GT(reads, kRows);
    EXPECT_EQ(wrong, 0) << report;
  }
}

// A memo or heap file that another program cut to half, or whose second
// half it overwrote with zeros, before the table was opened: the values it
// took are errors, in a shared table and in one open exclusively, never
// empty values, shorter ones or zeros.
TEST_F(CutAndRestored, AFileCutOrZeroedBeforeTheOpenGivesErrorsNotValues) {
  makeTable();
  for (const char* file : {"t.var", "t.dbt"}) {
    const std::string whole = readFile(file);
    const size_t half = whole.size() / 2;
    for (bool zeroed : {false, true}) {
      for (bool shared : {true, false}) {
        SCOPED_TRACE(std::string(file) + (zeroed ? " zeroed" : " cut") + (shared ? " shared" : " exclusive"));
        writeFile(file, zeroed ? whole.substr(0, half) + std::string(whole.size() - half, '\0') : whole.substr(0, half));
        ASSERT_TRUE(xb::rdd::useArea(false, "", path("t.dbf"), "T", shared, true));
        int right = 0, refused = 0;
        std::string first;
        for (int rec = 1; rec <= kRows; ++rec) {
          std::string text, note;
          xb::Ref<xb::ErrorObj> e = errorOf([&] {
            area().goTo(static_cast<uint32_t>(rec));
            text = area().getValue(2).asString();
            note = area().getValue(3).asString();
          });
          if (e && e->genCode == xb::EG_CORRUPTION)
            ++refused;
          else if (!e && text == textOf(rec) && note == noteOf(rec))
            ++right;
          else if (first.empty())
            first = "record " + std::to_string(rec) + (e ? " error " + e->description
                                                          : ": '" + text.substr(0, 12) + "' '" + note.substr(0, 12) +
                                                                "' " + std::to_string(note.size()));
        }
        areas().closeAll();
        EXPECT_EQ(right + refused, kRows) << first;
        EXPECT_GT(right, kRows / 4);
        EXPECT_GT(refused, kRows / 4);
      }
    }
    writeFile(file, whole);
  }
}

}  // namespace
}  // namespace lexmere::dbtest
