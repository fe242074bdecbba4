// Reading the HTML that other programs put on the clipboard (a browser's or
// an office program's selection under text/html) into marked-up text. It is
// not the program's own HTML, whose few tags html_reader.h reads: these are
// the common tags of written text.
//   b strong               bold
//   i em                   italic
//   u ins                  underline
//   sup sub                superscript, subscript
//   p div li h1-h6 tr      a paragraph of their own (no empty ones)
//   blockquote pre
//   br                     a paragraph end
//   td th                  their text, separated by a blank
//   head style script      left out with their text (title, style sheets)
//   title
// Every other tag is left out and its text kept. Entities: the named ones
// of html_reader.h, apos, and numeric references (&#NNN; &#xHH;); an "&"
// that starts none is text. The text is UTF-8; white space collapses to one
// blank. Paragraphs end in CR LF; the text ends without one.
#pragma once

#include <string>
#include <string_view>

namespace lexmere::text {

std::string html_fragment_to_lxm(std::string_view html);

}  // namespace lexmere::text
