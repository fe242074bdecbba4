// Two processes writing one shared table at once lose no value: the end
// of the heap is taken under the lock of heap byte 0, so no two slots
// overlap; and REPLACE computes each new value from the record as read
// under its lock, so neither process overwrites the other's change.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "db/lxm_area.h"
#include "db_test_env.h"
#include "runtime/core/blanks.h"
#include "runtime/core/file_ops.h"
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
  // Starts `write` in a process of its own; true from `write` is a clean
  // exit.
  static pid_t startWriter(const std::function<bool()>& write) {
    pid_t pid = fork();
    if (pid == 0) {
      int status = 3;
      try {
        status = write() ? 0 : 2;
      } catch (...) {
      }
      _exit(status);
    }
    return pid;
  }
  // Starts a process that gives every one of the first `records` records
  // of t.dbf a new generation `generations` times, each generation under
  // the file lock: `put(r, g)` puts generation g into record r (current),
  // `finish(g)` commits and unlocks.
  pid_t startGenerations(int generations, uint32_t records, const std::function<bool(uint32_t, int)>& put,
                                const std::function<bool(int)>& finish) {
    return startWriter([&] {
      call("LXUSE", {xb::str(path("t.dbf"))});
      bool ok = true;
      for (int g = 1; g <= generations && ok; ++g) {
        bool granted = false;
        ok = area().lock(xb::rdd::LockKind::File, 0, granted) && granted;
        for (uint32_t r = 1; r <= records && ok; ++r) ok = area().goTo(r) && put(r, g);
        ok = ok && finish(g);
      }
      return ok;
    });
  }
  // The visits of a reader: `mixed(what)` counts one that mixed two
  // versions of a record, described by `what`.
  struct Visits {
    long count = 0;
    long mixedCount = 0;
    std::string firstMixed;
    void mixed(const std::string& what) {
      if (!mixedCount++) firstMixed = what;
    }
  };
  // Opens t.dbf shared and read-only, and runs `pass` until `writer` has
  // exited (once more after): no visit may mix two versions.
  void visitWhileWriting(pid_t writer, const std::function<void(Visits&)>& pass) {
    call("DBUSEAREA",
         {xb::lgc(true), Item(), xb::str(path("t.dbf")), xb::str("T"), xb::lgc(true), xb::lgc(true)});
    Visits visits;
    int status = 0;
    for (bool writing = true; writing;) {
      writing = waitpid(writer, &status, WNOHANG) == 0;
      pass(visits);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(visits.mixedCount, 0) << "of " << visits.count << " visits; first: " << visits.firstMixed;
  }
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

// REPLACE ALL of the V values of one process's records, whose new values
// wait in memory for each run of records it locks and hold the heap's
// lock meanwhile, while the other process appends records with values of
// their own: no slot of one overlaps a slot of the other, and every record
// ends with its last value.
TEST_F(SharedWriters, ReplaceOfHeapValuesAndAnAppenderLoseNoValue) {
  constexpr int kPasses = 4;
  ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("WRITER,N,2:SEQ,N,6:TEXT,V,6:")}).asInt(), 0);
  call("LXUSE", {xb::str(path("t.dbf"))});
  for (int n = 1; n <= kRecordsEach; ++n) {
    ASSERT_TRUE(area().append(true));
    ASSERT_TRUE(area().putValue(1, Item::integer(1)) && area().putValue(2, Item::integer(n)));
    ASSERT_TRUE(area().putValue(3, Item::string(valueFor(1, n, true))));
  }
  areas().closeAll();
  runWriters([&](int w) {
    call("LXUSE", {xb::str(path("t.dbf"))});
    bool ok = true;
    if (w == 1) {
      xb::ScriptedHost quiet;  // REPLACE shows its field list in a box
      xb::HostScope scope(quiet);
      for (int p = 0; p < kPasses && ok; ++p)
        ok = call("REPLACE", {xb::str("TEXT"), xb::str("1-" + std::to_string(kRecordsEach)), xb::str(""),
                              xb::lgc(false), xb::str("TEXT + '+'")})
                 .asLogical();
    }
    for (int n = 1; w == 2 && n <= kRecordsEach && ok; ++n) {
      ok = area().append(true) && area().putValue(1, Item::integer(w)) && area().putValue(2, Item::integer(n)) &&
           area().putValue(3, Item::string(valueFor(w, n, true))) && area().flush();
    }
    call("LXUSE");
    return ok;
  });

  call("LXUSE", {xb::str(path("t.dbf"))});
  ASSERT_EQ(area().recCount(), static_cast<uint32_t>(kWriters * kRecordsEach));
  for (uint32_t r = 1; r <= area().recCount(); ++r) {
    area().goTo(r);
    const int w = static_cast<int>(area().getValue(1).asInt());
    const int n = static_cast<int>(area().getValue(2).asInt());
    const std::string want = valueFor(w, n, true) + std::string(w == 1 ? kPasses : 0, '+');
    ASSERT_EQ(area().getValue(3).asString(), want) << "record " << r;
  }
  call("LXUSE");
  Item found = call("LXMRDD_CHECK_VAR", {xb::str(path("t.dbf")), xb::str("")});
  EXPECT_EQ(found.arrayLen(), 0u) << (found.arrayLen() ? found.asArray()->items[0].asString() : "");
}

