// Glottochronological dating of designed pairs: the share, the time depth
// and the year under each method, the corrections for early lists, and
// the pairs that give no dating.
#include <cmath>

#include "compar/dating.h"
#include "compar/compar_messages.h"
#include "compar/match_count.h"
#include "compar_test_env.h"
#include "runtime/core/registry.h"

namespace lexmere::compar::test {
namespace {

class Dating : public ComparTest {
 protected:
  // {share, date, raw share} of TALLY on the current wordlist.
  xb::Item tallyOf(const std::string& report = {}) {
    return eval("TALLY({}, 'abc', 'def', " + std::string(report.empty() ? ".T." : ".F.") + ", NIL, .F." +
                (report.empty() ? "" : ", " + report) + ")");
  }
  static double at(const xb::Item& a, size_t i) { return a.elements()[i].asDouble(); }
};

// 86 of 100 compared meanings share a root; ten meanings lack data in ABC.
Roots share086(int n) {
  if (n <= 10) return {-1, 5};
  if (n <= 96) return {n, n};
  return {n, n + 1000};
}

TEST_F(Dating, ShareOf86PercentUnderSwadeshIs1411AD) {
  makeWordlist("fam", share086);
  eval("GLOTTOCHRONOLOGY_METHOD('Swadesh', 14, 110, 110, 110)");
  xb::memvar::declarePublic("cReport")->value = xb::Item::string("");
  xb::Item r = tallyOf("{|c| cReport += c}");
  ASSERT_EQ(r.arrayLen(), 3u);
  EXPECT_DOUBLE_EQ(at(r, 0), 0.86);
  EXPECT_NEAR(at(r, 1), std::log(0.86) / -0.28, 1e-12);
  EXPECT_NEAR(at(r, 1), 0.5387, 5e-5);
  EXPECT_DOUBLE_EQ(at(r, 2), 0.86);
  EXPECT_EQ(eval("cReport").asString(), "\nLANGUAGES: abc def\n PERCENT: 86%\n DATING: Circa 1411 A.D.\n");
  EXPECT_EQ(eval("YEARADBC(THEYEAR(" + std::to_string(at(r, 1)) + "))").asString(), "1411 A.D.");
}

TEST_F(Dating, YearsAndTheirEra) {
  struct Case {
    const char* expr;
    const char* text;
  } cases[] = {{"YEARADBC(-1203)", "1203 B.C."}, {"YEARADBC(0)", "0 A.D."}, {"YEARADBC(THEYEAR(0))", "1950 A.D."},
               {"YEARADBC(THEYEAR(2.5))", "550 B.C."}};
  for (const Case& c : cases) EXPECT_EQ(eval(c.expr).asString(), c.text) << c.expr;
}

TEST_F(Dating, CorrectionFactors) {
  eval("GLOTTOCHRONOLOGY_METHOD('Standard', 5)");
  EXPECT_DOUBLE_EQ(eval("CORRVALUE(20)").asDouble(), 1.0);
  EXPECT_DOUBLE_EQ(eval("CORRVALUE(10)").asDouble(), 0.954);
  EXPECT_DOUBLE_EQ(eval("CORRVALUE(10.7)").asDouble(), 0.954);  // the integer part counts
  // Under Swadesh's formula with 14 %: ln(0.879)/-0.14 still rounds 2 - t
  // to 1.1, ln(0.874)/-0.14 to 1.0.
  eval("GLOTTOCHRONOLOGY_METHOD('Swadesh', 14)");
  EXPECT_DOUBLE_EQ(eval("CORRVALUE(10)").asDouble(), 0.874);
  // Far back the factor stops at the last step that is not negative.
  EXPECT_DOUBLE_EQ(eval("CORRVALUE(-5000)").asDouble(), 0.004);
}

// The designed pair of the four methods: every meaning lacks data in ABC
// but "we", "two", "I" (matched) and "eye" (not matched).
Roots fourMeanings(int n) {
  static const int we = meaningNumber("we"), two = meaningNumber("two"),
                   i = meaningNumber("I"), eye = meaningNumber("eye");
  if (n == we || n == two || n == i) return {n, n};
  if (n == eye) return {n, n + 1000};
  return {-1, 0};
}

TEST_F(Dating, EachMethodOnOneDesignedPair) {
  makeWordlist("fam", fourMeanings);
  const double share = 0.75;  // 3 of 4
  // Standard, 5 %: t = sqrt(ln S / (-2r sqrt(S))).
  eval("GLOTTOCHRONOLOGY_METHOD('Standard', 5, 110, 110, 110)");
  xb::Item r = tallyOf();
  double t = std::sqrt(std::log(share) / (-2 * 0.05 * std::sqrt(share)));
  EXPECT_DOUBLE_EQ(at(r, 0), share);
  EXPECT_NEAR(at(r, 1), t, 1e-12);
  EXPECT_EQ(eval("THEYEAR(" + std::to_string(t) + ")").asInt(), 127);

  // Swadesh, 14 %: t = ln S / (-2r).
  eval("GLOTTOCHRONOLOGY_METHOD('Swadesh', 14)");
  r = tallyOf();
  EXPECT_NEAR(at(r, 1), std::log(share) / -0.28, 1e-12);

  // Experimental: weights 2 x 110 - rank: we 219, two 218, I 217, eye 216;
  // all 110 weights sum to 18095.
  eval("GLOTTOCHRONOLOGY_METHOD('Experimental')");
  xb::memvar::declarePublic("cReport")->value = xb::Item::string("");
  r = tallyOf("{|c| cReport += c}");
  double counted = 219 + 218 + 217 + 216, matched = 219 + 218 + 217;
  double rate = 0.05 - (18095 - counted) * 0.0000018;
  double index = matched / counted;
  t = std::sqrt(std::log(share) / (-2 * rate * std::sqrt(index)));
  EXPECT_NEAR(eval("QUOTIENT()").asDouble(), rate, 1e-15);
  EXPECT_NEAR(at(r, 1), t, 1e-12);
  long year = static_cast<long>((1.95 - t) * 1000);
  EXPECT_EQ(eval("cReport").asString(), "\nLANGUAGES: abc def\n PERCENT: 75%\n QUOTIENT: " + shortNumber(rate) +
                                            "\n RANGE INDEX: " + shortNumber(index) + "\n DATING: Circa " +
                                            std::to_string(-year) + " B.C.\n");
}

TEST_F(Dating, RootMethodOnAnEtymologicalFile) {
  std::vector<NewField> fields = {{"NUMBER", 'N', 4, 0, ""}, {"PROTO", 'C', 20, 0, ""}, {"PRNUM", 'N', 4, 0, ""},
                                  {"MEANING", 'C', 50, 0, ""}, {"ABC", 'C', 15, 0, ""}, {"DEF", 'C', 15, 0, ""}};
  ASSERT_TRUE(createTable(path("famet"), fields));
  writeFile("famet.inf", "dating[DEF] = 10\r\nAliasSet = 1\r\n");
  ASSERT_GT(openTable(path("famet"), "", false, false), 0);
  xb::rdd::WorkArea& a = *currentArea();
  // 6 roots in both, 2 only in ABC, 2 only in DEF, 1 in neither.
  const char* rows[][2] = {{"x", "y"}, {"x", "y"}, {"x", "y"}, {"x", "y"}, {"x", "y"}, {"x", "y"},
                           {"x", ""},  {"x", ""},  {"", "y"},  {"", "y"},  {"", ""}};
  for (auto& row : rows) {
    a.append(true);
    a.putValue(5, xb::Item::string(row[0]));
    a.putValue(6, xb::Item::string(row[1]));
  }
  eval("GLOTTOCHRONOLOGY_METHOD('Root', 5)");
  EXPECT_EQ(eval("GETDATING('abc')").asInt(), 20);
  EXPECT_EQ(eval("GETDATING('def')").asInt(), 10);
  xb::Item r = eval("E_TALLY('abc', 'def')");
  EXPECT_DOUBLE_EQ(at(r, 0), 0.6 * 0.954);
  EXPECT_DOUBLE_EQ(at(r, 1), 0.6 * 0.954);
}

TEST_F(Dating, AnEarlierListDatesTheDivergenceEarlier) {
  makeWordlist("fam", share086, "20", "10");
  eval("GLOTTOCHRONOLOGY_METHOD('Standard', 5, 110, 110, 110)");
  xb::Item r = tallyOf();
  double p = 0.86 * 0.954;
  EXPECT_DOUBLE_EQ(at(r, 0), p);
  EXPECT_DOUBLE_EQ(at(r, 2), 0.86);
  EXPECT_NEAR(at(r, 1), std::sqrt(std::log(p) / (-0.1 * std::sqrt(p))), 1e-12);
  EXPECT_GT(at(r, 1), std::sqrt(std::log(0.86) / (-0.1 * std::sqrt(0.86))));
  // The raw flag hands back the uncorrected share first.
  EXPECT_DOUBLE_EQ(eval("TALLY({}, 'abc', 'def', .T., NIL, .T.)[1]").asDouble(), 0.86);
}

TEST_F(Dating, IdenticalListsAreDated1950) {
  makeWordlist("fam", [](int n) { return Roots{n, n}; });
  eval("GLOTTOCHRONOLOGY_METHOD('Standard', 5, 110, 110, 110)");
  xb::Item r = tallyOf();
  EXPECT_DOUBLE_EQ(at(r, 0), 1.0);
  EXPECT_EQ(at(r, 1), 0.0);
  EXPECT_FALSE(std::signbit(at(r, 1)));
}

TEST_F(Dating, PairsThatGiveNoDating) {
  eval("GLOTTOCHRONOLOGY_METHOD('Standard', 5, 110, 110, 110)");
  // No date of fixation.
  makeWordlist("nodate", share086, "20", "");
  EXPECT_TRUE(tallyOf().elements()[0].isNil());
  EXPECT_TRUE(host.shown.empty());
  // No match at all.
  makeWordlist("nomatch", [](int n) { return Roots{n, n + 1000}; });
  xb::Item r = tallyOf();
  ASSERT_EQ(r.arrayLen(), 2u);
  EXPECT_TRUE(r.elements()[0].isNil() && r.elements()[1].isNil());
  // Every meaning lacks data: nothing to compare, a message instead of a
  // division by zero.
  makeWordlist("empty", [](int) { return Roots{-1, 3}; });
  r = tallyOf();
  EXPECT_TRUE(r.elements()[0].isNil() && r.elements()[1].isNil());
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].text, "No meanings to compare for languages ABC and DEF!");
  EXPECT_EQ(host.shown[0].title, "Error");
  EXPECT_TRUE(eval("COIN('abc', 'def')").isNil());
  EXPECT_NE(logText().find("ERROR: No meanings to compare"), std::string::npos);
}

