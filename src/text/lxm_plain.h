// Marked-up text and the plain text of other programs (the clipboard's
// UTF8_STRING). Plain text is UTF-8 and is read as a UTF-8 text file is
// read. Marked-up text goes out as a program that takes plain text reads
// it: the characters as shown, with no style codes and no link targets;
// line ends and table rows end lines, cells are separated by tabs, a
// footnote number is its digits, and each note after the text ("\N<n>"
// blocks) is a line of its own after its number, as an editor shows it.
#pragma once

#include <string>
#include <string_view>

namespace lexmere::text {

// raw: the text is read as text mode reads it (every byte a character).
std::string lxm_to_plain_utf8(std::string_view text, bool raw = false);
std::string lxm_from_plain_utf8(std::string_view utf8);

}  // namespace lexmere::text
