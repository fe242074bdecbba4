// Tree strings of the sentence parser and the clause driver.
#include <gtest/gtest.h>

#include "lang/parse_deadline.h"
#include "lang/syntax_tree.h"

namespace lang {
namespace {

// Word 2 is the root; 1 and 3 hang on it, 4 on 3, 12 on 1; a word whose
// head comes after it (1 under 2) and one whose head comes before (4 under 3)
// both fall with their head.
constexpr const char* kTree =
    "[2.1]{subjS}>a 1.1|{PRED.} b 2.1|[2.1]{objAS}>c 3.1|[3.1]{attr}>d 4.1|"
    "[2.1]{adv}>e 5.1|[1.1]{attr}>f 12.1|[5.1]{neg}>g 1.12|";

TEST(SyntaxTree, DeleteNode) {
  struct Case {
    const char* id;
    const char* expected;
  } cases[] = {
      // Only the entry numbered 1.1 and its dependent 12.1 go; 1.12 stays.
      {"1.1", "{PRED.} b 2.1|[2.1]{objAS}>c 3.1|[3.1]{attr}>d 4.1|[2.1]{adv}>e 5.1|[5.1]{neg}>g 1.12|"},
      {"1.12", "[2.1]{subjS}>a 1.1|{PRED.} b 2.1|[2.1]{objAS}>c 3.1|[3.1]{attr}>d 4.1|"
               "[2.1]{adv}>e 5.1|[1.1]{attr}>f 12.1|"},
      // A chain two levels deep: 5.1 takes 1.12 with it.
      {"5.1", "[2.1]{subjS}>a 1.1|{PRED.} b 2.1|[2.1]{objAS}>c 3.1|[3.1]{attr}>d 4.1|[1.1]{attr}>f 12.1|"},
      {"2.1", ""},
      // No such entry, or only a prefix of a number: unchanged.
      {"9.1", kTree},
      {"1", kTree},
      {"2.", kTree},
  };
  for (const Case& c : cases) EXPECT_EQ(deleteNode(c.id, kTree), c.expected) << c.id;
  EXPECT_EQ(deleteNode("1.1", ""), "");
}

TEST(SyntaxTree, SortEntriesByNumberNotText) {
  EXPECT_EQ(sortEntries("a 10.1|b 2.1|c 2.1|d 2.10|e 2.2|"), "b 2.1|c 2.1|e 2.2|d 2.10|a 10.1|");
}

TEST(SyntaxTree, SentenceWords) {
  using V = std::vector<std::string>;
  // CP866: "кое-что" and "Кот" (capital К, Latin o look-alike).
  const std::string koe = "\xAA\xAE\xA5", chto = "\xE7\xE2\xAE";
  struct Case {
    std::string text;
    V expected;
  } cases[] = {
      {"  one,  two. ", V{"one", "two"}},
      {koe + "-" + chto + " x", V{koe, chto, "x"}},
      {"\x8Ao\xE2", V{"\xAA\xAE\xE2"}},
      // A line-end hyphen joins the halves; a plain line break only cuts.
      {"exam-\r\nple end", V{"example", "end"}},
      {"one\r\ntwo", V{"one", "two"}},
      {"exam-\r\n ple", V{"example"}},
      {"last-\r\n", V{"last"}},
  };
  for (const Case& c : cases) EXPECT_EQ(sentenceWords(c.text), c.expected) << c.text;
}

TEST(SyntaxTree, SplitClauses) {
  using V = std::vector<std::string>;
  struct Case {
    const char* text;
    V expected;
  } cases[] = {
      {"one two, three.", V{"one two", "three"}},
      {"a (b) c-d \"e\"?", V{"a", "b", "c", "d", "e"}},
      // Only one final mark goes; marks inside stay.
      {"a! b!!", V{"a! b!"}},
      {" , ,() ", V{}},
      {"", V{}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitClauses(c.text), c.expected) << c.text;
}

TEST(SyntaxTree, ParseClausesTakesEveryVariantOfEachClause) {
  // A stand-in parser with two readings for "x" and one for anything else.
  std::vector<std::string> calls;
  ClauseParser parse = [&](const std::string& clause, long n) {
    calls.push_back(clause + "#" + std::to_string(n));
    long count = clause == "x" ? 2 : 1;
    return n <= count ? clause + std::to_string(n) : std::string();
  };
  EXPECT_EQ(parseClauses("x, y.", 0, parse), "x1\r\nx2\r\ny1\r\n");
  EXPECT_EQ(calls, (std::vector<std::string>{"x#1", "x#2", "x#3", "y#1", "y#2"}));
  EXPECT_EQ(parseClauses("x, y.", 1, parse), "");
  EXPECT_EQ(parseClauses(".", 0, parse), "");
}

TEST(SyntaxTree, DeadlineFollowsTheInjectedMonotonicClock) {
  using namespace std::chrono_literals;
  ParseDeadline::Clock::time_point t{};
  ParseDeadline d(1.0, [&t] { return t; });
  t += 1s;
  EXPECT_FALSE(d.passed());
  t += 1ms;
  EXPECT_TRUE(d.passed());
  d.restart();
  EXPECT_FALSE(d.passed());
  t += 1500ms;
  EXPECT_TRUE(d.passed());
}

}  // namespace
}  // namespace lang