// Two areas of one process on one shared table: one holds the heap's lock
// while the new values of its run of records wait in memory, the other
// appends a value of a record it holds. The lock of one open file shuts
// out the process's other open files too: the waiting values go to the
// heap and the lock goes first, so neither area waits for the other, and
// no slot of one overlaps a slot of the other.
TEST_F(SharedWriters, TwoAreasOfOneProcessShareTheHeapWhileOneHoldsARun) {
  constexpr uint32_t kRecords = 20;
  ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("TEXT,V,6:")}).asInt(), 0);
  ASSERT_TRUE(xb::rdd::useArea(true, "", path("t.dbf"), "A", true, false));
  xb::rdd::WorkArea& a = area();
  for (uint32_t r = 1; r <= kRecords; ++r)
    ASSERT_TRUE(a.append(true) && a.putValue(1, Item::string("old " + std::to_string(r))));
  ASSERT_TRUE(a.unlock(0) && a.flush());
  ASSERT_TRUE(xb::rdd::useArea(true, "", path("t.dbf"), "B", true, false));
  xb::rdd::WorkArea& b = area();
  alarm(60);  // a wait for the lock would never end
  bool granted = false;
  ASSERT_TRUE(a.lockRun(1, 10, granted) && granted);
  ASSERT_TRUE(b.lock(xb::rdd::LockKind::Record, 20, granted) && granted);
  for (uint32_t r = 1; r <= 10; ++r) {
    ASSERT_TRUE(a.goTo(r) && a.putValue(1, Item::string("run " + std::to_string(r))));
    if (r == 5) ASSERT_TRUE(b.goTo(20) && b.putValue(1, Item::string("other area")) && b.flush());
  }
  ASSERT_TRUE(a.unlock(0) && b.unlock(0));
  alarm(0);
  areas().closeAll();

  ASSERT_TRUE(xb::rdd::useArea(false, "", path("t.dbf"), "T", true, true));
  for (uint32_t r = 1; r <= kRecords; ++r) {
    ASSERT_TRUE(area().goTo(r));
    const std::string want = r <= 10 ? "run " + std::to_string(r) : r == 20 ? "other area" : "old " + std::to_string(r);
    EXPECT_EQ(area().getValue(1).asString(), want) << "record " << r;
  }
  areas().closeAll();
  Item found = call("LXMRDD_CHECK_VAR", {xb::str(path("t.dbf")), xb::str("")});
  EXPECT_EQ(found.arrayLen(), 0u) << (found.arrayLen() ? found.asArray()->items[0].asString() : "");
}

