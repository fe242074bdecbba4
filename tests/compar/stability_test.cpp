// The stability list: ranks and weights of meaning words, the user's
// swadesh.dbf, the glottochronology settings that choose the list, and the
// replacement simulation.
#include "compar/table_access.h"
#include "compar_test_env.h"

namespace lexmere::compar::test {
namespace {

class Stability : public ComparTest {
 protected:
  // swadesh.dbf in the dictionary folder: the built-in words and ranks,
  // changed by edit(record number, word, rank 100, rank 110).
  void writeSwadesh(int records, const std::function<void(int, std::string&, int&, int&)>& edit) {
    std::vector<NewField> f = {{"W", 'C', 12, 0, ""}, {"R100", 'N', 4, 0, ""}, {"R110", 'N', 4, 0, ""}};
    ASSERT_TRUE(createTable(path("swadesh.dbf"), f));
    ASSERT_GT(openTable(path("swadesh.dbf"), "", false, false), 0);
    const std::vector<StabilityEntry>& l110 = stabilityList(110);
    const std::vector<StabilityEntry>& l100 = stabilityList(100);
    for (int n = 1; n <= records; ++n) {
      std::string w = l110[static_cast<size_t>(n - 1)].word;
      // R100 is 0 beyond record 100 because the 100-item list has only 100 entries.
      int r100 = n <= 100 ? l100[static_cast<size_t>(n - 1)].rank : 0, r110 = l110[static_cast<size_t>(n - 1)].rank;
      edit(n, w, r100, r110);
      currentArea()->append(true);
      currentArea()->putValue(1, xb::Item::string(w));
      currentArea()->putValue(2, xb::Item::integer(r100));
      currentArea()->putValue(3, xb::Item::integer(r110));
    }
    closeArea(currentAreaNumber());
    // Run after the file is closed, so the lookups that follow see the table just written.
    resetStabilityList();
  }
};

TEST_F(Stability, RanksAndWeights) {
  struct Case {
    const char* expr;
    double value;
  } cases[] = {
      {"LEXRANGE('Burn')", 74},          {"LEXRANGE('fingernail')", 19}, {"LEXRANGE('walk')", 89},
      {"LEXRANGE('mother')", 220},       {"LEXRANGE(' \\BI\\b ')", 3},   {"LEXRANGE('fat n.')", 81},
      {"LEXWEIGHT('we')", 219},          {"SUMSWAD()", 18095},           {"RANGEFROMWORD('burn tr.')", 74},
      {"RANGEFROMWORD('I')", 3},         {"RANGEFROMWORD('i')", 0},      {"LEN(SWADESH())", 110},
      {"SWADESH(110)[2]", 76},          {"SWADARR()[95][2]", 0.01},
  };
  // Each expression runs through the evaluator and is compared as a double; 'mother', which is
  // outside the list, gives 220, and RANGEFROMWORD finds 'I' but not 'i'.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(eval(c.expr).asDouble(), c.value) << c.expr;
  EXPECT_EQ(eval("WORDFROMRANGE(2)").asString(), "two");
  EXPECT_EQ(eval("WORDFROMRANGE(500)").asString(), "");
  EXPECT_TRUE(eval("IS35(' salt ')").asLogical());
  EXPECT_FALSE(eval("IS35('all')").asLogical());

  EXPECT_EQ(eval("SETLIST(105)").asInt(), 110);  // refused: the length stays
  // SETLIST returns the length in force before the call; the cases that follow show that 100 is
  // taken.
  EXPECT_EQ(eval("SETLIST(100)").asInt(), 110);
  struct Case100 {
    const char* expr;
    double value;
  } short100[] = {{"SUMSWAD()", 14950}, {"LEXRANGE('two')", 4}, {"LEXRANGE('year')", 200}, {"LEN(SWADESH())", 100},
                  {"LEN(SWADESH(, 110))", 110}};
  for (const Case100& c : short100) EXPECT_DOUBLE_EQ(eval(c.expr).asDouble(), c.value) << c.expr;
  // Under the 100-item list 'year' has the out-of-list rank 200, so it is not in range 100.
  EXPECT_FALSE(eval("ISRANGE('year', 100)").asLogical());
  EXPECT_TRUE(eval("ISRANGE('two', 4)").asLogical());
}

TEST_F(Stability, SettingsFunctions) {
  // The call returns the method that was set before it, here the starting one.
  EXPECT_EQ(eval("GLOTTOCHRONOLOGY_METHOD('Swadesh', 10, 100, 105, 120)").asString(), "Experimental");
  EXPECT_EQ(glotto().method, Method::Swadesh);
  EXPECT_DOUBLE_EQ(eval("QUOTIENT()").asDouble(), 0.10);
  EXPECT_DOUBLE_EQ(eval("SWADQUOT()").asDouble(), 0.10);
  EXPECT_EQ(glotto().rankLimit, 100);  // capped at the list length
  EXPECT_EQ(glotto().numberLimit, 100);
  EXPECT_EQ(eval("GLOTTOCHRONOLOGY_METHOD('Experimental', 3)").asString(), "Swadesh");
  EXPECT_DOUBLE_EQ(glotto().standardRate, 0.05);  // Experimental leaves the rates
  // AUTO returns the state from before the call, and after AUTO(NIL) IS_AUTO_OFF reports true.
  EXPECT_FALSE(eval("AUTO(.T.)").asLogical());
  EXPECT_FALSE(eval("IS_AUTO_OFF()").asLogical());
  EXPECT_TRUE(eval("AUTO(NIL)").asLogical());
  EXPECT_TRUE(eval("IS_AUTO_OFF()").asLogical());
  EXPECT_EQ(eval("SETRANGE(0)").asInt(), 100);  // 0 is empty: not taken
  EXPECT_EQ(eval("SETRANGE()").asInt(), 100);
  EXPECT_DOUBLE_EQ(eval("EPSILON(0)").asDouble(), 0);
  EXPECT_DOUBLE_EQ(eval("BORDER(0.5)").asDouble(), 0.75);
  // The public array starts empty so that CURFAMADD can grow it through the reference.
  xb::memvar::declarePublic("aFam")->value = xb::Item::array();
  // Slot 3 gets the path without its .dbf extension, and the array grows to length 3.
  eval("CURFAMADD(@aFam, '/data/slav.dbf', 3)");
  EXPECT_EQ(eval("LEN(aFam)").asInt(), 3);
  EXPECT_EQ(eval("aFam[3]").asString(), "/data/slav");
}

TEST_F(Stability, TheRateComesFromTheConfiguration) {
  // With no rate given, QUOTIENT takes the configured one.
  shell::cfg_set(shell::CFG_RATE, xb::Item::number(0.07, 2));
  EXPECT_DOUBLE_EQ(eval("QUOTIENT()").asDouble(), 0.07);
  // Clears the settings, so the rate is read from the configuration again; a configured 0 falls
  // back to 0.05.
  resetGlotto();
  shell::cfg_set(shell::CFG_RATE, xb::Item::number(0, 2));
  EXPECT_DOUBLE_EQ(eval("QUOTIENT()").asDouble(), 0.05);
  EXPECT_DOUBLE_EQ(eval("QUOTIENT(0.06)").asDouble(), 0.06);
}

TEST_F(Stability, MissingSwadeshFileIsLogged) {
  // With no swadesh.dbf in the folder the built-in rank is used, and both warnings are logged.
  EXPECT_EQ(eval("LEXRANGE('two')").asInt(), 2);
  std::string log = logText();
  EXPECT_NE(log.find("WARNING: swadesh.dbf not found, using hardcoded weights"), std::string::npos);
  EXPECT_NE(log.find("WARNING: swadesh.dbf could not be opened, using hardcoded weights"), std::string::npos);
}

TEST_F(Stability, SwadeshFileReplacesTheRanksRecordByRecord) {
  writeSwadesh(110, [](int n, std::string& w, int& r100, int& r110) {
    if (n == 1) r110 = 5;                // "all" gets another rank
    if (n == 2) r100 = 7;                // and "ashes" in the short list
    if (n == 5) w = "large";             // a wrong word: its built-in ranks stay
    if (n == 6) r110 = 0;                // a wrong rank
    if (n == 101) r100 = 3;              // no 100-item rank beyond record 100
  });
  // Record 5 is rejected, so big keeps its built-in 101, and bird keeps 37 despite the rank of 0
  // in record 6.
  EXPECT_EQ(eval("LEXRANGE('all')").asInt(), 5);
  EXPECT_EQ(eval("LEXRANGE('big')").asInt(), 101);
  EXPECT_EQ(eval("LEXRANGE('bird')").asInt(), 37);
  EXPECT_EQ(eval("LEXRANGE('far')").asInt(), 100);
  eval("SETLIST(100)");
  EXPECT_EQ(eval("LEXRANGE('ashes')").asInt(), 7);
  std::string log = logText();
  EXPECT_NE(log.find("ERROR: swadesh.dbf has a wrong word in record 5"), std::string::npos);
  EXPECT_NE(log.find("ERROR: swadesh.dbf has a wrong weight in record 6"), std::string::npos);
  EXPECT_NE(log.find("ERROR: swadesh.dbf has a wrong weight in record 101"), std::string::npos);
  // Loading the file leaves no work area open.
  EXPECT_TRUE(xb::rdd::AreaTable::global().usedAreas().empty());
}

TEST_F(Stability, SwadeshFileWithTooFewRecordsIsIgnored) {
  writeSwadesh(109, [](int n, std::string&, int&, int& r110) {
    if (n == 1) r110 = 5;
  });
  // A file one record short is skipped as a whole, so 'all' keeps its built-in 84 instead of 5.
  EXPECT_EQ(eval("LEXRANGE('all')").asInt(), 84);
  EXPECT_NE(logText().find("ERROR: swadesh.dbf should have exactly 110 records"), std::string::npos);
}

TEST_F(Stability, ReplacementSimulation) {
  // A threshold beyond reach replaces nothing; a negative one everything.
  xb::Item kept = eval("SIMUL1(2, 1000, 50)");
  ASSERT_EQ(kept.arrayLen(), 110u);
  // A replaced meaning is marked with '*' as the first letter of its name.
  for (const xb::Item& m : kept.elements()) EXPECT_NE(m.elements()[0].asString()[0], '*');
  xb::Item gone = eval("SIMUL1(1, -1000, 50)");
  for (const xb::Item& m : gone.elements()) {
    EXPECT_EQ(m.elements()[0].asString()[0], '*');
    EXPECT_NE(m.elements()[0].asString()[1], '*');  // one mark however often replaced
  }
  // With nothing replaced, the third element counts all 110 meanings.
  EXPECT_EQ(eval("SIMUL2(1, 1000, 50)[3]").asInt(), 110);
  xb::Item avg = eval("SIMULATE(1, 3, -1000)");
  ASSERT_EQ(avg.arrayLen(), 3u);
  // When everything is replaced the third element of the averages is 0.
  EXPECT_EQ(avg.elements()[2].asDouble(), 0);
  // The result of this run varies, so only its range from 0 to 110 is checked.
  double both = eval("SIMULATE(1, 4)[3]").asDouble();
  EXPECT_GE(both, 0);
  EXPECT_LE(both, 110);
}

}  // namespace
}  // namespace lexmere::compar::test
