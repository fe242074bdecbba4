/*
 * Computes sound keys. csound walks legacy 8-bit text one character at a time, where a character
 * is a byte or 0x1D with the byte after it. c_sound_utf8 walks UTF-8 code points, each reduced to
 * its base letter. Both append the first character of each matching class to the key. trimsound
 * strips style codes and converts the text, the vowels and the stops to UTF-8 before calling
 * c_sound_utf8 with the configured classes. Both key builders use only the text after the last
 * "=", skip stop characters until the key has begun, and cap the key's length.
 */
#include "text/sound_keys.h"

#include <algorithm>

#include <glib.h>

#include "text/lxm_codec.h"
#include "text/string_functions.h"

namespace lexmere::text {
namespace {

// The size check runs after a letter is added, so a key can pass this by one letter: up to 51
// bytes in csound, where a letter is at most 2 bytes, and up to 53 in UTF-8.
constexpr size_t kMaxKeyBytes = 49;
constexpr int kShortKeyLetters = 3;

// ---- legacy text: characters are bytes, or 0x1D and the byte after it ----

std::string_view legacy_char(std::string_view s, size_t i) {
  // Requires i < s.size(). A 0x1D as the last byte has no partner and stands alone as a one-byte
  // character.
  return s.substr(i, s[i] == '\x1D' && i + 1 < s.size() ? 2 : 1);
}

// The class is walked in whole characters, so a 0x1D pair matches only the same pair and never a
// lone byte equal to its second byte.
bool legacy_class_has(std::string_view cls, std::string_view ch) {
  for (size_t i = 0; i < cls.size();) {
    std::string_view c = legacy_char(cls, i);
    if (c == ch) return true;
    i += c.size();
  }
  return false;
}

// ---- UTF-8 ----

std::vector<char32_t> code_points(std::string_view s) {
  std::vector<char32_t> out;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    // A byte that does not decode enters the list as its own value, and the walk goes on at the
    // next byte.
    if (std::optional<utf8_char> c = utf8_decode(p, end)) {
      out.push_back(c->code);
      p += c->length;
    } else {
      out.push_back(*p++);  // a stray byte stands for itself
    }
  }
  return out;
}

char32_t base_letter(char32_t c) {
  gunichar parts[G_UNICHAR_MAX_DECOMPOSITION_LENGTH];
  // The decomposition is canonical, not compatibility. A character without one comes back as
  // itself, so parts[0] is the character.
  const gsize n = g_unichar_fully_decompose(static_cast<gunichar>(c), FALSE, parts, G_N_ELEMENTS(parts));
  return n > 0 ? static_cast<char32_t>(parts[0]) : c;
}

bool contains(const std::vector<char32_t>& v, char32_t c) { return std::find(v.begin(), v.end(), c) != v.end(); }

}  // namespace

const std::vector<std::string>& builtin_sound_classes() {
  static const std::vector<std::string> classes = {
      "\x43\x63\xB6\xB5\xB7\xFA\xFB\xE6\x96\xE7\x97",
      "\x48\x68\xC3\xFD\xFE\xBE\xF8",
      "\x4A\x6A\x79\x59\xA9\x89\xA5\x85\xEF\x9F\xEE\x9E",
      "\x4B\x6B\x67\xCA\x71\xD8\x47\x51\xAA\x8A\xA3\x83",
      "\x4C\x6C\xCF\xAB\x8B",
      "\xCC\xD0\xCE\xCB",
      "\x4D\x6D\xAC\x8C",
      "\x4E\x6E\xD1\xAD\x8D",
      "\x50\x70\x42\x62\xD7\x46\x66\xAF\x8F\xE4\x94\xA1\x81",
      "\x52\x72\xE0\x90",
      "\x53\x73\x5A\xDD\x7A\xFC\xE1\x91\xA7\x87\xE8\x98\xA6\x86\xE9\x99",
      "\x54\x74\x44\x64\xDE\xF0\xB8\xE2\x92\xA4\x84",
      "\x57\x76\x77\xA2\x82",
      "\x58\x78\xC1\xF9\xC2\xE5\x95",
      // the vowels, under the letter H
      "\x48\x61\xB2\xB0\xB4\x41\x65\xBD\xB9\x45\x69\xC6\xC5\xC7\x49\x6F\xD3\xD2\xD4\x4F\x75\xF2\xF1\xF3\x55\xFF"
      "\x56\xF4\xF5\xD5\xD6\xEA\x9A\xA0\x80\xA8\x88\xAE\x8E\xE3\x93\xEB\x9B\xEC\x9C\xED\x9D",
  };
  return classes;
}

