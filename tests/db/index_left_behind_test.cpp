// An index file left behind by a program that changed its table without
// it: the program opens it (LXSETINDEX) built again, so a changed record
// stands where its key puts it.
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "db_test_env.h"
#include "runtime/rdd/rdd_codes.h"

namespace lexmere::dbtest {
namespace {

using xb::Item;

class IndexLeftBehind : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    ASSERT_GT(call("LXDBCREATE", {xb::str(path("t.dbf")), xb::str("WORD,C,8:GLOSS,V,6:")}).asInt(), 0);
    call("LXUSE", {xb::str(path("t.dbf"))});
    for (const char* w : {"delta", "alpha", "echo", "bravo", "charlie"}) {
      call("DBAPPEND");
      call("LXREPLACE", {xb::num(1), xb::str(w)});
      call("LXREPLACE", {xb::num(2), xb::str(std::string(w) + " gloss")});
    }
    ASSERT_TRUE(call("INDEX", {xb::str(path("t.ntx")), xb::str("WORD")}).asLogical());
    areas().closeAll();
    // The table's files a while older than the index.
    for (const char* f : {"t.dbf", "t.var"}) age(f, 20);
    age("t.ntx", 10);
  }
  // Sets a file's time a number of seconds back.
  void age(const std::string& name, int seconds) {
    timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path(name).c_str(), times, 0), 0);
  }
  ino_t indexFile() {
    struct stat st {};
    ::stat(path("t.ntx").c_str(), &st);
    return st.st_ino;
  }
  // Opens the table shared in work area n with its index, as the program
  // does.
  void openIndexed(int n, bool readOnly = false) {
    areas().select(n);
    ASSERT_TRUE(xb::rdd::useArea(false, "", path("t.dbf"), "", true, readOnly));
    call("LXSETINDEX", {xb::str(path("t.ntx"))});
  }
  // The records in index order.
  std::string walk() {
    std::string out;
    for (call("DBGOTOP"); !call("EOF").asLogical(); call("DBSKIP"))
      out += std::to_string(area().recNo()) + " ";
    return out;
  }
};

// Record 3 changed to a word that sorts first, by a program without the
// index: the index is older than the table's last change and is built
// again when opened; not while another program has it open (that one would
// go on writing a file no longer named), nor when the table is open
// read-only. An index not older than its table is opened as it is.
TEST_F(IndexLeftBehind, AnIndexOlderThanItsTableIsBuiltAgainWhenOpened) {
  const ino_t built = indexFile();
  openIndexed(1);
  EXPECT_EQ(indexFile(), built);
  EXPECT_EQ(walk(), "2 4 5 1 3 ");

  areas().select(2);
  call("LXUSE", {xb::str(path("t.dbf"))});
  call("DBGOTO", {xb::num(3)});
  ASSERT_TRUE(call("LXREPLACE", {xb::num(1), xb::str("able")}).asLogical());
  areas().close(2);
  openIndexed(2);
  EXPECT_EQ(indexFile(), built) << "replaced while work area 1 has it open";
  areas().closeAll();
  openIndexed(1, true);
  EXPECT_EQ(indexFile(), built) << "replaced for a table open read-only";
  EXPECT_EQ(walk(), "2 4 5 1 3 ");
  areas().closeAll();

  openIndexed(1);
  EXPECT_NE(indexFile(), built);
  EXPECT_EQ(walk(), "3 2 4 5 1 ");
  EXPECT_EQ(call("ORDKEYCOUNT").asInt(), 5);
}

// A V value that keys the index, rewritten in its own place by a program
// without the index, changes only the heap file: the heap's change counts
// as the table's.
TEST_F(IndexLeftBehind, AChangeOfTheHeapAloneCounts) {
  ASSERT_TRUE(xb::rdd::useArea(false, "", path("t.dbf"), "", false, false));
  ASSERT_TRUE(call("INDEX", {xb::str(path("g.ntx")), xb::str("LEFT(GLOSS, 8)")}).asLogical());
  areas().closeAll();
  age("t.dbf", 20);
  age("t.var", 20);
  age("g.ntx", 10);
  ASSERT_TRUE(xb::rdd::useArea(false, "", path("t.dbf"), "", false, false));
  const std::string before = bytesAt("t.dbf", 0, 4096);
  call("DBGOTO", {xb::num(3)});
  ASSERT_TRUE(call("LXREPLACE", {xb::num(2), xb::str("aaaa gloss")}).asLogical());
  areas().closeAll();
  ASSERT_EQ(bytesAt("t.dbf", 32, 4000), before.substr(32, 4000)) << "the record itself changed";
  age("t.dbf", 20);  // the record number saved at the close is no change
  ASSERT_TRUE(xb::rdd::useArea(false, "", path("t.dbf"), "", true, false));
  call("LXSETINDEX", {xb::str(path("g.ntx"))});
  EXPECT_EQ(walk(), "3 2 4 5 1 ");
}

}  // namespace
}  // namespace lexmere::dbtest
