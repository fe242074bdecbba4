// The database registry (bases.dbf) and the dated backups of registered
// tables, in a registry folder of the test's own.
#include "db/db_registry.h"

#include <map>

#include "db_test_env.h"
#include "failing_file_ops.h"
#include "runtime/core/memvar.h"
#include "shell/cfg_slots.h"

namespace lexmere::dbtest {
namespace {

using xb::Item;

// Tests the database registry functions, called by name, against a registry folder inside the
// test's own temporary folder. SetUp declares a public CFG array and sets the registry path slot
// to reg/. It also replaces the registry clock with one that returns now_, so a test moves time by
// assigning now_ before a call. TearDown restores the wall clock. localTime builds these times
// from local calendar fields, so backup folder names such as backup-20240309-1000 follow directly
// from the values given. The helpers read the registry's rows back through DBREG_OPEN and list the
// backup folders sorted by name.
std::time_t localTime(int y, int mo, int d, int h, int mi) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  // -1 lets mktime decide whether daylight time applies to that date.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

class DbRegistry : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A fresh CFG with 35 empty slots is declared before cfg_set writes the registry path.
    xb::memvar::declarePublic("CFG")->value = Item::array(size_t{35});
    std::filesystem::create_directories(path("reg"));
    std::filesystem::create_directories(path("data"));
    // The path is set with a trailing slash; the first test expects DBREG_PATH to return it
    // without one.
    shell::cfg_set(shell::CFG_DBREG_PATH, xb::str(path("reg") + "/"));
    now_ = localTime(2024, 3, 9, 10, 0);
    // The lambda refers to this fixture, so TearDown must replace it before the fixture is
    // destroyed.
    db::dbreg_set_clock([this] { return now_; });
  }
  void TearDown() override {
    db::dbreg_set_clock([] { return std::time(nullptr); });
    xb::memvar::release("CFG");
    DbTest::TearDown();
  }
  void makeTable(const std::string& name) {
    // The field list is NAME,TYPE,LENGTH entries, each ended by a colon; LXDBCREATE returns a
    // positive number on success.
    ASSERT_GT(call("LXDBCREATE", {xb::str(path(name)), xb::str("WORD,C,10:TEXT,V,6:NOTE,M,10:")}).asInt(), 0);
  }
  // The third argument is passed as NIL and the force flag goes fourth.
  bool add(const std::string& table, const char* english = "", bool force = false) {
    return call("DBREG_ADD", {xb::str(table), xb::str(english), Item(), xb::lgc(force)}).asLogical();
  }
  bool contains(const std::string& table) { return call("DBREG_CONTAINS", {xb::str(table)}).asLogical(); }
  // Lists the backup folders made for tables in data/, for example reg/tmp/lexmere-db-Ab12Cd/data,
  // since dir_ starts with a slash.
  std::vector<std::string> backups() const {
    std::vector<std::string> out;
    // The backup tree repeats the table's absolute folder under the registry folder.
    std::string root = path("reg") + dir_ + "/data";
    if (!std::filesystem::exists(root)) return out;
    for (const auto& e : std::filesystem::directory_iterator(root)) out.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted.
    std::sort(out.begin(), out.end());
    return out;
  }
  // The registry's rows as "TNAME|EDESCR|RDESCR".
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    xb::rdd::AreaSelect sel(0);
    EXPECT_TRUE(call("DBREG_OPEN").asLogical());
    // Field 3 is read before field 2 to give the order named above.
    for (uint32_t r = 1; r <= area().recCount(); ++r) {
      area().goTo(r);
      out.push_back(area().getValue(1).asString() + "|" + area().getValue(3).asString() + "|" +
                    area().getValue(2).asString());
    }
    call("DBREG_CLOSE");
    return out;
  }

  // The time the registry's clock returns; tests assign it before each call that makes a backup.
  std::time_t now_;
};

