// The font and encoding registry: which fonts marked-up text can use and what
// their bytes mean.
//
// It is rebuilt whole from the configuration's font entries (see
// encoding_config.h) and holds, in configuration order, the numbered fonts
// (a font's position is its font number, font 0 first), the symbol records of
// the symbol fonts loaded from their .lst conversion tables, the
// multi-character entries and replacement pairs of those tables, up to eight
// CJK tables (modes 0-7) loaded from .tbl files, per-font Unicode ranges, the
// default face and the default and small text sizes.
//
// .lst conversion table (text; lines end with LF, CR or both; line numbers
// count LF):
//   "*..." or 0x1A...     comment; in a non-external font a comment holding
//                         "==" is a replacement pair "*from==to" (both sides
//                         trimmed of blanks)
//   name  = U+0410        symbol line: the name runs from the first non-blank
//   name  = 192           to the first blank or "="; the value is "U+"/"u+"
//                         and up to four hex digits, or a decimal number
//                         (tables write code points below 256 that stand for
//                         legacy byte values in decimal); 0 is an error line
//   name  = text          multi-character entry: the first word of the value
//                         (up to a blank or tab) is what the name stands for
//   {U+002A}...           a name that begins with "*"
// In the table of font n >= 1 every name begins with the selector byte n.
// Error lines are logged as "<file>: error in line <n>" and loading goes on.
//
// .tbl CJK table (binary):
//   offset  size         meaning
//   0       2 x 52,992   little-endian 16-bit codes; entry i is the two-byte
//                        code (high byte first in the text) of U+3000 + i;
//                        0 or 0x3F means "no code"
//   105984  any          ignored
//
// Reading table of a CJK font (a DBF file, one record per two-byte code):
//   offset  size  meaning
//   4       4     number of records (little-endian)
//   8       2     header length
//   10      2     record length
//   48      2     length of the first field (its length byte and, for long
//                 character fields, the high byte stored in its decimals)
//   header length + record length x (n - 1): record n: deletion flag, first
//                 field, then the reading (the rest of the record)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexmere::text {

// One configured font.
struct encoding_font {
  std::string name;           // face name
  std::string reading_file;   // reading table of a CJK font, else empty
  int charset = 0;            // Windows character set, 0 when unknown
  int mode = 0;               // CJK mode 0-7 of the font's table; 0 for symbol fonts
  int reserved = 0;           // always 0
  std::string encoding_file;  // the .lst or .tbl table
  bool external = false;      // the table serves only for encoding
};

// One symbol line of a .lst table.
struct encoding_symbol {
  uint8_t font = 0;
  bool indexed = false;  // the name is in the name index
  uint16_t code = 0;     // Unicode code point
  std::string name;      // up to 24 bytes
};

// One font entry of the configuration as handed to the loader.
struct winfont_entry {
  std::string table_file;
  std::string face;
  int mode = 0;
  int charset = 0;
  std::string reading_file;
  bool external = false;
  std::string ranges;  // "[" then hex ranges low-high separated by "|"
};

struct multi_char_entry {
  int font = 0;
  std::string name;   // bytes of marked-up text
  std::string value;  // marked-up text it stands for
};

struct replacement_pair {
  std::string from, to;
};

// A name found in the name index.
struct symbol_hit {
  char32_t code = 0;
  int font = 0;
};

constexpr size_t kSymbolNameMax = 24;
constexpr size_t kMultiCharNameMax = 63;
constexpr size_t kCjkTableEntries = 52992;
constexpr char32_t kCjkTableBase = 0x3000;
constexpr int kCjkModes = 8;

// ---- building ----
// Rebuilds everything from the entries; sizes of 0 keep the current ones.
void encoding_load_fonts(int default_size, int small_size, std::string_view default_face,
                         const std::vector<winfont_entry>& entries);
void encoding_free();
// An existing record with the same name and charset is reused.
int encoding_register_font(std::string_view name, int mode, int charset, std::string_view reading_file,
                           std::string_view encoding_file, bool external);
// 0, the first error line, or -1 when the file cannot be read.
int encoding_load_lst(const std::string& path, bool external, int font);
void encoding_load_cjk_table(const std::string& path, int font, int mode);
void encoding_rehash();

// ---- queries ----
size_t encoding_font_count();
const encoding_font* encoding_font_get(int n);
int encoding_font_charset(int n);
int encoding_font_mode(int n, int def);
// Face of font n; nothing when n is beyond the list; the default face when
// text_mode is set or no font is loaded.
std::optional<std::string> encoding_font_name(int n, bool text_mode);
const encoding_font* encoding_find_font_by_mode(int mode);
const encoding_font* encoding_find_font_by_charset(int charset);
const encoding_font* encoding_find_font_by_name(std::string_view name);  // any case
const encoding_font* encoding_find_font(std::string_view name, int charset);
int encoding_font_index(const encoding_font* font);
int encoding_font_index_by_mode(int mode);
int encoding_font_index_by_name(std::string_view name);  // exact
const std::string& encoding_default_face();
int encoding_default_size();  // half-points
int encoding_small_size();
// Sets the default (largest) and small text sizes in half-points; 0 keeps
// a size as it is.
void encoding_set_sizes(int default_size, int small_size);
// Per font with ranges: its number, pairs low-high, then 0.
const std::vector<std::vector<uint32_t>>& encoding_font_ranges();

// ---- symbols ----
// The earliest line naming the code point in that font.
const encoding_symbol* encoding_find_symbol(char32_t code, int font);
// The name index (decoding side).
std::optional<symbol_hit> encoding_lookup_name(std::string_view name);
// Bit (len - 1) is set when some indexed name of that length begins with b.
uint32_t encoding_name_lengths(uint8_t b);
const std::vector<encoding_symbol>& encoding_symbols();

// ---- multi-character entries and replacement pairs ----
const multi_char_entry* encoding_lookup_multi_char(std::string_view name);
// Bit (len - 1) is set when some multi-character name of that length
// (capped at 63) begins with b.
uint64_t encoding_multi_char_lengths(uint8_t b);
size_t encoding_multi_char_max_length();
const std::vector<replacement_pair>& encoding_replacement_pairs();

// ---- CJK ----
bool encoding_is_cjk(char32_t code);
// Two-byte code or 0; *mode_out gets the mode used.
unsigned encoding_unichar_to_dbcs(char32_t code, int font, int* mode_out = nullptr);
// The code point of a two-byte code in a mode; '?' when absent.
char32_t lxm_dbcs_to_unichar(unsigned code, int mode);
// The font number that loaded a mode's table, -1 when none.
int encoding_cjk_mode_font(int mode);
bool encoding_cjk_mode_loaded(int mode);
// The reading of a CJK character from the font's reading table.
std::optional<std::string> encoding_read_cjk_reading(char32_t code, const encoding_font* font,
                                                     unsigned* code_out = nullptr);
// The reading table record that holds a two-byte code under a charset; 0
// when the charset has no reading layout.
long encoding_reading_record(unsigned code, int charset);

}  // namespace lexmere::text
