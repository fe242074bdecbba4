// How the values of DBF fields are spelled in the record bytes: dates as
// "YYYYMMDD", numbers right-aligned in their width, integers in binary, and
// the Unicode character type as UTF-16LE. The run time itself works in UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/item.h"

namespace xb::rdd::codec {

// "YYYYMMDD" to a Julian day; blanks, zeros or anything invalid give 0.
long dateFromText(std::string_view eight);
// 8 bytes: "YYYYMMDD", or 8 blanks for the empty date.
void dateToText(long julian, char* out8);

// Writes the number right-aligned in `width` bytes with `dec` decimals,
// rounded half away from zero; false when it does not fit the width.
bool formatNumber(double value, int width, int dec, char* out);
// The same for a value of the run time: a whole number it holds exactly (an
// integer item) is written exactly, however many digits it has.
bool formatNumber(const Item& value, int width, int dec, char* out);
// The whole number a binary integer field of `bytes` bytes with `dec`
// decimals stores for the value (the value times 10^dec, rounded half away
// from zero; exact for an integer item); false when it does not fit.
bool binaryInteger(const Item& value, int dec, uint32_t bytes, int64_t* out);
// Reads a number written in a field; blanks read as 0. The item carries the
// field's width and decimals (an integer item when there are no decimals).
Item parseNumber(std::string_view text, int width, int dec);

// UTF-16LE <-> UTF-8. Unpaired surrogates and invalid UTF-8 bytes become
// U+FFFD. toUtf16 stops before the unit limit without splitting a pair.
std::string utf16ToUtf8(std::string_view utf16le);
std::string utf8ToUtf16(std::string_view utf8, size_t maxUnits = SIZE_MAX);

// Little- and big-endian integers in byte buffers.
inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline uint32_t be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
inline void putLe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void putLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void putBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

}  // namespace xb::rdd::codec