TEST_F(DbRegistry, AddRegistersATableWithItsFolderAndBacksItUp) {
  makeTable("data/words.dbf");
  writeFile("data/words.inf", "field_list = WORD\r\n");
  EXPECT_EQ(call("DBREG_PATH").asString(), path("reg"));
  // The name is given with an upper-case extension, yet the row stores the path without any
  // extension, and the description defaults to the base name.
  EXPECT_TRUE(add(path("data/words.DBF")));
  EXPECT_TRUE(exists("reg/bases.dbf"));
  EXPECT_TRUE(exists("reg/bases.var"));
  EXPECT_EQ(rows(), std::vector<std::string>{path("data/words") + "|words|"});
  // The clock reads 2024-03-09 10:00, which gives the folder name.
  ASSERT_EQ(backups(), std::vector<std::string>{"backup-20240309-1000"});
  std::string folder = "reg" + dir_ + "/data/backup-20240309-1000/";
  for (const char* f : {"words.dbf", "words.var", "words.dbt", "words.inf"})
    EXPECT_EQ(readFile(folder + f), readFile(std::string("data/") + f)) << f;
  // The table has no .fpt file, and none appears in the backup.
  EXPECT_FALSE(exists(folder + "words.fpt"));

  // Again: nothing without force; with force the descriptions are rewritten.
  now_ = localTime(2024, 3, 9, 11, 0);
  // A second add of a registered table returns false without force.
  EXPECT_FALSE(add(path("data/words")));
  EXPECT_TRUE(add(path("data/words"), "Word list", true));
  EXPECT_EQ(rows(), std::vector<std::string>{path("data/words") + "|Word list|"});
  // The forced add at 11:00 makes a second folder, backup-20240309-1100.
  EXPECT_EQ(backups().size(), 2u);
  // The registry calls leave area 1 selected and empty, as SetUp left it.
  EXPECT_EQ(areas().current(), 1);
  EXPECT_EQ(areas().currentArea(), nullptr);
}

TEST_F(DbRegistry, OnlyTablesWithAFolderAreRegisteredOrFound) {
  makeTable("data/words.dbf");
  writeFile("data/notes.dbf", "plain text, not a table");
  // A bare name without a folder is refused, and so are a file that is not a table and a file that
  // does not exist.
  EXPECT_FALSE(add("words.dbf"));
  EXPECT_FALSE(add(path("data/notes.dbf")));
  EXPECT_FALSE(add(path("data/missing.dbf")));
  ASSERT_TRUE(add(path("data/words")));
  // Lookup ignores the case of the name and whether an extension is given.
  for (const std::string& name : {path("data/words"), path("data/words.dbf"), path("data/WORDS.Dbf"),
                                  path("data/Words")})
    EXPECT_TRUE(contains(name)) << name;
  std::string backslashed = path("data/words.dbf");
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  // Backslashes are taken as separators too.
  EXPECT_TRUE(contains(backslashed));
  // The bare name does not match the registered full path.
  EXPECT_FALSE(contains("words.dbf"));
  EXPECT_FALSE(contains(path("data/notes.dbf")));
}

TEST_F(DbRegistry, ADailyBackupIsMadeOncePerDayForEachTable) {
  makeTable("data/words.dbf");
  makeTable("data/roots.dbf");
  ASSERT_TRUE(add(path("data/words.dbf")));  // backup-20240309-1000
  now_ = localTime(2024, 3, 9, 18, 30);
  // With the second argument true, a backup is made only when the table has none from today; add
  // already made one at 10:00.
  EXPECT_FALSE(call("DBREG_BACKUP", {xb::str(path("data/words")), xb::lgc(true)}).asLogical());
  // Another table of the same folder has no backup of today yet.
  EXPECT_TRUE(call("DBREG_BACKUP", {xb::str(path("data/roots")), xb::lgc(true)}).asLogical());
  EXPECT_FALSE(call("DBREG_BACKUP", {xb::str(path("data/roots")), xb::lgc(true)}).asLogical());
  // A forced backup is always made.
  now_ = localTime(2024, 3, 9, 18, 31);
  // Without the second argument, the backup is forced; the one-minute step gives it a folder name
  // distinct from backup-20240309-1830.
  EXPECT_TRUE(call("DBREG_BACKUP", {xb::str(path("data/words"))}).asLogical());
  now_ = localTime(2024, 3, 10, 8, 5);
  // A new day allows a daily backup again.
  EXPECT_TRUE(call("DBREG_BACKUP", {xb::str(path("data/words")), xb::lgc(true)}).asLogical());
  EXPECT_EQ(backups(), (std::vector<std::string>{"backup-20240309-1000", "backup-20240309-1830",
                                                 "backup-20240309-1831", "backup-20240310-0805"}));
  // A table that does not exist gets no backup, even when forced.
  EXPECT_FALSE(call("DBREG_BACKUP", {xb::str(path("data/missing")), xb::lgc(false)}).asLogical());
}

TEST_F(DbRegistry, InventoryListsTheRegisteredTablesThatExist) {
  makeTable("data/words.dbf");
  makeTable("data/roots.dbf");
  ASSERT_TRUE(add(path("data/words")));
  ASSERT_TRUE(add(path("data/roots")));
  // roots stays registered but its file is gone.
  std::filesystem::remove(path("data/roots.dbf"));
  Item inv = call("DBREG_INVENTORY");
  ASSERT_EQ(inv.arrayLen(), 1u);
  // Inventory entries carry the .dbf extension.
  EXPECT_EQ(inv.elements()[0].asString(), path("data/words.dbf"));
}

