// Building genealogies from working rows, and their text drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "compar/genealogy_tree.h"
#include "compar/glotto_settings.h"
#include "compar/tree_text.h"
#include "runtime/core/registry.h"

namespace lexmere {
// Registering the core modules at suite start lets callByName find TREE_TO_BUF and
// RANDOM_INT_RANGE.
void registerCoreModules();
}

namespace lexmere::compar {
namespace {

using xb::Item;

// Each test starts from reset glottochronology settings with the Standard method and resets them
// again afterwards.
class Genealogy : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registerCoreModules(); }
  void SetUp() override {
    resetGlotto();
    glotto().method = Method::Standard;
  }
  void TearDown() override { resetGlotto(); }

  // Rows of a symmetric matrix of shares and lower cells, every list dated
  // in the 20th century.
  static std::vector<WorkingRow> rows(const std::vector<std::string>& names, const std::vector<std::vector<double>>& upper,
                                      const std::vector<std::vector<double>>& lower) {
    std::vector<WorkingRow> out;
    // Each working row is name, its row of shares, date 1.95, name + "x", and its row of lower
    // cells. The "x" texts reappear joined as "Ax+Bx" in split entries.
    for (size_t i = 0; i < names.size(); ++i) out.push_back({names[i], upper[i], 1.95, names[i] + "x", lower[i]});
    return out;
  }
  static std::vector<std::string> members(const Item& entry) {
    std::vector<std::string> out;
    // Element 1 of a split entry is the array of member names, and element 2 is the joined text.
    for (const Item& m : entry.elements()[1].elements()) out.push_back(m.asString());
    return out;
  }
};

