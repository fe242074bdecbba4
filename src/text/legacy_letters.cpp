// Letters of the legacy single-byte page of font 0: case, classes, vowels,
// look-alikes and the Windows-1251 transcription.
#include <algorithm>
#include <array>
#include <cstring>

#include <glib.h>

#include "text/lxm_codec.h"
#include "text/string_functions.h"

namespace lexmere::text {
namespace {

using uchar = unsigned char;

// Bytes 1 to 7 open a font run; lxupper and has_selector use this test.
bool is_selector(uchar b) { return b >= 1 && b <= 7; }

// Small to capital letter of the legacy page; a-z too when ascii is set.
uchar upper_byte(uchar b, bool ascii) {
  if (ascii && b >= 'a' && b <= 'z') return static_cast<uchar>(b - 'a' + 'A');
  // Two capital blocks match two small blocks: 0xA5 gives 0x85, and 0xE3 gives 0x93.
  if (b >= 0xA0 && b <= 0xAF) return static_cast<uchar>(b - 0x20);
  if (b >= 0xE0 && b <= 0xEF) return static_cast<uchar>(b - 0x50);
  return b;
}

// This inverts upper_byte on the legacy page only: 0x80-0x8F become 0xA0-0xAF, 0x90-0x9F become
// 0xE0-0xEF, and ASCII is left alone.
uchar lower_byte(uchar b) {
  if (b >= 0x80 && b <= 0x8F) return static_cast<uchar>(b + 0x20);
  if (b >= 0x90 && b <= 0x9F) return static_cast<uchar>(b + 0x50);
  return b;
}

// The TRANSCR pairs: legacy byte and Windows-1251 byte, in table order.
constexpr uchar kWindowsSide[128] = {
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
    0x83, 0xB4, 0x84, 0xA7, 0x85, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0xB2, 0x86, 0xA8, 0x8F, 0x82, 0xB8,
    0x87, 0x91, 0x92, 0x93, 0xAF, 0x96, 0x97, 0x98, 0xB2, 0x95, 0x99, 0x9B, 0x9C, 0x9D, 0x9A, 0x9E,
    0x9F, 0xA0, 0xA1, 0xA3, 0xA4, 0xA5, 0xA6, 0xA9, 0xAA, 0xAD, 0xAC, 0xB0, 0xB7, 0xAB, 0xAE, 0xA2,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
    0xB1, 0xB3, 0xB5, 0xB6, 0x8D, 0x8E, 0xB9, 0xBA, 0x94, 0xBB, 0xBD, 0xBE, 0xBC, 0x80, 0x81, 0xBF,
};

// These are two 256-entry lookup tables built from the 128 TRANSCR pairs, one for each direction,
// so that transcr needs only one array index per byte.
struct TranscrMaps {
  std::array<uchar, 256> to_windows, to_legacy;
  TranscrMaps() {
    std::array<uchar, 128> legacy{};
    size_t k = 0;
    // The legacy side runs 0x80-0xCC, 0xCE-0xD1, 0x14, then 0xD2-0xFF, which makes 77+4+1+46 = 128
    // entries lined up with kWindowsSide; 0xCD has no pair.
    for (int b = 0x80; b <= 0xCC; ++b) legacy[k++] = static_cast<uchar>(b);
    for (int b = 0xCE; b <= 0xD1; ++b) legacy[k++] = static_cast<uchar>(b);
    legacy[k++] = 0x14;
    for (int b = 0xD2; b <= 0xFF; ++b) legacy[k++] = static_cast<uchar>(b);
    std::array<bool, 256> set_w{}, set_l{};
    // Identity is the default, so ASCII bytes and any byte outside the pairs pass through
    // unchanged.
    for (int b = 0; b < 256; ++b) to_windows[b] = to_legacy[b] = static_cast<uchar>(b);
    // When a byte occurs twice on the searched side, the first pair wins.
    for (size_t i = 0; i < 128; ++i) {
      if (!set_w[legacy[i]]) {
        // For example, the first pair sends 0x80 to 0xC0.
        to_windows[legacy[i]] = kWindowsSide[i];
        set_w[legacy[i]] = true;
      }
      // kWindowsSide holds 0xB2 twice, so to_legacy[0xB2] keeps the legacy byte of the earlier
      // pair.
      if (!set_l[kWindowsSide[i]]) {
        to_legacy[kWindowsSide[i]] = legacy[i];
        set_l[kWindowsSide[i]] = true;
      }
    }
  }
};

// A function-local static builds the tables once, on first use.
const TranscrMaps& transcr_maps() {
  static const TranscrMaps maps;
  return maps;
}

// is_vowel_byte scans these bytes for the legacy page; ASCII vowels are tested separately.
constexpr uchar kLegacyVowels[] = {0x80, 0xA0, 0x85, 0xA5, 0x88, 0xA8, 0x8E, 0xAE, 0x93, 0xE3, 0x9B, 0xEB,
                                   0x9D, 0xED, 0x9E, 0xEE, 0x9F, 0xEF, 0xB0, 0xB2, 0xB4, 0xB9, 0xBD, 0xBE,
                                   0xC5, 0xC6, 0xC7, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5};

// Bytes ALPHA() does not count as letters.
constexpr uchar kLegacySigns[] = {0xB1, 0xB3, 0xBB, 0xBC, 0xBF, 0xC4, 0xC8, 0xC9,
                                  0xCD, 0xDA, 0xDB, 0xDC, 0xDF, 0xF6, 0xF7};
// These are the ASCII bytes is_alpha rejects; every other ASCII byte, control bytes included,
// counts as alpha.
constexpr const char* kAsciiSigns = " \"!#$%^&*()_-+=`~0123456789{}[]:;'<,>.?/|\\";

// The precomposed letters and what ACCTOWIN makes of them. The list is read
// as one substitution per byte, so a replacement is never replaced again.
struct AccentMap {
  std::array<std::string, 256> to;
  AccentMap() {
    static const struct {
      uchar from;
      const char* to;
    } list[] = {
        {0xB0, "\xA0\xB1"}, {0xB1, "\xA0\xDB"}, {0xB2, "\xA5\xB1"},     {0xB4, "\xA5\xDB"}, {0xB5, "\xA5\xBC"},
        {0xB6, "\x65\xBC\xDB"}, {0xB7, "\xA8\xB1"}, {0xB8, "\xA8\xDB"}, {0xB9, "\xAE\xB1"}, {0xBD, "\xAE\xDB"},
        {0xBE, "\xE3\xB1"}, {0xC1, "\xE3\xDB"}, {0xC2, "\xEB\xB1"},     {0xC3, "\xEB\xDB"}, {0xC4, "\xED\xB1"},
        {0xC5, "\xED\xDB"}, {0xC6, "\xEE\xB1"}, {0xC7, "\xEE\xDB"},     {0xCA, "\xEF\xB1"}, {0xCB, "\xEF\xDB"},
        {0xCC, "\x1D\x61"}, {0xCE, "\xBD"},     {0xCF, "\x1D\x69"},     {0xD5, "\x1D\x64"}, {0xD1, "\xD5"},
        {0xD0, "\xD1"},     {0xD2, "\x1D\x73"}, {0xD3, "\xFA"},         {0xD4, "\x1D\x66"}, {0xD6, "\xFF"},
        {0x7E, "\xDA"},     {0xF1, "\xA5\xBC"},
    };
    // A byte missing from the list keeps an empty entry, which acctowin copies unchanged.
    for (const auto& e : list) to[e.from] = e.to;
  }
};

}  // namespace

// The font state decides whether a byte is a letter or half of a two-byte character, so bytes in
// font runs are never case-mapped.
std::string lxupper(std::string_view t) {
  std::string out(t);
  uchar font = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const uchar b = static_cast<uchar>(out[i]);
    if (is_selector(b)) {
      font = b;
    } else if (b == 0x7F) {
      // 0x7F ends a font run, so the bytes after it are font-0 letters again.
      font = 0;
    } else if (font && b >= 0x80) {
      ++i;  // the second byte of the character
    } else if (b == 0x1D) {
      ++i;  // a two-byte font-0 name keeps its letter
    } else {
      // An ASCII byte also ends a font run, and only then is the byte upper-cased, a-z included.
      if (b < 0x80) font = 0;
      out[i] = static_cast<char>(upper_byte(b, true));
    }
  }
  return out;
}

