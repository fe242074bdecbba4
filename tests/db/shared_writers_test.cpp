// Two processes writing one shared table at once lose no value: the end
// of the heap is taken under the lock of heap byte 0, so no two slots
// overlap; and REPLACE computes each new value from the record as read
// under its lock, so neither process overwrites the other's change.
#include <sys/wait.h>
#include <unistd.h>

#include "db/lxm_area.h"
#include "db_test_env.h"
#include "runtime/core/host.h"

namespace lexmere::dbtest {
namespace {

using xb::Item;

constexpr int kWriters = 2;
constexpr int kRecordsEach = 1000;

std::string valueFor(int writer, int n, bool grown) {
  // Lengths vary from a few bytes to a few thousand, so appends of the two
  // writers interleave at every size.
  std::string v = "writer " + std::to_string(writer) + " value " + std::to_string(n) + " ";
  v.append(static_cast<size_t>((n * 37 + writer * 11) % (grown ? 3000 : 300)), static_cast<char>('a' + n % 26));
  return grown ? v + " grown" : v;
}

class SharedWriters : public DbTest {
 protected:
  // Runs `write` in kWriters processes started at the same instant, each
  // with its writer number; true from `write` is a clean exit.
  void runWriters(const std::function<bool(int)>& write) {
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int w = 1; w <= kWriters; ++w) {
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        int status = 1;
        try {
          close(go[1]);
          char c;
          if (read(go[0], &c, 1) != 0) _exit(3);  // wait until every writer runs
          status = write(w) ? 0 : 2;
        } catch (...) {
          status = 4;
        }
        _exit(status);
      }
      children.push_back(pid);
    }
    close(go[0]);
    close(go[1]);  // all start
    for (pid_t pid : children) {
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
  }
};

TEST_F(SharedWriters, TwoProcessesLoseNoValue) {
  ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("WRITER,N,2:SEQ,N,6:TEXT,V,6:")}).asInt(), 0);
  areas().closeAll();
  runWriters([&](int w) {
    call("LXUSE", {xb::str(path("t.dbf"))});
    bool ok = true;
    for (int n = 1; n <= kRecordsEach && ok; ++n) {
      ok = area().append(true) && area().putValue(1, Item::integer(w)) && area().putValue(2, Item::integer(n)) &&
           area().putValue(3, Item::string(valueFor(w, n, false))) &&
           area().putValue(3, Item::string(valueFor(w, n, true)));
    }
    call("LXUSE");
    return ok;
  });

  call("LXUSE", {xb::str(path("t.dbf"))});
  ASSERT_EQ(area().recCount(), static_cast<uint32_t>(kWriters * kRecordsEach));
  std::string heap = readFile("t.var");
  int seen[kWriters + 1][kRecordsEach + 1] = {};
  for (uint32_t r = 1; r <= area().recCount(); ++r) {
    area().goTo(r);
    int w = static_cast<int>(area().getValue(1).asInt());
    int n = static_cast<int>(area().getValue(2).asInt());
    ASSERT_TRUE(w >= 1 && w <= kWriters && n >= 1 && n <= kRecordsEach) << r;
    ++seen[w][n];
    std::string v = area().getValue(3).asString();
    ASSERT_EQ(v, valueFor(w, n, true)) << "record " << r;
    // The slot's trailer names its record.
    auto off = static_cast<size_t>(area().fieldInfo(3, db::DBS_LXM_VAROFFSET, Item()).asInt());
    size_t at = off + (v.size() + 5 > 65535 ? 4 : 0) + v.size();
    ASSERT_LE(at + 5, heap.size());
    EXPECT_EQ(hex(heap.substr(at, 5)),
              hex(std::string{static_cast<char>(r & 0xFF), static_cast<char>((r >> 8) & 0xFF), 0, 0, '\x12'}))
        << "record " << r;
  }
  for (int w = 1; w <= kWriters; ++w)
    for (int n = 1; n <= kRecordsEach; ++n) EXPECT_EQ(seen[w][n], 1) << w << " " << n;
}

TEST_F(SharedWriters, ReplacesOfTwoProcessesLoseNoUpdate) {
  constexpr uint32_t kRecords = 3000;
  constexpr int kPasses = 10;
  ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("NUM,N,8:TEXT,V,6:")}).asInt(), 0);
  call("LXUSE", {xb::str(path("t.dbf"))});
  for (uint32_t r = 1; r <= kRecords; ++r) {
    ASSERT_TRUE(area().append(true));
    ASSERT_TRUE(area().putValue(1, Item::integer(0)));
    ASSERT_TRUE(area().putValue(2, Item::string("text")));
  }
  areas().closeAll();
  runWriters([&](int w) {
    xb::ScriptedHost quiet;  // REPLACE shows its field list in a box
    xb::HostScope scope(quiet);
    call("LXUSE", {xb::str(path("t.dbf"))});
    // The change log counts the records written; a record the other
    // process held at that instant is skipped (and reported).
    call("CACHEING", {xb::lgc(true)});
    bool ok = true;
    for (int p = 0; p < kPasses && ok; ++p)
      ok = call("REPLACE", {xb::str("NUM"), xb::str("ALL"), xb::str("LEN(TEXT) > 0"), xb::lgc(false),
                            xb::str("NUM + 1")})
               .asLogical();
    call("LXUSE");
    writeFile("applied" + std::to_string(w), std::to_string(call("CACHE").arrayLen()));
    return ok;
  });
  long applied = 0;
  for (int w = 1; w <= kWriters; ++w) applied += std::stol(readFile("applied" + std::to_string(w)));
  EXPECT_GT(applied, kRecords * kPasses);
  call("LXUSE", {xb::str(path("t.dbf"))});
  long total = 0;
  for (uint32_t r = 1; r <= kRecords; ++r) {
    area().goTo(r);
    total += area().getValue(1).asInt();
  }
  EXPECT_EQ(total, applied) << "updates lost";
}

}  // namespace
}  // namespace lexmere::dbtest
