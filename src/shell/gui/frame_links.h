// Following links from a field's text: the consult dictionaries and the
// link of the current field, each opening a table for record editing.
#pragma once

#include <string>

namespace lexmere::gui {

class LxFrame;

// frame_consult_link: LXCONSULT(text, n) with the frame's table selected;
// a non-empty answer is a table path, opened for record editing (in a new
// frame when this one is in use).
void frameConsultLink(LxFrame& frame, const std::string& text, int n);
// frame_follow_link: LXLINK(current field's name, text or NIL, 0) answers
// {path, record}; a non-empty path opens for record editing at the record.
// fieldNo is the field editor's field number (0: none).
void frameFollowLink(LxFrame& frame, const std::string& text, long fieldNo);

}  // namespace lexmere::gui
