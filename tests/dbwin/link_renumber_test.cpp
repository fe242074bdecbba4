// Rewriting the record numbers of link marks in one value, the ranges of a
// pack, and the edits replayed into a packed table.
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "dbwin/link_renumber.h"
#include "dbwin/script_calls.h"
#include "dbwin/table_pack.h"
#include "dbwin_test_env.h"
#include "../runtime/core/lxrun_process.h"
#include "child_deadline.h"

namespace lexmere::dbwin::test {
namespace {

using xb::Item;

std::string rewritten(const std::string& text, const std::string& prefix, const std::vector<RenumberRange>& list) {
  RenumberRanges ranges(list);
  std::string out;
  return rewrite_link_marks(text, prefix, [&](uint32_t r) { return ranges.change_for(r); }, out) ? out : text;
}

TEST(LinkRenumber, RewritesTheMarksOfOneSlot) {
  const std::vector<RenumberRange> insert2At5 = {{5, 10, 2}};
  const std::vector<RenumberRange> zap4To6 = {{4, 6, 0}, {7, 10, -3}};
  struct Case {
    const char* text;
    const char* prefix;
    std::vector<RenumberRange> ranges;
    const char* expected;
  } cases[] = {
      {"\\X<0.7>seven\\x, \\X<0.3>three\\x", "\\X<0.", insert2At5, "\\X<0.9>seven\\x, \\X<0.3>three\\x"},
      {"a \\X<0.5>five\\x b \\X<0.8>eight\\x", "\\X<0.", zap4To6, "a five b \\X<0.5>eight\\x"},
      // Two marks, only the second to a removed record.
      {"\\X<0.2>two\\x \\X<0.4>four\\x", "\\X<0.", zap4To6, "\\X<0.2>two\\x four"},
      // Slot 1 never matches slot 10; old-style and file marks stay.
      {"\\X<10.7>x\\x \\X<1.7>y\\x", "\\X<1.", insert2At5, "\\X<10.7>x\\x \\X<1.9>y\\x"},
      {"\\X1<7>old\\x \\X<words>file\\x", "\\X<0.", insert2At5, "\\X1<7>old\\x \\X<words>file\\x"},
      // Marks without ">" or without their closing code stay.
      {"\\X<0.5>open end", "\\X<0.", zap4To6, "\\X<0.5>open end"},
      {"\\X<0.5 no bracket\\x", "\\X<0.", zap4To6, "\\X<0.5 no bracket\\x"},
      // An escaped backslash before "x" is text, not the closing code.
      {"\\X<0.5>a\\\\x b\\x.", "\\X<0.", zap4To6, "a\\\\x b."},
      // Numbers too long for 32 bits, or none at all, stay.
      {"\\X<0.1234567890123456789012345>t\\x", "\\X<0.", {{1, 4294967295LL, 1}},
       "\\X<0.1234567890123456789012345>t\\x"},
      {"\\X<0.4294967296>t\\x \\X<0.>u\\x", "\\X<0.", {{0, 4294967296LL, 1}}, "\\X<0.4294967296>t\\x \\X<0.>u\\x"},
      // The first range holding a record decides.
      {"\\X<0.5>a\\x \\X<0.6>b\\x", "\\X<0.", {{5, 5, 0}, {1, 10, 1}}, "a \\X<0.7>b\\x"},
  };
  for (const Case& c : cases) EXPECT_EQ(rewritten(c.text, c.prefix, c.ranges), c.expected) << c.text;
}

// An empty prefix names no mark: the text comes back as it is (a search for
// "" never moves on, so this runs in a child with a bound).
TEST(LinkRenumber, EmptyPrefixLeavesTheTextAlone) {
  const lxtest::ChildEnd end = lxtest::run_in_child(
      [] {
        return rewritten("abc", "", {{1, 10, 2}}) == "abc" && rewritten("7 \\X<0.7>x\\x", "", {{1, 10, 2}}) ==
                                                                  "7 \\X<0.7>x\\x";
      },
      20);
  EXPECT_TRUE(end.in_time && end.exit_code == 0) << lxtest::describe(end);
}

TEST(LinkRenumber, SortMapMovesNumbersItHolds) {
  std::vector<uint32_t> map = {3, 1, 2};
  std::string out;
  auto rule = [&](uint32_t r) { return change_by_map(map, r); };
  ASSERT_TRUE(rewrite_link_marks("\\X<0.1>c\\x \\X<0.4>d\\x \\X<0.0>z\\x", "\\X<0.", rule, out));
  EXPECT_EQ(out, "\\X<0.3>c\\x \\X<0.4>d\\x \\X<0.0>z\\x");
}

TEST(LinkRenumber, PackRangesFollowRunsOfDeletedRecords) {
  EXPECT_TRUE(pack_ranges({false, false}).empty());
  std::vector<RenumberRange> r = pack_ranges({false, true, true, false, true, false, false});
  ASSERT_EQ(r.size(), 4u);
  auto same = [](const RenumberRange& a, RenumberRange b) {
    return a.first == b.first && a.last == b.last && a.delta == b.delta;
  };
  EXPECT_TRUE(same(r[0], {2, 3, 0}));
  EXPECT_TRUE(same(r[1], {4, 4, -2}));
  EXPECT_TRUE(same(r[2], {5, 5, 0}));
  EXPECT_TRUE(same(r[3], {6, 7, -3}));
}

class PackTest : public DbwinTest {};

// Edits logged while the heap is compacted are written to the records they
// were made to, wherever the pack moved them; an edit of a removed record is
// dropped with a warning.
TEST_F(PackTest, LoggedEditsFollowTheirRecords) {
  std::vector<std::vector<Item>> rows;
  for (int i = 1; i <= 120; ++i) rows.push_back({xb::str("k" + std::to_string(i)), xb::str("v" + std::to_string(i))});
  std::string file = makeTable("t.dbf", "KEY,C,4:TEXT,V,6:", rows);
  eval("LXUSE('" + file + "', '', 1, .T.)");
  for (int r : {2, 3}) {
    eval("DBGOTO(" + std::to_string(r) + ")");
    eval("DBDELETE()");
  }
  eval("LXUSE()");
  eval("LXUSE('" + file + "', 1)");
  // A view edits records 3 (deleted), 106 and 118 while the heap is being
  // copied, through the progress display (every hundredth record).
  bool edited = false;
  host.onDispatch = [&] {
    if (edited) return;
    edited = true;
    xb::ErrorBlockScope quiet{xb::Item()};
    for (int r : {3, 106, 118}) {
      eval("DBGOTO(" + std::to_string(r) + ")");
      eval("LXREPLACE('TEXT', 'edited" + std::to_string(r) + "')");
    }
  };
  eval("PACK(.T.)");
  host.onDispatch = nullptr;
  ASSERT_TRUE(edited);
  // Whether or not the pack could go on after the heap changed under it,
  // every edit is on the record of its key.
  std::map<std::string, std::string> byKey;
  for (long r = 1; r <= eval("RECCOUNT()").asInt(); ++r) {
    eval("DBGOTO(" + std::to_string(r) + ")");
    byKey[std::string(trim_blanks(eval("KEY").asString()))] = eval("TEXT").asString();
  }
  for (int k = 1; k <= 120; ++k) {
    std::string key = "k" + std::to_string(k);
    if (k == 2 || k == 3) continue;
    ASSERT_TRUE(byKey.count(key)) << key;
    EXPECT_EQ(byKey[key], k == 106 || k == 118 ? "edited" + std::to_string(k) : "v" + std::to_string(k)) << key;
  }
}

TEST_F(PackTest, ReplayDropsEditsOfRemovedRecords) {
  std::string file = makeTable("t.dbf", "KEY,C,4:", {{xb::str("a")}, {xb::str("b")}, {xb::str("c")}});
  eval("LXUSE('" + file + "', 1)");
  Item log = xb::makeArray({xb::makeArray({xb::num(2), xb::str("KEY"), xb::str("gone"), Item()}),
                            xb::makeArray({xb::num(3), xb::str("KEY"), xb::str("C2"), Item()})});
  replay_change_log(log, RenumberRanges({{2, 2, 0}, {3, 3, -1}}));
  eval("DBGOTO(2)");
  EXPECT_EQ(trim_blanks(eval("KEY").asString()), "C2");
  eval("DBGOTO(1)");
  EXPECT_EQ(trim_blanks(eval("KEY").asString()), "a");
  EXPECT_NE(readFile("logs/" + eval("DTOS(DATE())").asString() + ".log").find("WARNING: "), std::string::npos);
}

TEST_F(PackTest, RefusedBesideAnStmFileAndWithoutDeletedRecordsNothingMoves) {
  std::string file = makeTable("t.dbf", "KEY,C,4:", {{xb::str("a")}, {xb::str("b")}});
  writeFile("t.stm", "");
  eval("LXUSE('" + file + "', 1)");
  EXPECT_FALSE(eval("PACK(.F.)").asLogical());
  std::filesystem::remove(path("t.stm"));
  EXPECT_TRUE(eval("PACK(.F.)").asLogical());
  EXPECT_EQ(eval("RECCOUNT()").asInt(), 2);
}

// While another program has the table open, a pack is refused with a
// message, with or without its heap, and the table keeps its deleted
// record and its heap file as they were.
TEST_F(PackTest, AnotherProgramsOpenRefusesThePackWithAMessage) {
  std::string file = makeTable(
      "t.dbf", "KEY,C,4:TEXT,V,6:", {{xb::str("a"), xb::str("one")}, {xb::str("b"), xb::str("two")}});
  eval("LXUSE('" + file + "', '', 1, .T.), DBGOTO(1), DBDELETE(), LXUSE()");
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {  // the other program: opens the table and keeps it until told
    close(ready[0]);
    close(release[1]);
    bool opened = eval("LXUSE('" + file + "', '', 1), USED()").asLogical();
    char c = opened ? 1 : 0;
    if (write(ready[1], &c, 1) != 1) _exit(3);
    while (read(release[0], &c, 1) > 0) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  char opened = 0;
  ASSERT_EQ(read(ready[0], &opened, 1), 1);
  ASSERT_EQ(opened, 1);
  const std::string heap = readFile("t.var");
  for (bool withHeap : {true, false}) {
    host.shown.clear();
    eval("LXUSE('" + file + "', '', 1)");
    EXPECT_FALSE(eval(withHeap ? "PACK(.T.)" : "PACK(.F.)").asLogical()) << withHeap;
    ASSERT_EQ(host.shown.size(), 1u) << withHeap;
    EXPECT_NE(host.shown[0].text.find("cannot be opened exclusively"), std::string::npos)
        << host.shown[0].text;
    EXPECT_EQ(eval("RECCOUNT()").asInt(), 2) << withHeap;
    EXPECT_EQ(eval("USED()").asLogical(), true) << withHeap;
    EXPECT_EQ(readFile("t.var"), heap) << withHeap;
    eval("LXUSE()");
  }
  close(release[1]);
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(PackTest, ThroughLxrun) {
  std::string file = path("w");
  lxtest::LxrunResult r = lxtest::runLxrun(
      {"-e", "LXDBCREATE('" + file + "', 'K,C,4:T,V,6:') > 0", "-e", "LXUSE('" + file + "', 1) > 0", "-e",
       "DBAPPEND()", "-e", "LXREPLACE('T', 'see \\X<0.3>c\\x')", "-e", "DBAPPEND()", "-e", "DBAPPEND()", "-e",
       "LXRECORDDELETE()", "-e", "LXRECORDINSERT_UI(2)", "-e", "RECCOUNT()", "-e", "DBGOTO(1)", "-e",
       "LINKTRANS(T, '\\X<0.', 'T', {{3, 3, 0}})", "-e", "PACK(.F.)", "-e", "RECCOUNT()"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, ".T.\n.T.\nNIL\n.T.\nNIL\nNIL\n.T.\n.T.\n         4\nNIL\nsee c\n.T.\n         3\n");
}

}  // namespace
}  // namespace lexmere::dbwin::test
