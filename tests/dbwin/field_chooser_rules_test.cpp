// The field chooser's rules on a table of text, numeric and notes fields.
#include "dbwin/field_chooser_rules.h"

#include <gtest/gtest.h>

namespace lexmere::dbwin {
namespace {

std::unique_ptr<DbTable> table() {
  auto t = db_table_alloc();
  const char* names[] = {"WORD", "N1", "GLOSS", "A_NOTES", "I1", "B_NOTES"};
  const char types[] = {'C', 'N', 'C', 'V', 'I', 'V'};
  for (int i = 0; i < 6; ++i) t->fields.push_back({names[i], types[i], 10, 0, i + 1, ""});
  t->field_list = {3, 1, 4, 5};  // GLOSS, WORD, A_NOTES, I1
  return t;
}

TEST(FieldChooserRules, RowsFollowTheVisibleOrderThenTheRest) {
  auto t = table();
  auto rows = chooser_rows(*t);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].field, 3);
  EXPECT_EQ(rows[4].field, 2);
  EXPECT_FALSE(rows[4].selected);
  EXPECT_EQ(chooser_field_list(rows), (std::vector<int>{3, 1, 4, 5}));
}

TEST(FieldChooserRules, SpaceFollowsTheFirstHighlightedRow) {
  auto t = table();
  auto rows = chooser_rows(*t);
  // Three rows, the first ticked: all three end unticked; two changed.
  EXPECT_FALSE(chooser_toggle_highlighted(rows, {0, 4, 1}));
  EXPECT_FALSE(rows[0].selected);
  EXPECT_FALSE(rows[1].selected);
  EXPECT_FALSE(rows[4].selected);
  // One row: it flips and the cursor moves on.
  EXPECT_TRUE(chooser_toggle_highlighted(rows, {5}));
  EXPECT_TRUE(rows[5].selected);
}

TEST(FieldChooserRules, NumericsFollowTheFirstAndNotesEachFlip) {
  auto t = table();
  auto rows = chooser_rows(*t);
  // I1 (shown) comes before N1 (hidden) in the list: both hide.
  chooser_toggle_numerics(*t, rows);
  EXPECT_EQ(chooser_field_list(rows), (std::vector<int>{3, 1, 4}));
  chooser_toggle_numerics(*t, rows);
  EXPECT_EQ(chooser_field_list(rows), (std::vector<int>{3, 1, 4, 5, 2}));
  // A_NOTES shown, B_NOTES hidden: they swap.
  chooser_toggle_notes(*t, rows);
  EXPECT_EQ(chooser_field_list(rows), (std::vector<int>{3, 1, 5, 2, 6}));
}

}  // namespace
}  // namespace lexmere::dbwin
