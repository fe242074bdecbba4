/*
 * Builds and merges the per-pair bitmaps: add sets record bits in one chunk's in-memory slices,
 * and put_back writes a finished slice into a stored bitmap.
 */
#include "db/bigram_slices.h"

namespace lexmere::db {

void set_slice_bit(std::string& slice, uint32_t n, size_t length) {
  if (slice.empty()) slice.assign(length, '\0');
  size_t byte = n >> 3;
  if (byte >= slice.size()) slice.resize(byte + 1, '\0');
  // For example, n = 10 sets mask 0x20 in byte 1.
  slice[byte] = static_cast<char>(static_cast<unsigned char>(slice[byte]) | (0x80u >> (n & 7)));
}

void BigramSlices::add(uint32_t n, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned c1 = static_cast<unsigned char>(text[i]);
    unsigned c2 = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    set_slice_bit(slices_[c1 * 256 + c2], n, sliceLength_);
  }
}

void BigramSlices::clear() {
  for (std::string& s : slices_) std::string().swap(s);
}

std::string put_back(std::string stored, std::string_view slice, uint32_t k, size_t length) {
  if (k < 1 || length == 0) return stored;
  size_t place = static_cast<size_t>(k - 1) * length;
  if (stored.size() < place + length) stored.resize(place + length, '\0');
  for (size_t i = 0; i <= length; ++i) {
    // Byte 0's top bit belongs to the previous chunk, and byte length holds only the chunk's last
    // record. With length 2 and k = 2, slice bytes 0 to 2 land in stored bytes 2 to 4.
    unsigned mask = i == 0 ? 0x7F : i < length ? 0xFF : 0x80;
    unsigned bits = (i < slice.size() ? static_cast<unsigned char>(slice[i]) : 0u) & mask;
    if (place + i >= stored.size()) {
      if (!bits) continue;
      stored.resize(place + i + 1, '\0');
    }
    unsigned char& b = reinterpret_cast<unsigned char&>(stored[place + i]);
    b = static_cast<unsigned char>((b & ~mask) | bits);
  }
  return stored;
}

}  // namespace lexmere::db
