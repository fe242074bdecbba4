// Comparison of glosses through a thesaurus and of forms through their
// sound keys, as expressions and search conditions reach it: through lxrun,
// with a "sense.dbf" the test makes in the configured dictionary folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "../runtime/core/lxrun_process.h"
#include "dbf_reader.h"
#include "lang/english_forms.h"

namespace lang {
namespace {

// Headwords and their sense classes; markers "(V)" and "1" as the
// thesaurus writes them.
const std::vector<std::pair<std::string, std::string>> kThesaurus = {
    {"be big", "state;"},       {"bear", "animal;wild;"}, {"big", "size;"},
    {"cat", "animal;feline;"},  {"city", "town;"},        {"dog", "animal;canine;"},
    {"fast", "speed;"},         {"hound", "canine;hunting;"},
    {"run", "race;"},           {"run 1", "track;"},      {"run(V)", "motion;"},
    {"runabout", "vehicle;"},   {"stop", "halt;"},        {"wolf", "animal;wild;canine;"},
};

class Similarity : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(LEXMERE_LXRUN)) GTEST_SKIP() << "lxrun is not built";
    std::filesystem::create_directory(dir_.file("dict"));
    test::writeFile(dir_.file("config.str"), "DICTIONARY = " + dir_.file("dict") + "\n");
    // The thesaurus and a word table, in insertion order unlike the index.
    std::vector<std::string> args = {
        "/C", dir_.file("config.str"),
        "-e", "DBCREATE('" + dir_.file("dict/sense") + "', {{'WORD','C',30,0},{'CLASSES','C',100,0}}, 'DBFNTX')",
        "-e", "DBUSEAREA(.T., 'DBFNTX', '" + dir_.file("dict/sense") + "', 'S')"};
    for (auto it = kThesaurus.rbegin(); it != kThesaurus.rend(); ++it) {
      args.push_back("-e");
      args.push_back("DBAPPEND(), FIELDPUT(1, '" + it->first + "'), FIELDPUT(2, '" + it->second + "')");
    }
    args.insert(args.end(), {"-e", "ORDCREATE('" + dir_.file("dict/sense") + "', 'SENSE', 'WORD')", "-e", "DBCLOSEALL()"});
    auto made = lxtest::runLxrun(args);
    ASSERT_EQ(made.status, 0) << made.err;
  }

  // Runs the expressions with the test's configuration; their printed
  // results, one a line.
  std::string run(const std::vector<std::string>& expressions) {
    std::vector<std::string> args = {"/C", dir_.file("config.str")};
    for (const auto& e : expressions) {
      args.push_back("-e");
      args.push_back(e);
    }
    auto r = lxtest::runLxrun(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }

  test::TempDir dir_;
};

TEST_F(Similarity, GlossesAreCutIntoPartsAndLookedUp) {
  EXPECT_EQ(run({
                "SENSE('to run (fast)', .T.)",  // the comment goes; run as a verb only
                "SENSE('a run', .T.)",          // a noun: every unmarked and numbered headword
                "SENSE('to be big', .T.)",      // not a verb part: big and the phrase be big
                "SENSE('stopped', .T.)",        // through the base form stop
                "SENSE('cities', .T.)",
                "SENSE('1 dog; 2 wolf', .T.)",  // sense numbers go; union of both parts
                "SENSE('1 dog; 2 wolf')",       // intersection of the parts
                "SENSE('dog, hound, bear')",
                "SENSE('unknown words')",
            }),
            "motion;\nrace;track;motion;\nsize;state;\nhalt;\ntown;\nanimal;canine;wild;\nanimal;canine;\n\n\n");
}

TEST_F(Similarity, CompatibleGlossesAndTheirExplanation) {
  EXPECT_EQ(run({
                "SIMILAR('', '', '1 dog; 2 wolf', 'hound', .T.)",
                "WHY",
                "COMPATIBLE('cat', 'hound')",
                "COMPATIBLE('cat', 'bear')",
                "COMPATIBLE('', 'bear')",
                "SETLAX(.F.)",
                "COMPATIBLE('dog', 'hound')",
                "WHY",
                "COMPATIBLE('cat', 'hound')",
                "SETLAX()",
                "COMMON('dog', 'wolf')",
                "COMMON('dog', '')",
            }),
            ".T.\nA (1 dog; 2 wolf): animal CANINE \r\nB (hound): CANINE hunting\n.F.\n.T.\n.F.\n.T.\n.T.\ncanine;\n.F.\n"
            ".F.\nanimal;canine;\n.F.\n");
}

