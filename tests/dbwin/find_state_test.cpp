// The Find dialog's settings: defaults, prompts by kind of search and the
// replacement pair Replace All hands to REFORM.
#include "dbwin/find_state.h"

#include <gtest/gtest.h>

namespace lexmere::dbwin {
namespace {

TEST(FindState, MadeInsensitiveWithoutWildcardsAndPromptsByMode) {
  const SearchState& s = search_state();
  EXPECT_EQ(s.insensitive, 1);
  EXPECT_EQ(&search_state(), search_state_if_made());
  EXPECT_STREQ(find_prompt(SEARCH_TEXT), "&Text to search for:");
  EXPECT_STREQ(find_prompt(SEARCH_LOCATE), "&Expression to locate:");
  EXPECT_STREQ(find_prompt(SEARCH_SEEK), "&Value to seek using index:");
}

TEST(FindState, AReplacementThatSwitchesFontsEndsInFontZero) {
  struct Case {
    std::string replacement, stored;
  } cases[] = {{"rock", "rock"}, {"\x02kamen", "\x02kamen\x7F"}, {"a\x07", "a\x07\x7F"}, {"", ""}};
  for (const Case& c : cases) {
    xb::Item pairs = replacement_pairs("stone", c.replacement);
    ASSERT_TRUE(pairs.isArray());
    ASSERT_EQ(pairs.arrayLen(), 1u);
    const auto& pair = pairs.asArray()->items[0].asArray()->items;
    EXPECT_EQ(pair[0].asString(), "stone");
    EXPECT_EQ(pair[1].asString(), c.stored);
  }
}

}  // namespace
}  // namespace lexmere::dbwin
