// The Windows character sets of fonts, with the converter (an iconv name,
// used through GLib's g_convert) and Windows code page of each; shared by the
// RTF reader and writer and the font-map conversion.
#pragma once

#include <string>
#include <string_view>

namespace lexmere::text {

struct charset_codepage {
  int charset;
  const char* converter;
  int codepage;
};

// The row of a charset; 0 and unknown charsets give "CP1252" / 1252.
charset_codepage encoding_charset_codepage(int charset);

// Bytes in a charset's code page to UTF-8. A byte the code page does not
// define becomes U+FFFD; the rest of the text still converts.
std::string encoding_codepage_to_utf8(std::string_view bytes, int charset);
// UTF-8 to a charset's code page; a character it cannot hold becomes "?".
std::string encoding_utf8_to_codepage(std::string_view utf8, int charset);

}  // namespace lexmere::text
