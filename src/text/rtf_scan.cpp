/*
 * Low-level RTF scanning used by the reader and writer: reading one control word or symbol,
 * skipping a group, finding a word, and reading the font and colour tables into maps. Font rows
 * are collected in font_entry_builder, whose finish step trims and normalises the name and
 * resolves a registry font unless in text mode. Code-page bytes are converted through glib's
 * g_convert. Each converter's 256 single-byte results are cached once in a mutex-guarded map,
 * while two-byte codes are converted on each call.
 */
#include "text/rtf_scan.h"

#include <array>
#include <climits>
#include <map>
#include <mutex>

#include <glib.h>

#include "text/encoding_charset.h"
#include "text/encoding_registry.h"
#include "text/lxm_codec.h"

namespace lexmere::text {
namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The charsets of the character-set table, in its order (for the row codes
// -2 - i of font rows known only by their charset).
constexpr int kCharsetRows[] = {129, 134, 136, 177, 178, 161, 162, 163, 222, 238, 204, 77, 186, 128};

// One character of a converter's code page, or 0.
char32_t convert_one(const char* converter, const char* bytes, gssize len) {
  // Only a result that decodes as exactly one UTF-8 character counts; an empty, partial or
  // multi-character conversion gives 0.
  gsize written = 0;
  gchar* r = g_convert(bytes, len, "UTF-8", converter, nullptr, &written, nullptr);
  if (!r) return 0;
  char32_t c = 0;
  if (written > 0) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(r);
    if (auto d = utf8_decode(p, p + written); d && static_cast<gsize>(d->length) == written) c = d->code;
  }
  g_free(r);
  return c;
}

// Every single byte of a converter's code page, converted once.
const std::array<char32_t, 256>& byte_table(const std::string& converter) {
  // The lock covers both the lookup and the 255 conversions, so each converter's table is built
  // once; references stay valid because std::map never moves its nodes.
  static std::mutex mutex;
  static std::map<std::string, std::array<char32_t, 256>> tables;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = tables.find(converter);
  if (it != tables.end()) return it->second;
  std::array<char32_t, 256> t{};
  // Byte 0 stays 0 and bytes below 0x80 map to themselves without a conversion.
  for (int b = 1; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    t[static_cast<size_t>(b)] = b < 0x80 ? static_cast<char32_t>(b) : convert_one(converter.c_str(), &byte, 1);
  }
  return tables.emplace(converter, t).first->second;
}

struct font_entry_builder {
  // -1 means no \f word has been seen; finish then records nothing.
  int row = -1;
  // Used as the charset when the entry has no \fcharset word.
  int charset = 1;
  // -1 until a \cpg word gives the code page; finish then falls back to the charset's page.
  int codepage = -1;
  std::string name;
  // Set at the name's ';' so bytes after it, including \'xx ones, are not added to the name.
  bool name_done = false;

  void finish(rtf_font_map& map, bool text_mode) {
    if (row < 0) return;
    // Trailing and leading blanks and tabs are removed before the suffix checks, so "Arial CE ;"
    // loses " CE".
    std::string n = name;
    while (!n.empty() && (n.back() == ' ' || n.back() == '\t')) n.pop_back();
    size_t lead = 0;
    while (lead < n.size() && (n[lead] == ' ' || n[lead] == '\t')) ++lead;
    n.erase(0, lead);
    // At most one of these four suffixes is removed, compared exactly; " Tur" below is compared
    // ignoring case.
    for (std::string_view suffix : {" Baltic", " CE", " Cyr", " Greek"}) {
      if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0) {
        n.resize(n.size() - suffix.size());
        break;
      }
    }
    if (n.size() > 4 && g_ascii_strcasecmp(n.c_str() + n.size() - 4, " Tur") == 0) n.resize(n.size() - 4);
    bool ascii = true;
    for (unsigned char c : n) ascii = ascii && c < 0x80;
    // A non-ASCII name that is not valid UTF-8 is taken as bytes of the charset's code page.
    if (!ascii && !g_utf8_validate(n.data(), static_cast<gssize>(n.size()), nullptr))
      n = encoding_codepage_to_utf8(n, charset);

    rtf_font_row r;
    r.name = n;
    r.charset = charset;
    r.codepage = codepage >= 0 ? codepage : rtf_charset_codepage(charset);
    // The charset's row code (-2 - i, or -1) is the registry default when no font is found by
    // name.
    r.registry = rtf_charset_row_code(charset);
    if (!text_mode) {
      const encoding_font* f = encoding_find_font(n, charset);
      if (!f) f = encoding_find_font_by_name(n);
      if (f) r.registry = encoding_font_index(f);
    } else {
      // In text mode no row names a registry font, so rtf_write_header skips it.
      r.registry = -1;
    }
    // A later row with the same number replaces the earlier one; the builder then resets for the
    // next font.
    map[row] = std::move(r);
    *this = font_entry_builder{};
  }

