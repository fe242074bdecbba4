// The project's sample wordlist of five Germanic languages, dated pairwise,
// and its generator, which makes the same table again.
#include <cmath>
#include <cstdlib>

#include "compar_test_env.h"

namespace lexmere::compar::test {
namespace {

const std::string kSample = LEXMERE_SOURCE_DIR "/samples/wordlist.dbf";

class SampleWordlist : public ComparTest {};

TEST_F(SampleWordlist, EveryPairIsDated) {
  ASSERT_GT(openTable(kSample, "", true, true), 0);
  eval("GLOTTOCHRONOLOGY_METHOD('Standard', 5, 110, 110, 110)");
  // Meanings with cognates, out of 110, as the generator's letters give
  // them.
  struct Pair {
    const char* a;
    const char* b;
    int shared;
  } pairs[] = {{"ENG", "GER", 78}, {"ENG", "DUT", 80}, {"ENG", "SWE", 79}, {"ENG", "ICE", 76}, {"GER", "DUT", 103},
               {"GER", "SWE", 87}, {"GER", "ICE", 78}, {"DUT", "SWE", 86}, {"DUT", "ICE", 78}, {"SWE", "ICE", 93}};
  for (const Pair& p : pairs) {
    SCOPED_TRACE(std::string(p.a) + "-" + p.b);
    xb::Item r = eval(std::string("TALLY({}, '") + p.a + "', '" + p.b + "')");
    ASSERT_EQ(r.arrayLen(), 3u);
    double share = p.shared / 110.0;
    double t = std::sqrt(std::log(share) / (-0.1 * std::sqrt(share)));
    EXPECT_DOUBLE_EQ(r.elements()[0].asDouble(), share);
    EXPECT_NEAR(r.elements()[1].asDouble(), t, 1e-12);
  }
  EXPECT_TRUE(host.shown.empty());
  // German and Dutch part last; English from the others first.
  double gerDut = eval("TALLY({}, 'ger', 'dut')[2]").asDouble();
  double sweIce = eval("TALLY({}, 'swe', 'ice')[2]").asDouble();
  double engGer = eval("TALLY({}, 'eng', 'ger')[2]").asDouble();
  EXPECT_LT(gerDut, sweIce);
  EXPECT_LT(sweIce, engGer);
  EXPECT_EQ(eval("YEARADBC(THEYEAR(TALLY({}, 'ger', 'dut')[2]))").asString(), "1125 A.D.");
}

TEST_F(SampleWordlist, TheGeneratorMakesTheSameTable) {
  if (!std::filesystem::exists(LEXMERE_LXRUN)) GTEST_SKIP() << "lxrun is not built";
  std::string cmd = "cd " LEXMERE_SOURCE_DIR " && LEXMERE_WORDLIST=" + path("again") + " " LEXMERE_LXRUN
                    " samples/make_wordlist.lxs";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(kSample, std::ios::binary);
  std::stringstream sample;
  sample << in.rdbuf();
  std::string made = readFile("again.dbf");
  // Everything but the date of the last update (bytes 1-3) and the record
  // the table was left on (bytes 12-31).
  ASSERT_EQ(made.size(), sample.str().size());
  EXPECT_EQ(made.substr(4, 8), sample.str().substr(4, 8));
  EXPECT_EQ(made.substr(32), sample.str().substr(32));
}

}  // namespace
}  // namespace lexmere::compar::test