std::string csound(std::string_view text, bool full, const std::vector<std::string>& classes, std::string_view vowels,
                   std::string_view stops) {
  // Only the text after the last "=" counts: "x=ab" keys "ab".
  const size_t eq = text.rfind('=');
  if (eq != std::string_view::npos) text.remove_prefix(eq + 1);
  std::string key;
  int letters = 0;
  for (size_t i = 0; i < text.size();) {
    const std::string_view ch = legacy_char(text, i);
    i += ch.size();
    // Stops end the key only after its first letter, so leading stops such as blanks are skipped.
    // A 0x1D pair is never a stop.
    if (!key.empty() && ch.size() == 1 && stops.find(ch[0]) != std::string_view::npos) break;
    for (const std::string& cls : classes) {
      if (cls.empty() || !legacy_class_has(cls, ch)) continue;
      const std::string_view letter = legacy_char(cls, 0);
      // A vowel-letter class adds a letter only at the key's start. Otherwise the character is
      // consumed (the break) but adds nothing and is not counted.
      if (vowels.find(letter) == std::string_view::npos || key.empty()) {
        key += letter;
        ++letters;
      }
      break;
    }
    // Checked after every character, including those that match no class.
    if (key.size() > kMaxKeyBytes || (!full && letters >= kShortKeyLetters)) break;
  }
  return key;
}

std::string c_sound_utf8(std::string_view utf8, bool full, const std::vector<std::string>& classes,
                         std::string_view vowels, std::string_view stops) {
  const size_t eq = utf8.rfind('=');
  if (eq != std::string_view::npos) utf8.remove_prefix(eq + 1);
  // A leading "." is a flag, not a vowel letter.
  const bool last_class_only = !vowels.empty() && vowels[0] == '.';
  if (last_class_only) vowels.remove_prefix(1);
  const std::vector<char32_t> vowel_letters = code_points(vowels), stop_chars = code_points(stops);
  std::vector<std::vector<char32_t>> sets;
  for (const std::string& cls : classes) sets.push_back(code_points(cls));

  std::string key;
  int letters = 0;
  // Unlike csound, every class holding the character is visited, so one character can add several
  // letters.
  for (char32_t c : code_points(utf8)) {
    c = base_letter(c);
    if (!key.empty() && contains(stop_chars, c)) break;
    for (size_t k = 0; k < sets.size(); ++k) {
      if (sets[k].empty() || !contains(sets[k], c)) continue;
      const char32_t letter = sets[k][0];
      // With vowels ".H" and class letters H at index 1 and at the last index, only the last class
      // is skipped once the key has begun.
      const bool vowel_class = contains(vowel_letters, letter) && (!last_class_only || k + 1 == sets.size());
      if (!key.empty() && vowel_class) continue;
      append_utf8(key, letter);
      ++letters;
      // This early return skips the padding below, so only a key cut short by the end of the text
      // or a stop gets it.
      if (key.size() > kMaxKeyBytes || (!full && letters >= kShortKeyLetters)) return key;
    }
  }
  // A one-letter key "K" becomes "KH"; an empty key stays empty.
  if (letters == 1) key += 'H';
  return key;
}

std::string trimsound(std::string_view text, bool full, std::optional<std::string_view> vowels,
                      std::optional<std::string_view> stops) {
  // When vowels or stops are absent, the defaults are used as they are, without conversion.
  return c_sound_utf8(lxm_to_utf8(destyle(text)), full, configured_sound_classes(true),
                      vowels ? lxm_to_utf8(*vowels) : std::string(kDefaultVowelLetters),
                      stops ? lxm_to_utf8(*stops) : std::string(kDefaultSoundStops));
}

}  // namespace lexmere::text
