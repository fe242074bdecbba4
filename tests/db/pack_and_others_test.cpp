// LXMRDD_VARPACK beside other programs: an open that waited while another
// process packed the table writes into the table's new files, never into
// the backups. Real processes.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "db/table_use.h"
#include "db_test_env.h"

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

// One process packs the table over and over; this one opens it shared for
// each write, its handler retrying the opens the packs refuse, and writes
// a record under its lock. Every write reaches the live table.
TEST_F(PackAndOthers, WritesAfterAnOpenRetriedDuringAPackReachTheTable) {
  constexpr uint32_t kRecords = 64;
  constexpr int kRounds = 3;
  makeTable(kRecords);
  int done[2];
  ASSERT_EQ(pipe(done), 0);
  ASSERT_EQ(fcntl(done[0], F_SETFL, O_NONBLOCK), 0);
  pid_t packer = fork();
  ASSERT_GE(packer, 0);
  if (packer == 0) {
    close(done[1]);
    int packs = 0;
    try {
      xb::ErrorBlockScope retry(retryOpens());
      char c;
      while (read(done[0], &c, 1) < 0) {  // until the writer is done
        try {
          use(false);
          call("LXMRDD_VARPACK");
          ++packs;
        } catch (const xb::Break&) {
        }
        areas().closeAll();
      }
    } catch (...) {
      _exit(3);
    }
    _exit(packs > 0 ? 0 : 2);
  }
  close(done[0]);

  {
    xb::ErrorBlockScope retry(retryOpens());
    for (int round = 1; round <= kRounds; ++round) {
      for (uint32_t r = 1; r <= kRecords; ++r) {
        use(true);
        bool granted = false;
        ASSERT_TRUE(area().goTo(r));
        ASSERT_TRUE(area().lock(xb::rdd::LockKind::Record, r, granted) && granted);
        ASSERT_TRUE(area().putValue(1, Item::integer(round)));
        ASSERT_TRUE(area().putValue(2, Item::string("round " + std::to_string(round) + " of " + std::to_string(r))));
        ASSERT_TRUE(area().putValue(3, Item::string("memo " + std::to_string(round) + "/" + std::to_string(r))));
        ASSERT_TRUE(area().flush());
        areas().closeAll();
      }
    }
  }
  close(done[1]);
  int status = 0;
  ASSERT_EQ(waitpid(packer, &status, 0), packer);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the packer: " << status;

  use(false);
  ASSERT_EQ(area().recCount(), kRecords);
  int lost = 0;
  std::string first;
  for (uint32_t r = 1; r <= kRecords; ++r) {
    ASSERT_TRUE(area().goTo(r));
    std::string got = std::to_string(area().getValue(1).asInt()) + " " + area().getValue(2).asString() + " " +
                      area().getValue(3).asString();
    std::string want = std::to_string(kRounds) + " round " + std::to_string(kRounds) + " of " + std::to_string(r) +
                       " memo " + std::to_string(kRounds) + "/" + std::to_string(r);
    if (got != want && !lost++) first = "record " + std::to_string(r) + ": " + got;
  }
  EXPECT_EQ(lost, 0) << "writes missing from the live table; the first " << first;
}

}  // namespace
}  // namespace lexmere::dbtest
