// The commands that put a new table in the place of one that exists
// (TEXT2DBF, MERGE_MANY, NOTEFIELD), killed at each of their file calls in
// turn: the next open finds the target as it was or as the new table,
// every record with its own values, never the one table beside the
// other's heap; and a cleaning of the folder before that open leaves what
// the cut-short switch needs.
#include <filesystem>
#include <functional>
#include <map>

#include "db/file_replace.h"
#include "export_test_env.h"
#include "failing_file_ops.h"
#include "procs/import_functions.h"
#include "procs/table_procedures.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/table_ops.h"

namespace lexmere::procs::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

class KilledImports : public ExportTest {
 protected:
  // The target t.dbf (NAME and TEXT, both V, as the importers make them)
  // and the inputs of the commands; the folder's files are kept, to be
  // put back before each run.
  void SetUp() override {
    ExportTest::SetUp();
    auto v = [](const char* name) {
      return std::vector<xb::Item>{xb::str(name), xb::str("V"), xb::num(6), xb::num(0)};
    };
    auto c = [](const char* name) {
      return std::vector<xb::Item>{xb::str(name), xb::str("C"), xb::num(10), xb::num(0)};
    };
    make_table("t.dbf", {v("NAME"), v("TEXT")}, records("former", 20));
    // Values that grew moved, leaving freed slots: a heap rebuilt from the
    // table's values lays them out otherwise.
    ASSERT_TRUE(xb::rdd::useArea(true, "LXMRDD", path("t.dbf"), "", false, false));
    xb::rdd::WorkArea& w = *xb::rdd::AreaTable::global().currentArea();
    for (uint32_t r = 1; r <= 20; r += 3) {
      w.goTo(r);
      ASSERT_TRUE(w.putValue(2, xb::str(w.getValue(2).asString() + std::string(100, '+'))));
    }
    xb::rdd::AreaTable::global().closeAll();
    make_table("a.dbf", {c("NAME"), v("TEXT")}, records("a", 25));
    make_table("b.dbf", {c("NAME"), v("TEXT")}, records("b", 22));
    std::string text = "NAME;TEXT\r\n";
    for (const auto& r : records("new", 25)) text += r[0].asString() + ";" + r[1].asString() + "\r\n";
    write_file(path("in.txt"), text);
    write_file(path("t.stm"), "RECORD    2\r\nthe note of two\r\nRECORD   15\r\nthe note of fifteen");
    for (const std::string& name : xb::iotest::namesIn(dir_))
      if (name != "logs") kept_[name] = read_file(path(name));
  }

  static std::vector<std::vector<xb::Item>> records(const std::string& prefix, int count) {
    std::vector<std::vector<xb::Item>> rows;
    for (int i = 1; i <= count; ++i) {
      const std::string name = prefix + std::to_string(i);
      rows.push_back({xb::str(name), xb::str("text of " + name + std::string(i * 7 % 40, '.'))});
    }
    return rows;
  }

  void restore() {
    xb::rdd::AreaTable::global().closeAll();
    for (const std::string& name : xb::iotest::namesIn(dir_))
      if (name != "logs") std::filesystem::remove_all(path(name));
    for (const auto& [name, bytes] : kept_) write_file(path(name), bytes);
  }

  // Every value of every record of a table, read through the system's
  // driver; one row "refused: ..." when it does not open or read.
  Rows rows_of(const std::string& name) {
    Rows rows;
    xb::rdd::AreaTable& t = xb::rdd::AreaTable::global();
    try {
      if (!xb::rdd::useArea(true, "LXMRDD", path(name), "", false, false)) return {{"refused"}};
      xb::rdd::WorkArea& w = *t.currentArea();
      for (uint32_t r = 1; r <= w.recCount(); ++r) {
        w.goTo(r);
        std::vector<std::string> row;
        for (size_t f = 1; f <= w.fields().size(); ++f)
          row.push_back(w.getValue(static_cast<int>(f)).asString());
        rows.push_back(row);
      }
    } catch (...) {
      rows = {{"refused"}};
    }
    t.closeAll();
    return rows;
  }

