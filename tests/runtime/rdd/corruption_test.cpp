// Damaged files, in the manner of LevelDB's corruption tests: build a good
// table, damage bytes at an offset, reopen, and check what is reported and
// what still reads. A damaged table is refused with an error that says
// what is wrong, a damaged value is an error (never read as empty or in
// part) that costs no other value, and nothing is invented.
#include <random>

#include "rdd_test_env.h"
#include "runtime/rdd/dbf_area.h"

namespace xb::rddtest {
namespace {

using rdd::AreaTable;
using rdd::FieldSpec;
using rdd::WorkArea;

WorkArea* area() { return AreaTable::global().currentArea(); }

// The table every case starts from: NAME C 10, QTY N 5, NOTE M (DBT), three
// records, an index on NAME. Header 32 + 3 * 32 + 2 = 130 bytes, records
// of 26 bytes, the memo of record 2 in block 2.
constexpr size_t kHeader = 130;
constexpr size_t kRecord = 26;

class Corruption : public TableTest {
 protected:
  void build() {
    std::vector<FieldSpec> f = {{"NAME", "C", 10, 0}, {"QTY", "N", 5, 0}, {"NOTE", "M", 10, 0}};
    ASSERT_TRUE(rdd::createTable(path("t.dbf"), f, "DBFNTX", false, ""));
    const char* names[] = {"alpha", "beta", "gamma"};
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(area()->append(true));
      area()->putValue(1, Item::string(names[i]));
      area()->putValue(2, Item::integer(i + 1));
      area()->putValue(3, Item::string(std::string("note ") + names[i]));
    }
    rdd::OrderCreateInfo oc;
    oc.bag = path("t.ntx");
    oc.keyText = "NAME";
    ASSERT_TRUE(area()->orderCreate(oc));
    AreaTable::global().closeAll();
  }
  // The same table with the memo file of that type (DB_MEMO_DBT, DB_MEMO_FPT).
  void build(int memoType) {
    rdd::Driver* ntx = rdd::findDriver("DBFNTX");
    const int saved = ntx->memoType;
    ntx->memoType = memoType;
    build();
    ntx->memoType = saved;
  }
  // Record 2's memo pointer set to `bytes`, which name no value of the
  // memo file: its value is damage, the others read, and a value written
  // over it is stored afresh (nothing written through the bad pointer).
  void expectDamagedPointer(const std::string& bytes) {
    patch("t.dbf", kHeader + kRecord + 16, bytes);
    ASSERT_FALSE(reopen(false));
    EXPECT_EQ(readAll(), (std::vector<std::string>{"alpha/note alpha", "beta/#damaged", "gamma/note gamma"}));
    bool granted = false;
    area()->lock(rdd::LockKind::Record, 2, granted);
    ASSERT_TRUE(area()->goTo(2));
    ASSERT_TRUE(area()->putValue(3, Item::string("new")));
    AreaTable::global().closeAll();
    ASSERT_FALSE(reopen(false));
    EXPECT_EQ(readAll(), (std::vector<std::string>{"alpha/note alpha", "beta/new", "gamma/note gamma"}));
  }
  // An empty folder for the next case.
  void startAgain() {
    AreaTable::global().closeAll();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  // Opens the table (and, when asked, its index); the error that stopped
  // it, or null.
  Ref<ErrorObj> reopen(bool withIndex) {
    return errorOf([&] {
      if (!rdd::useArea(false, "DBFNTX", path("t.dbf"), "", true, false)) return;
      if (withIndex) {
        area()->orderListAdd(path("t.ntx"), "");
        area()->goTop();
      }
    });
  }
  // The NAME and NOTE of each record, in the area's order; a NOTE that
  // cannot be read whole shows as "#damaged".
  std::vector<std::string> readAll() {
    std::vector<std::string> r;
    WorkArea* a = area();
    for (a->goTop(); !a->eof(); a->skip(1)) {
      std::string n = a->getValue(1).asString();
      while (!n.empty() && n.back() == ' ') n.pop_back();
      std::string note;
      Ref<ErrorObj> e = errorOf([&] { note = a->getValue(3).asString(); });
      if (e) note = e->genCode == EG_CORRUPTION && e->description.find("damaged") != std::string::npos ? "#damaged" : "#error";
      r.push_back(n + "/" + note);
    }
    return r;
  }
};

struct Case {
  const char* name;
  const char* file;
  long offset;         // -1: cut the file to `cutTo` bytes instead
  std::string bytes;
  size_t cutTo;
  bool withIndex;
  int genCode;
  const char* message;  // part of the description
};

std::string le16(unsigned v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string le32(unsigned v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

const Case kCases[] = {
    {"shorter than a header", "t.dbf", -1, "", 20, false, EG_CORRUPTION, "shorter than a table header"},
    {"truncated records", "t.dbf", -1, "", kHeader + kRecord + 10, false, EG_CORRUPTION,
     "counts 3 records but the file holds 1 whole records"},
    {"record count too large", "t.dbf", 4, le32(4), 0, false, EG_CORRUPTION, "counts 4 records"},
    {"header longer than the file", "t.dbf", 8, le16(60000), 0, false, EG_CORRUPTION, "larger than the file"},
    {"descriptors without 0x0D", "t.dbf", 32 + 96, "X", 0, false, EG_CORRUPTION, "not ended by 0x0D"},
    {"field of length 0", "t.dbf", 32 + 32 + 16, std::string(1, '\0'), 0, false, EG_CORRUPTION,
     "field QTY has length 0"},
    {"header length one byte more", "t.dbf", 8, le16(kHeader + 1), 0, false, EG_CORRUPTION,
     "header length 131 does not fit"},
    {"header length one byte less", "t.dbf", 8, le16(kHeader - 1), 0, false, EG_CORRUPTION,
     "record 1 does not start with a deletion flag"},
    {"record length disagrees", "t.dbf", 10, le16(27), 0, false, EG_CORRUPTION, "record length 27"},
    {"unknown field type", "t.dbf", 32 + 32 + 11, "Q", 0, false, EG_CORRUPTION, "does not read"},
    {"not a DBF version", "t.dbf", 0, "\x42", 0, false, EG_CORRUPTION, "version byte 0x42"},
    {"odd Unicode width", "t.dbf", 32 + 11, std::string(1, '\x1A') + std::string(4, '\0') + "\x0B", 0, false,
     EG_CORRUPTION, "odd width"},
    {"index root outside the file", "t.ntx", 4, le32(1024 * 50), 0, true, EG_CORRUPTION, "lies outside the file"},
    {"index key size disagrees", "t.ntx", 12, le16(99), 0, true, EG_CORRUPTION, "item size"},
    {"index page claims too many keys", "t.ntx", 1024, le16(500), 0, true, EG_CORRUPTION, "claims 500 keys"},
    {"index item outside its page", "t.ntx", 1024 + 2, le16(1020), 0, true, EG_CORRUPTION, "outside the page"},
};

TEST_F(Corruption, EachDamageIsReportedAndNothingIsInvented) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    build();
    if (c.offset < 0)
      truncateFile(c.file, c.cutTo);
    else
      patch(c.file, static_cast<size_t>(c.offset), c.bytes);
    Ref<ErrorObj> e = reopen(c.withIndex);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->genCode, c.genCode);
    EXPECT_NE(e->description.find(c.message), std::string::npos) << e->description;
    EXPECT_FALSE(e->filename.empty());
    // A refused table leaves its area empty; an index that fails leaves the
    // table readable in its natural order.
    if (c.withIndex) {
      ASSERT_NE(area(), nullptr);
      area()->orderListClear();
      EXPECT_EQ(readAll().size(), 3u);
    } else {
      EXPECT_EQ(area(), nullptr);
    }
    startAgain();
  }
}

// Random damage to any of the three files: whatever is reported, opening,
// walking the index, reading every value and writing one never crash.
TEST_F(Corruption, RandomDamageIsReportedOrReadButNeverCrashes) {
  std::mt19937 rng(20240229);
  const char* files[] = {"t.dbf", "t.ntx", "t.dbt"};
  for (int round = 0; round < 120; ++round) {
    build();
    const char* file = files[round % 3];
    std::string d = readFile(file);
    // Most damage lands in the headers and first pages, where it matters.
    size_t span = std::min<size_t>(d.size(), round % 2 ? 2048 : d.size());
    for (int k = 0; k < 1 + static_cast<int>(rng() % 4); ++k) d[rng() % span] = static_cast<char>(rng());
    writeFile(file, d);
    errorOf([&] {
      if (!rdd::useArea(false, "DBFNTX", path("t.dbf"), "", false, false)) return;
      area()->orderListAdd(path("t.ntx"), "");
      readAll();
      area()->goTop();
      if (!area()->eof()) area()->putValue(3, Item::string(std::string(600, 'w')));
      area()->flush();
    });
    errorOf([] { AreaTable::global().closeAll(); });
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
}

TEST_F(Corruption, AMemoPointerPastTheEndIsAnErrorAndIsNotWrittenThrough) {
  build();
  expectDamagedPointer("      9999");
}

// A memo pointer of 10 bytes holds digits between blanks (or NUL bytes):
// any other byte in it is damage, in a DBT table and an FPT one alike.
TEST_F(Corruption, AMemoPointerOfOtherBytesThanDigitsIsDamage) {
  const std::string damaged[] = {std::string("12ab\xFF\0  99", 10), "     1 2  ", "        -2", "9999999999"};
  for (int type : {rdd::DB_MEMO_DBT, rdd::DB_MEMO_FPT}) {
    SCOPED_TRACE(type == rdd::DB_MEMO_FPT ? "FPT" : "DBT");
    for (const std::string& bytes : damaged) {
      SCOPED_TRACE(bytes);
      build(type);
      const std::string pointer = readFile("t.dbf").substr(kHeader + kRecord + 16, 10);
      const std::string digits = pointer.substr(pointer.find_first_not_of(' '));
      // Other spellings of beta's own pointer read as before.
      for (const std::string& same : {std::string(10 - digits.size(), '0') + digits,
                                      digits + std::string(10 - digits.size(), '\0')}) {
        patch("t.dbf", kHeader + kRecord + 16, same);
        ASSERT_FALSE(reopen(false));
        EXPECT_EQ(readAll()[1], "beta/note beta") << same;
        AreaTable::global().closeAll();
      }
      expectDamagedPointer(bytes);
      startAgain();
    }
  }
}

TEST_F(Corruption, ADamagedNextFreeBlockNeverOverwritesOtherMemos) {
  build();
  patch("t.dbt", 0, le32(1));  // "next free block: 1", where alpha's note lives
  ASSERT_FALSE(reopen(false));
  bool granted = false;
  area()->lock(rdd::LockKind::Record, 3, granted);
  ASSERT_TRUE(area()->goTo(3));
  ASSERT_TRUE(area()->putValue(3, Item::string(std::string(700, 'z'))));
  EXPECT_EQ(readAll()[0], "alpha/note alpha");
  EXPECT_EQ(readAll()[1], "beta/note beta");
}

// A next-free number at the top of the 32-bit range: new values go to the
// real end of the memo file, which grows by what is written, and no value
// lands on another.
TEST_F(Corruption, ANextFreeBlockPastTheEndIsNotTrusted) {
  for (int type : {rdd::DB_MEMO_DBT, rdd::DB_MEMO_FPT}) {
    const char* memo = type == rdd::DB_MEMO_FPT ? "t.fpt" : "t.dbt";
    SCOPED_TRACE(memo);
    build(type);
    size_t before = readFile(memo).size();
    patch(memo, 0, "\xFF\xFF\xFF\xFF");
    ASSERT_FALSE(reopen(false));
    bool granted = false;
    area()->lock(rdd::LockKind::File, 0, granted);
    for (uint32_t r = 1; r <= 3; ++r) {
      ASSERT_TRUE(area()->goTo(r));
      ASSERT_TRUE(area()->putValue(3, Item::string(std::string(700, static_cast<char>('a' + r)))));
    }
    AreaTable::global().closeAll();
    EXPECT_LE(std::filesystem::file_size(path(memo)), before + 3 * 1024);
    ASSERT_FALSE(reopen(false));
    EXPECT_EQ(readAll(), (std::vector<std::string>{"alpha/" + std::string(700, 'b'), "beta/" + std::string(700, 'c'),
                                                   "gamma/" + std::string(700, 'd')}));
    startAgain();
  }
}

// Memo blocks name no owner: a record pointer damaged to name another
// record's value must not make a replace write over that value.
TEST_F(Corruption, AMemoPointerIntoAnotherRecordsBlocksIsNotWrittenThrough) {
  // Alpha's note: DBT block 1; FPT block 16 (512-byte header, values from
  // byte 1024 in blocks of 64).
  for (auto [type, alphaBlock] : {std::pair{rdd::DB_MEMO_DBT, "         1"}, std::pair{rdd::DB_MEMO_FPT, "        16"}}) {
    SCOPED_TRACE(type == rdd::DB_MEMO_FPT ? "FPT" : "DBT");
    build(type);
    patch("t.dbf", kHeader + kRecord + 16, alphaBlock);  // beta's note -> alpha's block
    ASSERT_FALSE(reopen(false));
    bool granted = false;
    area()->lock(rdd::LockKind::Record, 2, granted);
    ASSERT_TRUE(area()->goTo(2));
    ASSERT_TRUE(area()->putValue(3, Item::string("short")));
    AreaTable::global().closeAll();
    ASSERT_FALSE(reopen(false));
    EXPECT_EQ(readAll(), (std::vector<std::string>{"alpha/note alpha", "beta/short", "gamma/note gamma"}));
    startAgain();
  }
}

// The same table with an FPT memo file: a header that cannot be one is
// refused with what is wrong; a value whose length runs past the file's
// end, or a file cut inside a value, is an error and the others read.
TEST_F(Corruption, DamagedFptFilesAreReported) {
  // Block size 64 (header 512, values from byte 1024): alpha's note at
  // block 16, beta's at 17, gamma's at 18.
  struct FptCase {
    const char* name;
    long offset;  // -1: cut the file to `cutTo` bytes
    std::string bytes;
    size_t cutTo;
    const char* refusal;  // part of the open's error, or null: it opens
    std::vector<std::string> reads;
  };
  const std::vector<std::string> whole = {"alpha/note alpha", "beta/note beta", "gamma/note gamma"};
  const FptCase cases[] = {
      {"shorter than a header", -1, "", 5, "shorter than its 512-byte header", {}},
      {"block size 0", 6, std::string(2, '\0'), 0, "block size is 0", {}},
      {"length of gigabytes", 17 * 64 + 4, "\x7F\xFF\xFF\xFF", 0, nullptr,
       {"alpha/note alpha", "beta/#damaged", "gamma/note gamma"}},
      {"cut inside the last value", -1, "", 18 * 64 + 10, nullptr,
       {"alpha/note alpha", "beta/note beta", "gamma/#damaged"}},
      {"next free block 0", 0, std::string(4, '\0'), 0, nullptr, whole},
  };
  for (const FptCase& c : cases) {
    SCOPED_TRACE(c.name);
    build(rdd::DB_MEMO_FPT);
    if (c.offset < 0) truncateFile("t.fpt", c.cutTo);
    else patch("t.fpt", static_cast<size_t>(c.offset), c.bytes);
    Ref<ErrorObj> e = reopen(false);
    if (c.refusal) {
      ASSERT_TRUE(e);
      EXPECT_NE(e->description.find(c.refusal), std::string::npos) << e->description;
    } else {
      ASSERT_FALSE(e) << e->description;
      EXPECT_EQ(readAll(), c.reads);
    }
    startAgain();
  }
}

// The byte 0x1A ends a DBT value: a value holding it is refused, not cut.
TEST_F(Corruption, AValueADbtCannotHoldIsRefused) {
  build();
  ASSERT_FALSE(reopen(false));
  bool granted = false;
  area()->lock(rdd::LockKind::Record, 1, granted);
  ASSERT_TRUE(area()->goTo(1));
  Ref<ErrorObj> e = errorOf([] { area()->putValue(3, Item::string(std::string("before\x1A" "after"))); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->genCode, EG_DATAWIDTH);
  EXPECT_NE(e->description.find("0x1A"), std::string::npos) << e->description;
  AreaTable::global().closeAll();
  ASSERT_FALSE(reopen(false));
  EXPECT_EQ(readAll()[0], "alpha/note alpha");
}

TEST_F(Corruption, AnIndexPageLinkedOutsideTheFileStopsTheWalkWithAnError) {
  // Enough keys for a root page with children.
  std::vector<FieldSpec> f = {{"NAME", "C", 200, 0}};
  ASSERT_TRUE(rdd::createTable(path("big.dbf"), f, "DBFNTX", false, ""));
  for (int i = 0; i < 40; ++i) {
    area()->append(true);
    area()->putValue(1, Item::string(std::to_string(1000 + i)));
  }
  rdd::OrderCreateInfo oc;
  oc.bag = path("big.ntx");
  oc.keyText = "NAME";
  ASSERT_TRUE(area()->orderCreate(oc));
  AreaTable::global().closeAll();
  std::string x = readFile("big.ntx");
  uint32_t root = static_cast<uint8_t>(x[4]) | (static_cast<uint8_t>(x[5]) << 8) | (static_cast<uint8_t>(x[6]) << 16);
  uint16_t firstItem = static_cast<uint8_t>(x[root + 2]) | (static_cast<uint8_t>(x[root + 3]) << 8);
  patch("big.ntx", root + firstItem, le32(0x00FF0000));  // child of item 0
  ASSERT_TRUE(rdd::useArea(false, "DBFNTX", path("big.dbf"), "", true, false));
  ASSERT_FALSE(errorOf([&] { area()->orderListAdd(path("big.ntx"), ""); }));
  Ref<ErrorObj> e = errorOf([] { area()->goTop(); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->genCode, EG_CORRUPTION);
  EXPECT_NE(e->description.find("lies outside the file"), std::string::npos) << e->description;
  // The seek from the other end does not need the damaged page.
  e = errorOf([] { area()->goBottom(); });
  EXPECT_FALSE(e);
  EXPECT_EQ(area()->getValue(1).asString().substr(0, 4), "1039");
}

}  // namespace
}  // namespace xb::rddtest
