// Form layout, checked against rectangles computed by hand for two line
// heights and client widths, two and three buttons, and a record editor
// of 25 pairs (10 rows).
#include <gtest/gtest.h>

#include "shell/dialog_model.h"
#include "shell/form_layout.h"

namespace lexmere::shell {
namespace {

using R = LayoutRect;

TEST(FormLayout, LineHeight) {
  EXPECT_EQ(form_line_height(13, 12), 28);  // 2.2 x 13 = 28.6
  EXPECT_EQ(form_line_height(16, 10), 29);  // 2.2 x 16 x 20 / 24 = 29.33
  EXPECT_EQ(form_line_height(0, 12), 1);    // never 0
}

TEST(FormLayout, TwoButtonsTextIntegerAndRecordEditor) {
  FormLayout l = layout_form({{DI_TEXT, 0}, {DI_INTEGER, 0}, {DI_RECORD, 25}}, 600, 28, false);
  EXPECT_EQ(l.labels[0], (R{7, 7, 586, 49}));
  EXPECT_EQ(l.fields[0], (R{14, 21, 572, 28}));
  EXPECT_EQ(l.labels[1], (R{7, 63, 386, 28}));  // after the box: one q more
  EXPECT_EQ(l.fields[1], (R{407, 63, 186, 18}));
  EXPECT_EQ(l.labels[2], (R{7, 91, 586, 301}));  // 10.75 rows
  EXPECT_EQ(l.fields[2], (R{14, 105, 572, 280}));
  EXPECT_EQ(l.ok, (R{7, 392, 289, 28}));  // no q after the last box
  EXPECT_EQ(l.cancel, (R{304, 392, 289, 28}));
  EXPECT_FALSE(l.help);
  EXPECT_EQ(l.clientHeight, 427);
}

TEST(FormLayout, ThreeButtonsListChoiceCheckAndFile) {
  FormLayout l = layout_form({{DI_LIST, 0}, {DI_CHOICE, 0}, {DI_CHECK, 0}, {DI_FILE, 0}}, 451, 29, true);
  EXPECT_EQ(l.labels[0], (R{7, 7, 437, 43}));
  EXPECT_EQ(l.fields[0], (R{14, 21, 423, 290}));
  EXPECT_EQ(l.labels[1], (R{7, 57, 286, 29}));
  EXPECT_EQ(l.fields[1], (R{307, 57, 137, 290}));
  EXPECT_FALSE(l.labels[2]);
  EXPECT_EQ(l.fields[2], (R{7, 86, 437, 29}));
  EXPECT_EQ(l.labels[3], (R{7, 115, 437, 19}));
  EXPECT_EQ(l.fields[3], (R{7, 134, 437, 290}));
  EXPECT_EQ(l.ok, (R{7, 158, 141, 29}));
  ASSERT_TRUE(l.help);
  EXPECT_EQ(*l.help, (R{155, 158, 141, 29}));
  EXPECT_EQ(l.cancel, (R{303, 158, 141, 29}));
  EXPECT_EQ(l.clientHeight, 194);
  // Widening keeps two thirds of the width for the labels of 3, 4 and 7.
  FormLayout wide = layout_form({{DI_NUMBER, 0}}, 900, 29, false);
  EXPECT_EQ(wide.labels[0], (R{7, 7, 586, 29}));
  EXPECT_EQ(wide.fields[0], (R{607, 7, 286, 19}));
}

// The width asked for a label is the narrowest at which the laid-out
// label (or the check box or push button) gets it: one pixel less and it
// does not, through the truncating divisions.
TEST(FormLayout, WidthForALabel) {
  for (int m : {28, 29, 31})
    for (int type : {DI_INTEGER, DI_NUMBER, DI_CHOICE, DI_TEXT, DI_LIST, DI_FILE, DI_CHECK, DI_BUTTON, DI_RTF})
      for (int width : {1, 100, 331, 332, 406}) {
        const ItemShape item{type, 0};
        const int cw = form_width_for_label(item, width, m);
        auto given = [&](int w) {
          FormLayout l = layout_form({item}, w, m, false);
          return l.labels[0] ? l.labels[0]->width : l.fields[0].width;
        };
        EXPECT_GE(given(cw), width) << type << " " << width << " " << m;
        EXPECT_LT(given(cw - 1), width) << type << " " << width << " " << m;
      }
}

TEST(FormLayout, ControlIds) {
  EXPECT_EQ(fieldId(0), 20);
  EXPECT_EQ(labelId(3), 27);
  EXPECT_EQ(itemOfControlId(27, 4), 3);
  EXPECT_EQ(itemOfControlId(20, 4), 0);
  EXPECT_EQ(itemOfControlId(28, 4), -1);
  EXPECT_EQ(itemOfControlId(9, 4), -1);
}

}  // namespace
}  // namespace lexmere::shell
