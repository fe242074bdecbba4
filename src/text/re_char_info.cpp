/*
 * Builds the status-bar texts of the rich-edit controls from their counts and codes.
 */
#include "text/re_char_info.h"

#include <cstdio>

namespace lexmere::text {

std::string re_selection_info(long count) {
  return "* " + std::to_string(count) + (count % 10 == 1 ? " character selected *" : " characters selected *");
}

std::string re_begin_of_text_info() { return "* Begin of text *"; }
std::string re_unreadable_char_info() { return "* Unreadable character *"; }

std::string re_char_info(char32_t codePoint, unsigned code, std::string_view readingOrKey) {
  char head[48];
  // The 48-byte buffer holds the widest head: two ten-digit numbers, eight hex digits and the
  // separators make 34 bytes.
  std::snprintf(head, sizeof head, "%5u U+%04X %us ", unsigned(codePoint), unsigned(codePoint), code);
  return head + std::string(readingOrKey);
}

}  // namespace lexmere::text
