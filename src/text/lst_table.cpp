// Loading a .lst conversion table (the format is described in
// encoding_registry.h).
#include <cerrno>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

#include <glib.h>

#include "text/encoding_registry.h"
#include "text/encoding_state.h"
#include "text/text_log.h"

namespace lexmere::text {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// The value of a symbol line, or nullopt when the value is not a number
// (a multi-character entry). 0 stands for a zero or unusable code point.
std::optional<uint32_t> symbol_value(std::string_view v) {
  // A "U+" value reads at most four hex digits and stops at the first non-hex byte, so "U+1F600"
  // gives 0x1F60 and a bare "U+" gives 0. A decimal value past 0xFFFF also gives 0.
  if (v.size() >= 2 && (v[0] == 'U' || v[0] == 'u') && v[1] == '+') {
    uint32_t code = 0;
    for (size_t i = 2; i < v.size() && i < 6 && g_ascii_isxdigit(v[i]); ++i)
      code = code * 16 + static_cast<uint32_t>(g_ascii_xdigit_value(v[i]));
    return code;
  }
  if (!v.empty() && g_ascii_isdigit(v[0])) {
    uint32_t code = 0;
    for (size_t i = 0; i < v.size() && g_ascii_isdigit(v[i]); ++i) {
      code = code * 10 + static_cast<uint32_t>(v[i] - '0');
      if (code > 0xFFFF) return 0;
    }
    return code;
  }
  return std::nullopt;
}

}  // namespace

// Returns -1 when the file cannot be opened or read, and otherwise 0 or the number of the first
// bad line; later bad lines are only logged.
int encoding_load_lst(const std::string& path, bool external, int font) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    text_log(path + ": " + std::strerror(errno));
    return -1;
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) {
    text_log(path + ": " + std::strerror(errno));
    return -1;
  }
  const std::string data = buf.str();
  EncodingState& st = encoding_state();
  const uint8_t font_byte = static_cast<uint8_t>(font);
  int first_error = 0;
  unsigned line_no = 1;
  auto error = [&](unsigned n) {
    text_log(path + ": error in line " + std::to_string(n));
    if (!first_error) first_error = static_cast<int>(n);
  };

  size_t pos = 0;
  while (pos < data.size()) {
    size_t eol = data.find_first_of("\r\n", pos);
    if (eol == std::string::npos) eol = data.size();
    std::string_view line(data.data() + pos, eol - pos);
    const unsigned this_line = line_no;
    // Step past the line end; only LF counts as a new line number.
    pos = eol;
    if (pos < data.size() && data[pos] == '\r') ++pos;
    if (pos < data.size() && data[pos] == '\n') {
      ++pos;
      ++line_no;
    }
    if (line.empty()) continue;

    // Such a line is a comment unless it holds "=="; then, for a non-external table, "* ae == x"
    // adds the replacement pair ("ae", "x").
    if (line[0] == '*' || line[0] == '\x1A') {
      size_t eq = line.find("==");
      if (!external && eq != std::string_view::npos)
        st.pairs.push_back({std::string(trim_blanks(line.substr(1, eq - 1))),
                            std::string(trim_blanks(line.substr(eq + 2)))});
      continue;
    }

    size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    std::string name;
    // Since a line starting with '*' is a comment, "{U+002A}" stands for a leading '*' in a name.
    if (line.substr(i, 8) == "{U+002A}") {
      name = "*";
      i += 8;
    }
    while (i < line.size() && !is_blank(line[i]) && line[i] != '=') name += line[i++];
    while (i < line.size() && (is_blank(line[i]) || line[i] == '=')) ++i;
    std::string_view value = line.substr(i);
    if (name.empty()) {
      if (trim_blanks(line).empty()) continue;  // a line of blanks only
      error(this_line);
      continue;
    }

    if (std::optional<uint32_t> code = symbol_value(value)) {
      // Zero and unusable codes both arrive here as 0 and are errors, as are names longer than
      // kSymbolNameMax.
      if (*code == 0 || name.size() > kSymbolNameMax) {
        error(this_line);
        continue;
      }
      encoding_symbol sym;
      sym.font = font_byte;
      sym.code = static_cast<uint16_t>(*code);
      sym.name = name;
      // The first definition of a name keeps the index. A repeated name is stored unindexed, and
      // an external table indexes nothing.
      if (!external && !st.names.contains(std::string_view(name))) {
        st.names.emplace(name, symbol_hit{sym.code, font});
        sym.indexed = true;
      }
      st.symbols.push_back(std::move(sym));
      continue;
    }

    // Only the value up to its first blank becomes the expansion.
    size_t end = 0;
    while (end < value.size() && !is_blank(value[end])) ++end;
    multi_char_entry entry{font, name, std::string(value.substr(0, end))};
    // A repeated multi-character name points at its latest entry, so later lines override earlier
    // ones, unlike symbol names.
    auto [it, inserted] = st.multi_index.try_emplace(entry.name, st.multi.size());
    if (!inserted) it->second = st.multi.size();
    // Bit L-1 of the first byte's mask marks a name of length L. Longer names get no bit, and the
    // decoder tries only marked lengths.
    if (name.size() <= kMultiCharNameMax) {
      st.multi_lengths[static_cast<uint8_t>(name[0])] |= uint64_t{1} << (name.size() - 1);
      st.multi_max = std::max(st.multi_max, name.size());
    }
    st.multi.push_back(std::move(entry));
  }
  encoding_sort_symbols();
  return first_error;
}

}  // namespace lexmere::text