TEST_F(DbRegistry, RemoveTellsWhetherARecordWasRemoved) {
  makeTable("data/words.dbf");
  makeTable("data/roots.dbf");
  ASSERT_TRUE(add(path("data/words"), "Words"));
  ASSERT_TRUE(add(path("data/roots"), "Roots"));
  // Not while the registry is open elsewhere: it is rewritten.
  {
    // The registry is held open in another area while removal is attempted.
    xb::rdd::AreaSelect sel(5);
    ASSERT_TRUE(call("DBREG_OPEN").asLogical());
    // The upper-case name still matches the registered path.
    EXPECT_FALSE(call("DBREG_REMOVE", {xb::str(path("data/WORDS.dbf"))}).asLogical());
    call("DBREG_CLOSE");
  }
  EXPECT_TRUE(contains(path("data/words")));
  EXPECT_TRUE(call("DBREG_REMOVE", {xb::str(path("data/WORDS.dbf"))}).asLogical());
  EXPECT_FALSE(contains(path("data/words")));
  // Removing a record that is already gone returns false.
  EXPECT_FALSE(call("DBREG_REMOVE", {xb::str(path("data/words"))}).asLogical());
  EXPECT_EQ(rows(), std::vector<std::string>{path("data/roots") + "|Roots|"});
  // No entry whose name starts with .lx is left in the registry folder after the rewrite.
  for (const auto& e : std::filesystem::directory_iterator(path("reg")))
    EXPECT_EQ(e.path().filename().string().rfind(".lx", 0), std::string::npos) << e.path();
}

// A removal killed at each of its file calls in turn (the registry and its
// heap rewritten without the record): the registry reads afterwards as it
// was or without the record, each row with its own texts.
TEST_F(DbRegistry, ARemovalKilledAtAnyFileCallLeavesTheRegistryWhole) {
  // Three tables with long descriptions make the rewrite move texts for more than one row.
  for (const char* name : {"words", "roots", "stems"}) {
    makeTable(std::string("data/") + name + ".dbf");
    ASSERT_TRUE(
        add(path(std::string("data/") + name), (std::string("the table of ") + name + " in full").c_str()));
  }
  // A snapshot of the registry's files while it holds all three rows.
  std::map<std::string, std::string> kept;
  for (const auto& e : std::filesystem::directory_iterator(path("reg")))
    if (e.is_regular_file())
      kept[e.path().filename().string()] = readFile("reg/" + e.path().filename().string());
  // Deletes every regular file and every .lx-prefixed entry (directories included), then writes
  // the snapshot back, so each killed run starts from three rows.
  auto restore = [&] {
    for (const auto& e : std::filesystem::directory_iterator(path("reg")))
      if (e.path().filename().string().rfind(".lx", 0) == 0 || e.is_regular_file())
        std::filesystem::remove_all(e.path());
    for (const auto& [name, bytes] : kept) writeFile("reg/" + name, bytes);
  };
  // rows() throws when the registry cannot be opened; the "refused" row then matches neither
  // expected state.
  auto readable = [&] {
    try {
      return rows();
    } catch (...) {
      return std::vector<std::string>{"refused"};
    }
  };
  // The expected states before and after come from one uninterrupted removal.
  const std::vector<std::string> before = rows();
  auto remove = [&] { return call("DBREG_REMOVE", {xb::str(path("data/words"))}).asLogical(); };
  ASSERT_TRUE(remove());
  const std::vector<std::string> after = rows();
  ASSERT_EQ(after.size(), 2u);
  // The removal is the operation, restore runs between attempts, and the check both records a
  // failure and returns whether the state is acceptable.
  xb::iotest::killAtEachCall(remove, restore, [&] {
    const std::vector<std::string> now = readable();
    EXPECT_TRUE(now == before || now == after) << ::testing::PrintToString(now);
    return now == before || now == after;
  });
}

TEST_F(DbRegistry, ARegistryThatCannotBeMadeIsReportedAndFindsNothing) {
  makeTable("data/words.dbf");
  // The registry path lies inside a regular file, so the folder cannot be created.
  shell::cfg_set(shell::CFG_DBREG_PATH, xb::str(path("data/words.dbf") + "/inside"));
  EXPECT_FALSE(add(path("data/words")));
  EXPECT_FALSE(contains(path("data/words")));
  EXPECT_EQ(call("DBREG_INVENTORY").arrayLen(), 0u);
}

}  // namespace
}  // namespace lexmere::dbtest
