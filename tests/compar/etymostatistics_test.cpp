// Etymostatistics: shares of kept roots in running texts, their dating,
// and the table of whole texts.
#include <cmath>

#include "compar/etymostatistics.h"
#include "compar_test_env.h"

namespace lexmere::compar::test {
namespace {

using xb::Item;

class Etymostatistics : public ComparTest {
 protected:
  // An etymostatistical file of main language ENG and languages DEU and
  // XXX: `main` filled records after the header, `kept` of them kept by
  // XXX, all by DEU.
  std::string makeText(int main, int kept) {
    std::string file = createEtymostatisticalFile(path("eng"), {"deu", "xxx"});
    EXPECT_FALSE(file.empty());
    int area = openTable(file, "", false, false);
    xb::rdd::WorkArea& a = *areaAt(area);
    for (int r = 2; r <= 1 + main; ++r) {
      a.goTo(static_cast<uint32_t>(r));
      a.putValue(2, Item::string("w" + std::to_string(r)));
      a.putValue(3, Item::string("d" + std::to_string(r)));
      if (r <= 1 + kept) a.putValue(4, Item::string("x" + std::to_string(r)));
    }
    a.flush();
    closeArea(area);
    return file;
  }
  std::map<std::string, std::vector<double>> table(const std::string& name) {
    std::map<std::string, std::vector<double>> out;
    int area = openTable(path(name), "", true, true);
    EXPECT_GT(area, 0);
    if (!area) return out;
    xb::rdd::WorkArea& t = *areaAt(area);
    for (t.goTop(); !t.eof(); t.skip(1)) {
      std::vector<double>& row = out[fieldText(t, 1)];
      if (!row.empty()) row.push_back(-1);  // a second row of that name
      for (int f = 2; f <= t.fieldCount(); ++f) row.push_back(fieldNumber(t, f));
    }
    closeArea(area);
    return out;
  }
};

TEST_F(Etymostatistics, FormulaAndShares) {
  EXPECT_DOUBLE_EQ(the_formula(0.5), 5);
  EXPECT_DOUBLE_EQ(the_formula(1), 0);
  EXPECT_DOUBLE_EQ(the_formula(0), 0);
  std::string text = makeText(40, 30);
  EXPECT_DOUBLE_EQ(rootcalc(text, "ENG", "XXX", 40, false), 0.75);
  EXPECT_NEAR(the_formula(0.75), 5 * (1 - std::log(0.75)) / (1 - std::log(0.25)), 1e-12);
  EXPECT_NEAR(the_formula(0.75), 2.70, 0.005);
  rootcalc(text, "ENG", "XXX", 40, true);
  EXPECT_EQ(host.shown.back().title, "Result");
  EXPECT_EQ(host.shown.back().text.substr(0, 34), "LANGUAGES: ENG XXX\nPERCENT: 75%\nDA");
  rootcalc(text, "ENG", "XXX", 0, true);
  EXPECT_EQ(host.shown.back().text, "Wrong input or lack of relationship between ENG and XXX! Program aborted.");
}

TEST_F(Etymostatistics, WholeTextsKeepOneRowEachAndOneTimeRow) {
  std::string first = makeText(40, 30);   // engtex1
  std::string second = makeText(20, 10);  // engtex2
  ASSERT_EQ(rootmatr(first), path("engtall.dbf"));
  ASSERT_FALSE(rootmatr(second).empty());
  ASSERT_FALSE(rootmatr(first).empty());
  auto t = table("engtall.dbf");
  ASSERT_EQ(t.size(), 4u);
  // Columns ENG, DEU, XXX: the main language's column stays 0.
  EXPECT_EQ(t["engtex1"], (std::vector<double>{0, 1, 0.75}));
  EXPECT_EQ(t["engtex2"], (std::vector<double>{0, 1, 0.5}));
  EXPECT_EQ(t["AVERAGE"], (std::vector<double>{0, 1, 0.63}));  // (0.75 + 0.5) / 2 in N 6.2
  ASSERT_EQ(t["TIME"].size(), 3u);
  EXPECT_NEAR(t["TIME"][2], the_formula(0.625), 0.005);
  EXPECT_EQ(eval("THEFORMULA(0.5)").asDouble(), 5);
}

}  // namespace
}  // namespace lexmere::compar::test