TEST_F(Dating, ExperimentalMatchesWithoutWeightGiveNoDating) {
  // Only meanings outside the 100-item list are compared: they weigh 0.
  makeWordlist("fam", [](int n) { return n > 100 ? Roots{n, n} : Roots{-1, 0}; });
  eval("GLOTTOCHRONOLOGY_METHOD('Experimental', NIL, 100)");
  xb::Item r = tallyOf();
  EXPECT_TRUE(r.elements()[0].isNil() && r.elements()[1].isNil());
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_NE(host.shown[0].text.find("carry no weight"), std::string::npos);
}

TEST_F(Dating, WrongInputWarning) {
  // Meaning 5 has a root in ABC only.
  auto roots = [](int n) { return n == 5 || n == 6 ? Roots{n, 0} : Roots{n, n}; };
  makeWordlist("fam", roots);
  eval("GLOTTOCHRONOLOGY_METHOD('Standard', 5, 110, 110, 110)");
  // Without windows the count is abandoned: COIN and TALLY answer their
  // failure values and the script goes on.
  EXPECT_TRUE(eval("COIN('abc', 'def')").isNil());
  const xb::Item tally = eval("TALLY({}, 'abc', 'def')");
  ASSERT_EQ(tally.arrayLen(), 2u);
  EXPECT_TRUE(tally.elements()[0].isNil() && tally.elements()[1].isNil());
  EXPECT_EQ(host.shown.at(0).text, "Wrong input in number 5 for languages ABC and DEF!");
  EXPECT_EQ(host.shown.at(0).title, "Warning");
  EXPECT_EQ(host.shown.at(0).buttons, xb::Buttons::AbortRetryIgnore);
  // Ignore counts the meaning as compared and unmatched and silences the
  // rest of the command.
  host.gui = true;
  host.shown.clear();
  host.answers = {xb::ID_IGNORE};
  EXPECT_DOUBLE_EQ(eval("COIN('abc', 'def')").asDouble(), 108.0 / 110);
  EXPECT_EQ(host.shown.size(), 1u);
  // Retry goes on and warns again; Abort abandons.
  host.shown.clear();
  host.answers = {xb::ID_RETRY, xb::ID_ABORT};
  EXPECT_TRUE(eval("COIN('abc', 'def')").isNil());
  EXPECT_EQ(host.shown.size(), 2u);
  // Inside a comparative command the abandon ends the command itself.
  host.answers = {xb::ID_ABORT};
  CommandAroundCounts command;
  EXPECT_THROW(eval("COIN('abc', 'def')"), xb::Break);
}

