// Family matrices filled by ONECOUNT and read back into working rows.
#include "compar_test_env.h"
#include "compar/family_matrix.h"
#include "db/table_metadata.h"

namespace lexmere::compar::test {
namespace {

// Fixture for the family-matrix tests, adding a helper that reads a calculation table back as
// numbers.
class FamilyMatrix : public ComparTest {
 protected:
  // The cells of the matrix as numbers, row by row.
  std::vector<std::vector<double>> cells(const std::string& table) {
    // Field 1 is skipped and every field from 2 on is read as a number, so c[i][j] is record i,
    // field j + 2.
    std::vector<std::vector<double>> out;
    int area = openTable(path(table), "", true, true);
    EXPECT_GT(area, 0);
    // A table that will not open yields an empty result after the failed expectation, so the
    // callers' size checks fail instead of indexing.
    if (!area) return out;
    xb::rdd::WorkArea& m = *areaAt(area);
    for (m.goTop(); !m.eof(); m.skip(1)) {
      std::vector<double> row;
      for (int f = 2; f <= m.fieldCount(); ++f) row.push_back(fieldNumber(m, f));
      out.push_back(row);
    }
    closeArea(area);
    return out;
  }
};

// Every meaning gets roots {1, 1}, so the two lists match everywhere. The DBINFO text below shows
// the 5 as a rate of 0.05 and the 110s as ranks 1 to 110.
TEST_F(FamilyMatrix, SameRootsEverywhereGiveAFullShare) {
  makeWordlist("fam", [](int) { return Roots{1, 1}; });
  closeArea(currentAreaNumber());
  eval("GLOTTOCHRONOLOGY_METHOD('Standard', 5, 110, 110, 110)");
  EXPECT_TRUE(eval("ONECOUNT(" + lit("fam") + ")").asLogical());
  std::vector<std::vector<double>> c = cells("famcalc.dbf");
  ASSERT_EQ(c.size(), 2u);
  // The diagonal is 0 and the upper cell holds the share of 1.0.
  EXPECT_DOUBLE_EQ(c[0][0], 0);
  EXPECT_DOUBLE_EQ(c[0][1], 1.0);
  EXPECT_DOUBLE_EQ(c[1][0], 51.0);  // rate x 1000 + a normalised share of exactly 1
  EXPECT_DOUBLE_EQ(c[1][1], 0);
  // The table's DBINFO text records the source list, the method, the rate and the rank range.
  EXPECT_EQ(db::inf_read(path("famcalc"), xb::Item::string("DBINFO")).asString(),
            "Result of glottochronological calculations for: fam.dbf\r\n"
            "Method of calculations: Standard\r\n"
            "Replacement rate employed:          0.05\r\n"
            "Processed entries had stability ranks from 1 to        110\r\n"
            "File contains normalized percentages (upper triangle); \r\n"
            "   Lower triangle contains the replacement rate and percentage in the format\r\n"
            "\"repl.rate * 1000 . percentage of matches\" for each pair of languages.\r\n");

  // The rows of the matrix, and the genealogy of two identical lists.
  xb::Item rows = eval("CALC2ARRAY(" + lit("fam") + ")");
  // Each row has the working-row layout: name, shares, date, a text, lower cells. So [1][1][0] is
  // the second row's share with the first, and [0][4][1] is the first row's lower cell with the
  // second.
  ASSERT_EQ(rows.arrayLen(), 2u);
  EXPECT_EQ(rows.elements()[0].elements()[0].asString(), "ABC");
  EXPECT_DOUBLE_EQ(rows.elements()[1].elements()[1].elements()[0].asDouble(), 1.0);
  EXPECT_DOUBLE_EQ(rows.elements()[0].elements()[4].elements()[1].asDouble(), 51.0);
  EXPECT_DOUBLE_EQ(rows.elements()[0].elements()[2].asDouble(), 1.95);
}

// Odd meanings match and even ones do not, so the lists share only part of their roots.
TEST_F(FamilyMatrix, ADeletedRowKeepsTheMatrixAndItsCells) {
  makeWordlist("fam", [](int n) { return Roots{1, n % 2 ? 1 : 2}; });
  closeArea(currentAreaNumber());
  eval("GLOTTOCHRONOLOGY_METHOD('Standard', 5, 110, 110, 110)");
  ASSERT_TRUE(eval("ONECOUNT(" + lit("fam") + ")").asLogical());
  // Cells by hand, then row DEF deleted: a second run leaves them alone.
  int area = openTable(path("famcalc.dbf"), "", false, false);
  xb::rdd::WorkArea& m = *areaAt(area);
  m.goTo(1);
  // Field 3 of record 1 is the upper cell c[0][1], since cells() starts at field 2.
  fieldPut(m, 3, xb::Item::number(0.33, 6, 2));
  m.goTo(2);
  m.deleteRec();
  closeArea(area);
  // The second run still succeeds, and the hand-written 0.33 survives it.
  EXPECT_TRUE(eval("ONECOUNT(" + lit("fam") + ")").asLogical());
  EXPECT_DOUBLE_EQ(cells("famcalc.dbf")[0][1], 0.33);
}

TEST_F(FamilyMatrix, MissingDateOfFixationGivesNoRows) {
  makeWordlist("fam", [](int) { return Roots{1, 1}; });
  closeArea(currentAreaNumber());
  eval("GLOTTOCHRONOLOGY_METHOD('Standard', 5, 110, 110, 110)");
  ASSERT_TRUE(eval("ONECOUNT(" + lit("fam") + ")").asLogical());
  int area = openTable(path("fam.dbf"), "", false, false);
  areaAt(area)->goTo(1);
  // Clearing field 5 of the first record leaves DEF without a date, as the messages below show.
  fieldPut(*areaAt(area), 5, xb::Item::string(""));
  closeArea(area);
  // The missing date gives nil, an ERROR line in the log and a shown message, and work area 1 is
  // current afterwards.
  EXPECT_TRUE(eval("CALC2ARRAY(" + lit("fam") + ")").isNil());
  EXPECT_NE(logText().find("ERROR: Date for DEF not entered"), std::string::npos);
  ASSERT_FALSE(host.shown.empty());
  EXPECT_EQ(host.shown.back().text, "Date for DEF not entered.");
  EXPECT_EQ(currentAreaNumber(), 1);
}

}  // namespace
}  // namespace lexmere::compar::test