void refupper(std::string& t) {
  // Unlike lxupper, this tracks no fonts, so every byte is mapped, including the bytes of two-byte
  // characters.
  for (char& c : t) c = static_cast<char>(upper_byte(static_cast<uchar>(c), true));
}

std::string rupper(std::string_view t) {
  std::string out(t);
  // ascii is false, so a-z stay small and only the legacy small letters change.
  for (char& c : out) c = static_cast<char>(upper_byte(static_cast<uchar>(c), false));
  return out;
}

std::string rlower(std::string_view t) {
  std::string out(t);
  for (char& c : out) c = static_cast<char>(lower_byte(static_cast<uchar>(c)));
  return out;
}

bool is_rupper(std::string_view t) {
  // Only the first byte is tested; 0x80-0x9F are the capitals that upper_byte produces.
  return !t.empty() && static_cast<uchar>(t[0]) >= 0x80 && static_cast<uchar>(t[0]) <= 0x9F;
}

bool is_letter(std::string_view t) {
  return !t.empty() && (static_cast<uchar>(t[0]) >= 0x80 || g_ascii_isalpha(t[0]));
}

bool is_alpha(std::string_view t) {
  if (t.empty()) return false;
  const uchar b = static_cast<uchar>(t[0]);
  // strchr finds the string's terminator when asked for byte 0, so 0 is handled first and counts
  // as alpha.
  if (b < 0x80) return b == 0 || std::strchr(kAsciiSigns, b) == nullptr;
  for (uchar s : kLegacySigns)
    if (s == b) return false;
  return true;
}