TEST_F(Dating, RankLimitLeavesTheLeastStableMeaningsOut) {
  // The ten meanings ranked 101-110 in the 110-item list do not match.
  makeWordlist("fam", [](int n) {
    return lexRange(meaningWords()[static_cast<size_t>(n - 1)]) > 100 ? Roots{n, n + 1000} : Roots{n, n};
  });
  eval("GLOTTOCHRONOLOGY_METHOD('Standard', 5, 110, 110, 110)");
  EXPECT_DOUBLE_EQ(eval("COIN('abc', 'def')").asDouble(), 100.0 / 110);
  eval("SETRANGE(100)");
  EXPECT_DOUBLE_EQ(eval("COIN('abc', 'def')").asDouble(), 1.0);
  // The number limit ends the walk.
  eval("SETRANGE(110)");
  eval("LIMIT(2)");
  EXPECT_DOUBLE_EQ(eval("COIN('abc', 'def')").asDouble(), 1.0);  // all and ashes
}

TEST_F(Dating, SynonymsAndHalfMatches) {
  std::vector<NewField> fields = {{"NUMBER", 'N', 3, 0, ""}, {"WORD", 'C', 10, 0, ""},  {"ABC", 'C', 15, 0, ""},
                                  {"ABCNUM", 'N', 4, 0, ""}, {"ABCNUM2", 'N', 4, 0, ""}, {"DEF", 'C', 15, 0, ""},
                                  {"DEFNUM", 'N', 4, 0, ""}, {"DEFNUM2", 'N', 4, 0, ""}, {"CONNECT", 'C', 30, 0, ""}};
  ASSERT_TRUE(createTable(path("half"), fields));
  writeFile("half.inf", "field_alias[ABC] = Abcish\r\n");
  ASSERT_GT(openTable(path("half"), "", false, false), 0);
  xb::rdd::WorkArea& a = *currentArea();
  struct Row {
    int number;
    const char* word;
    const char* abc;
    int abcNum, abcNum2;
    const char* def;
    int defNum, defNum2;
    const char* connect;
  } rows[] = {
      {0, "", "20", 0, 0, "20", 0, 0, ""},
      {1, "all", "ab1", 1, 0, "de1", 2, 0, ""},  // synonyms: the second record matches
      {1, "all", "ab1b", 0, 0, "de1b", 1, 0, ""},
      {2, "ashes", "ab2", 5, 7, "de2", 6, 0, "bark; belly"},  // half match through "belly"
      {3, "\\Bbark\\b", "ab3", 9, 0, "de3", 9, 0, ""},
      {4, "\\Bbelly\\b", "ab4", 8, 0, "de4", 4, 7, ""},
  };
  for (const Row& r : rows) {
    a.append(true);
    a.putValue(1, xb::Item::integer(r.number));
    a.putValue(2, xb::Item::string(r.word));
    a.putValue(3, xb::Item::string(r.abc));
    a.putValue(4, xb::Item::integer(r.abcNum));
    a.putValue(5, xb::Item::integer(r.abcNum2));
    a.putValue(6, xb::Item::string(r.def));
    a.putValue(7, xb::Item::integer(r.defNum));
    a.putValue(8, xb::Item::integer(r.defNum2));
    a.putValue(9, xb::Item::string(r.connect));
  }
  eval("GLOTTOCHRONOLOGY_METHOD('Standard', 5, 110, 110, 110)");
  xb::memvar::declarePublic("aLines")->value = xb::Item::array();
  // Matches: 1 and 3; half match: 2; no match: 4.
  EXPECT_DOUBLE_EQ(eval("COIN('abc', 'def', {|c| AADD(aLines, c)})").asDouble(), 2.5 / 4);
  EXPECT_EQ(eval("LEN(aLines)").asInt(), 3);
  EXPECT_EQ(eval("aLines[1]").asString(), "Abcish all {ab1} = DEF all {de1b}");
  EXPECT_EQ(eval("aLines[2]").asString(), "Abcish ashes {ab2} {U+2248} DEF belly {de4}");
  // MATCHING knows no half matches.
  EXPECT_DOUBLE_EQ(eval("MATCHING('abc', 'def', .T.)").asDouble(), 2.0 / 4);
}

