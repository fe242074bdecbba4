// NTX indexes: the order they give equals a sort of the keys through
// appends, edits, deletions and a pack; seeking; the file layout, read
// and written by an independent walker; and a shared index whose writer is
// killed in the middle of a change.
#include <algorithm>
#include <cstdio>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

#include "failing_file_ops.h"
#include "rdd_test_env.h"
#include "runtime/rdd/ntx_page_cache.h"
#include "runtime/rdd/rdd_codes.h"

namespace xb::rddtest {
namespace {

using rdd::AreaTable;
using rdd::FieldSpec;
using rdd::WorkArea;

WorkArea& area() { return *AreaTable::global().currentArea(); }

// Walks an NTX file as the layout describes it, independently of the
// driver: prints the record numbers in key order. With "write", makes an
// index of the given keys instead.
const char* kWalker = R"PY(
import struct, sys
def walk(path):
    d = open(path, 'rb').read()
    sig, ver, root, free, isz, ksz = struct.unpack_from('<HHIIHH', d, 0)
    out = []
    def page(off, depth):
        assert depth < 40 and off % 1024 == 0 and off + 1024 <= len(d)
        n = struct.unpack_from('<H', d, off)[0]
        for i in range(n + 1):
            o = struct.unpack_from('<H', d, off + 2 + 2 * i)[0]
            child, rec = struct.unpack_from('<II', d, off + o)
            if child:
                page(child, depth + 1)
            if i < n:
                out.append(rec)
    page(root, 0)
    print(' '.join(map(str, out)))
def write(path, ksz, expr, pairs):
    maxi = 1022 // (ksz + 10) - 1
    def pg(items, right):
        b = bytearray(1024)
        struct.pack_into('<H', b, 0, len(items))
        base = 2 + 2 * (maxi + 1)
        for i in range(maxi + 1):
            struct.pack_into('<H', b, 2 + 2 * i, base + i * (ksz + 8))
        for i, (child, key, rec) in enumerate(items + [(right, b'', 0)]):
            struct.pack_into('<II', b, base + i * (ksz + 8), child, rec)
            b[base + i * (ksz + 8) + 8: base + i * (ksz + 8) + 8 + len(key)] = key
        return bytes(b)
    pairs.sort()
    leaves, seps, i, per = [], [], 0, maxi - 2
    while i < len(pairs):
        leaves.append(pairs[i:i + per]); i += per
        if i < len(pairs):
            seps.append(pairs[i]); i += 1
    pages = [pg([(0, k, r) for k, r in leaf], 0) for leaf in leaves]
    root_off = 1024 * (len(pages) + 1)
    root = pg([(1024 * (j + 1), k, r) for j, (k, r) in enumerate(seps)], 1024 * len(pages))
    h = bytearray(1024)
    struct.pack_into('<HHIIHHHHH', h, 0, 6, 1, root_off, 0, ksz + 8, ksz, 0, maxi, maxi // 2)
    h[22:22 + len(expr)] = expr.encode()
    open(path, 'wb').write(bytes(h) + b''.join(pages) + root)
if sys.argv[1] == 'walk':
    walk(sys.argv[2])
else:
    ksz = int(sys.argv[3])
    pairs = [(kv.split(':')[0].encode().ljust(ksz), int(kv.split(':')[1])) for kv in sys.argv[5:]]
    write(sys.argv[2], ksz, sys.argv[4], pairs)
)PY";

bool havePython() { return std::system("/usr/bin/python3 -c 'import struct' >/dev/null 2>&1") == 0; }

class NtxIndex : public TableTest {
 protected:
  std::string runWalker(const std::string& args) {
    writeFile("walker.py", kWalker);
    std::string cmd = "/usr/bin/python3 " + path("walker.py") + " " + args;
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << cmd;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  std::vector<uint32_t> orderWalk() {
    std::vector<uint32_t> r;
    for (area().goTop(); !area().eof(); area().skip(1)) r.push_back(area().recNo());
    return r;
  }
  std::vector<uint32_t> backwardWalk() {
    std::vector<uint32_t> r;
    for (area().goBottom(); !area().bof(); area().skip(-1)) {
      r.push_back(area().recNo());
      if (area().recNo() == 0) break;
    }
    std::reverse(r.begin(), r.end());
    return r;
  }
  // The records sorted by their NAME, equal names by record number.
  std::vector<uint32_t> sortedByName() {
    std::vector<std::pair<std::string, uint32_t>> v;
    WorkArea& a = area();
    for (uint32_t r = 1; r <= a.recCount(); ++r) {
      a.goTo(r);
      v.push_back({a.getValue(1).asString(), r});
    }
    std::sort(v.begin(), v.end());
    std::vector<uint32_t> out;
    for (auto& p : v) out.push_back(p.second);
    return out;
  }
  void create(const std::string& key, bool unique = false) {
    rdd::OrderCreateInfo oc;
    oc.bag = path("t.ntx");
    oc.keyText = key;
    oc.unique = unique;
    ASSERT_TRUE(area().orderCreate(oc));
  }
};

std::string join(const std::vector<uint32_t>& v) {
  std::string s;
  for (uint32_t r : v) s += (s.empty() ? "" : " ") + std::to_string(r);
  return s;
}

// The order equals a sort of the keys through appends, edits, deletions and
// a pack; run with a cache of a few pages as well, where changed pages
// leave the cache and are written back long before the index is closed.
class NtxIndexOrder : public NtxIndex, public ::testing::WithParamInterface<size_t> {
 protected:
  void SetUp() override {
    NtxIndex::SetUp();
    savedPages_ = rdd::NtxPageCache::defaultCapacity();
    rdd::NtxPageCache::defaultCapacity() = GetParam();
  }
  void TearDown() override {
    rdd::NtxPageCache::defaultCapacity() = savedPages_;
    NtxIndex::TearDown();
  }
  size_t savedPages_ = 0;
};
INSTANTIATE_TEST_SUITE_P(PageCache, NtxIndexOrder, ::testing::Values(rdd::NtxPageCache::kDefaultPages, 8));

TEST_P(NtxIndexOrder, OrderEqualsASortThroughAppendsEditsDeletesAndPack) {
  ASSERT_TRUE(rdd::createTable(path("t.dbf"), {{"NAME", "C", 6, 0}, {"N", "N", 4, 0}}, "DBFNTX", false, ""));
  std::mt19937 rng(42);
  auto word = [&] {
    std::string s;
    for (int i = 0; i < 3; ++i) s += static_cast<char>('a' + rng() % 4);  // many equal keys
    return s;
  };
  for (int i = 0; i < 2000; ++i) {
    area().append(true);
    area().putValue(1, Item::string(word()));
  }
  create("NAME");
  std::vector<uint32_t> expect = sortedByName();
  ASSERT_EQ(orderWalk(), expect);
  ASSERT_EQ(backwardWalk(), expect);

  for (int i = 0; i < 300; ++i) {
    area().append(true);
    area().putValue(1, Item::string(word()));
  }
  for (int i = 0; i < 400; ++i) {
    area().goTo(1 + rng() % 2300);
    area().putValue(1, Item::string(word()));
  }
  for (int i = 0; i < 150; ++i) {
    area().goTo(1 + rng() % 2300);
    area().deleteRec();
  }
  area().goCold();
  expect = sortedByName();
  EXPECT_EQ(orderWalk(), expect);
  EXPECT_EQ(backwardWalk(), expect);
  EXPECT_EQ(area().orderInfo(rdd::DBOI_KEYCOUNT, {}, Item()).asInt(), 2300);

  ASSERT_TRUE(area().pack());
  expect = sortedByName();
  EXPECT_EQ(expect.size(), area().recCount());
  EXPECT_EQ(orderWalk(), expect);
  AreaTable::global().closeAll();
  if (havePython()) {
    EXPECT_EQ(runWalker("walk " + path("t.ntx")), join(expect));
  }

  // Opened again from its file, the index gives the same order.
  ASSERT_TRUE(rdd::useArea(false, "DBFNTX", path("t.dbf"), "", true, true));
  area().orderListAdd(path("t"), "");
  EXPECT_EQ(orderWalk(), expect);
}

TEST_F(NtxIndex, KeysWrittenByAnotherProgramAreReadAndKeptUp) {
  if (!havePython()) GTEST_SKIP() << "python3 is not installed";
  ASSERT_TRUE(rdd::createTable(path("t.dbf"), {{"NAME", "C", 100, 0}}, "DBFNTX", false, ""));
  std::string pairs;
  for (int i = 0; i < 20; ++i) {
    area().append(true);
    std::string k = std::string(1, static_cast<char>('a' + (i * 7) % 20)) + "key";
    area().putValue(1, Item::string(k));
    pairs += " " + k + ":" + std::to_string(i + 1);
  }
  AreaTable::global().closeAll();
  runWalker("write " + path("t.ntx") + " 100 NAME" + pairs);
  ASSERT_TRUE(rdd::useArea(false, "DBFNTX", path("t.dbf"), "", false, false));
  area().orderListAdd(path("t.ntx"), "");
  EXPECT_EQ(orderWalk(), sortedByName());
  EXPECT_TRUE(area().seek(false, Item::string("hkey"), false));
  EXPECT_TRUE(area().found());
  // A change made here lands where the other program's walker finds it.
  area().append(true);
  area().putValue(1, Item::string("aakey"));
  area().goTo(5);
  area().putValue(1, Item::string("zzkey"));
  std::vector<uint32_t> expect = sortedByName();
  EXPECT_EQ(orderWalk(), expect);
  AreaTable::global().closeAll();
  EXPECT_EQ(runWalker("walk " + path("t.ntx")), join(expect));
}

TEST_F(NtxIndex, SeekExactPartialSoftAndLastInBothDirections) {
  ASSERT_TRUE(rdd::createTable(path("t.dbf"), {{"NAME", "C", 8, 0}}, "DBFNTX", false, ""));
  for (const char* n : {"cherry", "banana", "apple", "banana"}) {
    area().append(true);
    area().putValue(1, Item::string(n));
  }
  struct SeekCase {
    const char* key;
    bool soft, last;
    bool found;
    uint32_t rec;  // 5: end of file
  };
  const SeekCase ascending[] = {
      {"banana", false, false, true, 2}, {"banana", false, true, true, 4}, {"b", false, false, true, 2},
      {"blue", false, false, false, 5},  {"blue", true, false, false, 1}, {"zzz", true, false, false, 5},
      {"", false, false, true, 3},
  };
  const SeekCase descending[] = {
      {"banana", false, false, true, 4}, {"banana", false, true, true, 2}, {"blue", true, false, false, 4},
      {"a", true, false, true, 3},       {"0", true, false, false, 5},
  };
  for (bool desc : {false, true}) {
    SCOPED_TRACE(desc ? "descending" : "ascending");
    rdd::OrderCondInfo cond;
    cond.descend = desc;
    area().orderCondition(cond);
    create("NAME");
    for (const SeekCase& c : desc ? std::span<const SeekCase>(descending) : std::span<const SeekCase>(ascending)) {
      SCOPED_TRACE(c.key);
      ASSERT_TRUE(area().seek(c.soft, Item::string(c.key), c.last));
      EXPECT_EQ(area().found(), c.found);
      EXPECT_EQ(area().recNo(), c.rec);
    }
    area().goTop();
    EXPECT_EQ(area().recNo(), desc ? 1u : 3u);
  }
}

TEST_F(NtxIndex, NumericDateUniqueAndConditionalOrders) {
  ASSERT_TRUE(rdd::createTable(path("t.dbf"), {{"V", "N", 8, 2}, {"D", "D", 8, 0}}, "DBFNTX", false, ""));
  const double values[] = {5, -3, 0, -10.5, 2.25, -0.5, -3};
  for (int i = 0; i < 7; ++i) {
    area().append(true);
    area().putValue(1, Item::number(values[i], 8, 2));
    area().putValue(2, Item::date(2460000 - i));
  }
  create("V");
  EXPECT_EQ(orderWalk(), (std::vector<uint32_t>{4, 2, 7, 6, 3, 5, 1}));
  EXPECT_TRUE(area().seek(false, Item::number(-3, 8, 2), true));
  EXPECT_EQ(area().recNo(), 7u);
  EXPECT_EQ(area().orderInfo(rdd::DBOI_POSITION, {}, Item()).asInt(), 3);
  create("V", true);
  EXPECT_EQ(area().orderInfo(rdd::DBOI_KEYCOUNT, {}, Item()).asInt(), 6);
  create("D");
  EXPECT_EQ(orderWalk(), (std::vector<uint32_t>{7, 6, 5, 4, 3, 2, 1}));
  rdd::OrderCondInfo cond;
  cond.forText = "V > 0";
  area().orderCondition(cond);
  create("D");
  EXPECT_EQ(orderWalk(), (std::vector<uint32_t>{5, 1}));
  // A record that comes to meet the condition joins the order.
  area().goTo(3);
  area().putValue(1, Item::number(1, 8, 2));
  EXPECT_EQ(orderWalk(), (std::vector<uint32_t>{5, 3, 1}));
  EXPECT_EQ(area().orderInfo(rdd::DBOI_CONDITION, {}, Item()).asString(), "V > 0");
  // Skipping from a record outside the order lands on its neighbours in
  // the order, in both directions and for both kinds of order.
  for (bool desc : {false, true}) {
    SCOPED_TRACE(desc ? "descending" : "ascending");
    rdd::OrderCondInfo c;
    c.forText = "V > 0";
    c.descend = desc;
    area().orderCondition(c);
    create("D");  // order: 5, 3, 1 (dates rising); record 7 lies before all, 2 between 3 and 1
    struct Step {
      uint32_t from;
      long n;
      uint32_t to;
    };
    const Step asc[] = {{2, 1, 1}, {2, -1, 3}, {7, 1, 5}, {7, -1, 5}, {6, -1, 5}};
    const Step dsc[] = {{2, 1, 3}, {2, -1, 1}, {7, -1, 5}, {7, 1, 8}, {6, 1, 8}};
    for (const Step& st : desc ? std::span<const Step>(dsc) : std::span<const Step>(asc)) {
      SCOPED_TRACE(std::to_string(st.from) + " by " + std::to_string(st.n));
      ASSERT_TRUE(area().goTo(st.from));
      ASSERT_TRUE(area().skip(st.n));
      EXPECT_EQ(area().recNo(), st.to);
    }
  }
}

// A writer of a shared table killed at each file call in turn (a write
// there cut where a kill can cut it) while it moves keys from the front of
// the index to its end under the file lock (so that pages split, merge and
// lend keys):
// every record but the one being written is then found by its own key, by
// a reader at once, and after another writer has changed the index.
TEST_F(NtxIndex, AWriterKilledAtAnyWriteCostsNoOtherRecordItsKey) {
  // Keys of 40 bytes: 19 to a page, so that moving 12 keys makes the
  // first leaf take keys from its neighbour and the last split.
  constexpr uint32_t kRecords = 60;
  constexpr uint32_t kMoved = 12;
  auto key = [](char lead, uint32_t r) {
    char k[8];
    std::snprintf(k, sizeof k, "%c%03u", lead, r);
    return std::string(k);
  };
  auto openShared = [&] {
    ASSERT_TRUE(rdd::useArea(false, "DBFNTX", path("t.dbf"), "", true, false));
    ASSERT_TRUE(area().orderListAdd(path("t.ntx"), ""));
  };
  // The records that their own key does not find.
  auto astray = [&] {
    std::vector<uint32_t> lost;
    for (uint32_t r = 1; r <= kRecords; ++r) {
      EXPECT_TRUE(area().goTo(r));
      std::string k = area().getValue(1).asString();
      EXPECT_TRUE(area().seek(false, Item::string(k), false));
      if (!area().found() || area().recNo() != r) lost.push_back(r);
    }
    return lost;
  };
  for (long dieAt = 1;; ++dieAt) {
    ASSERT_LT(dieAt, 2000) << "the writer never ends";
    SCOPED_TRACE("killed at file call " + std::to_string(dieAt));
    AreaTable::global().closeAll();
    std::filesystem::remove(path("t.dbf"));
    std::filesystem::remove(path("t.ntx"));
    ASSERT_TRUE(rdd::createTable(path("t.dbf"), {{"NAME", "C", 40, 0}}, "DBFNTX", false, ""));
    for (uint32_t r = 1; r <= kRecords; ++r) {
      ASSERT_TRUE(area().append(true));
      ASSERT_TRUE(area().putValue(1, Item::string(key('a', r))));
    }
    rdd::OrderCreateInfo oc;
    oc.bag = path("t.ntx");
    oc.keyText = "NAME";
    ASSERT_TRUE(area().orderCreate(oc));
    AreaTable::global().closeAll();

    pid_t pid = fork();
    if (pid == 0) {
      int status = 1;
      try {
        openShared();
        iotest::DyingFileOps dying(dieAt, true);
        bool granted = false;
        if (area().lock(rdd::LockKind::File, 0, granted) && granted) {
          status = 0;
          for (uint32_t r = 1; r <= kMoved && status == 0; ++r)
            if (!area().goTo(r) || !area().putValue(1, Item::string(key('z', r)))) status = 2;
          if (status == 0 && !area().unlock(0)) status = 3;
        }
      } catch (...) {
        status = 4;
      }
      _exit(status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const bool ended = WIFEXITED(status);
    if (ended) ASSERT_EQ(WEXITSTATUS(status), 0);

    openShared();
    std::vector<uint32_t> lost = astray();
    EXPECT_LE(lost.size(), 1u) << "read at once; the first " << (lost.empty() ? 0 : lost[0]);
    bool granted = false;
    ASSERT_TRUE(area().lock(rdd::LockKind::Record, kRecords, granted) && granted);
    ASSERT_TRUE(area().goTo(kRecords));
    ASSERT_TRUE(area().putValue(1, Item::string(key('m', kRecords))));
    ASSERT_TRUE(area().unlock(0));
    EXPECT_EQ(astray(), lost) << "after another write";
    if (HasFailure() || ended) break;
  }
}

// An index that another program did not keep up to date holds a record
// under a key its values no longer give. A change of that record through
// the index leaves it one key, the new one, never the stale key beside it.
TEST_F(NtxIndex, AChangeThroughAnIndexLeftBehindLeavesTheRecordOneKey) {
  ASSERT_TRUE(rdd::createTable(path("t.dbf"), {{"NAME", "C", 8, 0}}, "DBFNTX", false, ""));
  for (const char* n : {"delta", "alpha", "echo", "bravo", "charlie"}) {
    area().append(true);
    area().putValue(1, Item::string(n));
  }
  struct Case {
    bool unique;
    const char* without;  // record 3's value written without the index
    const char* through;  // and then through it
  };
  for (const Case& c : {Case{false, "foxtrot", "golf"}, Case{true, "hotel", "india"}}) {
    SCOPED_TRACE(c.unique ? "unique" : "not unique");
    create("NAME", c.unique);
    AreaTable::global().closeAll();
    // Changed without the index: record 3 keeps its key there.
    ASSERT_TRUE(rdd::useArea(false, "DBFNTX", path("t.dbf"), "", false, false));
    ASSERT_TRUE(area().goTo(3) && area().putValue(1, Item::string(c.without)));
    AreaTable::global().closeAll();
    ASSERT_TRUE(rdd::useArea(false, "DBFNTX", path("t.dbf"), "", false, false));
    ASSERT_TRUE(area().orderListAdd(path("t.ntx"), ""));
    ASSERT_TRUE(area().goTo(3) && area().putValue(1, Item::string(c.through)) && area().goCold());
    EXPECT_EQ(area().orderInfo(rdd::DBOI_KEYCOUNT, {}, Item()).asInt(), 5);
    EXPECT_EQ(join(orderWalk()), join(sortedByName()));
  }
}

}  // namespace
}  // namespace xb::rddtest