// One process rewrites the V values of a shared table under record locks
// while this one reads them without locks, as the browse grid does. The
// reader walks on records read ahead, whose references may name slots the
// writer has since freed: every value it gets is still one the record held.
TEST_F(SharedWriters, AReaderWithoutLocksGetsOnlyWholeValues) {
  constexpr uint32_t kRecords = 600;
  constexpr int kGenerations = 30;
  // A value names its record and generation. Its length changes every
  // other generation and stays in between (a shared table's value moves to
  // the heap's end either way, and its old slot is freed); every hundredth
  // value is a long one.
  auto valueOf = [](uint32_t r, int g) {
    std::string v = "R" + std::to_string(r) + "G" + std::to_string(g) + ":";
    size_t len = r % 100 == 0 ? 70000 + static_cast<size_t>(g / 2 % 7)
                              : 10 + static_cast<size_t>((r * 7 + static_cast<uint32_t>(g / 2) * 13) % 40);
    return v + std::string(len, static_cast<char>('A' + (r + static_cast<uint32_t>(g)) % 26));
  };
  ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("KEY,N,6:TEXT,V,6:")}).asInt(), 0);
  call("LXUSE", {xb::str(path("t.dbf"))});
  for (uint32_t r = 1; r <= kRecords; ++r) {
    ASSERT_TRUE(area().append(true));
    ASSERT_TRUE(area().putValue(1, Item::integer(r)));
    ASSERT_TRUE(area().putValue(2, Item::string(valueOf(r, 0))));
  }
  areas().closeAll();

  pid_t writer = startWriter([&] {
    call("LXUSE", {xb::str(path("t.dbf"))});
    bool ok = true;
    for (int g = 1; g <= kGenerations && ok; ++g) {
      for (uint32_t r = 1; r <= kRecords && ok; ++r) {
        bool granted = false;
        ok = area().goTo(r) && area().lock(xb::rdd::LockKind::Record, r, granted) && granted &&
             area().putValue(2, Item::string(valueOf(r, g))) && area().flush() && area().unlock(r);
      }
    }
    return ok;
  });
  ASSERT_GE(writer, 0);

  call("DBUSEAREA", {xb::lgc(true), Item(), xb::str(path("t.dbf")), xb::str("T"), xb::lgc(true), xb::lgc(true)});
  long bad = 0;
  std::string firstBad;
  int status = 0;
  for (bool writing = true; writing;) {
    writing = waitpid(writer, &status, WNOHANG) == 0;  // one more pass once it is done
    for (uint32_t r = 1; r <= kRecords; ++r) {
      area().goTo(r);
      std::string v = area().getValue(2).asString();
      std::string head = "R" + std::to_string(r) + "G";
      int g = v.compare(0, head.size(), head) == 0 ? std::atoi(v.c_str() + head.size()) : -1;
      if (g < 0 || g > kGenerations || v != valueOf(r, g)) {
        if (!bad++) firstBad = "record " + std::to_string(r) + ": " + hex(v.substr(0, 16));
      }
    }
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(bad, 0) << firstBad;
}

// V and memo values rewritten with ones of the same length, read all the
// while by a process without locks: every value read is one the record
// held whole, never the start of the new one with the end of the old (a
// shared table's value is never rewritten in its own place).
TEST_F(SharedWriters, AReaderWithoutLocksNeverGetsAValueHalfRewritten) {
  constexpr uint32_t kRecords = 4;
  constexpr int kRewrites = 20000;
  // Slots of a quarter page: most lie within one page, where a value of
  // the same length used to be rewritten in place, and the copy a reader
  // makes and the writer's write overlap often.
  auto valueOf = [](uint32_t r, int g) {
    return "R" + std::to_string(r) + ":" + std::string(1000, g % 2 ? 'b' : 'a');
  };
  ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("TEXT,V,6:NOTE,M,10:")}).asInt(), 0);
  call("LXUSE", {xb::str(path("t.dbf"))});
  for (uint32_t r = 1; r <= kRecords; ++r)
    ASSERT_TRUE(area().append(true) && area().putValue(1, Item::string(valueOf(r, 0))) &&
                area().putValue(2, Item::string(valueOf(r, 0))));
  areas().closeAll();

  pid_t writer = startWriter([&] {
    call("LXUSE", {xb::str(path("t.dbf"))});
    bool ok = true;
    for (int g = 1; g <= kRewrites && ok; ++g) {
      uint32_t r = static_cast<uint32_t>(g) % kRecords + 1;
      bool granted = false;
      ok = area().goTo(r) && area().lock(xb::rdd::LockKind::Record, r, granted) && granted &&
           area().putValue(1, Item::string(valueOf(r, g))) &&
           area().putValue(2, Item::string(valueOf(r, g))) && area().flush() && area().unlock(r);
    }
    return ok;
  });
  ASSERT_GE(writer, 0);

  call("DBUSEAREA", {xb::lgc(true), Item(), xb::str(path("t.dbf")), xb::str("T"), xb::lgc(true), xb::lgc(true)});
  long reads = 0, torn = 0;
  std::string firstTorn;
  int status = 0;
  for (bool writing = true; writing;) {
    writing = waitpid(writer, &status, WNOHANG) == 0;
    for (uint32_t r = 1; r <= kRecords; ++r, ++reads) {
      area().goTo(r);
      for (int field : {1, 2}) {
        std::string v = area().getValue(field).asString();
        if (v != valueOf(r, 0) && v != valueOf(r, 1) && !torn++)
          firstTorn = "record " + std::to_string(r) + " field " + std::to_string(field);
      }
    }
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(torn, 0) << "of " << reads << " reads; first: " << firstTorn;
}