TEST_F(Dating, MatchingReport) {
  makeWordlist("fam", [](int n) {
    if (n == 1) return Roots{1, 1};
    if (n == 2) return Roots{2, 3};
    if (n == 3) return Roots{-1, 0};
    if (n == 4) return Roots{4, 0};
    return Roots{-1, -1};
  });
  eval("GLOTTOCHRONOLOGY_METHOD('Standard', 5, 110, 110, 110)");
  std::string r = eval("MATCHING('abc', 'def')").asString();
  EXPECT_TRUE(host.shown.empty());  // wrong input is reported, not warned about
  std::string c = "\x14";
  EXPECT_EQ(r.substr(0, r.find("Zeroes")), "Languages :ABC,DEF\r\nPercent :0.3333333333\r\nMatches: 1 out of 3\r\n" +
                                               c + "1" + c + "all" + c + "a1" + c + "1 " + c + "d1" + c + "1\r\n" +
                                               "Mismatches\r\n" + c + "2" + c + "ashes" + c + "a2" + c + "2 " + c +
                                               "d2" + c + "3\r\n" + c + "4" + c + "belly" + c + "a4" + c + "4 " + c +
                                               c + "\r\n");
  EXPECT_NE(r.find("Zeroes :107\r\n"), std::string::npos);
  EXPECT_EQ(r.substr(r.size() - 26), "Wrong input in numbers 4\r\n");
}

