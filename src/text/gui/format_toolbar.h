// The formatting tool bar of a frame's rich-edit controls: band 3 of the
// frame's rebar while at least one control lives in the frame; the first
// user also adds the pinyin input band (band 1) when the text editor has
// installed its maker. Counted per frame.
#pragma once

#include <span>

#include "shell/gui/toolbar.h"

namespace lexmere::gui {
class LxFrame;
}

namespace lexmere::textgui {

// The 15 buttons in order (a separator after "Delete current line").
std::span<const gui::ToolButton> formatToolButtons();
// re_toolbar_ref / re_toolbar_unref.
void reToolbarRef(gui::LxFrame& frame);
void reToolbarUnref(gui::LxFrame& frame);
// The number of rich-edit users of a frame's tool bar.
int reToolbarUsers(const gui::LxFrame& frame);

}  // namespace lexmere::textgui
