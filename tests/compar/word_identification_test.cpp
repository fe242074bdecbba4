// Identifying words: the cognate test, the class numbers of a small
// wordlist worked out by hand, the two-language extract, and the backup
// that gives the wordlist its numbers back.
#include <cstdio>

#include "compar/phonemes.h"
#include "compar/word_identification.h"
#include "compar_test_env.h"
#include "runtime/core/blanks.h"
#include "runtime/rdd/driver.h"
#include "runtime/rdd/workarea.h"

namespace lexmere::compar::test {
namespace {

using xb::Item;
using FormTurn = xb::ScriptedHost::FormTurn;

struct Row {
  int number;
  const char* aaa;
  const char* bbb;
  int aaaNum = 7, bbbNum = 7;  // what the user had entered
};

// Meaning 1 begins alike; 2 corresponds sound by sound (p : f, a : o,
// m : m); 3 has no match, its second record only a word of BBB; 4 has no
// word of BBB.
const std::vector<Row> kRows = {
    {1, "tada", "tedo"}, {2, "pam", "fom"}, {3, "kul", "rib"}, {3, "", "sar"}, {4, "nem", ""},
};

class Identification : public ComparTest {
 protected:
  // The program's own driver, which keeps variable-length fields in a heap.
  void SetUp() override {
    ComparTest::SetUp();
    previousDriver_ = xb::rdd::defaultDriverName();
    xb::rdd::setDefaultDriver("LXMRDD");
  }
  void TearDown() override {
    ComparTest::TearDown();
    xb::rdd::setDefaultDriver(previousDriver_);
  }
  // fam.dbf (NUMBER, WORD as a variable-length field, AAA, AAANUM, BBB,
  // BBBNUM; record 1 a header), the phoneme tables of both languages (t
  // common, every other phoneme rare) and famcorr.dbf.
  void makeFamily(bool withCorrespondences = true) {
    ASSERT_TRUE(createTable(path("fam"), {{"NUMBER", 'N', 3, 0, ""}, {"WORD", 'V', 6, 0, ""},
                                          {"AAA", 'C', 15, 0, ""}, {"AAANUM", 'N', 4, 0, ""},
                                          {"BBB", 'C', 15, 0, ""}, {"BBBNUM", 'N', 4, 0, ""}}));
    int area = openTable(path("fam.dbf"), "", false, false);
    ASSERT_GT(area, 0);
    xb::rdd::WorkArea& t = *areaAt(area);
    t.append(true);
    t.putValue(3, Item::string("20"));
    for (const Row& r : kRows) {
      t.append(true);
      t.putValue(1, Item::integer(r.number));
      t.putValue(2, Item::string("meaning " + std::to_string(r.number)));
      t.putValue(3, Item::string(r.aaa));
      t.putValue(4, Item::integer(r.aaaNum));
      t.putValue(5, Item::string(r.bbb));
      t.putValue(6, Item::integer(r.bbbNum));
    }
    closeArea(area);
    phonemeTable("AAA", "t a d p m k u l n e s");
    phonemeTable("BBB", "t e d o f m r i b s a");
    if (withCorrespondences) {
      ASSERT_TRUE(createTable(path("famcorr"), {{"AAABBB", 'C', 10, 0, ""}}));
      area = openTable(path("famcorr.dbf"), "", false, false);
      for (const char* c : {"p : f", "a : o", "m : m"}) {
        areaAt(area)->append(true);
        areaAt(area)->putValue(1, Item::string(c));
      }
      closeArea(area);
    }
  }
  void phonemeTable(const std::string& language, const std::string& phonemes) {
    ASSERT_TRUE(createTable(path(lowerCase(language) + "fr"),
                            {{language, 'C', 5, 0, ""}, {language + "FREQ", 'N', 4, 0, ""}}));
    int area = openTable(path(lowerCase(language) + "fr.dbf"), "", false, false);
    std::istringstream in(phonemes);
    for (std::string p; in >> p;) {
      areaAt(area)->append(true);
      areaAt(area)->putValue(1, Item::string(p));
      areaAt(area)->putValue(2, Item::integer(p == "t" ? 50 : p == "s" ? 1 : 5));
    }
    closeArea(area);
  }
  // Field values of records 2 on.
  std::vector<std::string> column(const std::string& table, int field) {
    std::vector<std::string> out;
    int area = openTable(path(table), "", true, true);
    EXPECT_GT(area, 0);
    if (!area) return out;
    xb::rdd::WorkArea& t = *areaAt(area);
    for (uint32_t r = 2; r <= t.recCount(); ++r) {
      t.goTo(r);
      Item v = t.getValue(field);
      out.push_back(v.isNumeric() ? std::to_string(v.asInt()) : xb::trimmedSpaces(v.asString()));
    }
    closeArea(area);
    return out;
  }
  std::string previousDriver_;

