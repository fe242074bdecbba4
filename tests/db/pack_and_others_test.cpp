// LXMRDD_VARPACK beside other programs: an open that waited while another
// process packed the table writes into the table's new files, never into
// the backups; and a switch of files that a killed pack left pending is
// neither finished nor undone over what another program wrote since.
// Real processes, real kills.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string_view>

#include "db/table_use.h"
#include "db_test_env.h"
#include "runtime/core/file_ops.h"

namespace lexmere::dbtest {
namespace {

using xb::Item;

class PackAndOthers : public DbTest {
 protected:
  // A table whose values moved, so that every pack has slots to drop.
  void makeTable(uint32_t records) {
    ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("NUM,N,8:TEXT,V,6:NOTE,M,10:")}).asInt(), 0);
    ASSERT_TRUE(db::open_in_current_area(path("t.dbf"), false, false));
    for (uint32_t r = 1; r <= records; ++r) {
      ASSERT_TRUE(area().append(true));
      ASSERT_TRUE(area().putValue(2, Item::string("first value of " + std::to_string(r))));
      ASSERT_TRUE(area().putValue(2, Item::string("start " + std::to_string(r))));
      ASSERT_TRUE(area().putValue(3, Item::string("memo " + std::to_string(r))));
    }
    areas().closeAll();
  }

  // Opens the table through DBUSEAREA as a script does, with an error
  // handler that answers Retry to every refused open.
  void use(bool shared) {
    call("DBUSEAREA", {xb::lgc(true), Item(), xb::str(path("t.dbf")), xb::str("T"), xb::lgc(shared), xb::lgc(false)});
  }
  static Item retryOpens() {
    return block([](std::span<const Item> args) {
      auto* e = dynamic_cast<xb::ErrorObj*>(args[0].asObject());
      return Item::logical(e && e->genCode == xb::EG_OPEN);
    });
  }
};

// Tells another process, by a byte on a pipe, when a pack's switch of files
// begins (its journal got its name, the table is held exclusively), and
// gives it time to open the table then.
class SignalAtSwitch : public xb::io::FileOps {
 public:
  explicit SignalAtSwitch(int fd) : fd_(fd) { former_ = xb::io::setOps(this); }
  ~SignalAtSwitch() override { xb::io::setOps(former_); }
  int rename(const char* from, const char* to) override {
    int r = FileOps::rename(from, to);
    if (std::string_view(to).ends_with(".lxswitch")) {
      char c = 1;
      if (::write(fd_, &c, 1) == 1) usleep(100000);
    }
    return r;
  }

 private:
  int fd_;
  xb::io::FileOps* former_;
};

// One process packs the table, open shared, a few times; while each pack
// switches the files this one opens the table shared, is refused, and its
// handler retries until the open succeeds. It then writes a record under
// its lock: every write reaches the live table, none the backups.
TEST_F(PackAndOthers, WritesAfterAnOpenRetriedDuringAPackReachTheTable) {
  constexpr uint32_t kRecords = 8;
  makeTable(kRecords);
  int switching[2];
  ASSERT_EQ(pipe(switching), 0);
  pid_t packer = fork();
  ASSERT_GE(packer, 0);
  if (packer == 0) {
    close(switching[0]);
    int status = 0;
    try {
      xb::ErrorBlockScope retry(retryOpens());
      SignalAtSwitch signal(switching[1]);
      // A pack that finds the writer still there is refused, and made again.
      for (uint32_t packs = 0, tries = 0; packs < kRecords && tries < 10 * kRecords; ++tries) {
        try {
          use(true);
          call("LXMRDD_VARPACK");
          ++packs;
        } catch (const xb::Break&) {
        }
        areas().closeAll();
        usleep(100000);  // the writer writes and closes
      }
    } catch (...) {
      status = 2;
    }
    _exit(status);
  }
  close(switching[1]);
  {
    xb::ErrorBlockScope retry(retryOpens());
    char c;
    for (uint32_t r = 1; r <= kRecords && read(switching[0], &c, 1) == 1; ++r) {
      use(true);
      ASSERT_TRUE(area().goTo(r));
      // Refused while another process holds the table's file lock: tried
      // again, as a script does.
      for (bool granted = false; !granted;) ASSERT_TRUE(area().lock(xb::rdd::LockKind::Record, r, granted));
      ASSERT_TRUE(area().putValue(1, Item::integer(r)));
      ASSERT_TRUE(area().putValue(2, Item::string("written " + std::to_string(r))));
      ASSERT_TRUE(area().putValue(3, Item::string("memo written " + std::to_string(r))));
      ASSERT_TRUE(area().flush());
      areas().closeAll();
    }
  }
  close(switching[0]);
  int status = 0;
  ASSERT_EQ(waitpid(packer, &status, 0), packer);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the packer: " << status;

  use(false);
  ASSERT_EQ(area().recCount(), kRecords);
  for (uint32_t r = 1; r <= kRecords; ++r) {
    ASSERT_TRUE(area().goTo(r));
    EXPECT_EQ(area().getValue(1).asInt(), static_cast<long>(r)) << "record " << r;
    EXPECT_EQ(area().getValue(2).asString(), "written " + std::to_string(r)) << "record " << r;
    EXPECT_EQ(area().getValue(3).asString(), "memo written " + std::to_string(r)) << "record " << r;
  }
}