// The place a reader may be copying is never written over: in a shared
// table a value of the same length goes to a new slot, and the old one
// keeps the old value whole behind its freed mark (where the reader that
// took the old reference finds it and reads the record again).
TEST_F(SharedWriters, AValueOfTheSameLengthGoesToANewSlot) {
  ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("TEXT,V,6:")}).asInt(), 0);
  areas().closeAll();
  ASSERT_TRUE(xb::rdd::useArea(false, "", path("t.dbf"), "T", true, false));
  const std::string oldValue(100, 'a'), newValue(100, 'b');
  bool granted = false;
  ASSERT_TRUE(area().append(true) && area().putValue(1, Item::string(oldValue)) && area().flush());
  auto at = static_cast<size_t>(area().fieldInfo(1, db::DBS_LXM_VAROFFSET, Item()).asInt());
  ASSERT_TRUE(area().goTo(1) && area().lock(xb::rdd::LockKind::Record, 1, granted) && granted);
  ASSERT_TRUE(area().putValue(1, Item::string(newValue)) && area().flush());
  EXPECT_NE(static_cast<size_t>(area().fieldInfo(1, db::DBS_LXM_VAROFFSET, Item()).asInt()), at);
  EXPECT_EQ(area().getValue(1).asString(), newValue);
  EXPECT_EQ(readFile("t.var").substr(at + 1, oldValue.size() - 1), oldValue.substr(1));
}

// A writer under the file lock gives every record a new version (a tag, a
// number and a V value that name it) and commits, which frees the old
// slots; a reader without locks walks the table reading the number first,
// then the V value, then the tag. A visit of a record shows one version of
// it whichever field comes first: a value whose slot was freed after the
// record was read is the value that record held, not the next version's.
//
// A writer the system holds in the middle of copying records into the file
// can show a reader without locks two agreeing reads of a record half
// copied, the new version up to some byte and the old one after it, which
// no such reader can tell. Such a record (TAG, G and TEXT in that order,
// none newer than the field before it) is not counted; a field newer than
// the one before it in the record is what a visit that reads the record
// again halfway shows. The records lie within the file's first page: one
// across a page boundary stays half copied while the writer waits between
// the pages, long enough for its V reference to be read half old.
TEST_F(SharedWriters, AVisitOfARecordShowsOneVersionOfIt) {
  constexpr uint32_t kRecords = 180;
  constexpr int kGenerations = 300;
  auto tagOf = [](int g) { return "T" + std::to_string(g); };
  auto textOf = [](uint32_t r, int g) {
    // Lengths change every generation, and every fiftieth value is long.
    size_t len = r % 50 == 0 ? 70000 + static_cast<size_t>(g % 3)
                             : 5 + static_cast<size_t>((r + static_cast<uint32_t>(g)) % 30);
    return "R" + std::to_string(r) + "G" + std::to_string(g) + ":" +
           std::string(len, static_cast<char>('a' + g % 26));
  };
  ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("TAG,C,8:G,N,6:TEXT,V,6:")}).asInt(), 0);
  call("LXUSE", {xb::str(path("t.dbf"))});
  for (uint32_t r = 1; r <= kRecords; ++r)
    ASSERT_TRUE(area().append(true) && area().putValue(1, Item::string(tagOf(0))) &&
                area().putValue(2, Item::integer(0)) && area().putValue(3, Item::string(textOf(r, 0))));
  areas().closeAll();

  pid_t writer = startGenerations(
      kGenerations, kRecords,
      [&](uint32_t r, int g) {
        return area().putValue(1, Item::string(tagOf(g))) && area().putValue(2, Item::integer(g)) &&
               area().putValue(3, Item::string(textOf(r, g)));
      },
      // The commit that frees the old slots comes before the unlock in
      // one generation, after it in the next.
      [&](int g) { return g % 2 ? area().flush() && area().unlock(0) : area().unlock(0) && area().flush(); });
  ASSERT_GE(writer, 0);

  visitWhileWriting(writer, [&](Visits& visits) {
    area().goTop();
    for (uint32_t r = 1; r <= kRecords && !area().eof(); ++r, ++visits.count, area().skip(1)) {
      const int g = static_cast<int>(area().getValue(2).asInt());
      const std::string text = area().getValue(3).asString();
      const std::string tag = xb::trimmedSpaces(area().getValue(1).asString());
      const std::string textHead = "R" + std::to_string(r) + "G";
      const int gText =
          text.compare(0, textHead.size(), textHead) == 0 ? std::atoi(text.c_str() + textHead.size()) : -1;
      const int gTag = tag.size() > 1 ? std::atoi(tag.c_str() + 1) : -1;
      const bool whole = gText >= 0 && text == textOf(r, gText) && tag == tagOf(gTag);
      if (!whole || gTag < g || g < gText)
        visits.mixed("record " + std::to_string(r) + ": G " + std::to_string(g) + ", TAG " + tag + ", TEXT " +
                     text.substr(0, 12));
    }
  });
}