bool has_selector(std::string_view t) {
  for (char c : t)
    if (is_selector(static_cast<uchar>(c))) return true;
  return false;
}

std::string utf8_lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  const uchar* p = reinterpret_cast<const uchar*>(s.data());
  const uchar* end = p + s.size();
  while (p < end) {
    const uchar* start = p;
    // This collects the longest run of bytes that utf8_decode accepts, so g_utf8_strdown only ever
    // sees valid UTF-8.
    while (p < end) {
      auto c = utf8_decode(p, end);
      if (!c) break;
      p += c->length;
    }
    if (p > start) {
      gchar* low = g_utf8_strdown(reinterpret_cast<const gchar*>(start), p - start);
      out += low;
      g_free(low);
    }
    // A byte that starts no valid sequence is copied alone, and the scan resumes at the next byte.
    if (p < end) out += static_cast<char>(*p++);  // not UTF-8: kept as it is
  }
  return out;
}

std::string latin_to_cyrillic(std::string_view t) {
  static const std::array<uchar, 128> map = [] {
    std::array<uchar, 128> m{};
    const char* from = "aeopcyxABEKMHOPCTX";
    const uchar to[] = {0xA0, 0xA5, 0xAE, 0xE0, 0xE1, 0xE3, 0xE5, 0x80, 0x82,
                        0x85, 0x8A, 0x8C, 0x8D, 0x8E, 0x90, 0x91, 0x92, 0x95};
    // Each of the 18 ASCII letters gets its legacy byte, for example 'a' becomes 0xA0; the other
    // 110 entries stay 0, meaning no change.
    for (size_t i = 0; from[i]; ++i) m[static_cast<uchar>(from[i])] = to[i];
    return m;
  }();
  std::string out(t);
  for (size_t i = 0; i < out.size(); ++i) {
    // A {U+...} escape is skipped up to its closing brace so that its hex letters stay as they
    // are; an unclosed escape leaves the rest of the text unconverted.
    if (out.compare(i, 3, "{U+") == 0) {
      size_t close = out.find('}', i);
      if (close == std::string::npos) break;
      i = close;
      continue;
    }
    const uchar b = static_cast<uchar>(out[i]);
    if (b < 0x80 && map[b]) out[i] = static_cast<char>(map[b]);
  }
  return out;
}

