// Link codes written by the Link dialog and read back: by the patterns the
// link marks are parsed with, and as the dialog's presets.
#include "dbwin/link_codes.h"

#include <gtest/gtest.h>

#include "dbwin_test_env.h"

namespace lexmere::dbwin {
namespace {

// Each choice is written with link_code and read back with link_preset. substr(2) drops the
// leading backslash and X. The 26 is the size of the global list, so entry 26 still fits, and the
// locals allow local entries 0 to 3.
TEST(LinkCodes, WrittenAndPresetAgain) {
  struct Case {
    LinkChoice choice;
    std::string written;
  } cases[] = {
      {{true, 2, 17}, "\\XB<17>root\\x"},
      {{true, 26, 0}, "\\XZroot\\x"},
      {{false, 3, 5}, "\\X<3.5>root\\x"},
      {{false, 3, 0}, "\\X<3>root\\x"},
      {{false, 0, 0}, "\\X0root\\x"},
      {{false, 0, 9}, "\\X<0.9>root\\x"},
  };
  std::vector<int> locals{0, 1, 2, 3};
  for (const Case& c : cases) {
    EXPECT_EQ(link_code(c.choice, "root"), c.written);
    LinkPreset p = link_preset(c.written.substr(2), true, 26, locals);
    if (c.choice.global) {
      // value_or(-9) turns a missing entry into a number no case uses, so the check fails instead
      // of matching.
      EXPECT_EQ(p.global.value_or(-9), c.choice.entry) << c.written;
      EXPECT_FALSE(p.local.has_value());
    } else {
      EXPECT_EQ(p.local.value_or(-9), c.choice.entry) << c.written;
    }
    EXPECT_EQ(p.record, c.choice.record) << c.written;
  }
}

TEST(LinkCodes, EntriesOutsideTheListsAreBroken) {
  // An entry past the end of its list is read as -1: global 4 with two globals, local 7 when the
  // locals are only 0 and 1. Global 3 with five globals is kept as 3.
  EXPECT_EQ(link_preset("C<4>x\\x", true, 2, {0}).global.value_or(0), -1);
  EXPECT_EQ(link_preset("<7.1>x\\x", true, 2, {0, 1}).local.value_or(0), -1);
  EXPECT_EQ(link_preset("3x\\x", false, 5, {}).global.value_or(0), 3);
  // A text editor reads no local links.
  EXPECT_FALSE(link_preset("<1.1>x\\x", false, 5, {0, 1}).local.has_value());
}

TEST(LinkCodes, AtMostTwentySixGlobalEntries) {
  std::vector<xb::Item> rows;
  for (int i = 0; i < 30; ++i) rows.push_back(xb::Item::array({xb::Item::string("t.dbf"), xb::Item::string("F")}));
  std::vector<std::string> paths;
  // Thirty rows go in and only 26 come out; the paths are trimmed to the same 26.
  auto list = global_link_list(xb::Item::array(rows), &paths);
  ASSERT_EQ(list.size(), 26u);
  // Element 1 is labelled [2], so the labels count from one.
  EXPECT_EQ(list[1], "[2] F in t.dbf");
  EXPECT_EQ(paths.size(), 26u);
}

TEST(LinkCodes, StrippingKeepsTheTextAndOtherCodes) {
  // Only the link wrapper and its number are removed; the inner \B...\b code stays.
  EXPECT_EQ(strip_link_codes("\\XB<17>\\Broot\\b\\x"), "\\Broot\\b");
  EXPECT_EQ(strip_link_codes("\\X<3.5>root\\x and"), "root and");
  EXPECT_EQ(strip_link_codes("\\X0root\\x"), "root");
}

TEST(LinkCodes, ReadByTheMarkPatterns) {
  if (test::commandOutput("command -v python3").empty()) GTEST_SKIP() << "python3 is not installed";
  char dir[] = "/tmp/lexmere-links-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  std::string base = dir;
  std::ofstream(base + "/codes.txt") << link_code({false, 3, 5}, "root") << " " << link_code({true, 2, 17}, "root");
  // The regexes are the mark patterns: a local mark is two numbers joined by a dot in angle
  // brackets, and a global mark is a capital letter followed by one number in brackets.
  std::ofstream(base + "/read.py") << "import re, sys\n"
                                      "s = open(sys.argv[1]).read()\n"
                                      "print(re.findall(r'\\\\X<(\\d+)\\.(\\d+)>', s), "
                                      "re.findall(r'\\\\X([A-Z])<(\\d+)>', s))\n";
  std::string out = test::commandOutput("python3 " + base + "/read.py " + base + "/codes.txt");
  std::filesystem::remove_all(base);
  EXPECT_EQ(out, "[('3', '5')] [('B', '17')]");
}

}  // namespace
}  // namespace lexmere::dbwin
