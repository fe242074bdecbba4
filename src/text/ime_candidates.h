// What the pinyin input band makes of its input: a typed number, the
// characters of a reading and the keys of the frequency list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexmere::text {

// A non-zero decimal number (digits only) that is a code point (not a
// surrogate, at most U+10FFFF); nothing for any other text.
std::optional<char32_t> ime_typed_code_point(std::string_view text);

// The characters of a reading as PINYIN2STRING gives them: font selector
// bytes 1-7 are skipped, every other byte pair is a two-byte code of the
// CJK mode, turned into its code point. A code the mode's table lacks and
// an odd byte at the end give nothing.
std::vector<char32_t> ime_reading_characters(std::string_view dbcs, int mode);

// The key a character is counted under in the frequency list: its UTF-16
// code units, low byte first (two bytes, four for a surrogate pair).
std::string ime_frequency_key(char32_t c);
// The characters of joined frequency keys, in order.
std::vector<char32_t> ime_frequency_characters(std::string_view keys);

}  // namespace lexmere::text