  // A word inside a font's description: \f, \fcharset, \cpg and the bytes
  // \'xx of its name count; pos moves past the word.
  void word(std::string_view rtf, const rtf_control& c, size_t& pos) {
    if (c.word == "f" && c.has_param)
      row = c.param;
    else if (c.word == "fcharset" && c.has_param)
      charset = c.param;
    else if (c.word == "cpg" && c.has_param)
      codepage = c.param;
    else if (c.word == "'") {
      // "\'" must be followed by two hex digits; otherwise only the symbol is passed.
      const int hi = c.end < rtf.size() ? rtf_hex_value(rtf[c.end]) : -1;
      const int lo = c.end + 1 < rtf.size() ? rtf_hex_value(rtf[c.end + 1]) : -1;
      if (hi >= 0 && lo >= 0) {
        if (!name_done) name += static_cast<char>(hi * 16 + lo);
        pos = c.end + 2;
        return;
      }
    }
    pos = c.end;
  }
};

}  // namespace

int rtf_hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

rtf_control rtf_read_control(std::string_view rtf, size_t pos) {
  rtf_control c;
  const size_t n = rtf.size();
  // A backslash as the last byte gives an empty word ending at the text's end.
  size_t p = pos + 1;
  if (p >= n) {
    c.end = n;
    return c;
  }
  // A control symbol is exactly the one byte after the backslash, e.g. "\'" or "\{", with no
  // parameter or blank.
  if (!is_letter(rtf[p])) {
    c.word = rtf.substr(p, 1);
    c.end = p + 1;
    return c;
  }
  const size_t start = p;
  while (p < n && is_letter(rtf[p])) ++p;
  c.word = rtf.substr(start, p - start);
  // A '-' counts only when a digit follows it, so "\f-" reads word "f" without a parameter.
  const bool negative = p + 1 < n && rtf[p] == '-' && is_digit(rtf[p + 1]);
  if (negative) ++p;
  if (p < n && is_digit(rtf[p])) {
    long long v = 0;
    while (p < n && is_digit(rtf[p])) {
      // Digits beyond 10^12 are still consumed but no longer added, so a long run cannot overflow
      // before the clamp.
      if (v < 1000000000000LL) v = v * 10 + (rtf[p] - '0');
      ++p;
    }
    if (negative) v = -v;
    c.has_param = true;
    c.param = static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
  }
  // Only one blank is the delimiter; "\b  x" leaves one blank as text. E.g. "\fs24 x" gives word
  // "fs", param 24 and end at 'x'.
  if (p < n && rtf[p] == ' ') {
    ++p;
    c.blank_ended = true;
  }
  c.end = p;
  return c;
}

size_t rtf_find_word(std::string_view rtf, std::string_view word, size_t from) {
  for (size_t i = from; i < rtf.size();) {
    const size_t b = rtf.find('\\', i);
    if (b == std::string_view::npos) return std::string_view::npos;
    // Reading whole words means "\fonttbl" does not match "f", and "\\" is consumed as a symbol so
    // a following word is not misread.
    const rtf_control c = rtf_read_control(rtf, b);
    if (c.word == word) return b;
    // Always moves forward, even where the control gives no progress.
    i = c.end > b ? c.end : b + 1;
  }
  return std::string_view::npos;
}

size_t rtf_skip_group(std::string_view rtf, size_t pos) {
  const size_t n = rtf.size();
  // pos is already inside the group, so depth starts at 1.
  int depth = 1;
  while (pos < n) {
    const char ch = rtf[pos];
    if (ch == '\\') {
      // Escaped braces are read here as control symbols, so they never change the depth.
      rtf_control c = rtf_read_control(rtf, pos);
      pos = c.end;
      // \bin<n> skips n raw bytes, clamped to the text's end, so binary data cannot close the
      // group.
      if (c.word == "bin" && c.has_param && c.param > 0)
        pos = static_cast<size_t>(c.param) > n - pos ? n : pos + static_cast<size_t>(c.param);
    } else if (ch == '{') {
      ++depth;
      ++pos;
    } else if (ch == '}') {
      ++pos;
      if (--depth == 0) return pos;
    } else {
      ++pos;
    }
  }
  // An unclosed group runs to the end of the text.
  return n;
}

