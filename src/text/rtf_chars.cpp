#include "text/rtf_chars.h"

#include <algorithm>

#include <glib.h>

#include "text/encoding_charset.h"
#include "text/lxm_codec.h"

namespace lexmere::text {
namespace {

// The code unit of a \u parameter, which other programs write signed.
char32_t unicode_unit(int param) { return static_cast<char32_t>((param < 0 ? param + 65536 : param) & 0xFFFF); }

// The character a reader that skips "\u<n>" shows instead: the ASCII letter
// the character is built on ("e" for "é"), else "?".
char ascii_fallback(char32_t code) {
  // Canonical decomposition only (FALSE): "é" gives 'e' then U+0301, so parts[0] is the base
  // character; a character with no decomposition gives itself.
  gunichar parts[G_UNICHAR_MAX_DECOMPOSITION_LENGTH];
  const gsize n = g_unichar_fully_decompose(code, FALSE, parts, G_UNICHAR_MAX_DECOMPOSITION_LENGTH);
  // Only printable ASCII letters and digits qualify, so a plain "a" gives 'a' while punctuation or
  // a non-Latin base gives '?'.
  return n >= 1 && parts[0] >= 0x20 && parts[0] < 0x7F && g_ascii_isalnum(static_cast<char>(parts[0]))
             ? static_cast<char>(parts[0])
             : '?';
}

// "\u<n>" and its fallbacks; the fallback is written as an escape, since
// some readers skip a whole word after "\u<n>?".
void append_unit(std::string& out, char32_t unit, int fallbacks, char fallback) {
  static const char hex[] = "0123456789abcdef";
  // A signed 16-bit number: units above 0x7FFF are negative.
  char digits[8];
  int n = 0;
  unsigned v = unit > 0x7FFF ? 0x10000 - unit : unit;
  // Digits are collected least significant first and written in reverse; do-while makes unit 0
  // still write "0".
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  out += "\\u";
  if (unit > 0x7FFF) out += '-';
  while (n) out += digits[--n];
  // Each fallback is "\'" plus two lowercase hex digits, e.g. 'e' (0x65) becomes "\'65".
  for (int k = 0; k < fallbacks; ++k) {
    out += "\\'";
    out += hex[static_cast<unsigned char>(fallback) >> 4];
    out += hex[fallback & 0xF];
  }
  // With fallbacks, the backslash of the first "\'" already ends the number, so only a bare number
  // needs the blank.
  if (fallbacks == 0) out += ' ';
}

}  // namespace

// Stops after `count` fallbacks or at the end of rtf; a count of 0 returns pos unchanged.
size_t rtf_skip_fallbacks(std::string_view rtf, size_t pos, int count, bool utf8) {
  const size_t n = rtf.size();
  for (int left = count; left > 0 && pos < n;) {
    const char ch = rtf[pos];
    if (ch == '\r' || ch == '\n') {
      ++pos;
      continue;
    }
    if (ch == '\\') {
      if (pos + 1 < n && rtf[pos + 1] == '\'') {
        // A "\'xx" is four bytes; clamped so a truncated escape at the end cannot move pos past
        // rtf.
        pos = std::min(n, pos + 4);
        --left;
        continue;
      }
      break;  // a control word is not a fallback character
    }
    if (ch == '{' || ch == '}') break;
    if (utf8) {
      const unsigned char* p = reinterpret_cast<const unsigned char*>(rtf.data()) + pos;
      auto d = utf8_decode(p, reinterpret_cast<const unsigned char*>(rtf.data()) + n);
      // A malformed UTF-8 sequence still advances one byte and counts as one fallback, so the loop
      // always makes progress.
      pos += d ? static_cast<size_t>(d->length) : 1;
    } else {
      ++pos;
    }
    --left;
  }
  return pos;
}

rtf_escaped_char rtf_read_unicode(std::string_view rtf, const rtf_control& u, int fallbacks, bool utf8) {
  // A negative parameter is taken modulo 65536, e.g. -10179 gives 0xD83D.
  rtf_escaped_char c{unicode_unit(u.param), rtf_skip_fallbacks(rtf, u.end, fallbacks, utf8)};
  if (c.code >= 0xD800 && c.code <= 0xDBFF && c.end + 2 < rtf.size() && rtf[c.end] == '\\' && rtf[c.end + 1] == 'u') {
    const rtf_control low = rtf_read_control(rtf, c.end);
    const char32_t unit = unicode_unit(low.param);
    if (low.word == "u" && low.has_param && unit >= 0xDC00 && unit <= 0xDFFF) {
      // Example: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. When the second
      // word is no low surrogate, c keeps the high unit and its end, so that word is read later on
      // its own.
      c.code = 0x10000 + ((c.code - 0xD800) << 10) + (unit - 0xDC00);
      c.end = rtf_skip_fallbacks(rtf, low.end, fallbacks, utf8);
    }
  }
  return c;
}

std::optional<rtf_escaped_char> rtf_read_hex_char(std::string_view rtf, size_t pos, const rtf_font_row& row) {
  const size_t n = rtf.size();
  const int hi = pos < n ? rtf_hex_value(rtf[pos]) : -1;
  const int lo = pos + 1 < n ? rtf_hex_value(rtf[pos + 1]) : -1;
  // Missing or non-hex digits give nullopt and leave the handling of "\'" to the caller.
  if (hi < 0 || lo < 0) return std::nullopt;
  const auto byte = static_cast<unsigned char>(hi * 16 + lo);
  rtf_escaped_char c{byte, pos + 2};
  // A row without a code page gives the byte itself, the inverse of rtf_row_bytes for such a row.
  if (row.codepage == 0) return c;
  c.code = rtf_charset_byte(row.charset, byte);
  // A two-byte code page writes each character as two \'xx escapes.
  if (!c.code && rtf_charset_is_two_byte(row.charset) && c.end + 3 < n && rtf[c.end] == '\\' && rtf[c.end + 1] == '\'') {
    const int h2 = rtf_hex_value(rtf[c.end + 2]), l2 = rtf_hex_value(rtf[c.end + 3]);
    if (h2 >= 0 && l2 >= 0) {
      c.code = rtf_charset_pair(row.charset, byte, static_cast<unsigned char>(h2 * 16 + l2));
      if (c.code) c.end += 4;
    }
  }
  return c;
}

const rtf_font_row& rtf_font_row_of(const rtf_font_map* map, int n) {
  // A function-local static, so the returned reference stays valid for any caller.
  static const rtf_font_row kUnknown;
  if (map)
    if (auto it = map->find(n); it != map->end()) return it->second;
  return kUnknown;
}

std::string rtf_row_bytes(const rtf_font_row& row, char32_t code) {
  // A row without a code page holds only codes up to 0xFF, each as one byte.
  if (row.codepage == 0) return code <= 0xFF ? std::string(1, static_cast<char>(code)) : std::string();
  std::string utf8;
  append_utf8(utf8, code);
  // The conversion is checked by reading the bytes back through the same charset tables the reader
  // uses.
  std::string bytes = encoding_utf8_to_codepage(utf8, row.charset);
  // Only bytes that read back as the character: not the converter's "?"
  // for a character it lacks.
  const auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() == 1 && rtf_charset_byte(row.charset, b(0)) == code) return bytes;
  // A two-byte result counts only when its first byte does not convert alone, as rtf_read_hex_char
  // tries the pair only then.
  if (bytes.size() == 2 && rtf_charset_is_two_byte(row.charset) && !rtf_charset_byte(row.charset, b(0)) &&
      rtf_charset_pair(row.charset, b(0), b(1)) == code)
    return bytes;
  return {};
}