TEST_F(Dating, AutomaticMatchingComparesTheWords) {
  // No root numbers; both languages have the same word for every meaning
  // but the first.
  makeWordlist("fam", [](int) { return Roots{0, 0}; });
  for (uint32_t r = 3; r <= 111; ++r) {
    currentArea()->goTo(r);
    currentArea()->putValue(5, currentArea()->getValue(3));
  }
  eval("GLOTTOCHRONOLOGY_METHOD('Standard', 5, 110, 110, 110)");
  eval("AUTO(.T.)");
  EXPECT_DOUBLE_EQ(eval("MATCHING('abc', 'def', .T.)").asDouble(), 109.0 / 110);
  EXPECT_DOUBLE_EQ(eval("TALLY({}, 'abc', 'def')[1]").asDouble(), 109.0 / 110);
  eval("AUTO(.F.)");
}

// A filter on the wordlist (the stored one a view sets again, or a
// script's) decides which meanings count, and every report of the count
// says so in one line; without one no report speaks of a filter.
TEST_F(Dating, ReportsOfAFilteredCountNameTheFilter) {
  makeWordlist("fam", [](int n) { return n <= 40 ? Roots{n, n} : Roots{n, n + 1000}; });
  eval("GLOTTOCHRONOLOGY_METHOD('Standard', 5, 110, 110, 110)");
  xb::memvar::declarePublic("cReport")->value = xb::Item::string("");
  const std::string note = "Filter applied: NUMBER <= 50 (51 of 111 records kept)";
  struct Case {
    const char* filter;
    double share;
  } cases[] = {{".T.", 40.0 / 110}, {"NUMBER <= 50", 40.0 / 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    bool filtered = std::string(c.filter) != ".T.";
    eval(std::string("LXFILTER('") + c.filter + "')");
    eval("cReport := ''");
    EXPECT_DOUBLE_EQ(eval("COIN('abc', 'def', {|c| cReport += c + '|'})").asDouble(), c.share);
    std::string coinLines = eval("cReport").asString();
    eval("cReport := ''");
    eval("TALLY({}, 'abc', 'def', .F., NIL, .F., {|c| cReport += c})");
    std::string tallyReport = eval("cReport").asString();
    std::string details = eval("MATCHING('abc', 'def')").asString();
    host.answers = {xb::ID_NO};
    eval("TALLY_UI({}, 'abc', 'def')");
    ASSERT_FALSE(host.shown.empty());
    std::string box = host.shown.back().text;
    if (filtered) {
      EXPECT_EQ(coinLines.substr(0, note.size() + 1), note + "|");
      EXPECT_NE(tallyReport.find("\n " + note + "\n"), std::string::npos) << tallyReport;
      EXPECT_NE(details.find("\r\n" + note + "\r\n"), std::string::npos) << details;
      EXPECT_NE(box.find("\n" + note + "\n"), std::string::npos) << box;
    } else {
      for (const std::string& report : {coinLines, tallyReport, details, box})
        EXPECT_EQ(report.find("Filter"), std::string::npos) << report;
    }
  }
  // A filter that keeps no meaning is named in the message that says so.
  eval("LXFILTER('NUMBER > 200')");
  EXPECT_TRUE(eval("COIN('abc', 'def')").isNil());
  EXPECT_EQ(host.shown.back().text,
            "No meanings to compare for languages ABC and DEF!\nFilter applied: NUMBER > 200 (0 of 111 "
            "records kept)");
}

TEST_F(Dating, TwoFamiliesThroughTheirLinkFiles) {
  auto linkFile = [&](const std::string& name, const std::string& lang, std::vector<std::pair<int, int>> numbers) {
    std::vector<NewField> f = {{"NUMBER", 'N', 3, 0, ""}, {lang + "NUM1", 'N', 4, 0, ""},
                               {lang + "NUM2", 'N', 4, 0, ""}, {"FAMILY", 'C', 50, 0, ""}};
    ASSERT_TRUE(createTable(path(name), f));
    int area = openTable(path(name), "", false, false);
    ASSERT_GT(area, 0);
    for (int n = 1; n <= 100; ++n) {
      currentArea()->append(true);
      currentArea()->putValue(1, xb::Item::integer(n));
      auto [one, two] = n <= static_cast<int>(numbers.size()) ? numbers[static_cast<size_t>(n - 1)]
                                                              : std::pair<int, int>{n, 0};
      currentArea()->putValue(2, xb::Item::integer(one));
      currentArea()->putValue(3, xb::Item::integer(two));
    }
  };
  makeWordlist("fama", [](int n) { return Roots{n, n}; });
  int wordlist1 = currentAreaNumber();
  makeWordlist("famb", [](int n) { return Roots{n, n}; });
  int wordlist2 = currentAreaNumber();
  // Record 1: a zero; 2: a second number matches a first; 3: no match; the
  // rest match.
  linkFile("fama1", "ABC", {{-1, 0}, {50, 7}, {8, 0}});
  int link1 = currentAreaNumber();
  linkFile("famb1", "DEF", {{1, 0}, {7, 0}, {9, 0}});
  int link2 = currentAreaNumber();
  eval("GLOTTOCHRONOLOGY_METHOD('Standard', 5, 110, 110, 110)");
  std::string areas = "{" + std::to_string(link1) + "," + std::to_string(link2) + "," + std::to_string(wordlist1) +
                      "," + std::to_string(wordlist2) + "}";
  EXPECT_DOUBLE_EQ(eval("KOIN('abc', 'def', " + areas + ")").asDouble(), 98.0 / 99);
  xb::Item r = eval("TALLY({}, 'abc', 'def', .T., " + areas + ")");
  EXPECT_DOUBLE_EQ(at(r, 0), 98.0 / 99);
  EXPECT_EQ(currentAreaNumber(), link2);  // the selected area is kept
}

}  // namespace
}  // namespace lexmere::compar::test
