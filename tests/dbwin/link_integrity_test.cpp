// Link marks stay true while records move: every mark names the record
// whose key it shows, through insert, zap, empty, swap, in-place sort, sort
// onto the same name and pack, in the table itself and in the registered
// tables that refer to it; a same-named table elsewhere and its referrer
// are never touched.
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "dbwin/link_renumber.h"
#include "dbwin/relink.h"
#include "dbwin/table_pack.h"
#include "dbwin_test_env.h"

namespace lexmere::dbwin::test {
namespace {

using xb::Item;

// A table as the test reads it: the key of each record and the values of
// its text fields.
struct Snapshot {
  std::vector<std::string> keys;
  std::vector<std::vector<std::string>> texts;
};

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

class LinkIntegrityTest : public DbwinTest {
 protected:
  void SetUp() override {
    DbwinTest::SetUp();
    for (const char* d : {"a", "b", "c", "reg"}) std::filesystem::create_directories(path(d));
    shell::cfg_set(shell::CFG_DBREG_PATH, xb::str(path("reg") + "/"));
  }

  static std::string mark(int slot, int record, const std::string& text) {
    return "\\X<" + std::to_string(slot) + "." + std::to_string(record) + ">" + text + "\\x";
  }
  static std::string key(int i) { return (i < 10 ? "w0" : "w") + std::to_string(i); }

  void registerTable(const std::string& file) {
    ASSERT_TRUE(call("DBREG_ADD", {xb::str(file), xb::str("t"), Item(), xb::lgc(true)}).asLogical());
  }

  // The table's snapshot read through the driver (C, M and V fields).
  Snapshot readTable(const std::string& file) {
    Snapshot s;
    eval("LXUSE('" + file + "', 0)");
    for (long r = 1; r <= eval("RECCOUNT()").asInt(); ++r) {
      eval("DBGOTO(" + std::to_string(r) + ")");
      s.keys.push_back(trimmed(area().getValue(1).asString()));
      std::vector<std::string> texts;
      for (int pos = 2; pos <= area().fieldCount(); ++pos)
        if (area().fields()[pos - 1].type != 'N') texts.push_back(area().getValue(pos).asString());
      s.texts.push_back(texts);
    }
    eval("LXUSE()");
    eval("DBSELECTAREA(1)");
    return s;
  }

  // The C and M fields as an independent DBF reader gives them.
  std::optional<Snapshot> readWithDbfread(const std::string& file) {
    std::string out = commandOutput(
        "/usr/bin/python3 -c \"import dbfread,sys\n"
        "class P(dbfread.FieldParser):\n"
        "  def parseV(self, field, data): return b''\n"
        "for r in dbfread.DBF(sys.argv[1], raw=False, parserclass=P, encoding='latin-1'):\n"
        "  v=list(r.values()); print(' '.join([str(v[0]).strip().encode('latin-1').hex() or '-'] + "
        "[(x if isinstance(x,str) else '').encode('latin-1').hex() or '-' for x in v[1:] if not isinstance(x,(int,float))]))\n"
        "\" '" +
        file + "'");
    if (out.empty()) return std::nullopt;
    auto unhex = [](const std::string& h) {
      std::string s;
      if (h == "-") return s;
      for (size_t i = 0; i + 1 < h.size(); i += 2) s += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
      return s;
    };
    Snapshot s;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string w;
      words >> w;
      s.keys.push_back(unhex(w));
      std::vector<std::string> texts;
      while (words >> w) texts.push_back(unhex(w));
      s.texts.push_back(texts);
    }
    return s;
  }

  // lookup[n] of a table as a path, relative names taken from its folder.
  std::string slotTable(const std::string& file, int slot) {
    if (slot == 0) return file;
    std::string v = call("INFREAD", {xb::str(file), xb::str("lookup[" + std::to_string(slot) + "]")}).asString();
    if (v.empty()) return {};
    if (v.front() != '/') v = std::filesystem::path(file).parent_path().string() + "/" + v;
    if (v.size() < 4 || v.substr(v.size() - 4) != ".dbf") v += ".dbf";
    return v;
  }

