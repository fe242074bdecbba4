/*
 * Byte-level normalisers applied to words before lookup. The in-place cores compact a buffer by
 * writing kept bytes behind the read index, so a result never outgrows its input. The LegacyText
 * and native C forms wrap these cores, and RUSF is a single table built at compile time.
 * rusf_convert chains them, choosing ENGF or RUSF by calling isEnglishWord on the letterized word.
 */
#include "lang/word_filters.h"

#include <array>
#include <cstring>

namespace lang {

namespace {

bool isUpperAscii(uchar b) { return b >= 'A' && b <= 'Z'; }

// RUSF as a byte map.
constexpr std::array<uchar, 256> kRusfMap = [] {
  std::array<uchar, 256> m{};
  // The table starts as the identity, so every byte not overridden passes through unchanged; the
  // range 0x80-0x9F goes through cp866::toSmall last.
  for (int i = 0; i < 256; ++i) m[i] = static_cast<uchar>(i);
  constexpr const char* latin = "AaBCEHKMOPTXcekopxy";
  constexpr uchar cyrillic[] = {0xA0, 0xA0, 0xA2, 0xE1, 0xA5, 0xAD, 0xAA, 0xAC, 0xAE, 0xE0,
                                0xE2, 0xE5, 0xE1, 0xA5, 0xAA, 0xAE, 0xE0, 0xE5, 0xE3};
  for (int i = 0; latin[i]; ++i) m[static_cast<uchar>(latin[i])] = cyrillic[i];
  m[cp866::kYo] = cp866::kIe;
  m[cp866::kCapitalYo] = cp866::kIe;
  for (int b = 0x80; b <= 0x9F; ++b) m[b] = cp866::toSmall(static_cast<uchar>(b));
  return m;
}();

size_t englishFilterInPlace(char* bytes, size_t length) {
  // o never passes i, so writing bytes[o] never overwrites a byte still to be read.
  size_t o = 0;
  for (size_t i = 0; i < length; ++i) {
    auto b = static_cast<uchar>(bytes[i]);
    if (isUpperAscii(b))
      bytes[o++] = static_cast<char>(b + 32);
    else if (b == '\'' || b == '-' || b == '\\' || b >= 'a')
      bytes[o++] = static_cast<char>(b);
  }
  return o;
}

size_t letterizeInPlace(char* bytes, size_t length) {
  size_t i = 0, o = 0;
  while (i < length && bytes[i] == '\'') ++i;
  for (; i < length; ++i) {
    auto b = static_cast<uchar>(bytes[i]);
    if (b == '\\') {
      // A trailing backslash drops only itself.
      ++i;  // the markup code's letter goes with it
    } else if (isUpperAscii(b)) {
      bytes[o++] = static_cast<char>(b + 32);
    } else if ((b >= 'a' && b <= 'z') || b == '\'' || b == '-' || b >= 128) {
      bytes[o++] = static_cast<char>(b);
    }
  }
  return o;
}

}  // namespace

bool isEnglishWord(LegacyView word) {
  // An empty word counts as English, so rusf_convert sends it down the ENGF path.
  if (word.empty()) return true;
  uchar b = byteAt(word, 0);
  return b < 128 || b == 0xB2 || b == 0xD3 || b == 0xF2;
}

LegacyText letterize(LegacyView s) {
  LegacyText r(s);
  r.resize(letterizeInPlace(r.data(), r.size()));
  return r;
}

LegacyText englishFilter(LegacyView s) {
  LegacyText r(s);
  r.resize(englishFilterInPlace(r.data(), r.size()));
  return r;
}

LegacyText russianFilter(LegacyView s) {
  LegacyText r(s);
  for (char& c : r) c = static_cast<char>(kRusfMap[static_cast<uchar>(c)]);
  return r;
}

size_t engf_filter(char* bytes, size_t length) { return englishFilterInPlace(bytes, length); }

size_t letterize_filter(char* bytes) {
  size_t n = letterizeInPlace(bytes, std::strlen(bytes));
  // n is at most the original length, so the terminator stays inside the buffer.
  bytes[n] = '\0';
  return n;
}

char* rusf_convert(char* bytes) {
  size_t n = letterize_filter(bytes);
  if (isEnglishWord(LegacyView(bytes, n))) {
    n = englishFilterInPlace(bytes, n);
    bytes[n] = '\0';
  } else {
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(kRusfMap[static_cast<uchar>(bytes[i])]);
  }
  return bytes;
}

}  // namespace lang
