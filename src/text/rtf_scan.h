// Low-level reading of RTF shared by the RTF reader, the flattening pass,
// the footnote passes and the font-map conversion: control words, group
// skipping, the font and colour tables, and bytes of a charset's code page.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/text_writer.h"

namespace lexmere::text {

// A control word ("\" and letters, an optional parameter "-"digits and one
// delimiting blank) or a control symbol ("\" and one other byte).
struct rtf_control {
  std::string_view word;  // the letters, or the symbol byte; empty at the end of the text
  bool has_param = false;
  int param = 0;          // clamped to the int range
  size_t end = 0;         // position after the word, its parameter and its blank
  bool blank_ended = false;
};

// rtf[pos] is the backslash.
rtf_control rtf_read_control(std::string_view rtf, size_t pos);

// From inside a group (pos anywhere after its "{"): the position after its
// closing brace, or the end of the text. Escaped braces and \bin data are
// passed over.
size_t rtf_skip_group(std::string_view rtf, size_t pos);

// The position of the control word \<word> (not a longer word, not after an
// escaped backslash) from `from`, npos when there is none.
size_t rtf_find_word(std::string_view rtf, std::string_view word, size_t from = 0);

// The value of a hexadecimal digit, -1 for any other byte.
int rtf_hex_value(char c);

// The bytes of a special code as the text shows them ("<S-0290a1>"): pairs
// of hexadecimal digits. feed answers a byte at the second digit of a
// pair; any other character starts a new pair.
class special_code_digits {
 public:
  std::optional<unsigned char> feed(char32_t c) {
    const int v = c < 0x80 ? rtf_hex_value(static_cast<char>(c)) : -1;
    if (v < 0 || nibble_ < 0) {
      nibble_ = v;
      return std::nullopt;
    }
    const auto byte = static_cast<unsigned char>(nibble_ * 16 + v);
    nibble_ = -1;
    return byte;
  }
  void reset() { nibble_ = -1; }

 private:
  int nibble_ = -1;
};

// Reads a font table into map. pos is after the word \fonttbl; the result is
// the position after the table's closing brace. Font groups ({\f0 ... name;})
// and fonts written directly in the table (\f0 ... name;) are both read;
// nested groups (\*\panose, \*\falt ...) are skipped. The final " Baltic",
// " CE", " Cyr", " Greek" or " Tur" (any case) of a name is removed. Unless
// in text mode, a row is given the registry font of its name and charset,
// else of its name, else its charset's row.
size_t rtf_read_font_table(std::string_view rtf, size_t pos, rtf_font_map& map, bool text_mode);

// Reads a colour table: pos is after the word \colortbl; the indices of the
// pure red, green and blue entries (-1 when absent) and the entry count come
// back; the result is the position after the closing brace.
struct rtf_colours {
  int red = -1, green = -1, blue = -1;
  int count = 0;
};
size_t rtf_read_colour_table(std::string_view rtf, size_t pos, rtf_colours& colours);

// -2 - i for row i of the character-set table, -1 for a charset not in it.
int rtf_charset_row_code(int charset);
// The Windows code page of a charset (1252 for 0 and unknown charsets).
int rtf_charset_codepage(int charset);

// The character of one byte in a charset's code page; 0 when it does not
// convert (a lead byte of a two-byte code page, an undefined byte).
char32_t rtf_charset_byte(int charset, unsigned char byte);
// Whether a charset's code page writes characters in two bytes.
bool rtf_charset_is_two_byte(int charset);
// The character of a two-byte code (lead, trail) in a charset's code page,
// 0 when it does not convert.
char32_t rtf_charset_pair(int charset, unsigned char lead, unsigned char trail);
// The same for a converter named by its code page number ("CP<n>"), as the
// font-map conversion uses for fonts it knows only by the document's page.
char32_t rtf_codepage_byte(int codepage, unsigned char byte);

}  // namespace lexmere::text
