// Reading HTML into marked-up text (the paste of the clipboard's HTML
// format). Only a few tags carry meaning:
//   html head body form    a style group
//   br                     a line break (U+F115)
//   div                    the first opens a container; a div inside it is a
//                          table cell whose right edge is (i + 1) x 1200 twips
//   span                   a style group with its style attribute:
//                          font-family: 'face'   the registry font of that face
//                          font-size: N          small when N is at most 9
//                          vertical-align: text-top;   superscript
// Other tags are logged and skipped; a closing tag that is not known closes
// a style group. Entities: quot amp lt gt and the 96 Latin-1 names of HTML
// 4.0; an "&" that starts no entity name ended by ";" within 32 bytes is
// text. White space collapses to one blank.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lexmere::text {

// writer_name must be "lxm" (nothing otherwise); utf8: the input is UTF-8,
// else every byte is a character. Line ends are CR LF.
std::optional<std::string> html_to_lxm(std::string_view html, std::string_view writer_name, bool utf8);

// The character of a named entity of the table above; 0 for any other name.
char32_t html_entity_char(std::string_view name);

}  // namespace lexmere::text
