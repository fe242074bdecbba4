// The sentence parser on readings made by the tests: relations, trees and
// their variants, the copula, the passes and the time limit.
#include <gtest/gtest.h>

#include <random>

#include "analyser_fixture.h"
#include "tree_checker.h"
#include "lang/sentence_parser.h"
#include "lang/sentence_search.h"
#include "lang/syntax_tree.h"

namespace lang {
namespace {

// Readings in the analyser's notation; forms stand for themselves.
Reading reading(std::string_view form, std::string_view lemma, std::string_view part) {
  Reading r;
  r[kForm] = form;
  r[kLemma] = lemma;
  r[kPart] = part;
  return r;
}
Reading noun(std::string_view form, std::string_view c, std::string_view number = "s", std::string_view gender = "m",
             std::string_view animacy = "a", std::string_view lemma = "") {
  Reading r = reading(form, lemma.empty() ? form : lemma, "n.");
  r[kCase] = c;
  r[kNumber] = number;
  r[kGender] = gender;
  r[kAnimacy] = animacy;
  return r;
}
Reading adjective(std::string_view form, std::string_view c, std::string_view number = "s",
                  std::string_view gender = "m", std::string_view animacy = "") {
  Reading r = noun(form, c, number, gender, animacy);
  r[kPart] = "a.";
  return r;
}
Reading verb(std::string_view form, std::string_view transitivity = "t", std::string_view number = "s",
             std::string_view person = "3") {
  Reading r = reading(form, form, "v.");
  r[kTransitivity] = transitivity;
  r[kNumber] = number;
  r[kPerson] = person;
  r[kVoice] = "act.";
  r[kMood] = "ind.";
  r[kTense] = "p./f.";
  return r;
}

Reading infinitive(std::string_view form) {
  Reading r = reading(form, form, "v.");
  r[kTransitivity] = "t";
  r[kVoice] = "act.";
  r[kMood] = "inf.";
  return r;
}

std::string firstTree(SentenceReadings words, bool verb = true) {
  return parseSentence(std::move(words), verb, {}).tree;
}

std::vector<std::string> everyTree(SentenceReadings words, double seconds = 1) {
  ParseRequest request;
  request.variant = ParseRequest::kEveryTree;
  request.seconds = seconds;
  return parseSentence(std::move(words), true, request).trees;
}

const Reading prep = reading("v", "v", "prep.");
const Reading conj = reading("i", "i", "conj.");

TEST(SentenceParser, TreesOfSimpleSentences) {
  struct Case {
    const char* what;
    SentenceReadings words;
    bool verb;
    std::string tree;
  } cases[] = {
      // Entries follow the words, not the tree.
      {"subject and verb", {{noun("brat", "N")}, {verb("chitaet")}}, true,
       "[2.1]{subjS}>brat 1.1|{PRED.} chitaet 2.1|"},
      {"attribute, subject, verb, accusative object",
       {{adjective("molodoj", "N")}, {noun("brat", "N")}, {verb("chitaet")}, {noun("knigu", "A", "s", "f", "i")}},
       true,
       "[2.1]{attr}>molodoj 1.1|[3.1]{subjS}>brat 2.1|{PRED.} chitaet 3.1|[3.1]{objAS}>knigu 4.1|"},
      {"prepositional phrase",
       {{noun("brat", "N")}, {verb("zhivet", "i")}, {prep}, {noun("dome", "L", "s", "m", "i")}}, true,
       "[2.1]{subjS}>brat 1.1|{PRED.} zhivet 2.1|[2.1]{advpr}>v 3.1|[3.1]{prep}>dome 4.1|"},
      {"negation", {{noun("brat", "N")}, {reading("ne", "не"_ru, "prt.")}, {verb("chitaet")}}, true,
       "[3.1]{subjS}>brat 1.1|[3.1]{neg}>ne 2.1|{PRED.} chitaet 3.1|"},
      // Coordinated subjects count as plural.
      {"coordination",
       {{noun("brat", "N")}, {conj}, {noun("sestra", "N", "s", "f")}, {verb("chitajut", "t", "p")}}, true,
       "[4.1]{subjS}>brat 1.1|[1.1]{conj}>i 2.1|[2.1]{coord}>sestra 3.1|{PRED.} chitajut 4.1|"},
      {"without a verb the copula is the last word", {{noun("brat", "N")}, {noun("soldat", "N")}}, false,
       std::string("[3.1]{cop}>brat 1.1|[3.1]{cop}>soldat 2.1|{PRED.} /есть/ 3.1|"_ru)},
      {"infinitive with its object",
       {{noun("brat", "N")}, {verb("khochet", "i")}, {infinitive("chitat")}, {noun("knigu", "A", "s", "f", "i")}},
       true, "[2.1]{subjS}>brat 1.1|{PRED.} khochet 2.1|[2.1]{inf}>chitat 3.1|[3.1]{objAS}>knigu 4.1|"},
  };
  for (Case& c : cases) EXPECT_EQ(firstTree(c.words, c.verb), c.tree) << c.what;
}

TEST(SentenceParser, EveryVariantOfAnAmbiguousSentenceInSearchOrder) {
  // Both nouns may be nominative or accusative: object first, then
  // subject first; the same with a generous limit.
  SentenceReadings words = {{noun("mat", "N", "s", "f"), noun("mat", "A", "s", "f")},
                            {verb("lyubit")},
                            {noun("doch", "N", "s", "f"), noun("doch", "A", "s", "f")}};
  std::vector<std::string> expected = {
      "[2.1]{objAW}>mat 1.2|{PRED.} lyubit 2.1|[2.1]{subjW}>doch 3.1|",
      "[2.1]{subjW}>mat 1.1|{PRED.} lyubit 2.1|[2.1]{objAW}>doch 3.2|",
  };
  EXPECT_EQ(everyTree(words), expected);
  EXPECT_EQ(everyTree(words, 30), expected);
  for (long n = 1; n <= 3; ++n) {
    ParseRequest request;
    request.variant = n;
    EXPECT_EQ(parseSentence(words, true, request).tree, n <= 2 ? expected[n - 1] : "") << n;
  }
}

TEST(SentenceParser, StrongSubjectDisplacesWeakOne) {
  // "mat" could be the subject, but "brat" can be nothing else: mat loses
  // the role (its nominative is marked) and stays the object.
  SentenceReadings words = {{noun("mat", "N", "s", "f"), noun("mat", "A", "s", "f")},
                            {noun("brat", "N")},
                            {verb("chitaet")}};
  ParseOutcome o = parseSentence(words, true, {});
  EXPECT_EQ(o.tree, "[3.1]{objAW}>mat 1.2|[3.1]{subjS}>brat 2.1|{PRED.} chitaet 3.1|");
  EXPECT_EQ(o.words[0][0][kCase], "N*");
  EXPECT_EQ(o.words[2][0][kRelations], "{objAW}>mat 1.2|{subjS}>brat 2.1|");
}

TEST(SentenceParser, ReadingsPerWordAreRaisedLast) {
  // With one reading a word, "knigu" is an interjection and nothing can
  // take it; strict mode off and the copula do not help, one more reading
  // does. The copula, once added, stays and roots the tree; out of strict
  // mode "brat" goes on from its verb to the copula too.
  SentenceReadings words = {
      {noun("brat", "N")}, {verb("chitaet")}, {reading("knigu", "knigu", "intr."), noun("knigu", "A", "s", "f", "i")}};
  ParseRequest request;
  request.readings = 1;
  EXPECT_EQ(parseSentence(words, true, request).tree,
            std::string("[4.1]{cop}>brat 1.1|[4.1]{cop}>chitaet 2.1|[2.1]{objAW}>knigu 3.2|{PRED.} /есть/ 4.1|"_ru));
  request.readings = 2;
  EXPECT_EQ(parseSentence(words, true, request).tree, "[2.1]{subjS}>brat 1.1|{PRED.} chitaet 2.1|[2.1]{objAW}>knigu 3.2|");
}

TEST(SentenceParser, UnparsableSentenceAndItsDiagnostic) {
  // A word the analyser does not know: every relaxation fails.
  SentenceReadings words = {{noun("brat", "N")}, {verb("spit", "i")}, {}};
  ParseOutcome o = parseSentence(words, true, {});
  EXPECT_FALSE(o.parsed);
  EXPECT_EQ(o.tree, "");
  EXPECT_EQ(parseDiagnostic(o.words), "<<brat [<{subjS}spit 2.1|] spit [{subjS}>brat 1.1|] >>");
  EXPECT_FALSE(parseSentence({}, false, {}).parsed);
}

TEST(SentenceParser, TreeBuildingStopsOnceTheLimitHasPassed) {
  // Every reading of the clock is two seconds later: no tree can be built
  // within one second, while a stopped clock lets the same sentence parse.
  SentenceReadings words = {{noun("brat", "N")}, {verb("chitaet")}};
  ParseDeadline::Clock::time_point t{};
  ParseRequest request;
  request.now = [&t] { return t += std::chrono::seconds(2); };
  EXPECT_FALSE(parseSentence(words, true, request).parsed);
  request.now = [] { return ParseDeadline::Clock::time_point{}; };
  EXPECT_TRUE(parseSentence(words, true, request).parsed);
}

// Sentences drawn at random from words of the lexicon: whatever the parser
// answers is a well-formed tree of the sentence, checked by the independent
// script.
TEST(SentenceParser, RandomSentencesGiveWellFormedTrees) {
  const LegacyView forms[] = {"брат"_ru, "читает"_ru, "книгу"_ru, "молодой"_ru, "в"_ru,    "доме"_ru,
                              "не"_ru,   "и"_ru,      "мать"_ru,  "любит"_ru,   "окно"_ru, "стол"_ru,
                              "видит"_ru, "красивый"_ru, "книги"_ru, "соседа"_ru};
  std::map<LegacyText, std::pair<std::vector<Reading>, bool>> analysed;
  for (LegacyView f : forms) {
    AnalyserResult r = test::analyse(DictionaryFormat::New, f, OutputMode::Readings);
    analysed[LegacyText(f)] = {r.readings, r.verbReading};
  }
  std::mt19937 random(37);
  std::vector<std::pair<std::string, size_t>> trees;
  for (int n = 0; n < 40; ++n) {
    SentenceReadings words;
    bool verb = false;
    size_t length = 2 + random() % 5;
    for (size_t i = 0; i < length; ++i) {
      const auto& [readings, isVerb] = analysed[LegacyText(forms[random() % std::size(forms)])];
      words.push_back(readings);
      verb = verb || isVerb;
    }
    ParseRequest request;
    request.variant = ParseRequest::kEveryTree;
    request.seconds = 0.5;
    ParseOutcome o = parseSentence(words, verb, request);
    size_t count = o.words.size();  // with the copula when it was added
    for (size_t k = 0; k < o.trees.size() && k < 10; ++k) trees.emplace_back(o.trees[k], count);
  }
  ASSERT_GT(trees.size(), 10u);
  test::expectWellFormedTrees(trees);
}

}  // namespace
}  // namespace lang
