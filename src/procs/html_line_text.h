// The text of one line of a marked-up text as HTML for TOHTML: every
// character in UTF-8 as the font registry reads it ("&", "<", ">" and '"'
// escaped), links as anchors, footnote numbers and the numbers of notes as
// superscripts, unrecognised codes as "&lt;S-...&gt;", small capitals as
// a SPAN; a centring code is left out. The codes that TOHTML turns into
// tags line by line (the other style codes, "\R" and "\r") and the cell
// byte 0x14 stay as they are.
#pragma once

#include <string>
#include <string_view>

namespace lexmere::procs {

std::string html_line_text(std::string_view line);

}  // namespace lexmere::procs