void rtf_append_unicode(std::string& out, char32_t code, int fallbacks) {
  if (code > 0xFFFF) {
    const char32_t v = code - 0x10000;
    append_unit(out, 0xD800 + (v >> 10), fallbacks, '?');
    append_unit(out, 0xDC00 + (v & 0x3FF), fallbacks, '?');
  } else {
    append_unit(out, code, fallbacks, ascii_fallback(code));
  }
}

void rtf_char_scope::word(const rtf_control& w) {
  // A \f without a parameter leaves the row in force.
  if (w.word == "f" && w.has_param) stack_.back().row = w.param;
  if (w.word == "uc") stack_.back().fallbacks = w.has_param ? std::clamp(w.param, 0, 16) : 1;
}

void rtf_char_scope::follow(std::string_view rtf) {
  for (size_t i = 0; i < rtf.size();) {
    switch (rtf[i]) {
      case '{': open(); ++i; break;
      case '}': close(); ++i; break;
      case '\\': {
        const rtf_control w = rtf_read_control(rtf, i);
        word(w);
        // When the control reads as ending at or before i, one byte is skipped so the scan always
        // moves on.
        i = w.end > i ? w.end : i + 1;
        break;
      }
      default: ++i;
    }
  }
}

}  // namespace lexmere::text