// Kills the process right after the Nth rename that follows the rename
// giving the switch journal its name (0: that rename itself).
class KillAfterJournal : public xb::io::FileOps {
 public:
  explicit KillAfterJournal(int renamesAfter) : left_(renamesAfter) { xb::io::setOps(this); }
  int rename(const char* from, const char* to) override {
    int r = FileOps::rename(from, to);
    if (std::string_view(to).ends_with(".lxswitch")) named_ = true;
    else if (named_) --left_;
    if (named_ && left_ == 0) ::raise(SIGKILL);
    return r;
  }

 private:
  int left_;
  bool named_ = false;
};

// The table packed in a child process that is killed after the switch
// journal got its name and `movesBefore` moves were made.
class KilledPackSwitch : public PackAndOthers {
 protected:
  void packKilledAfterJournal(int movesBefore) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      try {
        use(false);
        KillAfterJournal kill(movesBefore);
        call("LXMRDD_VARPACK");
      } catch (...) {
      }
      _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the pack was not killed: " << status;
  }
};

// A switch that a killed pack of an earlier version left pending (its
// journal of version 2, whose moves neither add nor remove a file) is
// still settled by the next open, before any file moved and after the
// heap moved.
TEST_F(KilledPackSwitch, ASwitchLeftByAnEarlierVersionIsStillSettled) {
  for (int movesBefore : {0, 1}) {
    SCOPED_TRACE("moves made: " + std::to_string(movesBefore));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    makeTable(20);
    ASSERT_NO_FATAL_FAILURE(packKilledAfterJournal(movesBefore));
    std::string journal = readFile(".t.dbf.lxswitch");
    ASSERT_EQ(journal.substr(0, 11), "LXSWITCH 3\n");
    writeFile(".t.dbf.lxswitch", "LXSWITCH 2\n" + journal.substr(11));

    use(false);
    EXPECT_FALSE(exists(".t.dbf.lxswitch"));
    ASSERT_EQ(area().recCount(), 20u);
    for (uint32_t r = 1; r <= 20; ++r) {
      ASSERT_TRUE(area().goTo(r));
      EXPECT_EQ(area().getValue(2).asString(), "start " + std::to_string(r)) << "record " << r;
      EXPECT_EQ(area().getValue(3).asString(), "memo " + std::to_string(r)) << "record " << r;
    }
    areas().closeAll();
  }
}