// A record that crosses a page boundary of the file reaches it a page at a
// time, and the writer may stop between the pages for as long as the
// scheduler likes (here it always does): a reader without locks jumping
// from record to record never takes one whose start is of one version and
// whose end is of the other, however often it would read it again.
TEST_F(SharedWriters, ARecordAcrossAPageBoundaryIsReadWhole) {
  constexpr uint32_t kRecords = 40;  // 1,507-byte records: a third cross a boundary
  constexpr int kGenerations = 150;
  auto tagOf = [](int g) { return std::string(1500, static_cast<char>('a' + g % 26)); };
  ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("TAG,C,1500:G,N,6:")}).asInt(), 0);
  call("LXUSE", {xb::str(path("t.dbf"))});
  for (uint32_t r = 1; r <= kRecords; ++r)
    ASSERT_TRUE(area().append(true) && area().putValue(1, Item::string(tagOf(0))) &&
                area().putValue(2, Item::integer(0)));
  areas().closeAll();
  // The records that cross a page boundary, from the header's sizes (a copy
  // inside one page is the reads' agreement's to settle, not the hold's).
  std::vector<uint32_t> crossing;
  {
    std::ifstream dbf(path("t.dbf"), std::ios::binary);
    unsigned char head[12] = {};
    ASSERT_TRUE(dbf.read(reinterpret_cast<char*>(head), sizeof head));
    const uint32_t start = head[8] | head[9] << 8, size = head[10] | head[11] << 8;
    for (uint32_t r = 1; r <= kRecords; ++r) {
      const uint32_t from = start + (r - 1) * size;
      if (from / 4096 != (from + size - 1) / 4096) crossing.push_back(r);
    }
  }
  ASSERT_GE(crossing.size(), kRecords / 4);

  struct PageAtATime : xb::io::FileOps {
    ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) override {
      const size_t toBoundary = 4096 - static_cast<size_t>(off % 4096);
      if (n <= toBoundary) return FileOps::pwrite(fd, buf, n, off);
      const ssize_t done = FileOps::pwrite(fd, buf, toBoundary, off);
      usleep(300);
      return done;
    }
  };
  // Only the writer's process, which starts with them, writes a page at a
  // time.
  PageAtATime pages;
  xb::io::FileOps* former = xb::io::setOps(&pages);
  pid_t writer = startGenerations(
      kGenerations, kRecords,
      [&](uint32_t, int g) {
        return area().putValue(1, Item::string(tagOf(g))) && area().putValue(2, Item::integer(g));
      },
      [&](int) { return area().flush() && area().unlock(0); });
  xb::io::setOps(former);
  ASSERT_GE(writer, 0);

  visitWhileWriting(writer, [&](Visits& visits) {
    const uint32_t r = crossing[static_cast<size_t>(visits.count++ * 7) % crossing.size()];
    ASSERT_TRUE(area().goTo(r));
    const int g = static_cast<int>(area().getValue(2).asInt());
    const std::string tag = area().getValue(1).asString();
    if (tag != tagOf(g))
      visits.mixed("record " + std::to_string(r) + ": G " + std::to_string(g) + ", TAG " + tag.substr(0, 1) + ".." +
                   tag.substr(tag.size() - 1));
  });
}

