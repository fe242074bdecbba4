// The character information line of the rich-edit controls, shown in the
// status bar whenever the selection changes:
//
//   selection of n characters   "* %d character selected *" when n mod 10
//                               is 1 (1, 11, 21 ...), else "* %d characters
//                               selected *"
//   caret at the text start     "* Begin of text *"
//   unreadable character        "* Unreadable character *"
//   any other character         "%5u U+%04X %us %s": the code point twice,
//                               the character's code in its font (CJK: its
//                               two-byte code), and its reading (CJK) or the
//                               key that types it (others); a missing
//                               reading or key is empty
#pragma once

#include <string>
#include <string_view>

namespace lexmere::text {

std::string re_selection_info(long count);
std::string re_begin_of_text_info();
std::string re_unreadable_char_info();
std::string re_char_info(char32_t code_point, unsigned code, std::string_view reading_or_key);

}  // namespace lexmere::text
