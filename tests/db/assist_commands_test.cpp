// The Assist table commands: REPLACE over a scope and condition (any()
// per field), REFORM on tables and text files, the appends, UPDATE, SORT of
// a table with V fields (also onto itself, cancelled or not), delete and
// recall, sums and counts, INDEX and the sort map.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "assist_test_env.h"
#include "db/busy.h"
#include "db/text_replace.h"

namespace lexmere::dbtest {
namespace {

using xb::Item;

class Assist : public AssistTest {
 protected:
  // WORD C, MEAN V, NOTE V, NUM N: four records.
  void makeWords(const std::string& name = "words.dbf") {
    makeTable(name, "WORD,C,12:MEAN,V,6:NOTE,V,6:NUM,N,5:",
              {{xb::str("cat"), xb::str("x"), xb::str("pet"), xb::num(3)},
               {xb::str("dog"), xb::str("friend"), xb::str("x"), xb::num(5)},
               {xb::str("x"), xb::str("x"), xb::str("x"), xb::num(7)},
               {xb::str("bird"), xb::str("flyer"), xb::str(std::string(300, 'b')), xb::num(2)}});
  }
  // What a sort may leave in the folder only while it runs: its copy, work
  // folder, backups and journal.
  Strings sortLeftovers() const {
    Strings found;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      std::string name = e.path().filename().string();
      if (name[0] == '.' || name.find("_lx_temp") != std::string::npos) found.push_back(name);
    }
    return found;
  }
  bool replace(const std::string& fields, const std::string& scope, const std::string& cond, const std::string& value,
               bool suppress = false, Item step = Item()) {
    return call("REPLACE", {xb::str(fields), xb::str(scope), xb::str(cond), xb::lgc(suppress), xb::str(value), Item(),
                            step})
        .asLogical();
  }
  // Makes the table's last changes look like another program's made before
  // the index `ntx`, which no open of the index can tell from none: the
  // change count the index holds back in the table, the table's files a
  // while older than the index. The table is closed for it and opened
  // again.
  void hideChangesFrom(const std::string& ntx) {
    call("LXUSE");
    patch("words.dbf", 24, bytesAt(ntx, 996, 4));
    struct stat st {};
    ASSERT_EQ(::stat(path(ntx).c_str(), &st), 0);
    const timespec times[2] = {{0, UTIME_OMIT}, {st.st_mtim.tv_sec - 10, 0}};
    for (const char* f : {"words.dbf", "words.var"}) ASSERT_EQ(::utimensat(AT_FDCWD, path(f).c_str(), times, 0), 0);
    openTable("words.dbf");
  }
  // A step block that stops at the given number.
  static Item stopAt(long n) {
    return block([n](std::span<const Item> a) { return xb::lgc(a.empty() || a[0].asInt() < n); });
  }
};

TEST_F(Assist, ReplaceOverAScopeWhereTheConditionHolds) {
  makeWords();
  area().goTo(2);
  EXPECT_TRUE(replace("MEAN", "ALL", "NUM > 4", "'big ' + WORD"));
  EXPECT_EQ(column(2), (Strings{"x", "big dog", "big x", "flyer"}));
  EXPECT_EQ(area().recNo(), 2u) << "back at the record it was on";
  EXPECT_EQ(host_.shown.at(0).text, "MEAN") << "the fields are shown by name";
  EXPECT_EQ(host_.shown.at(0).title, "Replace field contents");

  EXPECT_TRUE(replace("2-3", "3-4", "", "'r' + LTRIM(STR(RECNO()))"));
  EXPECT_EQ(column(2), (Strings{"x", "big dog", "r3", "r4"}));
  EXPECT_EQ(column(3), (Strings{"pet", "x", "r3", "r4"}));
  EXPECT_EQ(host_.shown.back().text, "MEAN, NOTE");

  area().goTo(1);
  EXPECT_TRUE(replace("NUM", "", ".T.", "NUM * 10")) << "an empty scope is the current record";
  EXPECT_EQ(column(4), (Strings{"30", "5", "7", "2"}));
  EXPECT_FALSE(replace("NUM", "4", ".T.", "0")) << "a scope without -";
}

TEST_F(Assist, ReplaceOfNoFieldOfTheTableSaysSoAndChangesNothing) {
  makeWords();
  const Strings before = column(1);
  EXPECT_FALSE(replace("NOSUCH", "ALL", "", "'z'"));
  ASSERT_EQ(host_.shown.size(), 1u);
  EXPECT_EQ(host_.shown[0].text, "No field of the table to replace in \"NOSUCH\".");
  EXPECT_EQ(host_.shown[0].title, "Error");
  EXPECT_EQ(column(1), before);
}

TEST_F(Assist, ReplaceWithAnyTestsEachField) {
  makeWords();
  EXPECT_TRUE(replace("1-3", "ALL", "any() = 'x'", "'y'"));
  EXPECT_EQ(column(1), (Strings{"cat", "dog", "y", "bird"}));
  EXPECT_EQ(column(2), (Strings{"y", "friend", "y", "flyer"}));
  EXPECT_EQ(column(3), (Strings{"pet", "y", "y", std::string(300, 'b')}));
  EXPECT_TRUE(replace("1-2", "ALL", "FIELDNO() = 1", "UPPER(GETFIELD())"));
  EXPECT_EQ(column(1), (Strings{"CAT", "DOG", "Y", "BIRD"}));
  EXPECT_EQ(column(2), (Strings{"y", "friend", "y", "flyer"}));
}

TEST_F(Assist, ReplaceStopsAtACancelOrAnErrorUnlessSuppressed) {
  makeWords();
  EXPECT_TRUE(replace("NUM", "ALL", "", "0", false, stopAt(3)));
  EXPECT_EQ(column(4), (Strings{"0", "0", "7", "2"}));

  // An error in record 3: with suppression that record is skipped.
  EXPECT_TRUE(replace("NUM", "ALL", "", "IIF(RECNO() = 3, 1 / 'a', 9)", true));
  EXPECT_EQ(column(4), (Strings{"9", "9", "7", "9"}));
  // Without, the error ends the command and the table is open again.
  xb::Ref<xb::ErrorObj> e = errorOf([&] { replace("NUM", "ALL", "", "IIF(RECNO() = 2, 1 / 'a', 1)"); });
  ASSERT_TRUE(e);
  EXPECT_EQ(column(4), (Strings{"1", "9", "7", "9"}));
  EXPECT_TRUE(db::busy_table().empty());
}

TEST_F(Assist, ReplaceReopensTheTableWithItsIndex) {
  makeWords();
  ASSERT_TRUE(call("INDEX", {xb::str(path("w.ntx")), xb::str("WORD")}).asLogical());
  call("LXSETINDEX", {xb::str(path("w.ntx"))});
  call("DBSEEK", {xb::str("dog")});
  ASSERT_EQ(area().recNo(), 2u);
  EXPECT_TRUE(replace("WORD", "1-1", "", "'zebra'"));
  EXPECT_EQ(area().recNo(), 2u);
  EXPECT_GT(area().orderInfo(xb::rdd::DBOI_NUMBER, {}, Item()).asInt(), 0);
  area().goTop();
  EXPECT_EQ(area().recNo(), 4u) << "bird first; the index followed the change to zebra";
  area().goBottom();
  EXPECT_EQ(area().recNo(), 1u);
}

// REPLACE keeps every index open in the area up to date, whichever order
// has the focus (natural order too), and leaves the index list and the
// focus as they were.
TEST_F(Assist, ReplaceKeepsEveryOpenIndexAndTheFocus) {
  struct Case {
    std::vector<std::string> indexes;
    int focus;
    bool exclusive;
  } cases[] = {
      {{"k.ntx", "n.ntx"}, 2, false},
      {{"k.ntx", "n.ntx"}, 2, true},
      {{"k.ntx"}, 0, false},
      {{"k.ntx"}, 0, true},
  };
  int made = 0;
  for (const Case& c : cases) {
    const std::string table = "t" + std::to_string(++made) + ".dbf";
    SCOPED_TRACE(std::to_string(c.indexes.size()) + " index files, focus " + std::to_string(c.focus) +
                 (c.exclusive ? ", exclusive" : ", shared"));
    std::vector<std::vector<Item>> rows;
    for (int i = 1; i <= 30; ++i) rows.push_back({xb::str("OLD" + std::to_string(100000 + i)), xb::num(100 - i)});
    makeTable(table, "KEY,C,10:NUM,N,5:", rows);
    ASSERT_TRUE(call("INDEX", {xb::str(path("k.ntx")), xb::str("KEY")}).asLogical());
    ASSERT_TRUE(call("INDEX", {xb::str(path("n.ntx")), xb::str("NUM")}).asLogical());
    call("LXUSE");
    db::UseRequest use;
    use.file = path(table);
    use.exclusive = c.exclusive;
    db::lx_use(use);
    for (const std::string& index : c.indexes) call("ORDLISTADD", {xb::str(path(index))});
    call("ORDSETFOCUS", {xb::num(c.focus)});
    area().goTo(7);

    EXPECT_TRUE(replace("KEY", "ALL", "", "'NEW' + SUBSTR(KEY, 4)"));
    EXPECT_EQ(area().recNo(), 7u);
    ASSERT_EQ(area().orderInfo(xb::rdd::DBOI_ORDERCOUNT, {}, Item()).asInt(), static_cast<int64_t>(c.indexes.size()));
    EXPECT_EQ(area().orderInfo(xb::rdd::DBOI_NUMBER, {}, Item()).asInt(), c.focus);
    for (size_t n = 1; n <= c.indexes.size(); ++n) {
      xb::rdd::OrderRef order{xb::num(static_cast<double>(n)), ""};
      EXPECT_EQ(area().orderInfo(xb::rdd::DBOI_FULLPATH, order, Item()).asString(), path(c.indexes[n - 1]));
      // Every record is found by its own key in every order.
      area().orderListFocus(order);
      for (uint32_t r = 1; r <= 30; ++r) {
        area().goTo(r);
        Item key = area().orderInfo(xb::rdd::DBOI_KEYVAL, {}, Item());
        EXPECT_TRUE(area().seek(false, key, false) && area().recNo() == r) << c.indexes[n - 1] << " record " << r;
      }
    }
    area().orderListFocus({xb::num(1), ""});
    EXPECT_FALSE(call("DBSEEK", {xb::str("OLD100007")}).asLogical());
    call("LXUSE");
  }
}

TEST_F(Assist, ReplacementPairs) {
  struct Case {
    std::string text;
    db::ReplacementPairs pairs;
  } cases[] = {
      {"a b;c d", {{"a", "b"}, {"c", "d"}}},
      {"old new text;", {{"old", "new text"}}},
      {"two% words one", {{"two words", "one"}}},
      {"a%;b x;%%p q", {{"a;b", "x"}, {"%p", "q"}}},
      {"chr(13)+chr(10) chr(32)", {{"\r\n", " "}}},
      {"CHR(9) tab", {{"\t", "tab"}}},
      {"synchronic diachronic", {{"synchronic", "diachronic"}}},
      {" empty;last", {{"last", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string notUnderstood;
    EXPECT_EQ(db::parse_replacement_pairs(c.text, &notUnderstood), c.pairs);
    EXPECT_EQ(notUnderstood, "");
  }
  // A part that opens with chr( and is not all chr(n) terms is neither
  // text nor characters: its pair is left out and the part named.
  struct Unclear {
    std::string text, part;
  } unclear[] = {
      {"x chr(13)+FERASE('f')", "chr(13)+FERASE('f')"},
      {"chr(300) y", "chr(300)"},
      {"chr(13)+chr(10)+'gamma' @;a b", "chr(13)+chr(10)+'gamma'"},
  };
  for (const Unclear& c : unclear) {
    SCOPED_TRACE(c.text);
    std::string notUnderstood;
    const db::ReplacementPairs pairs = db::parse_replacement_pairs(c.text, &notUnderstood);
    EXPECT_EQ(notUnderstood, c.part);
    for (const auto& [from, to] : pairs) EXPECT_EQ(from.find('\r'), std::string::npos);
  }
}

TEST_F(Assist, ReformInFieldsOfATable) {
  makeWords();
  call("LXUSE");
  EXPECT_TRUE(call("REFORM", {xb::str(path("words")), xb::str("x ex;pet%;s cats;b B"), xb::str("2-3"), xb::num(0)})
                  .asLogical());
  openTable("words.dbf");
  EXPECT_EQ(column(1), (Strings{"cat", "dog", "x", "bird"})) << "only the fields of the range";
  EXPECT_EQ(column(2), (Strings{"ex", "friend", "ex", "flyer"}));
  EXPECT_EQ(column(3), (Strings{"pet", "ex", "ex", std::string(300, 'B')}));
  call("LXUSE");
  EXPECT_TRUE(call("REFORM", {xb::str(path("words.dbf")), xb::str("cat dog"), xb::str(""), xb::num(1)}).asLogical());
  openTable("words.dbf");
  EXPECT_EQ(column(1), (Strings{"dog", "dog", "x", "bird"}));
}

// REFORM of a part it does not understand says so and changes nothing.
TEST_F(Assist, ReformOfAPartNotUnderstoodChangesNothing) {
  writeFile("notes.txt", "alpha\r\nbeta");
  EXPECT_FALSE(call("REFORM", {xb::str(path("notes.txt")), xb::str("chr(13)+chr(10)+'gamma' @")}).asLogical());
  EXPECT_EQ(readFile("notes.txt"), "alpha\r\nbeta");
  ASSERT_EQ(host_.shown.size(), 1u);
  EXPECT_EQ(host_.shown[0].text,
            "REFORM: the part \"chr(13)+chr(10)+'gamma'\" was not understood (a text, or chr(n) terms joined with +)");
}

TEST_F(Assist, ReformOfATextFileKeepsABackup) {
  std::string text = "one line\r\nsecond line\r\n\r\nlast";
  writeFile("notes.txt", text);
  writeFile("notes.bak", "older backup");
  EXPECT_TRUE(call("REFORM", {xb::str(path("notes.txt")), xb::str("line LINE;chr(13)+chr(10)+chr(13)+chr(10) |")})
                  .asLogical());
  EXPECT_EQ(readFile("notes.txt"), "one LINE\r\nsecond LINE|last");
  EXPECT_EQ(readFile("notes.bak"), text);
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(e.path().extension() == ".tmp", false) << e.path();

  // Pieces of a mebibyte end at a line end, with the line breaks that
  // follow when a search text holds one, so a blank line at a piece's end is
  // found too.
  std::string big, expected;
  for (int i = 0; i < 300000; ++i) {
    big += "word\r\n\r\n";
    expected += "word|";
  }
  writeFile("big.txt", big);
  EXPECT_TRUE(call("REFORM", {xb::str(path("big.txt")), xb::str("chr(13)+chr(10)+chr(13)+chr(10) |")}).asLogical());
  EXPECT_EQ(readFile("big.txt"), expected);

  EXPECT_FALSE(call("REFORM", {xb::str(path("missing.txt")), xb::str("a b")}).asLogical());
  EXPECT_EQ(readFile("notes.txt"), "one LINE\r\nsecond LINE|last");
}

TEST_F(Assist, AppendsFromTablesTextAndBlanks) {
  makeTable("src.dbf", "NUM,N,5:MEAN,V,6:OTHER,C,3:", {{xb::num(1), xb::str("one"), xb::str("o")},
                                                       {xb::num(2), xb::str("two"), xb::str("t")},
                                                       {xb::num(3), xb::str("three"), xb::str("h")}});
  call("LXUSE");
  makeWords();
  EXPECT_TRUE(call("SAPPEND", {xb::str(path("src")), xb::str("NUM > 1"), xb::str("ALL")}).asLogical());
  EXPECT_EQ(area().recCount(), 6u);
  EXPECT_EQ(column(2), (Strings{"x", "friend", "x", "flyer", "two", "three"}));
  EXPECT_EQ(column(4), (Strings{"3", "5", "7", "2", "2", "3"}));

  writeFile("in.txt", "\"ant\",hill,,11\r\nbee;x,honey\rwasp,,,\n");
  EXPECT_TRUE(call("APPDELIM", {xb::str(path("in.txt")), xb::str(","), xb::str("\"")}).asLogical());
  EXPECT_EQ(area().recCount(), 9u);
  EXPECT_EQ(column(1), (Strings{"cat", "dog", "x", "bird", "", "", "ant", "bee;x", "wasp"}));
  EXPECT_EQ(column(2), (Strings{"x", "friend", "x", "flyer", "two", "three", "hill", "honey", ""}));
  EXPECT_EQ(column(4), (Strings{"3", "5", "7", "2", "2", "3", "11", "0", "0"}));

  writeFile("long.txt", "a,b\r\n" + std::string(32000, 'z') + "\r\nc,d\r\n");
  EXPECT_FALSE(call("APPDELIM", {xb::str(path("long.txt")), xb::str(","), xb::str("")}).asLogical());
  EXPECT_EQ(host_.shown.back().text, "Line too long! Appending aborted.");
  EXPECT_EQ(area().recCount(), 10u) << "the lines before it stay appended";

  call("LXUSE");
  makeTable("numbered.dbf", "NUMBER,N,5:WORD,C,5:", {{xb::num(90)}, {xb::num(4)}, {xb::num(7)}});
  EXPECT_TRUE(call("APPBLANK", {xb::num(2), xb::lgc(true)}).asLogical());
  EXPECT_EQ(column(1), (Strings{"90", "4", "7", "8", "9"})) << "on from records 2 and later";
  EXPECT_TRUE(call("APPBLANK", {xb::num(1)}).asLogical());
  EXPECT_EQ(column(1).back(), "0");
}

TEST_F(Assist, UpdateByRecordNumberAndByKey) {
  makeTable("src.dbf", "WORD,C,12:MEAN,V,6:NUM,N,5:",
            {{xb::str("cat"), xb::str("feline"), xb::num(1)},
             {xb::str("dog"), xb::str("canine"), xb::num(2)},
             {xb::str("eel"), xb::str("fish"), xb::num(3)},
             {xb::str("fox"), xb::str(""), xb::num(4)},
             {xb::str("gnu"), xb::str("antelope"), xb::num(5)}});
  call("LXUSE");
  makeWords();
  std::string before = readFile("words.dbf");
  std::string heapBefore = readFile("words.var");
  EXPECT_TRUE(call("UPDATE", {xb::str(path("words")), xb::str(path("src")), xb::str("RecNo()"), xb::str("2-5"),
                              xb::str(""), xb::str("*")})
                  .asLogical());
  EXPECT_EQ(readFile("words.bak"), before);
  EXPECT_EQ(readFile("words.vbk"), heapBefore);
  call("LXUSE");
  openTable("words.dbf");
  EXPECT_EQ(column(1), (Strings{"dog", "eel", "fox", "gnu"}));
  EXPECT_EQ(column(2), (Strings{"canine", "fish", "", "antelope"}));
  EXPECT_EQ(column(3), (Strings{"pet", "x", "x", std::string(300, 'b')})) << "NOTE is not in the source";
  EXPECT_TRUE(call("UPDATE", {xb::str(path("words")), xb::str(path("src")), xb::str("RECNO()"), xb::str("ALL"),
                              xb::str("NUM"), xb::str("RECNO()")})
                  .asLogical());
  call("LXUSE");
  openTable("words.dbf");
  EXPECT_EQ(column(4), (Strings{"1", "2", "3", "4", "5"})) << "a longer source appends";

  // By key: a value goes to the first record of its key whose field is
  // empty; one already there is left; a missing key is appended.
  call("LXUSE");
  makeTable("dict.dbf", "WORD,C,12:MEAN,V,6:", {{xb::str("cat"), xb::str("feline")},
                                                {xb::str("dog"), xb::str("")},
                                                {xb::str("dog"), xb::str("")}});
  call("LXUSE");
  EXPECT_TRUE(call("UPDATE", {xb::str(path("dict")), xb::str(path("src")), xb::str("word"), xb::str(""),
                              xb::str("MEAN"), xb::str("mean")})
                  .asLogical());
  openTable("dict.dbf");
  EXPECT_EQ(column(1), (Strings{"cat", "dog", "dog", "eel", "gnu"}));
  EXPECT_EQ(column(2), (Strings{"feline", "canine", "", "fish", "antelope"}));
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_NE(e.path().extension(), ".ntx") << "the key index is gone";
}

TEST_F(Assist, SortOfATableWithVFields) {
  makeWords();
  ASSERT_TRUE(call("INDEX", {xb::str(path("sorted.ntx")), xb::str("MEAN")}).asLogical());
  std::string target = call("SORT", {xb::str("sorted"), xb::lgc(false)}).asString();
  EXPECT_EQ(target, path("sorted.dbf"));
  EXPECT_EQ(area().info(xb::rdd::DBI_FULLPATH, Item()).asString(), path("sorted.dbf")) << "the target is open";
  EXPECT_EQ(column(1), (Strings{"bird", "dog", "cat", "x"}));
  EXPECT_EQ(column(2), (Strings{"flyer", "friend", "x", "x"}));
  EXPECT_EQ(column(3), (Strings{std::string(300, 'b'), "x", "pet", "x"}));
  EXPECT_FALSE(exists("sorted.ntx"));
  EXPECT_TRUE(exists("sorted.var"));
  // The sorted table is a table of its own: writing it leaves the original.
  area().goTo(1);
  bool locked = false;
  ASSERT_TRUE(area().lock(xb::rdd::LockKind::Record, 1, locked) && locked);
  area().putValue(2, xb::str("changed"));
  call("LXUSE");
  openTable("words.dbf");
  EXPECT_EQ(column(2), (Strings{"x", "friend", "x", "flyer"}));
  EXPECT_EQ(column(3), (Strings{"pet", "x", "x", std::string(300, 'b')}));

  // Onto itself, by a key over a V field and a number.
  ASSERT_TRUE(call("INDEX", {xb::str(path("words.ntx")), xb::str("STR(NUM,5)")}).asLogical());
  EXPECT_EQ(call("SORT", {xb::str(path("words")), xb::lgc(false)}).asString(), path("words.dbf"));
  EXPECT_EQ(column(4), (Strings{"2", "3", "5", "7"}));
  EXPECT_EQ(column(3), (Strings{std::string(300, 'b'), "pet", "x", "x"}));
  EXPECT_EQ(sortLeftovers(), Strings{});
}

// Onto the table by another name (a symbolic link to it) the copy would be
// switched in over the files it was made from: refused, the table as it was
// and still open.
TEST_F(Assist, ASortOntoAnotherNameOfTheTableReplacesNothing) {
  makeWords();
  ASSERT_TRUE(call("INDEX", {xb::str(path("link.ntx")), xb::str("WORD")}).asLogical());
  ASSERT_EQ(::symlink("words.dbf", path("link.dbf").c_str()), 0);
  // The records and the heap (the header keeps the record the table was
  // closed on).
  auto records = [&] {
    const std::string dbf = readFile("words.dbf");
    return dbf.substr(static_cast<unsigned char>(dbf[8]) | static_cast<unsigned char>(dbf[9]) << 8);
  };
  const std::string dbf = records(), heap = readFile("words.var");
  EXPECT_EQ(call("SORT", {xb::str("link"), xb::lgc(false)}).asString(), "");
  ASSERT_NE(areas().currentArea(), nullptr) << "the table is still open";
  EXPECT_EQ(column(1), (Strings{"cat", "dog", "x", "bird"}));
  call("LXUSE");
  EXPECT_EQ(records(), dbf);
  EXPECT_EQ(readFile("words.var"), heap);
  EXPECT_TRUE(std::filesystem::is_symlink(path("link.dbf")));
  EXPECT_EQ(sortLeftovers(), Strings{});
}

TEST_F(Assist, ACancelledOrFailedSortLosesNothing) {
  makeWords();
  call("LXUSE");
  std::string dbf = readFile("words.dbf"), heap = readFile("words.var");
  openTable("words.dbf");
  ASSERT_TRUE(call("INDEX", {xb::str(path("words.ntx")), xb::str("WORD")}).asLogical());
  dbf = readFile("words.dbf");
  EXPECT_EQ(call("SORT", {xb::str("words"), xb::lgc(false), Item(), stopAt(3)}).asString(), "");
  EXPECT_EQ(area().recCount(), 4u);
  EXPECT_EQ(column(1), (Strings{"cat", "dog", "x", "bird"}));
  call("LXUSE");
  EXPECT_EQ(readFile("words.var"), heap);
  openTable("words.dbf");
  std::remove(path("words.ntx").c_str());
  EXPECT_TRUE(errorOf([&] { call("SORT", {xb::str("words")}); })) << "no index of that name";
  ASSERT_NE(areas().currentArea(), nullptr) << "the table is open again";
  EXPECT_EQ(column(2), (Strings{"x", "friend", "x", "flyer"}));
  EXPECT_EQ(sortLeftovers(), Strings{});
}

// An index that misses records of the table (appended while it was not
// open, in a way its open cannot see) never gives a sorted copy without them: the table stays as it was
// and the user is told. Under SET DELETED ON the deleted records are left
// out of a sort by a complete index, as before.
TEST_F(Assist, ASortByAnIndexThatMissesRecordsLosesNone) {
  makeWords();
  ASSERT_TRUE(call("INDEX", {xb::str(path("words.ntx")), xb::str("WORD")}).asLogical());
  ASSERT_TRUE(area().append(true) && area().putValue(1, xb::str("ant")));
  area().unlock(0);
  hideChangesFrom("words.ntx");
  host_.shown.clear();
  EXPECT_EQ(call("SORT", {xb::str("words"), xb::lgc(false)}).asString(), "");
  ASSERT_FALSE(host_.shown.empty());
  EXPECT_EQ(host_.shown.back().text, "The index " + path("words.ntx") + " does not match " + path("words.dbf") +
                                         ": sorting by it gave 4 of its 5 records. Nothing was replaced; build the "
                                         "index again and sort once more.");
  EXPECT_EQ(column(1), (Strings{"cat", "dog", "x", "bird", "ant"}));
  EXPECT_EQ(column(3), (Strings{"pet", "x", "x", std::string(300, 'b'), ""}));

  eval("DBGOTO(3), RLOCK(), DBDELETE(), DBUNLOCK()");
  xb::sets().deleted = true;
  ASSERT_TRUE(call("INDEX", {xb::str(path("words.ntx")), xb::str("WORD")}).asLogical());
  EXPECT_EQ(call("SORT", {xb::str("words"), xb::lgc(false)}).asString(), path("words.dbf"));
  xb::sets().deleted = false;
  EXPECT_EQ(column(1), (Strings{"ant", "bird", "cat", "dog"}));
  EXPECT_EQ(column(3), (Strings{"", std::string(300, 'b'), "pet", "x"}));
}

// SORT onto the table itself by an index that lists only some records (a
// FOR condition, unique keys), by one whose keys changed while it was not
// open (in a way its open cannot see), or from the current record on: the copy lacks records or is out
// of order, so the table stays as it was and the user is told why. Onto
// another table the rest flag copies from the current record on.
TEST_F(Assist, ASortOntoItselfThatWouldLoseRecordsOrOrderReplacesNothing) {
  const std::string index = path("words.ntx"), table = path("words.dbf");
  const std::string elsewhere = " Nothing was replaced; sort onto another table, or ";
  struct Case {
    const char* what;
    std::string prepare;  // run with the table open in natural order
    bool rest;
    std::string told;
    bool hidden = false;  // the changes made without the index hidden from its opens
  } cases[] = {
      {"FOR index",
       "ORDCONDSET('NUM > 2', {|| FIELDGET(4) > 2}), ORDCREATE('" + index + "', 'words', 'WORD'), ORDLISTCLEAR()",
       false,
       "The index " + index + " does not list every record of " + table + ": sorting by it gave 3 of its 4 records." +
           elsewhere + "by an index of every record."},
      {"UNIQUE index",
       "DBGOTO(3), RLOCK(), FIELDPUT(1, 'cat'), DBUNLOCK(), ORDCREATE('" + index +
           "', 'words', 'WORD', {|| FIELDGET(1)}, .T.), ORDLISTCLEAR()",
       false,
       "The index " + index + " does not list every record of " + table + ": sorting by it gave 3 of its 4 records." +
           elsewhere + "by an index of every record."},
      {"a key changed without the index",
       "INDEX('" + index + "', 'WORD'), DBGOTO(4), RLOCK(), FIELDPUT(1, 'zebra'), DBUNLOCK()", false,
       "The index " + index + " does not match " + table +
           ": its keys do not come in the order of the records' values. Nothing was replaced; build the index again "
           "and sort once more.",
       true},
      {"rest from the current record", "INDEX('" + index + "', 'WORD'), DBGOTO(1)", true,
       "Sorting " + table + " onto itself from the current record gave 3 of its 4 records." + elsewhere +
           "the whole table."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    call("LXUSE");
    for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path());
    makeWords();
    eval(c.prepare);
    if (c.hidden) hideChangesFrom("words.ntx");
    const Strings words = column(1), notes = column(3);
    host_.shown.clear();
    EXPECT_EQ(call("SORT", {xb::str("words"), xb::lgc(c.rest)}).asString(), "");
    EXPECT_EQ(host_.shown.empty() ? "nothing" : host_.shown.back().text, c.told);
    EXPECT_EQ(column(1), words);
    EXPECT_EQ(column(3), notes);
  }

  // Onto another table: dog and x, the rest from dog in WORD order.
  call("LXUSE");
  for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path());
  makeWords();
  eval("INDEX('" + path("sorted.ntx") + "', 'WORD'), DBGOTO(2)");
  EXPECT_EQ(call("SORT", {xb::str("sorted"), xb::lgc(true)}).asString(), path("sorted.dbf"));
  EXPECT_EQ(column(1), (Strings{"dog", "x"}));
  EXPECT_EQ(column(2), (Strings{"friend", "x"}));
}

// The temporary files of the commands get names of their own: files of the
// user that bear the names the commands once used are left alone.
TEST_F(Assist, TemporaryNamesNeverTakeAUsersFile) {
  const char* mine[] = {"t_emp.tmp", "sort.tmp", "_fld.ntx", "sorted_lx_temp.dbf", "notes.bak.tmp"};
  for (const char* f : mine) writeFile(f, std::string("user's ") + f);
  makeTable("dict.dbf", "WORD,C,12:MEAN,V,6:", {{xb::str("cat"), xb::str("")}});
  call("LXUSE");
  makeWords();
  call("LXUSE");
  ASSERT_TRUE(call("UPDATE", {xb::str(path("dict")), xb::str(path("words")), xb::str("WORD"), xb::str(""),
                              xb::str("MEAN"), xb::str("MEAN")})
                  .asLogical());
  openTable("words.dbf");
  ASSERT_TRUE(call("INDEX", {xb::str(path("sorted")), xb::str("WORD")}).asLogical());
  ASSERT_FALSE(call("BUILDTMPFILE", {xb::str(path("words")), xb::str(path("sorted"))}).asString().empty());
  ASSERT_FALSE(call("SORT", {xb::str("sorted"), xb::lgc(false)}).asString().empty());
  call("LXUSE");
  writeFile("notes.txt", "a b c");
  ASSERT_TRUE(call("REFORM", {xb::str(path("notes.txt")), xb::str("b B")}).asLogical());
  for (const char* f : mine) EXPECT_EQ(readFile(f), std::string("user's ") + f) << f;
}

TEST_F(Assist, DeleteRecallSumAverageCount) {
  makeWords();
  area().goTo(2);
  EXPECT_EQ(call("COUNT", {xb::str("NUM > 2")}).asInt(), 3);
  EXPECT_EQ(call("COUNT", {xb::str("")}).asInt(), 0);
  EXPECT_EQ(call("COUNT", {xb::str("any() = 'x'")}).asInt(), 3);
  EXPECT_EQ(call("SUM", {xb::str("NUM"), Item(), Item(), xb::str("")}).asInt(), 17);
  EXPECT_EQ(call("SUM", {xb::str("NUM"), Item(), Item(), xb::str("MEAN = 'x'")}).asInt(), 10);
  EXPECT_DOUBLE_EQ(call("AVERAGE", {xb::str("NUM"), Item(), Item(), xb::str("NUM > 2")}).asDouble(), 5.0);
  EXPECT_EQ(area().recNo(), 2u);
  long started = -1;
  Item start = block([&](std::span<const Item> a) {
    started = static_cast<long>(a[0].asInt());
    return Item();
  });
  EXPECT_EQ(call("COUNT", {xb::str(".T."), start, stopAt(3)}).asInt(), 2);
  EXPECT_EQ(started, 4);
  EXPECT_EQ(call("COUNT", {xb::str(".T."), xb::str("{|n| NIL}"), xb::str("{|n| n < 4}")}).asInt(), 3)
      << "progress blocks given as text";

  EXPECT_TRUE(call("SDELETE", {xb::str("WORD = 'x' .or. NUM = 2")}).asLogical());
  EXPECT_EQ(call("COUNT", {xb::str("DELETED()")}).asInt(), 2);
  EXPECT_TRUE(call("SDELETE", {xb::str("")}).asLogical());
  EXPECT_EQ(call("COUNT", {xb::str("DELETED()")}).asInt(), 3) << "the current record (2)";
  EXPECT_TRUE(call("RECALL", {xb::str("NUM = 7")}).asLogical());
  EXPECT_EQ(call("COUNT", {xb::str("DELETED()")}).asInt(), 2);
  EXPECT_TRUE(call("RECALL", {xb::str("all")}).asLogical());
  EXPECT_EQ(call("COUNT", {xb::str("DELETED()")}).asInt(), 0);
  EXPECT_TRUE(call("SDELETE", {xb::str("ALL")}).asLogical());
  EXPECT_EQ(call("COUNT", {xb::str("DELETED()")}).asInt(), 4);
  xb::Ref<xb::ErrorObj> e = errorOf([&] { call("AVERAGE", {xb::str("NUM"), Item(), Item(), xb::str(".F.")}); });
  ASSERT_TRUE(e) << "over no record the division goes to the error handler";
  EXPECT_EQ(e->genCode, xb::EG_ZERODIV);
}

// An index that cannot be made (its folder is missing) ends the progress
// it showed, and so does one whose key does not compile.
TEST_F(Assist, AnIndexThatCannotBeMadeEndsItsProgress) {
  makeWords();
  struct ProgressHost : xb::ScriptedHost {
    int shown = 0;
    void progressStart(const std::string&, long) override { ++shown; }
    void progressEnd() override { --shown; }
  } progress;
  progress.gui = true;
  xb::HostScope scope{progress};
  for (const auto& index : {std::pair{path("missing/w"), "WORD"}, std::pair{path("w"), "NOSUCH+"}}) {
    SCOPED_TRACE(index.second);
    errorOf([&] { call("INDEX", {xb::str(index.first), xb::str(index.second)}); });
    EXPECT_EQ(progress.shown, 0);
  }
}

TEST_F(Assist, IndexOrdIndexAndTheSortMap) {
  makeWords();
  ASSERT_TRUE(call("INDEX", {xb::str(" " + path("w.idx") + " "), xb::str("WORD")}).asLogical());
  EXPECT_TRUE(exists("w.ntx")) << "the extension given is dropped";
  EXPECT_EQ(area().orderInfo(xb::rdd::DBOI_NUMBER, {}, Item()).asInt(), 0) << "the index list is cleared";
  ASSERT_TRUE(call("ORDINDEX", {xb::str(path("o")), xb::str("WORD")}).asLogical());
  area().orderListAdd(path("o.ntx"), "");
  EXPECT_EQ(area().orderInfo(xb::rdd::DBOI_EXPRESSION, {}, Item()).asString(), "PADR(ORDER(LXFIELDGET(1) ),22)");
  call("LXUSE");

  std::string map = call("BUILDTMPFILE", {xb::str(path("words")), xb::str(path("w.ntx"))}).asString();
  ASSERT_FALSE(map.empty());
  EXPECT_EQ(std::filesystem::path(map).parent_path(), std::filesystem::path(dir_));
  EXPECT_EQ(std::filesystem::path(map).extension(), ".tmp");
  ASSERT_TRUE(xb::rdd::useArea(false, "DBFNTX", map, "MAP", true, false));
  EXPECT_EQ(column(1), (Strings{"2", "3", "4", "1"})) << "bird, cat, dog, x";
}

// The index of a word field sorts whole words and their accents wherever the
// table stands when it is built: at the end of file, or on a word shorter
// than the others.
TEST_F(Assist, OrdIndexSortsWholeWordsWhereverItIsBuilt) {
  const Strings sorted = {"abcde", "abcdf", "b", "naive", "na{U+00EF}ve"};
  makeTable("long.dbf", "WORD,C,12:",
            {{xb::str("abcdf")}, {xb::str("na{U+00EF}ve")}, {xb::str("abcde")}, {xb::str("b")}, {xb::str("naive")}});
  for (uint32_t at : {6u, 4u}) {
    SCOPED_TRACE(at == 6 ? "at the end of file" : "on the record b");
    area().goTo(at);
    std::string name = "long" + std::to_string(at);
    ASSERT_TRUE(call("ORDINDEX", {xb::str(path(name)), xb::str("WORD")}).asLogical());
    area().orderListAdd(path(name + ".ntx"), "");
    Strings walked;
    for (area().goTop(); !area().eof(); area().skip(1)) {
      std::string w = area().getValue(1).asString();
      walked.push_back(w.substr(0, w.find_last_not_of(' ') + 1));
    }
    EXPECT_EQ(walked, sorted);
    area().orderListClear();
  }
}

}  // namespace
}  // namespace lexmere::dbtest
