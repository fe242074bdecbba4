// PINYIN2STRING: the characters of a CJK font's character table that have
// a reading.
#pragma once

#include <string>
#include <string_view>

namespace lexmere::shell {

// The characters whose reading is the given one (tone digit 1-4 at the end:
// that tone only; none: every tone), each with the font byte `prefix` in
// front unless it carries a font byte already. "" when the font has no
// table or the table cannot be read.
std::string pinyin_to_string(std::string_view reading, int prefix);

void register_pinyin_lookup();

}  // namespace lexmere::shell