// The same in one process, step by step: two areas on one table lock each
// other out as two processes do. The reader has read the record's number
// when the writer moves the value and frees its slot (a long slot has the
// mark in its size prefix); the reader still gets the value its record
// held, and the next version once it reads the record again. A writer that
// comes before the first field is read gives the reader the next version
// whole.
TEST_F(SharedWriters, AValueFreedDuringAVisitIsTheOneTheRecordHeld) {
  const std::string shortValue = std::string(1, '\xFF') + "first byte as the freed mark";
  const std::string longValue(70000, 'l');
  struct Case {
    std::string before, after;
    bool writerFirst;
  };
  const Case cases[] = {{"old", "new value", false},
                        {shortValue, "new", false},
                        {longValue, "new", false},
                        {"old", longValue, false},
                        {longValue, "new", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before.substr(0, 8) + " -> " + c.after.substr(0, 8) +
                 (c.writerFirst ? ", writer first" : ""));
    areas().closeAll();
    std::filesystem::remove(path("t.dbf"));
    std::filesystem::remove(path("t.var"));
    ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("G,N,4:TEXT,V,6:")}).asInt(), 0);
    ASSERT_TRUE(xb::rdd::useArea(true, "", path("t.dbf"), "W", true, false));
    xb::rdd::WorkArea& writer = area();
    ASSERT_TRUE(writer.append(true) && writer.putValue(1, Item::integer(1)) &&
                writer.putValue(2, Item::string(c.before)) && writer.unlock(0) && writer.flush());
    ASSERT_TRUE(xb::rdd::useArea(true, "", path("t.dbf"), "R", true, true));
    xb::rdd::WorkArea& reader = area();
    ASSERT_TRUE(reader.goTo(1));
    auto write = [&] {
      bool granted = false;
      ASSERT_TRUE(writer.lock(xb::rdd::LockKind::File, 0, granted) && granted);
      ASSERT_TRUE(writer.goTo(1) && writer.putValue(1, Item::integer(2)) &&
                  writer.putValue(2, Item::string(c.after)) && writer.flush() && writer.unlock(0));
    };
    if (c.writerFirst) write();
    int g = static_cast<int>(reader.getValue(1).asInt());
    if (!c.writerFirst) write();
    // Long values are shown by their size and ends.
    auto brief = [](const std::string& v) {
      return std::to_string(v.size()) + ":" + hex(v.substr(0, 12)) + ".." +
             hex(v.substr(v.size() - std::min<size_t>(v.size(), 4)));
    };
    EXPECT_EQ(g, c.writerFirst ? 2 : 1);
    EXPECT_EQ(brief(reader.getValue(2).asString()), brief(c.writerFirst ? c.after : c.before));
    ASSERT_TRUE(reader.goTo(1));
    EXPECT_EQ(reader.getValue(1).asInt(), 2);
    EXPECT_EQ(brief(reader.getValue(2).asString()), brief(c.after));
  }
}

// What only looks like a value another process moved is read as it is: a
// value that starts with the freed mark, a long value whose size prefix
// starts with it, a slot that names another record (PACK renumbered the
// records, the heap kept its trailers).
TEST_F(SharedWriters, ValuesThatOnlyLookMovedReadWhole) {
  const std::string longValue(0x100FF - 5, 'l');  // its size prefix is FF 00 01 00
  const std::vector<std::string> values = {"gone", "\xFF starts with the freed mark", longValue, "after the pack"};
  ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("TEXT,V,6:")}).asInt(), 0);
  call("DBUSEAREA", {xb::lgc(true), Item(), xb::str(path("t.dbf")), xb::str("T"), xb::lgc(false), xb::lgc(false)});
  for (const std::string& v : values) {
    ASSERT_TRUE(area().append(true));
    ASSERT_TRUE(area().putValue(1, Item::string(v)));
  }
  ASSERT_TRUE(area().goTo(1));
  ASSERT_TRUE(area().deleteRec());
  ASSERT_TRUE(area().pack());
  areas().closeAll();

  call("DBUSEAREA", {xb::lgc(true), Item(), xb::str(path("t.dbf")), xb::str("T"), xb::lgc(true), xb::lgc(true)});
  ASSERT_EQ(area().recCount(), values.size() - 1);
  for (uint32_t r = 1; r <= area().recCount(); ++r) {
    area().goTo(r);
    EXPECT_EQ(area().getValue(1).asString(), values[r]) << "record " << r;
  }
}

}  // namespace
}  // namespace lexmere::dbtest
