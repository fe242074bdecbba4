/*
 * Converts between escaped and byte forms of font-0 letters. escape_at and escape_of read and
 * write the eight-byte "{U+XXXX}" form. font0_byte and base_letter map a character to font 0's
 * single byte, or to the text of the letter it is built on, through the registry's symbol names.
 * with_font0_letters rewrites a whole text with those bytes, keeping track of font runs and, if
 * asked, the source offset of each output byte.
 */
#include "text/escaped_letters.h"

#include <glib.h>

#include <cstdio>

#include "text/lxm_codec.h"

namespace lexmere::text {
namespace {

using uchar = unsigned char;

// Byte values in font 0's encoding: е and Е followed by the diaeresis mark are replaced with ё and
// Ё, and 0x7F is written before a font-0 byte that follows a font run.
constexpr uchar kDiaeresis = 0xBC;
constexpr uchar kSmallE = 0xA5, kCapitalE = 0x85, kSmallYo = 0xF1, kCapitalYo = 0xF0;
constexpr uchar kFont0 = 0x7F;

// Letters whose Unicode form has no decomposition but a base letter a
// reader sorts them with: Latin ones, and the Ukrainian and Belarusian і and
// ґ, which sort with и and г (font 0's A8, 88, A3, 83).
std::string_view folded_letter(char32_t c) {
  // Cyrillic cases yield font-0 bytes; the Latin ones yield plain ASCII, two letters for ligatures
  // and þ.
  switch (c) {
    case 0x406: return "\x88";
    case 0x456: return "\xA8";
    case 0x490: return "\x83";
    case 0x491: return "\xA3";
    case 0xC6: return "AE";
    case 0xE6: return "ae";
    case 0xD0: case 0x110: return "D";
    case 0xF0: case 0x111: return "d";
    case 0xD8: return "O";
    case 0xF8: return "o";
    case 0xDE: return "TH";
    case 0xFE: return "th";
    case 0xDF: return "ss";
    case 0x126: return "H";
    case 0x127: return "h";
    case 0x131: return "i";
    case 0x141: return "L";
    case 0x142: return "l";
    case 0x152: return "OE";
    case 0x153: return "oe";
    case 0x166: return "T";
    case 0x167: return "t";
    default: return {};
  }
}

}  // namespace

char32_t escape_at(std::string_view s) {
  // Needs the exact "{U+" prefix and "}" at offset 7. "{U+0431}" gives 0x431, while "{U+00e9}"
  // gives 0 because lower-case digits are refused.
  if (s.size() < kEscapeSize || s.compare(0, 3, "{U+") != 0 || s[7] != '}') return 0;
  char32_t code = 0;
  for (size_t i = 3; i < 7; ++i) {
    const char h = s[i];
    if (!g_ascii_isxdigit(h) || g_ascii_islower(h)) return 0;
    code = code * 16 + static_cast<char32_t>(g_ascii_xdigit_value(h));
  }
  return code;
}

std::string escape_of(char32_t c) {
  char text[16];
  // Always four digits or more: 0x41 becomes "{U+0041}".
  std::snprintf(text, sizeof text, "{U+%04X}", static_cast<unsigned>(c));
  return text;
}

unsigned char font0_byte(char32_t c) {
  // ASCII characters return 0: only bytes 0x80 and up count as font-0 letters.
  if (c < 0x80) return 0;
  const std::string name = encoding_symbol_name(c, 0, 0);
  // Accepted only when the name is exactly one byte of 0x80 or above; longer names, escapes and
  // ASCII names give 0.
  return name.size() == 1 && static_cast<uchar>(name[0]) >= 0x80 ? static_cast<uchar>(name[0]) : 0;
}

std::string base_letter(char32_t c) {
  std::string_view folded = folded_letter(c);
  if (!folded.empty()) return std::string(folded);
  gunichar parts[G_UNICHAR_MAX_DECOMPOSITION_LENGTH];
  const gsize n = g_unichar_fully_decompose(c, FALSE, parts, G_UNICHAR_MAX_DECOMPOSITION_LENGTH);
  // A character with no decomposition (a single part) has no base letter.
  if (n < 2) return {};
  std::string name = encoding_symbol_name(parts[0], 0, 0);
  // A first part whose name is an escape has no font-0 form, so "" is returned.
  return name.starts_with("{U+") ? std::string() : name;
}

std::string with_font0_letters(std::string_view text, std::vector<size_t>* origin) {
  if (origin) origin->clear();
  // Text without an escape or a diaeresis mark is returned as is, and origin is left empty.
  if (text.find("{U+") == std::string_view::npos && text.find(static_cast<char>(kDiaeresis)) == std::string_view::npos)
    return std::string(text);
  std::string out;
  out.reserve(text.size());
  uchar font = 0;
  auto put = [&](uchar b, size_t from) {
    out += static_cast<char>(b);
    if (origin) origin->push_back(from);
  };
  for (size_t i = 0; i < text.size();) {
    const uchar b = static_cast<uchar>(text[i]);
    const uchar run = font;  // the font the text stands in before this byte
    // Bytes 1-7 start a font run and are copied themselves. Inside a run, bytes of 0x80 and up
    // come in pairs, and any other byte below 0x80 ends the run.
    if (b >= 1 && b <= 7) {
      font = b;
    } else if (font && b >= 0x80) {
      // A two-byte character of a font run: its bytes are codes.
      put(b, i++);
      if (i < text.size()) {
        put(static_cast<uchar>(text[i]), i);
        ++i;
      }
      continue;
    } else if (b < 0x80) {
      font = 0;
    }
    if (b == '{') {
      // An escape of a character font 0 has no byte for is not replaced; its "{" is copied like
      // any other byte.
      if (const uchar byte = font0_byte(escape_at(text.substr(i)))) {
        // run, not font, is checked because the "{" has already reset font to 0.
        if (run) put(kFont0, i);
        put(byte, i);
        i += kEscapeSize;
        continue;
      }
    }
    if ((b == kSmallE || b == kCapitalE) && !font && i + 1 < text.size() &&
        static_cast<uchar>(text[i + 1]) == kDiaeresis) {
      // "\xA5\xBC" becomes "\xF1", and both input bytes map to the offset of the first.
      put(b == kSmallE ? kSmallYo : kCapitalYo, i);
      i += 2;
      continue;
    }
    put(b, i++);
  }
  // The extra entry maps one past the result to one past the input.
  if (origin) origin->push_back(text.size());
  return out;
}

}  // namespace lexmere::text