TEST_F(Similarity, TheThesaurusIsOpenedAgainWhenAreaFifteenHoldsAnotherTable) {
  EXPECT_EQ(run({
                "COMPATIBLE('dog', 'wolf')",
                "DBSELECTAREA(15)",
                "DBUSEAREA(.F., 'DBFNTX', '" + dir_.file("dict/sense") + "', 'OTHER', .T.)",
                "DBSELECTAREA(3)",
                "COMPATIBLE('dog', 'hound')",
                "ALIAS(15) + STR(SELECT(), 2)",
            }),
            ".T.\nNIL\nNIL\nNIL\n.T.\nSENSE 3\n");
}

TEST_F(Similarity, FormsBySoundKeys) {
  EXPECT_EQ(run({
                "SIMILAR('kot', 'akta')",      // the pair KT stands in the other key
                "SIMILAR('kot', 'mir')",
                "SIMILAR('', 'kot')",
                "LAXCOMP('kot', 'kapa')",      // first letters alike
                "LAXCOMP('kot', 'mapa')",
                "STRICTCOMP('tsar', 'car')",   // ts reads as c
                "STRICTCOMP('dzal', 'zal')",
                "STRICTCOMP('pa[x]-ti', 'pati')",
                "STRICTCOMP('kot', 'mir')",
                "STRICTCOMP('kot', '')",
                "SIM('kot', 'akta', 'dog', 'hound')",
                "SIMILAR()[1] + SIMILAR()[2]",
            }),
            ".T.\n.F.\n.F.\n.T.\n.F.\n.T.\n.T.\n.T.\n.F.\n.F.\n.T.\naktahound\n");
}

// A gloss in the data that looks like code stays text: the explanation's
// condition quotes it, and runs without side effects.
TEST_F(Similarity, WhyExplainsAMatchOfHostileDataWithoutRunningIt) {
  std::string marker = dir_.file("marker");
  test::writeFile(marker, "keep");
  std::string gloss = "dog; \"),FERASE(\"" + marker + "\")+(\"";
  EXPECT_EQ(run({
                "DBCREATE('" + dir_.file("words") + "', {{'FORM','C',20,0},{'GLOSS','C',80,0}}, 'DBFNTX')",
                "DBUSEAREA(.T., 'DBFNTX', '" + dir_.file("words") + "')",
                "DBAPPEND(), FIELDPUT(1, 'kot'), FIELDPUT(2, '" + gloss + "')",
                "SIMILAR(1, 'kot', 2, FIELDGET(2), .T.)",
                "LEN(WHY()) > 0",
                "SIMILAR(1, 'kot', 2, 'hound', .T.)",
                "WHY()",
            }),
            ".T.\nNIL\n" + gloss + "\n.T.\n.T.\n.T.\nA (dog; \"),FERASE(\"" + marker + "\")+(\"): animal CANINE \r\nB (hound): CANINE hunting\n");
  EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST(EnglishForms, CandidateBaseForms) {
  struct Case {
    const char* word;
    std::vector<std::string> forms;
  } cases[] = {
      {"stopped", {"stopped", "stoppe", "stopp", "stop"}},
      {"cities", {"cities", "citie", "city"}},
      {"happily", {"happily", "happy"}},
      {"fully", {"fully", "ful", "full"}},
      {"possibly", {"possibly", "possib", "possible"}},
      {"boxes", {"boxes", "boxe", "box"}},
      {"dog's", {"dog's", "dog"}},
      {"glass", {"glass"}},
      {"tried", {"tried", "trie", "try"}},
      {"dying", {"dying", "dye", "dy", "die"}},
      {"seed", {"seed", "se"}},
      {"played", {"played", "playe", "play"}},
      {"quitted", {"quitted", "quitte", "quitt", "quit"}},
      {"a phrase", {"a phrase"}},
  };
  for (const auto& c : cases) EXPECT_EQ(englishForms(c.word), c.forms) << c.word;
}

}  // namespace
}  // namespace lang
