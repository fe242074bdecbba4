// Form layout, checked against rectangles computed by hand for two line
// heights and client widths, two and three buttons, and a record editor
// of 25 pairs (10 rows); controls the toolkit draws taller than their
// share of the line height keep their height, and nothing overlaps.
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
  EXPECT_EQ(l.fields[0], (R{14, 21, 423, 29}));  // the closed line: the list drops below
  EXPECT_EQ(l.labels[1], (R{7, 57, 286, 29}));
  EXPECT_EQ(l.fields[1], (R{307, 57, 137, 29}));
  EXPECT_FALSE(l.labels[2]);
  EXPECT_EQ(l.fields[2], (R{7, 86, 437, 29}));
  EXPECT_EQ(l.labels[3], (R{7, 115, 437, 19}));
  EXPECT_EQ(l.fields[3], (R{7, 134, 437, 24}));  // what the row leaves under the button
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

// Controls drawn taller than their share of m keep their least heights and
// their rows grow: a group box holds its field under its caption and above
// its border, a file button stays above its line, a field stays beside its
// label, and no row reaches into the next one or into the buttons. Heights
// that fit leave the rows as they are.
TEST(FormLayout, ControlsKeepTheToolkitsHeights) {
  auto inside = [](const R& in, const R& out) {
    return in.x >= out.x && in.y >= out.y && in.x + in.width <= out.x + out.width &&
           in.y + in.height <= out.y + out.height;
  };
  const int m = 41;
  const ToolkitHeights toolkit{44, 2};
  struct Case {
    int type, pairs, labelHeight, fieldHeight;
  };
  for (const Case& c : std::vector<Case>{{DI_TEXT, 0, 19, 34},
                                         {DI_TEXT, 0, 25, 60},  // a caption taller than m/2, a field than m
                                         {DI_LIST, 0, 19, 34},
                                         {DI_LIST, 0, 19, 50},
                                         {DI_RTF, 0, 19, 46},
                                         {DI_RECORD, 2, 19, 120},
                                         {DI_FILE, 0, 34, 34},
                                         {DI_OUTPUT_FILE, 0, 45, 50},
                                         {DI_INTEGER, 0, 19, 34},
                                         {DI_NUMBER, 0, 50, 45},
                                         {DI_CHOICE, 0, 19, 48},
                                         {DI_CHECK, 0, 0, 45},
                                         {DI_BUTTON, 0, 0, 34}}) {
    const ItemShape item{c.type, c.pairs, c.labelHeight, c.fieldHeight};
    // Between two one-line check boxes, so that a row too short shows.
    const ItemShape check{DI_CHECK, 0, 0, 23};
    const FormLayout l = layout_form({check, item, check}, 600, m, true, toolkit);
    const FormLayout bare = layout_form({check, {c.type, c.pairs}, check}, 600, m, true);
    const std::string what =
        std::to_string(c.type) + " " + std::to_string(c.labelHeight) + "/" + std::to_string(c.fieldHeight);
    const R field = l.fields[1];
    const std::optional<R> label = l.labels[1];
    EXPECT_GE(field.height, c.fieldHeight) << what;
    if (label) EXPECT_GE(label->height, c.labelHeight) << what;
    if (isBoxedItemType(c.type)) {
      EXPECT_TRUE(inside(
          field, {label->x, label->y + c.labelHeight, label->width, label->height - c.labelHeight - 2}))
          << what;
    } else if (label) {
      const bool above = label->y + label->height <= field.y, beside = label->x + label->width <= field.x;
      EXPECT_TRUE(above || beside) << what;
    }
    const int end = std::max(field.y + field.height, label ? label->y + label->height : 0);
    EXPECT_LE(end, l.fields[2].y) << what;
    EXPECT_LE(l.fields[2].y + l.fields[2].height, l.ok.y) << what;
    EXPECT_GE(l.ok.height, 44) << what;
    EXPECT_EQ(l.clientHeight, l.ok.y + l.ok.height + m / 4) << what;
    // Where the controls fit their share, the rows keep the form's own
    // heights.
    const ItemShape fitting{c.type, c.pairs, std::min(c.labelHeight, m / 2),
                            std::min(c.fieldHeight, 2 * m / 3 - 3)};
    const int fits = layout_form({check, fitting, check}, 600, m, true, ToolkitHeights{m, 0}).clientHeight;
    EXPECT_EQ(fits, bare.clientHeight) << what;
  }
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
