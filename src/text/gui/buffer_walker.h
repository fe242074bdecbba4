// Reading a rich-edit control's buffer back as marked-up text: the walker
// goes over the buffer run by run (text_format_tags.h) and drives a text
// writer with the calls the RTF reader would make for the same text, so
// that filling a buffer and reading it back gives the text it was filled
// with.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "text/gui/text_format_tags.h"

namespace lexmere::textgui {

// The marked-up text of [start, end). flags are the RTF reader's
// read_flags (text::kReadTextMode reads the text as plain text);
// line_end ends each paragraph and row. The text opens with the codes in
// force at start.
std::string buffer_to_lxm(const format_table& formats, const GtkTextIter& start, const GtkTextIter& end,
                          unsigned flags, std::string_view line_end);

}  // namespace lexmere::textgui