size_t rtf_read_font_table(std::string_view rtf, size_t pos, rtf_font_map& map, bool text_mode) {
  const size_t n = rtf.size();
  font_entry_builder direct;  // a font written directly in the table
  while (pos < n) {
    const char ch = rtf[pos];
    if (ch == '}') {
      // The table's closing brace also ends a font written directly without a final ';'.
      direct.finish(map, text_mode);
      return pos + 1;
    }
    if (ch == '{') {
      font_entry_builder entry;
      ++pos;
      while (pos < n && rtf[pos] != '}') {
        const char c = rtf[pos];
        if (c == '{') {
          // Nested groups inside a font group, such as \*\panose, are skipped entirely.
          pos = rtf_skip_group(rtf, pos + 1);
        } else if (c == '\\') {
          entry.word(rtf, rtf_read_control(rtf, pos), pos);
        } else {
          if (c == ';')
            entry.name_done = true;
          else if (c != '\r' && c != '\n' && c != '\0' && !entry.name_done)
            entry.name += c;
          ++pos;
        }
      }
      // An unterminated font group still finishes its entry at the end of the text.
      if (pos < n) ++pos;
      entry.finish(map, text_mode);
      continue;
    }
    if (ch == '\\') {
      rtf_control c = rtf_read_control(rtf, pos);
      // A new \f number finishes the pending direct font first, so fonts without ';' between them
      // are kept apart.
      if (c.word == "f" && c.has_param) direct.finish(map, text_mode);
      direct.word(rtf, c, pos);
      continue;
    }
    // Line breaks and NUL bytes are no part of a name (the name is shown
    // and compared as text, where a NUL would end it).
    if (direct.row >= 0 && ch != '\r' && ch != '\n' && ch != '\0') {
      if (ch == ';')
        direct.finish(map, text_mode);
      else
        direct.name += ch;
    }
    ++pos;
  }
  direct.finish(map, text_mode);
  return n;
}

size_t rtf_read_colour_table(std::string_view rtf, size_t pos, rtf_colours& colours) {
  const size_t n = rtf.size();
  int r = 0, g = 0, b = 0;
  bool any = false;
  while (pos < n) {
    const char ch = rtf[pos];
    if (ch == '\\') {
      rtf_control c = rtf_read_control(rtf, pos);
      // A word without a parameter sets its component to 0.
      if (c.word == "red") r = c.param, any = true;
      if (c.word == "green") g = c.param, any = true;
      if (c.word == "blue") b = c.param, any = true;
      pos = c.end;
    } else if (ch == ';') {
      // Every ';' counts an entry, including the empty automatic one, so in "{\colortbl
      // ;\red255\green0\blue0;}" red gets index 1.
      if (any) {
        // Only the first pure red, green or blue entry is recorded.
        if (r == 255 && g == 0 && b == 0 && colours.red < 0) colours.red = colours.count;
        if (r == 0 && g == 255 && b == 0 && colours.green < 0) colours.green = colours.count;
        if (r == 0 && g == 0 && b == 255 && colours.blue < 0) colours.blue = colours.count;
      }
      ++colours.count;
      r = g = b = 0;
      any = false;
      ++pos;
    } else if (ch == '{') {
      pos = rtf_skip_group(rtf, pos + 1);
    } else if (ch == '}') {
      return pos + 1;
    } else {
      ++pos;
    }
  }
  return n;
}

int rtf_charset_row_code(int charset) {
  // The result is -2 - i for row i, so the first charset in the list gives -2 and the second gives
  // -3.
  for (size_t i = 0; i < std::size(kCharsetRows); ++i)
    if (kCharsetRows[i] == charset) return -2 - static_cast<int>(i);
  return -1;
}

int rtf_charset_codepage(int charset) { return encoding_charset_codepage(charset).codepage; }

char32_t rtf_charset_byte(int charset, unsigned char byte) {
  // Goes through the cached byte table of the charset's converter.
  return byte_table(encoding_charset_codepage(charset).converter)[byte];
}

bool rtf_charset_is_two_byte(int charset) {
  return charset == 128 || charset == 129 || charset == 134 || charset == 136;
}

char32_t rtf_charset_pair(int charset, unsigned char lead, unsigned char trail) {
  const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  // Not cached: each pair is converted on its own call.
  return convert_one(encoding_charset_codepage(charset).converter, bytes, 2);
}

char32_t rtf_codepage_byte(int codepage, unsigned char byte) {
  // Page 0 selects the "MACINTOSH" converter and any other number "CP<n>", e.g. 1251 gives
  // "CP1251".
  return byte_table(codepage == 0 ? std::string("MACINTOSH") : "CP" + std::to_string(codepage))[byte];
}

}  // namespace lexmere::text
