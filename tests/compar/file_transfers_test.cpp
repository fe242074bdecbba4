// Transfers between the comparative file kinds.
#include "compar/file_transfers.h"
#include "compar_test_env.h"

namespace lexmere::compar::test {
namespace {

using xb::Item;

// Fixture with a helper that lists a table's records in file order as "key:field" texts.
class Transfers : public ComparTest {
 protected:
  // The records of a table as "NUMBER:field" texts.
  std::vector<std::string> rows(const std::string& table, const std::string& key, const std::string& field) {
    std::vector<std::string> out;
    int area = openTable(path(table), "", true, true);
    EXPECT_GT(area, 0);
    if (!area) return out;
    xb::rdd::WorkArea& t = *areaAt(area);
    for (t.goTop(); !t.eof(); t.skip(1))
      out.push_back(std::to_string(static_cast<int>(fieldNumber(t, fieldPos(t, key)))) + ":" +
                    fieldText(t, fieldPos(t, field)));
    closeArea(area);
    return out;
  }
};

TEST_F(Transfers, WordsGoToTheirRootsOnceEach) {
  // Meanings 1 and 2: two words of root 12; meaning 3: root 5, already in
  // the etymological file; the rest have no root.
  makeWordlist("fam", [](int n) { return Roots{n <= 2 ? 12 : n == 3 ? 5 : 0, 0}; });
  closeArea(currentAreaNumber());
  // This creates famet.dbf. Record 1 then gets NUMBER 5, and an appended record gets NUMBER 5 with
  // word a3, so root 5 already holds meaning 3's word.
  ASSERT_TRUE(createPrimaryEtymologicalFile(path("fam")));
  int area = openTable(path("famet.dbf"), "", false, false);
  xb::rdd::WorkArea& et = *areaAt(area);
  et.goTo(1);
  fieldPut(et, fieldPos(et, "NUMBER"), Item::integer(5));
  et.append(true);
  fieldPut(et, fieldPos(et, "NUMBER"), Item::integer(5));
  fieldPut(et, fieldPos(et, "ABC"), Item::string("a3"));
  closeArea(area);
  // The arguments are the word list, the etymological file, the language column, its root-number
  // column and the target key field. Root 12's words a1 and a2 are appended, and a3 is not
  // appended again.
  ASSERT_TRUE(transfer(path("fam"), path("famet"), "ABC", "ABCNUM", "NUMBER"));
  std::vector<std::string> expected{"5:", "5:a3", "12:a1", "12:a2"};
  EXPECT_EQ(rows("famet.dbf", "NUMBER", "ABC"), expected);
  ASSERT_TRUE(transfer(path("fam"), path("famet"), "ABC", "ABCNUM", "NUMBER"));
  EXPECT_EQ(rows("famet.dbf", "NUMBER", "ABC"), expected);  // nothing added the second time
  // The script-level TRANSFER for DEF adds nothing, because every DEF root is 0.
  EXPECT_TRUE(eval("TRANSFER(" + lit("fam") + ", " + lit("famet") + ", 'DEF', 'DEFNUM', 'NUMBER')").asLogical());
  EXPECT_EQ(rows("famet.dbf", "NUMBER", "ABC"), expected);  // DEF has no roots
}

// Three etymological records are written with NUMBER 1 to 3. Two have parent number 7 (*ka, *ku)
// and one has 0.
TEST_F(Transfers, ReconstructionsGoToTheFamilyColumn) {
  makeWordlist("fam", [](int) { return Roots{1, 1}; });
  closeArea(currentAreaNumber());
  ASSERT_TRUE(createPrimaryEtymologicalFile(path("fam")));
  int area = openTable(path("famet.dbf"), "", false, false);
  xb::rdd::WorkArea& et = *areaAt(area);
  const std::pair<int, const char*> etyma[] = {{7, "*ka"}, {7, "*ku"}, {0, "*none"}};
  et.goTo(1);
  for (size_t i = 0; i < 3; ++i) {
    if (i) et.append(true);
    fieldPut(et, fieldPos(et, "NUMBER"), Item::integer(static_cast<int64_t>(i + 1)));
    fieldPut(et, fieldPos(et, "PRNUM"), Item::integer(etyma[i].first));
    fieldPut(et, fieldPos(et, "PROTO"), Item::string(etyma[i].second));
  }
  closeArea(area);
  // Each field is given as name, type, length, decimals and a final empty text.
  ASSERT_TRUE(createTable(path("parentet"), {{"NUMBER", 'N', 4, 0, ""}, {"PROTO", 'C', 30, 0, ""},
                                             {"FAM", 'C', 15, 0, ""}, {"FAMNUM", 'N', 4, 0, ""}}));
  // Two runs of proto leave one record per reconstruction. NUMBER takes the parent number 7, FAM
  // the reconstruction and FAMNUM the source NUMBER. The PRNUM 0 record is not copied.
  EXPECT_TRUE(proto(path("fam"), path("parentet")));
  EXPECT_TRUE(proto(path("fam"), path("parentet")));
  EXPECT_EQ(rows("parentet.dbf", "NUMBER", "FAM"), (std::vector<std::string>{"7:*ka", "7:*ku"}));
  EXPECT_EQ(rows("parentet.dbf", "FAMNUM", "FAM"), (std::vector<std::string>{"1:*ka", "2:*ku"}));
}

TEST_F(Transfers, AMissingFamilyIsAskedForAndKept) {
  makeWordlist("fam", [](int) { return Roots{1, 1}; });
  closeArea(currentAreaNumber());
  ASSERT_TRUE(createPrimaryEtymologicalFile(path("fam")));
  // An etymostatistical file for abc is created, and its record 2 gets parent number 4 and word
  // abcword.
  std::string text = createEtymostatisticalFile(path("eng"), {"abc"});
  ASSERT_FALSE(text.empty());
  int area = openTable(text, "", false, false);
  xb::rdd::WorkArea& t = *areaAt(area);
  t.goTo(2);
  fieldPut(t, 1, Item::integer(4));  // PRNUM
  fieldPut(t, 3, Item::string("abcword"));
  closeArea(area);
  using Turn = xb::ScriptedHost::FormTurn;
  // The four scripted forms answer, in order, the file, the single-language choice, the language
  // and the family name.
  Turn file, single, language, family;
  file.edits = {{0, text}};
  single.edits = {{0, "Single language"}};
  language.edits = {{0, "ABC"}};
  family.edits = {{0, "fam"}};
  host.forms = {file, single, language, family};
  roottran();
  // Every scripted form is consumed by roottran.
  EXPECT_TRUE(host.forms.empty());
  area = openTable(text, "", true, true);
  areaAt(area)->goTo(1);
  // The family name typed into the form is stored in field 3 of the first record.
  EXPECT_EQ(fieldText(*areaAt(area), 3), "fam");
  closeArea(area);
  // famet.dbf keeps its first record with parent number 0 and gains the abc word under parent
  // number 4.
  EXPECT_EQ(rows("famet.dbf", "PRNUM", "ABC"), (std::vector<std::string>{"0:", "4:abcword"}));
}

}  // namespace
}  // namespace lexmere::compar::test