  // Every new-style mark must show the key of the record it names.
  void expectMarksTrue(const std::string& file, const Snapshot& s, const std::string& step) {
    static const std::regex markRe(R"(\\X<(\d+)\.(\d+)>(.*?)\\x)");
    std::map<std::string, Snapshot> targets;
    for (size_t r = 0; r < s.texts.size(); ++r) {
      for (const std::string& text : s.texts[r]) {
        for (std::sregex_iterator m(text.begin(), text.end(), markRe), end; m != end; ++m) {
          std::string target = slotTable(file, std::stoi((*m)[1]));
          if (target.empty() || !std::filesystem::exists(target)) continue;
          if (!targets.count(target)) targets[target] = target == file ? s : readTable(target);
          const Snapshot& t = targets[target];
          long rec = std::stol((*m)[2]);
          ASSERT_GE(rec, 1) << step;
          ASSERT_LE(rec, static_cast<long>(t.keys.size())) << step << ": " << file << " record " << r + 1;
          EXPECT_EQ(t.keys[static_cast<size_t>(rec - 1)], (*m)[3].str())
              << step << ": " << file << " record " << r + 1 << " " << m->str();
        }
      }
    }
  }

  void expectAllTrue(const std::string& step) {
    for (const std::string& f : {words_, refs_, refs2_, other_}) expectMarksTrue(f, readTable(f), step);
  }

  void makeFamily() {
    std::vector<std::vector<Item>> rows;
    for (int i = 1; i <= 10; ++i) {
      int next = i % 10 + 1, far = (i + 3) % 10 + 1, farther = (i + 5) % 10 + 1;
      rows.push_back({xb::str(key(i)), xb::num((i * 7) % 10), xb::str("next " + mark(0, next, key(next))),
                      xb::str("self " + mark(0, i, key(i))),
                      xb::str(mark(0, far, key(far)) + " and " + mark(0, farther, key(farther)))});
    }
    const std::string structure = "KEY,C,8:ORD,N,3:CF,C,60:MF,M,10:VF,V,6:";
    words_ = makeTable("a/words.dbf", structure, rows);
    decoy_ = makeTable("b/words.dbf", structure, rows);
    rows.clear();
    for (int j = 1; j <= 6; ++j) {
      rows.push_back({xb::str("r" + std::to_string(j)), xb::num(j), xb::str(mark(1, j, key(j))),
                      xb::str("m " + mark(1, j + 3, key(j + 3))),
                      xb::str(mark(1, 11 - j, key(11 - j)) + " " + mark(0, j, "r" + std::to_string(j)))});
    }
    refs_ = makeTable("a/refs.dbf", structure, rows);
    other_ = makeTable("b/other.dbf", structure, rows);
    refs2_ = makeTable("c/refs2.dbf", structure, rows);
    // refs2 names the table by its full path in slot 2 too.
    for (const auto& [file, lookups] :
         std::vector<std::pair<std::string, std::string>>{{refs_, "lookup[1] = words\r\n"},
                                                           {other_, "lookup[1] = words\r\n"},
                                                           {refs2_, "lookup[1] = words\r\nlookup[2] = " + words_ + "\r\n"}}) {
      std::ofstream(std::filesystem::path(file).replace_extension(".inf"), std::ios::binary) << lookups;
    }
    eval("LXUSE('" + refs2_ + "', '', 1, .T.)");
    for (int j = 1; j <= 6; ++j) {
      eval("DBGOTO(" + std::to_string(j) + ")");
      area().putValue(3, xb::str(mark(2, j, key(j)) + " " + mark(1, j, "c")));
    }
    eval("LXUSE()");
    for (const std::string& f : {words_, refs_, other_, refs2_}) registerTable(f);
  }