  // The target as it is, and as the command makes it run to its end; the
  // folder is put back afterwards.
  struct Outcomes {
    Rows before, made;
  };
  Outcomes outcomes_of(const std::function<bool()>& command) {
    restore();
    Outcomes o;
    o.before = rows_of("t.dbf");
    EXPECT_TRUE(command());
    xb::rdd::AreaTable::global().closeAll();
    o.made = rows_of("t.dbf");
    EXPECT_NE(o.made, o.before);
    restore();
    return o;
  }

  struct Command {
    const char* what;
    std::function<bool()> run;
  };
  std::vector<Command> commands() const {
    return {{"TEXT2DBF",
             [this] {
               Text2DbfArgs a;
               a.source = path("in.txt");
               a.target = path("t.dbf");
               a.delimiter = ";";
               a.names = true;
               return text_to_dbf(a);
             }},
            {"MERGE_MANY",
             [this] {
               return merge_many({path("a.dbf"), path("b.dbf")}, path("t.dbf"), Progress{});
             }},
            {"NOTEFIELD", [this] { return notefield(path("t"), "NOTES", Progress{}); }}};
  }

  std::map<std::string, std::string> kept_;
};

TEST_F(KilledImports, AnImportKilledAtAnyFileCallLeavesTheTargetWhole) {
  for (const Command& c : commands()) {
    SCOPED_TRACE(c.what);
    const Outcomes o = outcomes_of(c.run);
    xb::iotest::killAtEachCall(
        c.run, [this] { restore(); },
        [&] {
          const Rows after = rows_of("t.dbf");
          EXPECT_FALSE(std::filesystem::exists(path(".t.dbf.lxswitch")));
          const bool whole = after == o.before || after == o.made;
          EXPECT_TRUE(whole) << "neither the former table nor the new one: "
                             << (after.empty() ? "no records" : after[0][0]);
          return whole;
        });
  }
}

// Kills the process at the rename that would put the new table file in
// the place of `table`, the heap having moved before it.
class DyingAtTheTableMove : public xb::io::FileOps {
 public:
  explicit DyingAtTheTableMove(const std::string& table) : table_(table) { xb::io::setOps(this); }
  int rename(const char* from, const char* to) override {
    if (to == table_) ::raise(SIGKILL);
    return FileOps::rename(from, to);
  }

 private:
  std::string table_;
};