std::string transcr(std::string_view t, bool to_windows) {
  const std::array<uchar, 256>& map = to_windows ? transcr_maps().to_windows : transcr_maps().to_legacy;
  std::string out;
  out.reserve(t.size());
  for (size_t i = 0; i < t.size();) {
    // A tag starting with "<F" is copied as it is up to and including the next "</"; without a
    // "</", the rest of the text is copied.
    if (t.compare(i, 2, "<F") == 0) {  // a tag's content is not text
      size_t close = t.find("</", i);
      if (close == std::string_view::npos) close = t.size();
      out.append(t.substr(i, close - i));
      i = close;
      if (i < t.size()) {
        out += "</";
        i += 2;
      }
      continue;
    }
    // Every other byte goes through the chosen table; a byte without a pair comes out as itself.
    out += static_cast<char>(map[static_cast<uchar>(t[i])]);
    ++i;
  }
  return out;
}

bool is_vowel_byte(uchar b) {
  // The b != 0 test guards strchr against matching the terminator.
  if (b < 0x80) return b != 0 && std::strchr("AaEeIiOoUuYy", b) != nullptr;
  for (uchar v : kLegacyVowels)
    if (v == b) return true;
  return false;
}

bool voc(std::string_view t, long n) {
  const long len = static_cast<long>(t.size());
  // A positive n counts from 1 at the start and a negative n counts back from the end: for "abc",
  // n = -1 gives index 2, which is 'c'; n = 0 and out-of-range positions give false.
  const long at = n > 0 ? n - 1 : len + n;
  if (n == 0 || at < 0 || at >= len) return false;
  return is_vowel_byte(static_cast<uchar>(t[static_cast<size_t>(at)]));
}

std::string vocsound(std::string_view t) {
  static const std::array<uchar, 256> legacy = [] {
    std::array<uchar, 256> m{};
    const uchar pairs[][2] = {{0xC5, 'I'}, {0xF3, 0xF2}, {0xB9, 'E'},  {0xD4, 0xD3}, {0xB4, 0xB2},
                              {0xC7, 0xC6}, {0xF5, 0xF4}, {0xB0, 'A'}, {0xF1, 'U'},  {0xD2, 'O'},
                              {0xD6, 0xD5}, {0xA0, 'A'},  {0xA5, 'E'}, {0xA8, 'I'},  {0xAE, 'O'},
                              {0xE3, 'U'},  {0xEB, 0xC6}, {0xED, 'E'}, {0xEE, 'U'},  {0xEF, 'A'}};
    for (const auto& p : pairs) m[p[0]] = p[1];
    return m;
  }();
  std::string out;
  for (char c : t) {
    const uchar b = static_cast<uchar>(c);
    // Only the first word is read, since the loop stops at the first space.
    if (b == ' ') break;
    // Consonants are dropped; ASCII vowels are upper-cased, and a legacy vowel with no table entry
    // is kept as it is.
    if (!is_vowel_byte(b)) continue;
    if (b < 0x80)
      out += static_cast<char>(g_ascii_toupper(static_cast<char>(b)));
    else
      out += static_cast<char>(legacy[b] ? legacy[b] : b);
  }
  return out;
}

std::string acctowin(std::string_view t) {
  static const AccentMap map;
  // If there is no 0x05, find returns npos and min turns it into the whole length.
  const size_t stop = std::min(t.find('\x05'), t.size());
  std::string out;
  out.reserve(t.size() + 8);
  for (size_t i = 0; i < stop; ++i) {
    const std::string& r = map.to[static_cast<uchar>(t[i])];
    if (r.empty())
      out += t[i];
    else
      out += r;
  }
  // Everything from the first 0x05 on, that byte included, is appended without substitution.
  out.append(t.substr(stop));
  return out;
}

}  // namespace lexmere::text