  static FormTurn choose(const std::string& option) {
    FormTurn t;
    t.edits = {{0, option}};
    return t;
  }
};

using Numbers = std::vector<std::string>;

TEST_F(Identification, CognateTest) {
  makeFamily();
  ASSERT_TRUE(ident(path("fam.dbf")));
  const struct {
    const char *w1, *w2;
    bool cognate;
  } cases[] = {
      {"tada", "tedo", true},    // same first letter
      {"-tam", " tom", true},    // after a leading "-" and blanks
      {"pam", "fom", true},      // every phoneme corresponds
      {"fom", "pam", true},      // the other direction
      {"pamak", "fomo", true},   // 4 of 5, counted 1.1 each: the pair rarely begins alike
      {"kul", "rib", false},     // nothing corresponds
      {"pas", "fis", true},      // 1 of 3, but both end in a rare s
      {"pat", "fit", false},     // ... t is common
      {"xyz", "fom", false},     // no phoneme of the inventory
  };
  for (const auto& c : cases) EXPECT_EQ(check_cognate(c.w1, c.w2), c.cognate) << c.w1 << " / " << c.w2;
}

TEST_F(Identification, WholeFileClassesAndBackup) {
  makeFamily();
  host.forms.push_back(choose("Whole file"));
  identmenu(path("fam.dbf"), "AAA", "BBB");
  EXPECT_EQ(host.formTitles, std::vector<std::string>{"Identify words"});
  // By hand: meaning 1 → 1 1; 2 → 2 2; 3 → 3 4 and BBB's second word 4;
  // AAA's lone word of meaning 4 → 5, BBB none → -666.
  EXPECT_EQ(column("fam.dbf", 4), (Numbers{"1", "2", "3", "0", "5"}));
  EXPECT_EQ(column("fam.dbf", 6), (Numbers{"1", "2", "4", "4", "-666"}));
  // No class number spans two meanings, as an independent reader sees the file.
  if (std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") == 0) {
    writeFile("classes.py", R"PY(
import dbfread, sys
meaning_of = {}
for r in list(dbfread.DBF(sys.argv[1], char_decode_errors='ignore'))[1:]:
    for f in ('AAANUM', 'BBBNUM'):
        if r[f] > 0 and meaning_of.setdefault(r[f], r['NUMBER']) != r['NUMBER']:
            print('class', r[f], 'in meanings', meaning_of[r[f]], 'and', r['NUMBER'])
print(len(meaning_of), 'classes')
)PY");
    std::string cmd = "/usr/bin/python3 " + path("classes.py") + " " + path("fam.dbf") + " 2>&1";
    std::FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
    EXPECT_EQ(out, "5 classes\n");
  }
  // The backup opens as the wordlist did, variable-length field included.
  ASSERT_TRUE(std::filesystem::exists(path("fam.bak")));
  ASSERT_TRUE(std::filesystem::exists(path("fam.vbk")));
  std::filesystem::copy_file(path("fam.bak"), path("before.dbf"));
  std::filesystem::copy_file(path("fam.vbk"), path("before.var"));
  EXPECT_EQ(column("before.dbf", 4), (Numbers{"7", "7", "7", "7", "7"}));
  EXPECT_EQ(column("before.dbf", 2), (Numbers{"meaning 1", "meaning 2", "meaning 3", "meaning 3", "meaning 4"}));
}

TEST_F(Identification, StoppedRunGivesTheNumbersBack) {
  makeFamily();
  std::filesystem::remove(path("bbbfr.dbf"));
  Numbers words = column("fam.dbf", 2);
  host.forms.push_back(choose("Whole file"));
  identmenu(path("fam.dbf"), "AAA", "BBB");
  ASSERT_FALSE(host.shown.empty());
  EXPECT_EQ(host.shown.back().text, "BBB not processed yet. Check your data.");
  EXPECT_EQ(column("fam.dbf", 4), (Numbers{"7", "7", "7", "7", "7"}));
  EXPECT_EQ(column("fam.dbf", 6), (Numbers{"7", "7", "7", "7", "7"}));
  EXPECT_EQ(column("fam.dbf", 2), words);

  // A pair without correspondences stops before anything is numbered.
  phonemeTable("BBB", "t e d o f m r i b s a");
  ASSERT_TRUE(createTable(path("famcorr"), {{"AAABBB", 'C', 10, 0, ""}}));
  host.forms.push_back(choose("Whole file"));
  identmenu(path("fam.dbf"), "AAA", "BBB");
  EXPECT_EQ(host.shown.back().text, "No correspondences between AAA and BBB. Program aborted.");
  EXPECT_EQ(column("fam.dbf", 6), (Numbers{"7", "7", "7", "7", "7"}));

  // A record held in another work area: the file is not taken.
  {
    selectArea(5);
    ASSERT_TRUE(openTableHere(path("fam.dbf"), true, false));
    bool granted = false;
    areaAt(5)->goTo(3);
    areaAt(5)->lock(xb::rdd::LockKind::Record, 3, granted);
    ASSERT_TRUE(granted);
    EXPECT_FALSE(ident(path("fam.dbf")));
    EXPECT_EQ(host.shown.back().text,
              "The file " + path("fam.dbf") + " is being changed elsewhere; try again when it is free.");
    closeArea(5);
    EXPECT_EQ(column("fam.dbf", 4), (Numbers{"7", "7", "7", "7", "7"}));
  }

  // Without a correspondence table the command does not begin.
  std::filesystem::remove(path("famcorr.dbf"));
  size_t forms = host.formTitles.size();
  identmenu(path("fam.dbf"), "AAA", "BBB");
  EXPECT_EQ(host.shown.back().text, "File not processed.");
  EXPECT_EQ(host.formTitles.size(), forms);
}

TEST_F(Identification, TwoLanguageExtract) {
  makeFamily();
  // Reached as the phonemic analysis's third mode: the file, the two
  // languages (the first two preset), then the choice.
  host.forms = {choose(path("fam.dbf")), FormTurn{}, choose("Just the AAA,BBB languages")};
  lxmphon(3);
  EXPECT_EQ(host.formTitles.back(), "Identify words");
  // The wordlist is left as it was; the extract gets the classes.
  EXPECT_EQ(column("fam.dbf", 4), (Numbers{"7", "7", "7", "7", "7"}));
  EXPECT_FALSE(std::filesystem::exists(path("fam.bak")));
  EXPECT_EQ(column("aaabbb.dbf", 3), (Numbers{"tada", "pam", "kul", "", "nem"}));
  EXPECT_EQ(column("aaabbb.dbf", 4), (Numbers{"1", "2", "3", "0", "5"}));
  EXPECT_EQ(column("aaabbb.dbf", 6), (Numbers{"1", "2", "4", "4", "-666"}));
  EXPECT_EQ(column("aaabbbcorr.dbf", 1), (Numbers{"a : o", "m : m"}));  // from record 2
}

// A wordlist named as its extract would be (its two languages' codes): the
// extract is refused before it is made over the wordlist.
TEST_F(Identification, AnExtractNamedAsTheWordlistIsRefused) {
  makeFamily();
  for (const char* ext : {".dbf", ".var"})
    std::filesystem::rename(path(std::string("fam") + ext), path(std::string("aaabbb") + ext));
  std::filesystem::rename(path("famcorr.dbf"), path("aaabbbcorr.dbf"));
  const Numbers words = column("aaabbb.dbf", 3);
  host.forms = {choose("Just the AAA,BBB languages")};
  identmenu(path("aaabbb.dbf"), "AAA", "BBB");
  ASSERT_GE(host.shown.size(), 2u);
  EXPECT_NE(host.shown[host.shown.size() - 2].text.find("Cannot write"), std::string::npos)
      << host.shown[host.shown.size() - 2].text;
  EXPECT_EQ(column("aaabbb.dbf", 3), words);
  EXPECT_EQ(column("aaabbb.dbf", 4), (Numbers{"7", "7", "7", "7", "7"}));
}

}  // namespace
}  // namespace lexmere::compar::test