TEST_F(Genealogy, TwoLanguagesGiveOneSplitAndTwoLeaves) {
  // One split plus two leaves gives 3 entries. Share 0.8 gives the date 1.95 − sqrt(ln 0.8 / (−0.1
  // · sqrt 0.8)) = 1.95 − sqrt(2.4948) ≈ 1.95 − 1.5795 ≈ 0.37.
  Item tree = perc2tree(rows({"A", "B"}, {{0, 0.8}, {0.8, 0}}, {{0, 50.8}, {50.8, 0}}));
  ASSERT_EQ(tree.arrayLen(), 3u);
  std::span<Item> e = tree.elements();
  EXPECT_NEAR(e[0].elements()[0].asDouble(), 1.95 - std::sqrt(std::log(0.8) / (-0.1 * std::sqrt(0.8))), 1e-9);
  EXPECT_NEAR(e[0].elements()[0].asDouble(), 0.37, 0.005);
  EXPECT_EQ(members(e[0]), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(e[0].elements()[2].asString(), "Ax+Bx");
  EXPECT_EQ(e[1].elements()[1].asString(), "A");
  EXPECT_DOUBLE_EQ(e[1].elements()[0].asDouble(), 1.95);
  EXPECT_EQ(e[2].elements()[2].asString(), "Bx");
}

TEST_F(Genealogy, ClosestPairFirstAndTheGroupKeepsItsName) {
  // Two splits plus three leaves gives 5 entries. A and B (0.9) join first, and the group, still
  // named A, then joins C at 0.5.
  Item tree = perc2tree(rows({"A", "B", "C"}, {{0, 0.9, 0.5}, {0.9, 0, 0.5}, {0.5, 0.5, 0}},
                             {{0, 50.9, 50.5}, {50.9, 0, 50.5}, {50.5, 50.5, 0}}));
  ASSERT_EQ(tree.arrayLen(), 5u);
  std::span<Item> e = tree.elements();
  // Oldest split first: A (the group of A and B) with C, then A with B.
  EXPECT_EQ(members(e[0]), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(members(e[1]), (std::vector<std::string>{"A", "B"}));
  EXPECT_LT(e[0].elements()[0].asDouble(), e[1].elements()[0].asDouble());
  EXPECT_EQ(e[2].elements()[1].asString(), "A");
  EXPECT_EQ(e[3].elements()[1].asString(), "B");
  EXPECT_EQ(e[4].elements()[1].asString(), "C");
}

TEST_F(Genealogy, EqualSharesJoinTheFirstTwoRows) {
  std::vector<std::vector<double>> up{{0, 0.8, 0.8}, {0.8, 0, 0.8}, {0.8, 0.8, 0}};
  std::vector<std::vector<double>> low{{0, 50.8, 50.8}, {50.8, 0, 50.8}, {50.8, 50.8, 0}};
  auto r = rows({"A", "B", "C"}, up, low);
  // find_max returns the index of the row sharing most with the given row, and ties go to the
  // lowest index. Row 2 has 0.8 with both A and B and gets 0.
  EXPECT_EQ(find_max(r, 0, 1.95).first, 1u);
  EXPECT_EQ(find_max(r, 1, 1.95).first, 0u);
  EXPECT_EQ(find_max(r, 2, 1.95).first, 0u);
  // Both splits get the same date and collapse into one, A and B first.
  Item tree = perc2tree(r);
  EXPECT_EQ(members(tree.elements()[0]), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(Genealogy, NearlySimultaneousSplitsCollapse) {
  std::vector<TreeEntry> entries{{0.55, {"A", "B"}, "x"}, {0.5, {"A", "C"}, "y"}, {1.2, {"D", "E"}, "z"}};
  // 0.55 and 0.5 lie within 0.1, so they merge with the mean date 0.525. The earlier entry's
  // members A and C come first, then B, while the repeated A is dropped. With a threshold of 0
  // nothing merges.
  collapse_tree(entries, 0.1);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_DOUBLE_EQ(entries[0].value, 0.525);
  EXPECT_EQ(entries[0].members, (std::vector<std::string>{"A", "C", "B"}));
  std::vector<TreeEntry> apart{{0.55, {"A", "B"}, "x"}, {0.5, {"A", "C"}, "y"}};
  collapse_tree(apart, 0);
  EXPECT_EQ(apart.size(), 2u);
}

// The cases show how lower cells combine. Below the border, the rounded mean of the whole parts is
// added to the mean of the fractions: 50 and 50 with .5 and .9 give 50.7. Above it, the whole
// parts and the fractions each take their minimum: 49 and .8 give 49.8.
TEST_F(Genealogy, UnifAveragesBelowTheBorderAndTakesTheMinimumAbove) {
  struct Case {
    double s, u, m, w, share, lower;
  } cases[] = {
      {0.5, 0.9, 50.5, 50.9, 0.7, 50.7},    // one share below 0.75: means
      {0.9, 0.8, 50.9, 49.8, 0.8, 49.8},    // both above: minima of parts
      {0.74, 0.76, 51.0, 50.2, 0.75, 51.1}, // ROUND((51 + 50) / 2) = 51
      {-0.1, 0.8, 50.1, 50.8, -0.1, 50.1},  // negative is not "at least 0"
  };
  for (const auto& c : cases) {
    auto [share, lower] = unif(c.s, c.u, c.m, c.w, 0.75);
    EXPECT_NEAR(share, c.share, 1e-9) << c.s << " " << c.u;
    EXPECT_NEAR(lower, c.lower, 1e-9) << c.s << " " << c.u;
  }
}

TEST_F(Genealogy, APairThatCannotBeDatedEndsTheBuildingWithFiniteValues) {
  // C shares 0 with both others, so only the A–B split and its two leaves are built, and every
  // date stays finite.
  Item tree = perc2tree(rows({"A", "B", "C"}, {{0, 0.8, 0}, {0.8, 0, 0}, {0, 0, 0}}, {{0, 50.8, 50}, {50.8, 0, 50}, {50, 50, 0}}));
  ASSERT_EQ(tree.arrayLen(), 3u);
  for (const Item& e : tree.elements()) EXPECT_TRUE(std::isfinite(e.elements()[0].asDouble()));
  EXPECT_EQ(members(tree.elements()[0]), (std::vector<std::string>{"A", "B"}));
}

TEST_F(Genealogy, OlderNameIsTheRepresentativeOfTheNewestOlderSplit) {
  std::vector<TreeEntry> entries{{0.4, {"B", "X"}, ""}, {0.9, {"C", "B"}, ""}, {1.5, {"A", "B"}, ""}};
  // Only B occurs in splits dated before 1.5, so B comes back. With Q neither name occurs, and A
  // comes back.
  EXPECT_EQ(get_older_name(entries, "A", "B", 1.5), "B");
  EXPECT_EQ(get_older_name(entries, "A", "Q", 1.5), "A");
}

TEST_F(Genealogy, TreeTextHasTwoLinesPerCentury) {
  // Root at -1.03 over A and a group C (0.52) of C and D; leaves at 1.95.
  Item tree = Item::array({
      Item::array({Item::number(-1.03, 2), Item::array({Item::string("A"), Item::string("C")}), Item::string("A+C")}),
      Item::array({Item::number(0.52, 2), Item::array({Item::string("C"), Item::string("D")}), Item::string("C+D")}),
      Item::array({Item::number(1.95, 2), Item::string("A"), Item::string("A")}),
      Item::array({Item::number(1.95, 2), Item::string("C"), Item::string("C")}),
      Item::array({Item::number(1.95, 2), Item::string("D"), Item::string("D")}),
  });
  // The leaf line is -99 followed by each leaf in order.
  EXPECT_EQ(tree_leaf_line(tree), "-99 A C D ");
  std::vector<std::string> lines = tree_to_buf(tree);
  ASSERT_EQ(lines.size(), 64u);
  const std::string h(1, static_cast<char>(0xCD)), v(1, static_cast<char>(0xBA));
  EXPECT_EQ(lines[0], "    Protolanguage");
  EXPECT_EQ(lines[1], "    #" + h + "#   ");
  EXPECT_EQ(lines[2], "-10 A C   ");
  // Century 5 (0.52): r = 17, lines 32 and 33; C's line runs up to it.
  EXPECT_EQ(lines[31], "      #" + h + "# ");
  EXPECT_EQ(lines[32], "  5   C D ");
  EXPECT_EQ(lines[30], "  4   " + v + "   ");
  EXPECT_EQ(lines[3], "      " + v + "   ");
  EXPECT_EQ(lines[62], " 20       ");

  // Through the registry, as the tree box calls it.
  Item viaScript = xb::callByName("TREE_TO_BUF", std::vector<Item>{tree});
  EXPECT_EQ(viaScript.arrayLen(), 64u);
}

TEST_F(Genealogy, RandomIntegerRangesStayInsideTheirBounds) {
  for (const char* generator : {"MSVCRT rand()", "Mersenne Twister PRNG"}) {
    glotto().generator = generator;
    for (int i = 0; i < 2000; ++i) {
      // With both generators every draw of (1, 101) lies in 1..100, so the upper argument itself
      // is never returned.
      long v = xb::callByName("RANDOM_INT_RANGE", std::vector<Item>{xb::num(1), xb::num(101)}).asInt();
      ASSERT_GE(v, 1) << generator;
      ASSERT_LE(v, 100) << generator;
    }
  }
}

}  // namespace
}  // namespace lexmere::compar
