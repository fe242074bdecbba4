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

// What the layout needs of an item: its type, for a record editor the
// number of pairs of its hash, and the least heights the toolkit draws its
// label (a group box: its caption) and its field (a drop-down: its closed
// line) in; 0 where any height does.
struct ItemShape {
  int type = 0;
  int pairs = 0;
  int labelHeight = 0;
  int fieldHeight = 0;
};

// What the toolkit needs of the whole form: the least height of the OK,
// Cancel and Help buttons, and the room a group box keeps under the field
// it frames (its border).
struct ToolkitHeights {
  int button = 0;
  int boxBottom = 0;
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
// topic. A drop-down's rectangle is its closed line, the room its row
// leaves (its list drops in a window of its own). Where the toolkit draws a
// control taller than its share of m, the control keeps its least height
// and its row grows to hold it (a group box holds its field below its
// caption and above its border): the rows keep their heights in m as long
// as the controls fit them.
FormLayout layout_form(const std::vector<ItemShape>& items, int cw, int m, bool help,
                       const ToolkitHeights& toolkit = {});

}  // namespace lexmere::shell
