// Letters written as escapes. A word typed before font 0 had a byte for its
// letters keeps them as "{U+XXXX}" escapes ({U+0431}ок for бок), and a
// paradigm writes ё as е followed by the diaeresis mark (0xBC). Such a
// letter is the same letter as font 0's byte for it: collation and search
// read it as that byte. Escapes of letters font 0 has no byte for can be
// read as the letter they are built on (ä as a).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lexmere::text {

constexpr size_t kEscapeSize = 8;  // "{U+XXXX}"

// The value of an escape "{U+XXXX}" (upper-case digits) at the start of s,
// or 0.
char32_t escape_at(std::string_view s);
// The escape of a character.
std::string escape_of(char32_t c);

// Font 0's byte for a character, or 0 when font 0 has none.
unsigned char font0_byte(char32_t c);

// The font-0 text of the letter an escaped character is built on (its
// Unicode decomposition's first character, or by a list for letters with a
// stroke, ligatures and the Ukrainian і and ґ), or "" when font 0 has no
// byte for that letter either.
std::string base_letter(char32_t c);

// A text with font 0's letters written as its bytes: every escape of a
// character font 0 has a byte for becomes that byte (after 0x7F where it
// follows a font run), and е or Е followed by the diaeresis mark becomes ё
// or Ё. When origin is given it receives, for each byte of the result and
// one past its end, the offset in text that byte comes from; it is left
// empty when the text holds neither.
std::string with_font0_letters(std::string_view text, std::vector<size_t>* origin = nullptr);

}  // namespace lexmere::text