  std::string words_, decoy_, refs_, other_, refs2_;
};

TEST_F(LinkIntegrityTest, MarksFollowTheirRecordsThroughEveryMove) {
  makeFamily();
  std::string otherBefore = readFile("b/other.dbf") + readFile("b/other.dbt") + readFile("b/other.var");
  std::string decoyBefore = readFile("b/words.dbf") + readFile("b/words.dbt") + readFile("b/words.var");
  expectAllTrue("start");
  auto onWords = [&] { eval("LXUSE('" + words_ + "', 1)"); };

  onWords();
  ASSERT_TRUE(eval("LXRECORDINSERT_UI(5, 2)").asLogical());
  EXPECT_EQ(eval("RECCOUNT()").asInt(), 12);
  expectAllTrue("insert 2 at 5");

  onWords();
  ASSERT_TRUE(eval("LXRECORDZAP_UI(4, 6)").asLogical());
  EXPECT_EQ(eval("RECCOUNT()").asInt(), 9);
  expectAllTrue("zap 4-6");
  // The mark to the removed w04 is gone, its text kept.
  EXPECT_EQ(trimmed(readTable(refs_).texts[3][0]), "w04");
  EXPECT_EQ(readTable(refs_).texts[0][2], mark(1, 9, "w10") + " " + mark(0, 1, "r1"));

  onWords();
  eval("DBGOTO(2)");
  ASSERT_TRUE(eval("LXRECORDEMPTY()").asLogical());
  expectAllTrue("empty record 2");
  EXPECT_EQ(trimmed(readTable(refs_).texts[1][0]), "w02");

  onWords();
  ASSERT_TRUE(eval("LXRECORDSWAP(1, 3)").asLogical());
  eval("EVALSWAPPED(1, 3)");
  expectAllTrue("swap 1 and 3");

  onWords();
  ASSERT_TRUE(eval("SORTREC(1, RECCOUNT(), 'ORD')").asLogical());
  expectAllTrue("sort in place by ORD");

  onWords();
  std::string stem = words_.substr(0, words_.size() - 4);
  ASSERT_TRUE(eval("INDEX('" + stem + "', 'KEY')").asLogical());
  EXPECT_EQ(eval("SORT_UI('" + stem + "', .T., .F.)").asString(), words_);
  expectAllTrue("sort onto the same name");

  onWords();
  eval("DBGOTO(2)");
  eval("LXRECORDDELETE()");
  eval("DBGOTO(5)");
  eval("LXRECORDDELETE()");
  ASSERT_TRUE(eval("PACK(.T.)").asLogical());
  EXPECT_EQ(eval("RECCOUNT()").asInt(), 7);
  eval("LXUSE()");
  expectAllTrue("pack");

  // The same-named table elsewhere and its referrer are untouched.
  EXPECT_EQ(readFile("b/other.dbf") + readFile("b/other.dbt") + readFile("b/other.var"), otherBefore);
  EXPECT_EQ(readFile("b/words.dbf") + readFile("b/words.dbt") + readFile("b/words.var"), decoyBefore);

  // An independent reader sees the same C and M fields.
  if (!std::filesystem::exists("/usr/lib/python3/dist-packages/dbfread"))
    GTEST_SKIP() << "python3-dbfread is not installed";
  for (const std::string& f : {words_, refs_, refs2_}) {
    std::optional<Snapshot> s = readWithDbfread(f);
    ASSERT_TRUE(s) << f;
    expectMarksTrue(f, *s, "dbfread");
    EXPECT_EQ(s->keys.size(), readTable(f).keys.size());
  }
}

// The bytes of every file of a folder, by name.
std::map<std::string, std::string> folderFiles(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(e.path(), std::ios::binary);
    files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// Open exclusively, the table cannot be opened a second time for the sort
// map: the map comes from the work area that holds it. Where a filter there
// would hide records from the map, the links could not follow, and the
// sort is refused with nothing changed and no map left behind.
TEST_F(LinkIntegrityTest, ASortOfATableOpenExclusivelyRenumbersItsLinksOrIsRefused) {
  makeFamily();
  const std::string stem = words_.substr(0, words_.size() - 4);
  eval("LXUSE('" + words_ + "', '', 1, .T.)");
  ASSERT_TRUE(eval("INDEX('" + stem + "', 'ORD')").asLogical());
  eval("DBSETFILTER({|| ORD > 2}, 'ORD > 2')");
  const auto before = folderFiles(path("a"));
  EXPECT_EQ(eval("SORT_UI('" + stem + "', .T., .F.)").asString(), "");
  eval("LXUSE()");
  EXPECT_TRUE(folderFiles(path("a")) == before);
  bool told = false;
  for (const auto& s : host.shown) told = told || s.text.find("cannot be rewritten") != std::string::npos;
  EXPECT_TRUE(told);

  eval("LXUSE('" + words_ + "', '', 1, .T.)");
  ASSERT_TRUE(eval("INDEX('" + stem + "', 'ORD')").asLogical());
  EXPECT_EQ(eval("SORT_UI('" + stem + "', .T., .F.)").asString(), words_);
  eval("LXUSE()");
  Snapshot sorted = readTable(words_);
  EXPECT_NE(sorted.keys, readTable(path("b/words.dbf")).keys) << "the sort changed no order";
  expectAllTrue("sort of a table open exclusively");
  for (const auto& e : std::filesystem::directory_iterator(path("a")))
    EXPECT_NE(e.path().extension(), ".tmp") << "a sort map was left: " << e.path();
}

// With deleted records hidden, a sort onto the same name leaves them out,
// as a pack does: the marks to them lose their number and keep their text,
// where they kept the number, which the sort gave to another record.
TEST_F(LinkIntegrityTest, ASortThatLeavesHiddenRecordsOutRemovesTheMarksToThem) {
  makeFamily();
  const std::string stem = words_.substr(0, words_.size() - 4);
  for (bool exclusive : {false, true}) {
    SCOPED_TRACE(exclusive ? "exclusive" : "shared");
    eval(std::string("LXUSE('") + words_ + "', '', 1, " + (exclusive ? ".T." : ".F.") + ")");
    const long count = eval("RECCOUNT()").asInt();
    eval("DBGOTO(4)");
    eval("LXRECORDDELETE()");
    eval("SET(11, .T.)");
    ASSERT_TRUE(eval("INDEX('" + stem + "', 'ORD')").asLogical());
    EXPECT_EQ(eval("SORT_UI('" + stem + "', .T., .F.)").asString(), words_);
    eval("SET(11, .F.)");
    eval("LXUSE()");
    EXPECT_EQ(readTable(words_).keys.size(), static_cast<size_t>(count - 1));
    expectAllTrue("sort leaving a deleted record out");
  }
  // The mark of refs to w04, gone in the first sort, keeps its text.
  EXPECT_EQ(trimmed(readTable(refs_).texts[3][0]), "w04");
}

// A bad argument to the record commands changes no record and no link.
TEST_F(LinkIntegrityTest, BadArgumentsToTheRecordCommandsChangeNothing) {
  makeFamily();
  // The files as an open and close of the table on record 2 leaves them
  // (the table's header keeps the record it was closed on).
  eval("LXUSE('" + words_ + "', 1)");
  eval("DBGOTO(2)");
  eval("LXUSE()");
  const auto before = folderFiles(path("a"));
  const auto regBefore = folderFiles(path("c"));
  eval("LXUSE('" + words_ + "', 1)");
  eval("DBGOTO(2)");
  for (const char* command : {"LXRECORDEMPTY(99)", "LXRECORDEMPTY(0)", "LXRECORDEMPTY('x')",
                              "LXRECORDZAP_UI(9, 20)", "LXRECORDZAP_UI('1', 2)", "LXRECORDINSERT_UI(50, 1)",
                              "LXRECORDINSERT_UI(0, 1)", "LXRECORDINSERT_UI('x', 1)"}) {
    EXPECT_FALSE(eval(command).asLogical()) << command;
    EXPECT_EQ(eval("RECCOUNT()").asInt(), 10) << command;
  }
  eval("LXUSE()");
  EXPECT_TRUE(folderFiles(path("a")) == before);
  EXPECT_TRUE(folderFiles(path("c")) == regBefore);
  expectAllTrue("bad arguments");
}

}  // namespace
}  // namespace lexmere::dbwin::test
