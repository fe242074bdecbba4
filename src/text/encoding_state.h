// The registry's tables, shared by the files that load and query them.
// Only src/text includes this header; everybody else goes through
// encoding_registry.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/encoding_registry.h"

namespace lexmere::text {

// Hashing that lets a string_view find a std::string key without a copy.
struct ByteStringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

template <class V>
using ByteStringMap = std::unordered_map<std::string, V, ByteStringHash, std::equal_to<>>;

struct CjkMode {
  std::vector<uint16_t> table;    // kCjkTableEntries codes, empty when not loaded
  std::vector<uint16_t> reverse;  // code -> first table index + 1 (0: absent)
  int font = -1;                  // the font number that loaded it
};

using Font0Block = std::array<uint32_t, 256>;

struct EncodingState {
  std::vector<encoding_font> fonts;
  std::string default_face;
  int default_size = 24;
  int small_size = 20;
  std::vector<std::vector<uint32_t>> ranges;

  // Sorted by font, then code point; equal keys keep their line order.
  std::vector<encoding_symbol> symbols;
  // Font 0's first record of each BMP code point (+1; 0: none), for encoding:
  // 256 blocks of 256 code points, each made only when font 0 has a symbol
  // in it (the whole plane would be 256 KB to clear at every rebuild, at
  // every start).
  std::vector<std::unique_ptr<Font0Block>> font0_first;
  ByteStringMap<symbol_hit> names;
  std::array<uint32_t, 256> name_lengths{};
  // One-byte names, the common case, without hashing: code 0 when none.
  std::array<symbol_hit, 256> single_names{};

  std::vector<multi_char_entry> multi;
  ByteStringMap<size_t> multi_index;
  std::array<uint64_t, 256> multi_lengths{};
  size_t multi_max = 0;

  std::vector<replacement_pair> pairs;
  std::array<CjkMode, kCjkModes> cjk;

  // Clears fonts, tables and indexes; keeps sizes and the default face.
  void clear_tables();
};

// The one registry of the process.
extern EncodingState g_encoding_state;
inline EncodingState& encoding_state() { return g_encoding_state; }

// The symbols are appended while a table loads and put in order afterwards.
void encoding_sort_symbols();

}  // namespace lexmere::text
