// Pages of a rich-edit control's text as the text editor prints them: the
// text laid out with Pango between the page margins on the default paper,
// split into pages by whole lines.
#pragma once

#include <vector>

#include "text/gui/rich_edit.h"

namespace lexmere::textgui {

// The first character of every page after the first, then one past the
// text: one entry a page. Margins in twips (left, right, top, bottom; 0
// counts as an inch).
std::vector<long> paginateControl(RichEdit& control, const int margins[4]);

}  // namespace lexmere::textgui
