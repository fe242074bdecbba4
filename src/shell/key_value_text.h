// Reading "KEY = value" lines and "{Name}" sections out of a text (the
// history file, .inf files, print layouts).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lexmere::shell {

// Every value of the lines "key = value" of text, in text order. A line
// counts only when key, in the same letter case, follows a line feed
// directly (callers put CR LF before the text) and the text from there to
// the next "=" is key once trimmed (compared without case), so "RECTANGLE"
// is not "RECT". The value runs to the line feed, loses a CR before it and
// is trimmed. When orig is given (as long as text), the values are cut from
// it at the same places.
std::vector<std::string> cfg_read_values(std::string_view text, std::string_view key, std::string_view orig = {});

// The lines of the section "{name}" of text: the text after the line made
// of "{", name and "}" (at the start of the text or after CR LF) up to the
// next CR LF followed by "{", without a final CR LF; "" when there is none.
std::string cfg_section(std::string_view text, std::string_view name);

// Blanks (spaces and TABs) removed from both ends.
std::string_view trim_blanks(std::string_view s);

}  // namespace lexmere::shell
