// Where the controls of a described form stand: rows of fixed heights in
// units of the form's line height m (q = m/4; every division truncates),
// fields following the client width.
#pragma once

#include <optional>
#include <vector>

namespace lexmere::shell {

struct LayoutRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const LayoutRect&) const = default;
};

// What the layout needs of an item: its type and, for a record editor, the
// number of pairs of its hash.
struct ItemShape {
  int type = 0;
  int pairs = 0;
};

// m: 2.2 x the font's character height x (2 x FONTSIZEMAX) / 24, truncated,
// never 0.
int form_line_height(int charHeight, int fontSizeMax);
// A row's height: 128, 256: 5.75 m; 8: (pairs, at most 10) + 0.75 m; 0,
// 512: 1.75 m; 2, 5, 9: 1.5 m; others m.
int form_row_height(const ItemShape& item, int m);

// The narrowest client width at which the item's label (the field, for a
// check box or push button, which carry their prompt) is given `width`
// pixels; 0 for a type the form does not know.
int form_width_for_label(const ItemShape& item, int width, int m);

struct FormLayout {
  std::vector<std::optional<LayoutRect>> labels;  // none for check boxes and push buttons
  std::vector<LayoutRect> fields;
  LayoutRect ok, cancel;
  std::optional<LayoutRect> help;
  int clientHeight = 0;
};

// The rectangles for a client width cw; a Help button only with a help
// topic.
FormLayout layout_form(const std::vector<ItemShape>& items, int cw, int m, bool help);

}  // namespace lexmere::shell
