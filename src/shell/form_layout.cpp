/*
 * Computes the pixel layout of a form. The line height m comes from character height and font
 * size, and each item type has its own row height and least client width. layout_form stacks the
 * items from the top with margins of q = m / 4, letting a row grow to fit the measured label and
 * field heights, then places the button row below.
 */
#include "shell/form_layout.h"

#include <algorithm>

#include "shell/dialog_model.h"

namespace lexmere::shell {

int form_line_height(int charHeight, int fontSizeMax) {
  // charHeight 16 with fontSizeMax 12 gives 2.2 * 16 = 35.2, so m = 35. Zero or less becomes 1.
  int m = int(2.2 * charHeight * (2 * fontSizeMax) / 24);
  return m > 0 ? m : 1;
}

int form_row_height(const ItemShape& item, int m) {
  switch (item.type) {
    case DI_MARKUP:
    case DI_RTF: return int(5.75 * m);
    // At most 10 pairs count; with m = 35, 3 pairs give 3.75 * 35 = 131.
    case DI_RECORD: return int((std::min(item.pairs, 10) + 0.75) * m);
    case DI_TEXT:
    case DI_TEXT_ONCE: return int(1.75 * m);
    case DI_LIST:
    case DI_FILE:
    case DI_OUTPUT_FILE: return int(1.5 * m);
    default: return m;
  }
}

int form_width_for_label(const ItemShape& item, int width, int m) {
  const int q = m / 4;
  switch (item.type) {
    case DI_INTEGER:
    case DI_NUMBER:
    case DI_CHOICE:
      // The label keeps 2cw/3 - 2q (truncated): the least cw with
      // 2cw >= 3(width + 2q).
      return (3 * (width + 2 * q) + 1) / 2;
    default:
      if (isBoxedItemType(item.type) || item.type == DI_FILE || item.type == DI_OUTPUT_FILE ||
          item.type == DI_CHECK || item.type == DI_BUTTON)
        return width + 2 * q;
      return 0;
  }
}

FormLayout layout_form(const std::vector<ItemShape>& items, int cw, int m, bool help,
                       const ToolkitHeights& toolkit) {
  FormLayout out;
  const int q = m / 4;
  int y = q;
  for (size_t i = 0; i < items.size(); ++i) {
    const ItemShape& it = items[i];
    int row = form_row_height(it, m);
    std::optional<LayoutRect> label;
    LayoutRect field;
    if (isBoxedItemType(it.type)) {
      const int top = std::max(m / 2, it.labelHeight);
      int h = m;
      if (it.type == DI_LIST) h = row - top - toolkit.boxBottom;  // the closed line
      if (it.type == DI_MARKUP || it.type == DI_RTF) h = 5 * m;
      if (it.type == DI_RECORD) h = std::min(it.pairs, 10) * m;
      h = std::max(h, it.fieldHeight);
      row = std::max(row, top + h + toolkit.boxBottom);
      // A boxed item's label rectangle is the whole box, and the field sits inside it, inset by 2q
      // on each side.
      label = LayoutRect{q, y, cw - 2 * q, row};
      field = {2 * q, y + top, cw - 4 * q, h};
    } else if (it.type == DI_FILE || it.type == DI_OUTPUT_FILE) {
      // The button above, the closed line below it.
      const int button = std::max(2 * m / 3, it.labelHeight);
      const int h = std::max(row - 2 * m / 3, it.fieldHeight);
      row = std::max(row, button + h);
      label = LayoutRect{q, y, cw - 2 * q, button};
      field = {q, y + button, cw - 2 * q, h};
    } else if (it.type == DI_INTEGER || it.type == DI_NUMBER || it.type == DI_CHOICE) {
      const int text = std::max(m, it.labelHeight);
      const int h = std::max(it.type == DI_CHOICE ? row : 2 * m / 3, it.fieldHeight);
      row = std::max({row, text, h});
      label = LayoutRect{q, y, 2 * cw / 3 - 2 * q, text};
      field = {q + 2 * cw / 3, y, cw - 2 * cw / 3 - 2 * q, h};
    } else {
      const int h = std::max(m, it.fieldHeight);
      row = std::max(row, h);
      field = {q, y, cw - 2 * q, h};
    }
    // Items without a label push nullopt, so labels and fields stay index-aligned with items.
    out.labels.push_back(label);
    out.fields.push_back(field);
    y += row;
    // Boxed items get an extra q below them, except the last one.
    if (isBoxedItemType(it.type) && i + 1 < items.size()) y += q;
  }
  const int n = help ? 3 : 2;
  // With cw 400, q 8 and help, each button is (400 - 32) / 3 = 122 wide, placed at x 8 (OK), 138
  // (help) and 270 (cancel).
  const int width = (cw - (n + 1) * q) / n;
  const int height = std::max(m, toolkit.button);
  out.ok = {q, y, width, height};
  out.cancel = {cw - width - q, y, width, height};
  if (help) out.help = LayoutRect{width + 2 * q, y, width, height};
  out.clientHeight = y + height + q;
  return out;
}

}  // namespace lexmere::shell
