// An index file left behind by a program that changed its table without
// it: the program opens it (LXSETINDEX) built again, so a changed record
// stands where its key puts it.
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <functional>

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
  // A file's time of last change, in nanoseconds.
  int64_t changedAt(const std::string& name) {
    struct stat st {};
    ::stat(path(name).c_str(), &st);
    return st.st_mtim.tv_sec * int64_t{1'000'000'000} + st.st_mtim.tv_nsec;
  }
  ino_t indexFile(const std::string& name = "t.ntx") {
    struct stat st {};
    ::stat(path(name).c_str(), &st);
    return st.st_ino;
  }
  // Opens the table shared in work area n with its index, as the program
  // does.
  void openIndexed(int n, bool readOnly = false) {
    areas().select(n);
    ASSERT_TRUE(xb::rdd::useArea(false, "", path("t.dbf"), "", true, readOnly));
    call("LXSETINDEX", {xb::str(path("t.ntx"))});
  }
  // Opens the table with its index in work area n through the program's
  // own calls, as a view does.
  void useIndexed(int n) {
    call("LXUSE", {xb::str(path("t.dbf")), xb::num(n)});
    call("LXSETINDEX", {xb::str(path("t.ntx"))});
  }
  // Changes field `pos` of record `rec` in the current work area.
  void change(int rec, int pos, const std::string& value) {
    call("DBGOTO", {xb::num(rec)});
    ASSERT_TRUE(call("LXREPLACE", {xb::num(pos), xb::str(value)}).asLogical());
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

// The program's own edits through an index it keeps up to date leave the
// index usable at the next open, however the table is closed: the saved
// record number that LXUSE() writes into the header, a frame switch that
// gives work area 1 to another table, an index made after records were
// added.
TEST_F(IndexLeftBehind, AnIndexThisAreaKeptIsNotBuiltAgain) {
  ASSERT_GT(call("LXDBCREATE", {xb::str(path("u.dbf")), xb::str("A,C,4:")}).asInt(), 0);
  const struct {
    const char* name;
    std::function<void()> edit;
    std::string order;
  } cases[] = {
      {"a gloss changed, LXUSE()", [&] { change(2, 2, "a longer gloss than before"); call("LXUSE"); }, "2 4 5 1 3 "},
      {"a word changed, LXUSE()", [&] { change(3, 1, "able"); call("LXUSE"); }, "3 2 4 5 1 "},
      {"a gloss changed, the area given to another table",
       [&] {
         change(4, 2, "x");
         call("LXUSE", {xb::str(path("u.dbf")), xb::num(1)});
       },
       "3 2 4 5 1 "},
      {"a record added, DBCOMMIT, LXUSE()",
       [&] {
         call("DBAPPEND");
         ASSERT_TRUE(call("LXREPLACE", {xb::num(1), xb::str("zulu")}).asLogical());
         call("DBCOMMIT");
         call("LXUSE");
       },
       "3 2 4 5 1 6 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    useIndexed(1);
    const ino_t before = indexFile();
    c.edit();
    areas().closeAll();
    useIndexed(1);
    EXPECT_EQ(indexFile(), before);
    EXPECT_EQ(walk(), c.order);
    areas().closeAll();
  }
}

// A shared table edited through its index while the area stays open: the
// index is not older than the edit, for another program that opens it
// meanwhile.
TEST_F(IndexLeftBehind, AnIndexKeptOpenIsNotOlderThanItsAreasEdits) {
  useIndexed(1);
  change(2, 2, "a longer gloss than before");
  for (const char* file : {"t.dbf", "t.var"}) EXPECT_LE(changedAt(file), changedAt("t.ntx")) << file;
}

// An index made after the area added a record, the table closed a while
// later: what the area wrote reaches the table before the index is made,
// not at the close.
TEST_F(IndexLeftBehind, AnIndexMadeAfterOwnWritesIsNotBuiltAgain) {
  call("LXUSE", {xb::str(path("t.dbf"))});
  call("DBAPPEND");
  ASSERT_TRUE(call("LXREPLACE", {xb::num(1), xb::str("able")}).asLogical());
  ASSERT_TRUE(call("INDEX", {xb::str(path("w.ntx")), xb::str("WORD")}).asLogical());
  for (const char* f : {"t.dbf", "t.var"}) age(f, 20);
  age("w.ntx", 10);
  areas().closeAll();
  const ino_t made = indexFile("w.ntx");
  call("LXUSE", {xb::str(path("t.dbf"))});
  call("LXSETINDEX", {xb::str(path("w.ntx"))});
  EXPECT_EQ(indexFile("w.ntx"), made);
  EXPECT_EQ(walk(), "6 2 4 5 1 3 ");
}

// A table open in two work areas that both keep the index: each one's
// writes are the other's too, and the index stays usable.
TEST_F(IndexLeftBehind, TwoAreasKeepingTheIndexLeaveItUsable) {
  const ino_t before = indexFile();
  useIndexed(1);
  useIndexed(2);
  areas().select(1);
  change(1, 2, "a gloss of the first area");
  areas().select(2);
  change(3, 1, "able");
  areas().select(1);
  change(2, 2, "another gloss of the first area");
  call("LXUSE");
  areas().select(2);
  call("LXUSE");
  useIndexed(1);
  EXPECT_EQ(indexFile(), before);
  EXPECT_EQ(walk(), "3 2 4 5 1 ");
}

// A word changed by a work area without the index, before or after the
// writes of an area that keeps it (the close's own writes among them):
// those writes do not hide the change, and the index is built again at
// the next open.
TEST_F(IndexLeftBehind, OwnWritesDoNotHideAChangeMadeWithoutTheIndex) {
  const struct {
    int editsBefore;
    int editsAfter;
    const char* word;
  } cases[] = {{0, 1, "aa"}, {1, 1, "ab"}, {2, 0, "able"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.editsBefore) + " edits before, " + std::to_string(c.editsAfter) + " after");
    call("LXUSE", {xb::str(path("t.dbf")), xb::num(2)});
    useIndexed(1);
    for (int i = 0; i < c.editsBefore; ++i) change(4 + i, 2, "gloss " + std::to_string(i));
    areas().select(2);
    change(3, 1, c.word);
    call("LXUSE");
    areas().select(1);
    for (int i = 0; i < c.editsAfter; ++i) change(2, 2, "gloss " + std::to_string(i));
    call("LXUSE");
    areas().closeAll();
    const ino_t before = indexFile();
    useIndexed(1);
    EXPECT_NE(indexFile(), before);
    EXPECT_EQ(walk(), "3 2 4 5 1 ");
    areas().closeAll();
  }
}

// Another process changes record 3's word to one that sorts first, without
// the index, in each way the clocks cannot tell; then the index is opened
// in each way the program has: every record is found by its own word.
// Each way is tried on the files as the edit left them (copied back with
// their times).
TEST_F(IndexLeftBehind, EveryOpenOfAnIndexBuildsItAgainAfterEditsMadeWithoutIt) {
  const std::string editWithout = "LXUSE('t.dbf'), DBGOTO(3), RLOCK(), LXREPLACE(1, 'able'), DBUNLOCK(), LXUSE()";
  auto run = [&](const std::vector<std::string>& expressions) {
    int status = 0;
    lxrun(expressions, &status);
    ASSERT_EQ(status, 0) << readFile("stderr.txt");
  };
  auto shell = [&](const std::string& command) { ASSERT_EQ(std::system(("cd '" + dir_ + "' && " + command).c_str()), 0); };
  const struct {
    const char* what;
    std::function<void()> edit;
  } edits[] = {
      {"an edit without the index", [&] { run({editWithout}); }},
      {"an edit in the clock tick of the index's time",
       [&] {
         run({editWithout});
         shell("touch -r t.ntx t.dbf t.var");
       }},
      {"an edit beside an index whose time lies in the future",
       [&] {
         shell("touch -d '+1 hour' t.ntx");
         run({editWithout});
       }},
      {"another program's edit beside an index whose time lies in the future",
       [&] {
         shell("touch -d '+1 hour' t.ntx");
         const std::string head = bytesAt("t.dbf", 0, 32);
         const uint16_t header = static_cast<uint8_t>(head[8]) | static_cast<uint8_t>(head[9]) << 8;
         const uint16_t length = static_cast<uint8_t>(head[10]) | static_cast<uint8_t>(head[11]) << 8;
         patch("t.dbf", header + 2u * length + 1, "able    ");
       }},
      {"a record inserted in the clock tick of the index's time",
       [&] {
         run({"LXUSE('t.dbf'), LXRECORDINSERT(2, 1), LXUSE()"});
         shell("touch -r t.ntx t.dbf t.var");
       }},
      {"the table put back from a copy beside an index that went on",
       [&] {
         shell("mkdir copy && cp -p t.dbf t.var copy/");
         run({"LXUSE('t.dbf', 't.ntx'), DBGOTO(3), RLOCK(), LXREPLACE(1, 'zulu'), DBUNLOCK(), LXUSE()"});
         shell("sleep 0.01 && cp -p copy/t.dbf copy/t.var . && rm -r copy");
       }},
      {"the table put back from a copy taken while a writer of the index had changes under way",
       [&] {
         call("LXUSE", {xb::str(path("t.dbf")), xb::str(path("t.ntx"))});
         for (const auto& [record, word] : {std::pair{3, "zulu"}, std::pair{4, "yankee"}}) {
           call("DBGOTO", {xb::num(record)});
           call("RLOCK");
           call("LXREPLACE", {xb::num(1), xb::str(word)});
           call("DBUNLOCK");
           if (record == 3) shell("mkdir copy && cp -p t.dbf t.var copy/");
         }
         call("LXUSE");
         shell("sleep 0.01 && cp -p copy/t.dbf copy/t.var . && rm -r copy");
       }},
      {"the table sorted onto itself by another key, its files given the index's time",
       [&] {
         // SORT orders by the index of the target's name: the word index
         // waits aside meanwhile.
         shell("mv t.ntx word.ntx");
         run({"LXUSE('t.dbf'), INDEX('t.ntx', 'CHR(200 - ASC(WORD))'), SORT('t'), LXUSE()"});
         shell("mv word.ntx t.ntx && touch -r t.ntx t.dbf t.var");
       }},
  };
  const struct {
    const char* what;
    std::function<void()> open;
  } opens[] = {
      {"LXUSE with the index", [&] { call("LXUSE", {xb::str(path("t.dbf")), xb::str(path("t.ntx"))}); }},
      {"ORDLISTADD",
       [&] {
         call("LXUSE", {xb::str(path("t.dbf"))});
         call("ORDLISTADD", {xb::str(path("t.ntx"))});
       }},
      {"LXSETINDEX", [&] { useIndexed(1); }},
  };
  shell("mkdir left");
  for (const auto& e : edits) {
    SCOPED_TRACE(e.what);
    shell("cp -p t.dbf t.var t.ntx left/");
    e.edit();
    shell("mkdir edited && cp -p t.dbf t.var t.ntx edited/");
    for (const auto& o : opens) {
      SCOPED_TRACE(o.what);
      shell("cp -p edited/t.dbf edited/t.var edited/t.ntx .");
      o.open();
      const int64_t records = call("LASTREC").asInt();
      int missed = 0;
      for (int r = 1; r <= records; ++r) {
        call("DBGOTO", {xb::num(r)});
        const Item word = call("FIELDGET", {xb::num(1)});
        if (!call("DBSEEK", {word}).asLogical() || area().recNo() != static_cast<uint32_t>(r)) ++missed;
      }
      EXPECT_EQ(missed, 0) << "records not found by their own word";
      EXPECT_EQ(call("ORDKEYCOUNT").asInt(), records);
      areas().closeAll();
    }
    shell("rm -r edited && cp -p left/t.dbf left/t.var left/t.ntx .");
  }
}

}  // namespace
}  // namespace lexmere::dbtest