// Runs the command in a child killed in the middle of its switch, at the
// move of t.dbf.
void killed_at_the_table_move(const std::string& table, const std::function<bool()>& command) {
  pid_t pid = fork();
  if (pid == 0) {
    DyingAtTheTableMove dying(table);
    command();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "not killed at the table's move: " << status;
}

// The work folders of the killed command (its new table, the old files it
// kept) are named by its unfinished switch: the next SORT or PACK of a
// table in the folder, which cleans the folder first, leaves them, so the
// next open of the target can still settle the switch.
TEST_F(KilledImports, ACleaningLeavesWhatAnUnfinishedSwitchNeeds) {
  for (const Command& c : commands()) {
    SCOPED_TRACE(c.what);
    const Outcomes o = outcomes_of(c.run);
    killed_at_the_table_move(path("t.dbf"), c.run);
    db::remove_abandoned_work_files(dir_);
    const Rows after = rows_of("t.dbf");
    EXPECT_TRUE(after == o.before || after == o.made) << (after.empty() ? "no records" : after[0][0]);
    // Settled, the switch took its work folders along.
    for (const std::string& name : xb::iotest::namesIn(dir_))
      EXPECT_NE(name.rfind(".lxwork-", 0), 0u) << name;
  }
}

// An import run again before anything opened the target of one killed in
// its switch settles that switch first, as an open would, and then
// replaces the table.
TEST_F(KilledImports, AnImportRunAgainAfterOneKilledInItsSwitchReplacesTheTable) {
  for (const Command& c : commands()) {
    if (c.what == std::string("NOTEFIELD")) continue;  // the settled switch added the field already
    SCOPED_TRACE(c.what);
    const Outcomes o = outcomes_of(c.run);
    killed_at_the_table_move(path("t.dbf"), c.run);
    EXPECT_TRUE(c.run());
    xb::rdd::AreaTable::global().closeAll();
    EXPECT_EQ(rows_of("t.dbf"), o.made);
    EXPECT_FALSE(std::filesystem::exists(path(".t.dbf.lxswitch")));
  }
}

// Records the file calls in their order: each write and flush with the
// path of the file it reached, each rename with its two names.
class RecordedCalls : public xb::io::FileOps {
 public:
  struct Call {
    std::string what, path, to;
  };
  RecordedCalls() { former_ = xb::io::setOps(this); }
  ~RecordedCalls() override { xb::io::setOps(former_); }
  ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) override {
    note("write", fd);
    return FileOps::pwrite(fd, buf, n, off);
  }
  ssize_t write(int fd, const void* buf, size_t n) override {
    note("write", fd);
    return FileOps::write(fd, buf, n);
  }
  int sync(int fd, bool dataOnly) override {
    note("sync", fd);
    return FileOps::sync(fd, dataOnly);
  }
  int rename(const char* from, const char* to) override {
    calls.push_back({"rename", std::filesystem::weakly_canonical(from).string(), to});
    return FileOps::rename(from, to);
  }
  std::vector<Call> calls;

 private:
  void note(const char* what, int fd) {
    std::error_code e;
    calls.push_back(
        {what, std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), e).string(), ""});
  }
  xb::io::FileOps* former_ = nullptr;
};

// A power cut may lose what was written and not flushed: every file the
// switch gives a name of the table is flushed after its last write and
// before the journal that names it gets its own name, and the names of the
// journal and of the backups before the first move.
TEST_F(KilledImports, EveryFileSwitchedInIsOnTheDiskBeforeItsJournal) {
  for (const Command& c : commands()) {
    SCOPED_TRACE(c.what);
    restore();
    std::vector<RecordedCalls::Call> calls;
    {
      RecordedCalls recorded;
      ASSERT_TRUE(c.run());
      calls = recorded.calls;
    }
    xb::rdd::AreaTable::global().closeAll();
    size_t journal = calls.size();
    for (size_t i = 0; i < calls.size() && journal == calls.size(); ++i)
      if (calls[i].what == "rename" && calls[i].to == path(".t.dbf.lxswitch")) journal = i;
    ASSERT_LT(journal, calls.size()) << "no journal";
    // The journal's name and the backups' are on the disk before the first
    // move: the folders that hold them are flushed in between.
    bool tableFolder = false, backupsFolder = false;
    for (size_t i = journal + 1; i < calls.size() && calls[i].what != "rename"; ++i) {
      if (calls[i].what != "sync") continue;
      tableFolder = tableFolder || calls[i].path == std::filesystem::weakly_canonical(dir_).string();
      backupsFolder = backupsFolder || std::filesystem::path(calls[i].path).filename().string().rfind(".lxwork-", 0) == 0;
    }
    EXPECT_TRUE(tableFolder && backupsFolder) << "a folder not flushed before the first move";
    int moved = 0;
    for (size_t i = journal; i < calls.size(); ++i) {
      if (calls[i].what != "rename" || (calls[i].to != path("t.dbf") && calls[i].to != path("t.var")))
        continue;
      ++moved;
      const std::string& file = calls[i].path;
      size_t lastWrite = 0, flushed = 0;
      for (size_t j = 0; j < journal; ++j) {
        if (calls[j].path != file) continue;
        if (calls[j].what == "write") lastWrite = j;
        if (calls[j].what == "sync") flushed = j;
      }
      EXPECT_GT(flushed, lastWrite) << file << " not flushed after its last write, before the journal";
    }
    EXPECT_EQ(moved, 2);
  }
}

}  // namespace
}  // namespace lexmere::procs::test