// A pack killed in its switch (before any file moved, and after the heap
// moved); another program then changes a file of the table in place or
// puts a new file in its place. The next open moves nothing: it refuses
// the table, saying what changed and where the backups are, until the
// journal is removed; then the other program's edit is there.
TEST_F(KilledPackSwitch, ASwitchLeftByAKilledPackKeepsWhatAnotherProgramWroteSince) {
  struct Case {
    const char* file;
    bool newFile;  // a new file renamed over the name, else bytes changed in place
    bool oldJournal;  // the journal as versions without identities wrote it
  };
  const Case cases[] = {{"t.dbf", false, false}, {"t.dbf", true, false}, {"t.var", false, false},
                        {"t.dbt", true, false},  {"t.dbf", false, true}, {"t.dbf", true, true}};
  for (int movesBefore : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.file) + (c.newFile ? " replaced" : " changed in place") +
                   (c.oldJournal ? ", old journal" : "") + ", moves made: " + std::to_string(movesBefore));
      std::filesystem::remove_all(dir_);
      std::filesystem::create_directory(dir_);
      makeTable(20);
      ASSERT_NO_FATAL_FAILURE(packKilledAfterJournal(movesBefore));
      ASSERT_TRUE(exists(".t.dbf.lxswitch"));
      if (c.oldJournal) {
        // Names only, as older versions wrote them.
        std::string body = readFile(".t.dbf.lxswitch"), v1 = "LXSWITCH 1\n";
        size_t at = v1.size();
        for (int field = 0; at < body.size(); ++field) {
          size_t end = body.find('\0', at);
          if (field % 5 < 3) v1 += body.substr(at, end - at + 1);
          at = end + 1;
        }
        writeFile(".t.dbf.lxswitch", v1);
      }
      // The other program comes later than the clock's tick of file times.
      usleep(20000);

      // A number in the first field of record 1 where the file is the table.
      std::string edited = readFile(c.file);
      bool table = c.file == std::string("t.dbf");
      size_t at = table ? static_cast<uint8_t>(edited[8]) + 256u * static_cast<uint8_t>(edited[9]) + 1
                        : edited.size() - 4;
      edited.replace(at, 4, "4242");
      if (c.newFile) {
        writeFile(std::string(c.file) + ".new", edited);
        ASSERT_EQ(::rename(path(std::string(c.file) + ".new").c_str(), path(c.file).c_str()), 0);
      } else {
        patch(c.file, at, "4242");
      }
      std::vector<std::string> names = {"t.dbf", "t.var", "t.dbt", ".t.dbf.lxswitch"};
      std::vector<std::string> before;
      for (const std::string& n : names) before.push_back(readFile(n));

      auto e = errorOf([&] { use(false); });
      ASSERT_TRUE(e) << "the table opened";
      EXPECT_EQ(e->genCode, xb::EG_OPEN);
      EXPECT_NE(e->description.find(path(c.file) + " was changed by another program"), std::string::npos)
          << e->description;
      for (const char* backup : {"t.dbf.bak", "t.var.bak", "t.dbt.bak"}) {
        EXPECT_NE(e->description.find(path(backup)), std::string::npos) << e->description;
        EXPECT_TRUE(exists(backup)) << backup;
      }
      areas().closeAll();
      for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(readFile(names[i]), before[i]) << names[i] << " moved";
      EXPECT_EQ(readFile(c.file), edited);

      std::filesystem::remove(path(".t.dbf.lxswitch"));
      if (!table) continue;
      if (movesBefore > 0 && !c.newFile) {
        // The table is still the one its backup names, the heap is the
        // pack's: they do not belong together, and the table is refused
        // until its own heap is put back.
        e = errorOf([&] { use(false); });
        ASSERT_TRUE(e) << "the table opened beside the packed heap";
        EXPECT_NE(e->description.find("t.var does not belong to the table"), std::string::npos) << e->description;
        areas().closeAll();
        ASSERT_EQ(::rename(path("t.var.bak").c_str(), path("t.var").c_str()), 0);
      }
      use(false);
      ASSERT_TRUE(area().goTo(1));
      EXPECT_EQ(area().getValue(1).asInt(), 4242);
      areas().closeAll();
    }
  }
}

}  // namespace
}  // namespace lexmere::dbtest
