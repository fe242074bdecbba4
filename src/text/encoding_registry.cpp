/*
 * Holds the process-wide font and encoding registry, rebuilds it from configuration font entries,
 * and answers lookups on it. encoding_load_fonts clears everything, registers each entry as a
 * font, loads its .lst or CJK table into the shared state, and ends with encoding_rehash, which
 * builds the font-0 code table and the name index from the symbol records. The query functions
 * read the fonts vector, where a font's position is its number, and the sorted symbol list.
 * encoding_find_symbol gets its fast font-0 path only after encoding_rehash has run; after
 * encoding_sort_symbols it falls back to a binary search until the next rehash.
 */
#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

#include <glib.h>

#include "text/encoding_registry.h"
#include "text/encoding_state.h"
#include "text/text_log.h"

namespace lexmere::text {

// The single registry instance that encoding_state() returns to every loader and query.
EncodingState g_encoding_state;

// Resets the CJK modes as well, so their font numbers go back to -1; the sizes and the default
// face are left alone.
void EncodingState::clear_tables() {
  fonts.clear();
  ranges.clear();
  symbols.clear();
  font0_first.clear();
  names.clear();
  name_lengths.fill(0);
  single_names.fill(symbol_hit{});
  multi.clear();
  multi_index.clear();
  multi_lengths.fill(0);
  multi_max = 0;
  pairs.clear();
  for (CjkMode& m : cjk) m = CjkMode{};
}

// The sort is stable, so records with the same font and code keep their line order and lower_bound
// in encoding_find_symbol finds the earliest line. The font-0 index is cleared first because it
// holds positions that the sort makes stale.
void encoding_sort_symbols() {
  encoding_state().font0_first.clear();  // rebuilt by encoding_rehash()
  std::vector<encoding_symbol>& s = encoding_state().symbols;
  std::stable_sort(s.begin(), s.end(), [](const encoding_symbol& a, const encoding_symbol& b) {
    return a.font != b.font ? a.font < b.font : a.code < b.code;
  });
}

namespace {

// Matches ".lst", ".LST" or any other case of the extension.
bool ends_with_lst(std::string_view path) {
  if (path.size() < 4) return false;
  return g_ascii_strncasecmp(path.data() + path.size() - 4, ".lst", 4) == 0;
}

// Directories and other non-regular paths count as missing.
bool file_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "[41-5A|370-3FF": hexadecimal pairs low-high separated by "|".
std::vector<uint32_t> parse_ranges(int font, std::string_view text) {
  // The list starts with the font number. For font 2 and "[41-5A|370-3FF" the result is {2, 0x41,
  // 0x5A, 0x370, 0x3FF, 0}.
  std::vector<uint32_t> list{static_cast<uint32_t>(font)};
  size_t i = text.find('[');
  // Text without "[" has no ranges at all.
  if (i == std::string_view::npos) return {};
  ++i;
  auto hex = [&](uint32_t& out) {
    size_t start = i;
    uint32_t v = 0;
    // Reads at most eight hex digits per number; true only if at least one digit was read.
    while (i < text.size() && g_ascii_isxdigit(text[i]) && i - start < 8) {
      v = v * 16 + static_cast<uint32_t>(g_ascii_xdigit_value(text[i]));
      ++i;
    }
    out = v;
    return i > start;
  };
  while (i < text.size()) {
    uint32_t lo = 0, hi = 0;
    // A malformed pair ends parsing, and the pairs read before it are kept.
    if (!hex(lo) || i >= text.size() || text[i] != '-') break;
    ++i;
    if (!hex(hi)) break;
    list.push_back(lo);
    list.push_back(hi);
    if (i >= text.size() || text[i] != '|') break;
    ++i;
  }
  // Only the font number is in the list, so no pair parsed and the font gets no ranges.
  if (list.size() < 3) return {};
  list.push_back(0);
  return list;
}

}  // namespace

// Unlike clear_tables, this also empties the default face; the sizes still stay.
void encoding_free() {
  EncodingState& st = encoding_state();
  st.clear_tables();
  st.default_face.clear();
}

// A repeated name with the same charset returns the earlier index, so that font's table and ranges
// are loaded under the first number. The same name with another charset gets a new font.
int encoding_register_font(std::string_view name, int mode, int charset, std::string_view reading_file,
                           std::string_view encoding_file, bool external) {
  EncodingState& st = encoding_state();
  for (size_t i = 0; i < st.fonts.size(); ++i)
    if (st.fonts[i].name == name && st.fonts[i].charset == charset) return static_cast<int>(i);
  encoding_font f;
  f.name = std::string(name);
  f.mode = mode;
  f.charset = charset;
  f.reading_file = std::string(reading_file);
  f.encoding_file = std::string(encoding_file);
  f.external = external;
  st.fonts.push_back(std::move(f));
  return static_cast<int>(st.fonts.size() - 1);
}

void encoding_load_fonts(int default_size, int small_size, std::string_view default_face,
                         const std::vector<winfont_entry>& entries) {
  EncodingState& st = encoding_state();
  // Copied before encoding_free because default_face may refer to the registry's own face, which
  // encoding_free empties.
  std::string face(default_face);  // may alias the registry's own face
  encoding_free();
  encoding_set_sizes(default_size, small_size);
  st.default_face = std::move(face);

  for (const winfont_entry& e : entries) {
    // A .lst table marks a symbol font, registered with mode 0. Any other table file is taken as a
    // CJK table in the entry's mode.
    if (ends_with_lst(e.table_file)) {
      if (!file_exists(e.table_file)) {
        text_log(e.table_file + " not found!");
        continue;
      }
      int n = encoding_register_font(e.face, 0, e.charset, "", e.table_file, e.external);
      // The return value is -1 when the file cannot be read, a positive number for the first bad
      // line, and 0 when the file loads cleanly.
      int r = encoding_load_lst(e.table_file, e.external, n);
      if (r == -1)
        text_log("Could not open encoding file " + e.table_file);
      else if (r > 0)
        text_log(e.table_file + ": error in line " + std::to_string(r));
      if (!e.ranges.empty()) {
        std::vector<uint32_t> list = parse_ranges(n, e.ranges);
        if (!list.empty()) st.ranges.push_back(std::move(list));
      }
    } else {
      int n = encoding_register_font(e.face, e.mode, e.charset, e.reading_file, e.table_file, e.external);
      encoding_load_cjk_table(e.table_file, n, e.mode);
    }
  }
  // Runs once after every table is in, so the indexes see all fonts' symbols.
  encoding_rehash();
}

void encoding_rehash() {
  EncodingState& st = encoding_state();
  st.font0_first.clear();
  st.font0_first.resize(0x100);
  // Walking backwards means the record with the lowest position is written last, so each code
  // point keeps font 0's earliest line. Entries store position + 1 so that 0 means none.
  for (size_t i = st.symbols.size(); i-- > 0;) {
    if (st.symbols[i].font != 0) continue;
    const uint16_t code = st.symbols[i].code;
    std::unique_ptr<Font0Block>& block = st.font0_first[code >> 8];
    if (!block) block = std::make_unique<Font0Block>();
    (*block)[code & 0xFF] = static_cast<uint32_t>(i + 1);
  }
  st.names.clear();
  st.name_lengths.fill(0);
  st.single_names.fill(symbol_hit{});
  for (const encoding_symbol& s : st.symbols) {
    if (!s.indexed || s.name.empty()) continue;
    // The first indexed record with a name wins. A later one with the same name is logged and
    // skipped, and adds no length bit.
    auto [it, inserted] = st.names.try_emplace(s.name, symbol_hit{s.code, s.font});
    if (!inserted) {
      text_log("Internal error: sym " + s.name + " font " + std::to_string(s.font) + " should not be hashed");
      continue;
    }
    // For the name "ab", bit 1 of the entry for 'a' is set; the 24-byte name limit keeps the shift
    // inside 32 bits.
    st.name_lengths[static_cast<uint8_t>(s.name[0])] |= 1u << (s.name.size() - 1);
    if (s.name.size() == 1) st.single_names[static_cast<uint8_t>(s.name[0])] = symbol_hit{s.code, s.font};
  }
}

// ---- queries ----

size_t encoding_font_count() { return encoding_state().fonts.size(); }

const encoding_font* encoding_font_get(int n) {
  const auto& f = encoding_state().fonts;
  // Negative or too-large numbers give nullptr.
  return n >= 0 && static_cast<size_t>(n) < f.size() ? &f[static_cast<size_t>(n)] : nullptr;
}

// Out-of-range numbers report charset 0.
int encoding_font_charset(int n) {
  const encoding_font* f = encoding_font_get(n);
  return f ? f->charset : 0;
}

int encoding_font_mode(int n, int def) {
  const encoding_font* f = encoding_font_get(n);
  return f ? f->mode : def;
}

std::optional<std::string> encoding_font_name(int n, bool text_mode) {
  const EncodingState& st = encoding_state();
  if (text_mode || st.fonts.empty()) return st.default_face;
  const encoding_font* f = encoding_font_get(n);
  if (!f) return std::nullopt;
  return f->name;
}

// Each finder returns the first font in configuration order that matches.
const encoding_font* encoding_find_font_by_mode(int mode) {
  for (const encoding_font& f : encoding_state().fonts)
    if (f.mode == mode) return &f;
  return nullptr;
}

const encoding_font* encoding_find_font_by_charset(int charset) {
  for (const encoding_font& f : encoding_state().fonts)
    if (f.charset == charset) return &f;
  return nullptr;
}

const encoding_font* encoding_find_font_by_name(std::string_view name) {
  for (const encoding_font& f : encoding_state().fonts)
    if (f.name.size() == name.size() && g_ascii_strncasecmp(f.name.data(), name.data(), name.size()) == 0)
      return &f;
  return nullptr;
}

const encoding_font* encoding_find_font(std::string_view name, int charset) {
  for (const encoding_font& f : encoding_state().fonts)
    if (f.charset == charset && f.name.size() == name.size() &&
        g_ascii_strncasecmp(f.name.data(), name.data(), name.size()) == 0)
      return &f;
  return nullptr;
}

int encoding_font_index(const encoding_font* font) {
  const auto& f = encoding_state().fonts;
  // nullptr or a pointer outside the fonts vector also gives 0, the same result as font 0.
  if (!font || f.empty() || font < f.data() || font >= f.data() + f.size()) return 0;
  return static_cast<int>(font - f.data());
}

int encoding_font_index_by_mode(int mode) { return encoding_font_index(encoding_find_font_by_mode(mode)); }

// Compared case-sensitively, unlike encoding_find_font_by_name; an unknown name gives 0.
int encoding_font_index_by_name(std::string_view name) {
  const auto& f = encoding_state().fonts;
  for (size_t i = 0; i < f.size(); ++i)
    if (f[i].name == name) return static_cast<int>(i);
  return 0;
}

const std::string& encoding_default_face() { return encoding_state().default_face; }
int encoding_default_size() { return encoding_state().default_size; }
int encoding_small_size() { return encoding_state().small_size; }

void encoding_set_sizes(int default_size, int small_size) {
  EncodingState& st = encoding_state();
  // A size of 0 leaves that size as it is.
  if (default_size) st.default_size = default_size;
  if (small_size) st.small_size = small_size;
}
const std::vector<std::vector<uint32_t>>& encoding_font_ranges() { return encoding_state().ranges; }

// ---- symbols ----

const encoding_symbol* encoding_find_symbol(char32_t code, int font) {
  // Only BMP code points and fonts 0-255 can match, since records store a 16-bit code and an 8-bit
  // font.
  if (code > 0xFFFF || font < 0 || font > 255) return nullptr;
  const EncodingState& st = encoding_state();
  const auto& s = st.symbols;
  // The direct table exists only after encoding_rehash, so font 0 otherwise uses the binary search
  // below.
  if (font == 0 && !st.font0_first.empty()) {
    const std::unique_ptr<Font0Block>& block = st.font0_first[code >> 8];
    const uint32_t i = block ? (*block)[code & 0xFF] : 0;
    return i ? &s[i - 1] : nullptr;
  }
  // The comparator mirrors encoding_sort_symbols, so lower_bound lands on the earliest line with
  // that font and code.
  auto it = std::lower_bound(s.begin(), s.end(), std::pair<int, char32_t>(font, code),
                             [](const encoding_symbol& r, const std::pair<int, char32_t>& k) {
                               return r.font != k.first ? r.font < k.first : r.code < k.second;
                             });
  if (it == s.end() || it->font != font || it->code != code) return nullptr;
  return &*it;
}

std::optional<symbol_hit> encoding_lookup_name(std::string_view name) {
  const EncodingState& st = encoding_state();
  auto it = st.names.find(name);
  if (it == st.names.end()) return std::nullopt;
  return it->second;
}

uint32_t encoding_name_lengths(uint8_t b) { return encoding_state().name_lengths[b]; }

const std::vector<encoding_symbol>& encoding_symbols() { return encoding_state().symbols; }

const multi_char_entry* encoding_lookup_multi_char(std::string_view name) {
  const EncodingState& st = encoding_state();
  // multi_index holds positions into multi.
  auto it = st.multi_index.find(name);
  return it == st.multi_index.end() ? nullptr : &st.multi[it->second];
}

uint64_t encoding_multi_char_lengths(uint8_t b) { return encoding_state().multi_lengths[b]; }
size_t encoding_multi_char_max_length() { return encoding_state().multi_max; }
const std::vector<replacement_pair>& encoding_replacement_pairs() { return encoding_state().pairs; }

}  // namespace lexmere::text
