/*
 * Turns what an input method hands over into code points: a typed decimal number, a reading's
 * two-byte codes looked up in the mode's table, and frequency keys stored as UTF-16 units with the
 * low byte first. Writing a key and reading it back gives the same character for any code point up
 * to U+10FFFF except zero and surrogates.
 */
#include "text/ime_candidates.h"

#include "text/encoding_registry.h"

namespace lexmere::text {

std::optional<char32_t> ime_typed_code_point(std::string_view text) {
  // Seven digits cap n at 9999999, so it cannot overflow before the range check.
  if (text.empty() || text.size() > 7) return std::nullopt;
  char32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<char32_t>(c - '0');
  }
  if (n == 0 || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return std::nullopt;
  return n;
}

std::vector<char32_t> ime_reading_characters(std::string_view dbcs, int mode) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < dbcs.size();) {
    const auto b = static_cast<unsigned char>(dbcs[i]);
    if (b >= 1 && b <= 7) {
      ++i;
      continue;
    }
    if (i + 1 >= dbcs.size()) break;
    // The high byte comes first, so bytes B0 A1 give code 0xB0A1.
    const unsigned code = (b << 8) | static_cast<unsigned char>(dbcs[i + 1]);
    i += 2;
    // Every code point of a CJK table lies at U+3000 or above: '?' is the
    // table's answer for a code it lacks.
    const char32_t c = lxm_dbcs_to_unichar(code, mode);
    if (c != U'?') out.push_back(c);
  }
  return out;
}

std::string ime_frequency_key(char32_t c) {
  std::string key;
  auto unit = [&](unsigned u) {
    key += static_cast<char>(u & 0xFF);
    key += static_cast<char>(u >> 8);
  };
  // U+1F600 gives v 0xF600, units 0xD83D and 0xDE00, and key bytes 3D D8 00 DE.
  if (c > 0xFFFF) {
    const unsigned v = static_cast<unsigned>(c) - 0x10000;
    unit(0xD800 | (v >> 10));
    unit(0xDC00 | (v & 0x3FF));
  } else {
    unit(static_cast<unsigned>(c));
  }
  return key;
}

std::vector<char32_t> ime_frequency_characters(std::string_view keys) {
  std::vector<char32_t> out;
  auto unit = [&](size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>(keys[i])) | (static_cast<unsigned char>(keys[i + 1]) << 8);
  };
  for (size_t i = 0; i + 1 < keys.size(); i += 2) {
    const unsigned u = unit(i);
    // A high surrogate joins only a complete low unit that follows it; zero units and lone
    // surrogates are dropped.
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < keys.size()) {
      const unsigned low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        out.push_back(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    if (u != 0 && (u < 0xD800 || u > 0xDFFF)) out.push_back(u);
  }
  return out;
}

}  // namespace lexmere::text
