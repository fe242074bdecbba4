// What the rich-edit controls decide about their text without a window:
// word breaks, selecting between delimiters (in and out of table cells)
// and the character information line.
#include <gtest/gtest.h>

#include "text/re_char_info.h"
#include "text/re_combo_history.h"
#include "text/re_edit_rules.h"
#include "text/re_select_between.h"
#include "text/re_word_break.h"

namespace lexmere::text {
namespace {

TEST(RichEditText, WordBreaks) {
  // Accented, CJK and astral letters belong to words; the delimiters are
  // exactly the listed ones.
  const std::u32string t = U"ab\u0100c, \u4E00\U0001F600d.e";
  //                         0 1 2    3 4 5 6      7          8 9 10
  struct Case {
    int pos, code, expected;
  } cases[] = {
      {0, RE_WB_RIGHT, 5},        // to ",", over ", " to its last delimiter
      {0, RE_WB_MOVEWORDRIGHT, 5}, {0, RE_WB_RIGHTBREAK, 4},
      {6, RE_WB_RIGHTBREAK, 9},   {9, RE_WB_RIGHT, 11},      // no delimiter after: the length
      {8, RE_WB_LEFT, 6},         {6, RE_WB_LEFT, 0},         // back over ", " and "ab\u0100c"
      {6, RE_WB_LEFTBREAK, 4},    {2, RE_WB_LEFTBREAK, 2},   {0, RE_WB_LEFT, 0},
      {0, RE_WB_LEFTBREAK, 0},    {4, RE_WB_ISDELIMITER, 1}, {2, RE_WB_ISDELIMITER, 0},
      {7, RE_WB_ISDELIMITER, 0},  {3, RE_WB_CLASSIFY, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(re_word_break(t, c.pos, c.code), c.expected) << c.pos << "/" << c.code;
  EXPECT_EQ(re_word_break(U"  ", 2, RE_WB_LEFTBREAK), 1);  // the start reached
  for (char32_t c : std::u32string_view(U" \r\n,.;:<>/!\"\\$%&()+={}|")) EXPECT_TRUE(re_is_word_delimiter(c));
  for (char32_t c : {U'-', U'\'', U'\t', U'_', U'#', U'\u0100', U'\u4E00'}) EXPECT_FALSE(re_is_word_delimiter(c));
}

TEST(RichEditText, SelectingBetweenDelimiters) {
  const std::u32string t = U"first line\nsee {the link} and\tmore\n{x}";
  re_line_text plain{t, nullptr};
  struct Case {
    long caret;
    std::u32string open, close;
    bool include;
    std::optional<std::pair<long, long>> expected;
  } cases[] = {
      {18, U" ", U" ", false, std::pair{15L, 19L}},   // the word "{the"
      {21, U" ", U" ", false, std::pair{20L, 25L}},   // "link}"
      {18, U"{", U"}", false, std::pair{16L, 24L}},   // inside the braces
      {18, U"{", U"}", true, std::pair{15L, 25L}},
      {27, U" ", U" ", false, std::pair{26L, 29L}},   // the tab ends "and"
      {3, U" ", U" ", false, std::pair{0L, 5L}},      // from the line start
      {3, U"{", U"}", false, std::nullopt},           // no opening brace in the line
      {37, U"{", U"}", false, std::pair{36L, 37L}},   // an opening brace at the line start counts
      {3, U"f", U" ", false, std::nullopt},           // ... but not one at the text start
      {8, U" ", U" ", false, std::pair{6L, 11L}},     // no closing blank: to the next line's start
  };
  for (const Case& c : cases) {
    auto r = re_between(plain, c.caret, c.open, c.close, c.include);
    EXPECT_EQ(r, c.expected) << "caret " << c.caret;
  }
  // In a table row the range keeps inside the cell.
  re_line_text row{t, [](long, long) { return true; }};
  EXPECT_EQ(re_between(row, 3, U" ", U" ", false), (std::pair{2L, 5L}));     // no opening hit: start + 2
  EXPECT_EQ(re_between(row, 18, U"{", U"}", false), (std::pair{16L, 24L}));  // "{" far before: kept
  EXPECT_EQ(re_between(row, 8, U" ", U" ", false), (std::pair{6L, 8L}));     // no closing hit: end - 3
  // Positions beyond the text are taken at its end.
  EXPECT_EQ(re_between(plain, 999, U" ", U" ", false), (std::pair{35L, 38L}));
}

TEST(RichEditText, CharacterInformation) {
  const std::pair<long, const char*> counts[] = {{1, "* 1 character selected *"},   {11, "* 11 character selected *"},
                                                 {21, "* 21 character selected *"}, {12, "* 12 characters selected *"},
                                                 {2, "* 2 characters selected *"}};
  for (const auto& [n, text] : counts) EXPECT_EQ(re_selection_info(n), text);
  EXPECT_EQ(re_begin_of_text_info(), "* Begin of text *");
  EXPECT_EQ(re_unreadable_char_info(), "* Unreadable character *");
  EXPECT_EQ(re_char_info(0x4E2D, 5675, "zhong1"), "20013 U+4E2D 5675s zhong1");
  EXPECT_EQ(re_char_info(0x0424, 0x94, "RS 0 A"), " 1060 U+0424 148s RS 0 A");
  EXPECT_EQ(re_char_info(0x1F600, 0, ""), "128512 U+1F600 0s ");
}

TEST(RichEditText, HistoryRecallSkipsExistingFilesAndRestoresTheTypedText) {
  const std::vector<std::string> history = {"alpha words", "/data/a.dbf", "beta", "/data/b.dbf", "/data/c.dbf"};
  auto isFile = [](const std::string& s) { return s.starts_with("/data/"); };
  struct Case {
    long position;
    int direction;
    std::optional<re_combo_step> expected;
  } cases[] = {
      {6, -1, re_combo_step{3, "beta", true}},    // from the typed text: kept, files skipped
      {3, -1, re_combo_step{1, "alpha words", false}},
      {1, -1, std::nullopt},                      // nothing before the first
      {1, +1, re_combo_step{3, "beta", false}},
      {3, +1, std::nullopt},                      // only files behind: nothing changes
      {5, +1, re_combo_step{6, std::nullopt, false}},  // the last: the typed text comes back
      {6, +1, std::nullopt},
      {0, +1, std::nullopt},
  };
  for (const Case& c : cases) {
    auto r = re_combo_history(history, c.position, c.direction, isFile);
    ASSERT_EQ(r.has_value(), c.expected.has_value()) << c.position << "/" << c.direction;
    if (!r) continue;
    EXPECT_EQ(r->position, c.expected->position) << c.position << "/" << c.direction;
    EXPECT_EQ(r->text, c.expected->text);
    EXPECT_EQ(r->keep_typed, c.expected->keep_typed);
  }
}

TEST(RichEditText, ZoomSizesLimitsToggles) {
  EXPECT_EQ(re_zoom(10, 12).denominator, 10);  // 240 / 24
  EXPECT_EQ(re_zoom(10, 7).denominator, 17);   // integer division
  EXPECT_EQ(re_zoom(12, 12).numerator, 12);
  // The size toggle sets small only from normal.
  EXPECT_EQ(re_toggled_height(240, 12, 10), 200);
  EXPECT_EQ(re_toggled_height(200, 12, 10), 240);
  EXPECT_EQ(re_toggled_height(260, 12, 10), 240);
  EXPECT_EQ(re_limit_for_paste(kReTextLimit, 100000, 20000), 5 * 120000 + 0x10000);
  EXPECT_EQ(re_limit_for_paste(10000000, 10, 10), 10000000);
  EXPECT_EQ(re_limit_for_break(100), 0x10000);
  EXPECT_EQ(re_limit_for_break(100000), 150000);
  EXPECT_EQ(re_toggled_effects(0, re_effect::bold), 1u);
  EXPECT_EQ(re_toggled_effects(0x3, re_effect::bold), 2u);
  EXPECT_EQ(re_toggled_effects(0x10000 | 1, re_effect::superscript), 0x20001u);  // subscript gives way
  EXPECT_EQ(re_toggled_effects(0x20000, re_effect::superscript), 0u);
  EXPECT_EQ(re_protected_rule(re_protected_change::typing), re_protected_answer::drop_silently);
  EXPECT_EQ(re_protected_rule(re_protected_change::replace_selection_rtf), re_protected_answer::refuse_silently);
  EXPECT_EQ(re_protected_rule(re_protected_change::replace_whole_text), re_protected_answer::allow);
  EXPECT_EQ(re_protected_rule(re_protected_change::other), re_protected_answer::ask);
}

}  // namespace
}  // namespace lexmere::text
