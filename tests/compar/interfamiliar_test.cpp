// The link file of a family: root numbers translated to the ancestor's
// etymon numbers.
#include "compar/family_matrix.h"
#include "compar/interfamiliar.h"
#include "compar_test_env.h"

namespace lexmere::compar::test {
namespace {

using xb::Item;

class Interfamiliar : public ComparTest {
 protected:
  // fam: ABC has root n for meaning n, DEF root 1; meaning 1 of ABC has
  // the synonyms 5, 0, 7; meaning 2 of DEF is -1. famet: etymon n has PRNUM
  // 100 + n (none for 7).
  void makeFamilyFiles() {
    makeWordlist("fam", [](int n) { return Roots{n == 1 ? 5 : n, n == 2 ? -1 : 1}; });
    xb::rdd::WorkArea& w = *currentArea();
    for (int root : {0, 7}) {
      w.append(true);
      w.putValue(1, Item::integer(1));
      w.putValue(4, Item::integer(root));
      w.putValue(6, Item::integer(1));
    }
    closeArea(currentAreaNumber());
    ASSERT_TRUE(createPrimaryEtymologicalFile(path("fam")));
    int area = openTable(path("famet.dbf"), "", false, false);
    xb::rdd::WorkArea& e = *areaAt(area);
    for (int n = 1; n <= 110; ++n) {
      if (n > 1) e.append(true);
      else e.goTo(1);
      if (n == 7) continue;
      e.putValue(fieldPos(e, "NUMBER"), Item::integer(n));
      e.putValue(fieldPos(e, "PRNUM"), Item::integer(100 + n));
    }
    closeArea(area);
    eval("GLOTTOCHRONOLOGY_METHOD('Standard', 5, 110, 110, 110)");
    ASSERT_FALSE(creone(path("fam"), false).empty());  // the rows name the languages
  }
  std::vector<double> link(const std::string& field, std::vector<uint32_t> records) {
    std::vector<double> out;
    int area = openTable(path("fam1.dbf"), "", true, true);
    EXPECT_GT(area, 0);
    if (!area) return out;
    xb::rdd::WorkArea& l = *areaAt(area);
    for (uint32_t r : records) {
      l.goTo(r);
      out.push_back(fieldNumber(l, fieldPos(l, field)));
    }
    closeArea(area);
    return out;
  }
};

TEST_F(Interfamiliar, RootsOnTheAncestorsLevel) {
  makeFamilyFiles();
  ASSERT_TRUE(link_all_languages(path("fam"), "proto"));
  EXPECT_EQ(link("ABCNUM1", {1, 2, 7, 100}), (std::vector<double>{105, 102, 0, 200}));
  EXPECT_EQ(link("ABCNUM2", {1, 2}), (std::vector<double>{0, 0}));  // 7 has no etymon
  EXPECT_EQ(link("DEFNUM1", {1, 2, 3}), (std::vector<double>{101, -1, 101}));
  EXPECT_EQ(family_name(path("fam")), "PROTO");
  int area = openTable(path("fam1.dbf"), "", true, true);
  EXPECT_EQ(areaAt(area)->recCount(), 100u);
  closeArea(area);

  // A meaning without a root stops the command naming it.
  area = openTable(path("fam.dbf"), "", false, false);
  areaAt(area)->goTo(4);  // meaning 3
  areaAt(area)->putValue(6, Item::integer(0));
  closeArea(area);
  EXPECT_FALSE(onetransf(path("fam"), "def"));
  EXPECT_EQ(host.shown.back().text, "Input error in DEF, number 3!");
  EXPECT_EQ(link("DEFNUM1", {1, 2, 3}), (std::vector<double>{101, -1, 0}));
  EXPECT_EQ(link("ABCNUM1", {1}), (std::vector<double>{105}));  // other languages untouched
  std::vector<std::string> leftovers;
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    if (e.path().extension() == ".ntx") leftovers.push_back(e.path().string());
  EXPECT_TRUE(leftovers.empty());
}

}  // namespace
}  // namespace lexmere::compar::test
