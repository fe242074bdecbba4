// CJK tables (.tbl), two-byte code look-ups and the reading tables of CJK
// fonts (formats in encoding_registry.h).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "text/encoding_registry.h"
#include "text/encoding_state.h"
#include "text/text_log.h"

namespace lexmere::text {
namespace {

// Each entry is a little-endian 16-bit code, so a table file needs at least this many bytes.
constexpr size_t kCjkTableBytes = kCjkTableEntries * 2;

std::string hex_code(unsigned code) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", code & 0xFFFFu);
  return buf;
}

unsigned read_le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
// The top byte is widened before the 24-bit shift, because an int could not hold the result.
unsigned long read_le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned long>(p[3]) << 24);
}

}  // namespace

// Every failure logs and returns before the mode's arrays are touched, so a table loaded earlier
// stays in place. Bytes past the table are ignored. table maps the offset from kCjkTableBase to a
// two-byte code, and reverse maps a code back to that offset.
void encoding_load_cjk_table(const std::string& path, int font, int mode) {
  if (mode < 0 || mode >= kCjkModes) {
    text_log(path + ": CJK mode " + std::to_string(mode) + " is not 0-7");
    return;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    text_log(std::string("encoding_load_cjk_table: ") + path + ": " + std::strerror(errno));
    return;
  }
  std::vector<unsigned char> bytes(kCjkTableBytes);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) {
    text_log(std::string("encoding_load_cjk_table: ") + path + ": " + std::strerror(errno));
    return;
  }
  // A short file sets eof and fail, not bad, so it is caught here by the byte count.
  if (static_cast<size_t>(in.gcount()) < kCjkTableBytes) {
    text_log(path + ": could not read proper byte count " + std::to_string(kCjkTableBytes));
    return;
  }
  CjkMode& m = encoding_state().cjk[static_cast<size_t>(mode)];
  m.table.assign(kCjkTableEntries, 0);
  m.reverse.assign(0x10000, 0);
  for (size_t i = 0; i < kCjkTableEntries; ++i) {
    uint16_t code = static_cast<uint16_t>(read_le16(&bytes[i * 2]));
    m.table[i] = code;
    // reverse stores index+1 so that 0 means unmapped; when codes repeat, the lowest index wins.
    if (code != 0 && m.reverse[code] == 0) m.reverse[code] = static_cast<uint16_t>(i + 1);
  }
  m.font = font;
}

bool encoding_is_cjk(char32_t c) {
  return (c >= 0x3000 && c <= 0xA4FF) || (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE10 && c <= 0xFE1F) || (c >= 0xFE30 && c <= 0xFE6F) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}

int encoding_cjk_mode_font(int mode) {
  if (mode < 0 || mode >= kCjkModes) return -1;
  return encoding_state().cjk[static_cast<size_t>(mode)].font;
}

// A table is assigned only after a full read, so a nonempty table means the mode is loaded.
bool encoding_cjk_mode_loaded(int mode) {
  return mode >= 0 && mode < kCjkModes && !encoding_state().cjk[static_cast<size_t>(mode)].table.empty();
}

// Uses the first mode whose font matches, or mode 1 when none does, and reports the mode chosen
// through mode_out.
unsigned encoding_unichar_to_dbcs(char32_t code, int font, int* mode_out) {
  if (!encoding_is_cjk(code)) return 0;
  const EncodingState& st = encoding_state();
  int mode = 1;
  for (int m = 0; m < kCjkModes; ++m)
    if (st.cjk[static_cast<size_t>(m)].font == font) {
      mode = m;
      break;
    }
  if (mode_out) *mode_out = mode;
  const CjkMode& m = st.cjk[static_cast<size_t>(mode)];
  // The table ends at U+FEFF: the fullwidth forms above it have no code.
  if (m.table.empty() || code - kCjkTableBase >= kCjkTableEntries) return 0;
  unsigned dbcs = m.table[code - kCjkTableBase];
  // A table entry of 0 or 0x3F ('?') both mean the character has no code.
  return dbcs == 0 || dbcs == 0x3F ? 0 : dbcs;
}

// Inverts the table through reverse. An unloaded mode, a code above 0xFFFF or an unmapped code
// logs and gives '?'.
char32_t lxm_dbcs_to_unichar(unsigned code, int mode) {
  if (!encoding_cjk_mode_loaded(mode)) {
    text_log("lxm_dbcs_to_unichar: table for mode " + std::to_string(mode) + " not loaded");
    return U'?';
  }
  const CjkMode& m = encoding_state().cjk[static_cast<size_t>(mode)];
  unsigned i = code <= 0xFFFF ? m.reverse[code] : 0;
  if (i == 0) {
    text_log(std::string("lxm_dbcs_to_unichar: ") + hex_code(code) + " not found");
    return U'?';
  }
  return kCjkTableBase + (i - 1);
}

// Turns a two-byte code into a 1-based record number by the charset's layout. Each of these gives
// 1: 0xA1A1 for charsets 128 and 134, 0x8141 for 129 (129*190 + 65 - 24574), and 0xA140 for 136.
// Other charsets give 0.
long encoding_reading_record(unsigned code, int charset) {
  const long h = (code >> 8) & 0xFF, l = code & 0xFF;
  switch (charset) {
    case 128:
    case 134:
      return (h - 161) * 94 + l - 160;
    case 129:
      return h * 190 + l - 24574;
    case 136:
      return (h - 161) * 157 + l - 97 + (l <= 0x7E ? 34 : 0);
    default:
      return 0;
  }
}

// The 50-byte header gives the record count, the header length, the record length and the first
// field's length. The reading is the record's bytes after that field and one more byte, returned
// unstripped. code_out receives the two-byte code even when it is 0.
std::optional<std::string> encoding_read_cjk_reading(char32_t code, const encoding_font* font, unsigned* code_out) {
  if (!font || !encoding_is_cjk(code)) return std::nullopt;
  unsigned dbcs = encoding_unichar_to_dbcs(code, encoding_font_index(font));
  if (code_out) *code_out = dbcs;
  if (dbcs == 0) return std::nullopt;
  long record = encoding_reading_record(dbcs, font->charset);
  if (record <= 0) return std::nullopt;

  auto fail = [&]() -> std::optional<std::string> {
    text_log("Could not read hieroglyph reading from " + font->reading_file);
    return std::nullopt;
  };
  std::ifstream in(font->reading_file, std::ios::binary);
  unsigned char head[50];
  if (!in || !in.read(reinterpret_cast<char*>(head), sizeof head)) return fail();
  const unsigned long count = read_le32(head + 4);
  const unsigned header_len = read_le16(head + 8);
  const unsigned record_len = read_le16(head + 10);
  const unsigned first_len = read_le16(head + 48);
  // A record number beyond the table, or a first field that leaves no room
  // for the reading, would read another record's bytes or past the end.
  if (static_cast<unsigned long>(record) > count || first_len + 1 > record_len) return fail();
  // For example, record 3 with header length 100, record length 20 and first field 5 starts at 100
  // + 40 + 6 = 146 and is 14 bytes long.
  const std::streamoff at = static_cast<std::streamoff>(header_len) +
                            static_cast<std::streamoff>(record_len) * (record - 1) + first_len + 1;
  std::string reading(record_len - first_len - 1, '\0');
  in.seekg(at);
  if (!in || !in.read(reading.data(), static_cast<std::streamsize>(reading.size()))) return fail();
  return reading;
}

}  // namespace lexmere::text
