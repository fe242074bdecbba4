/*
 * Gives the text tests their shared helpers: fixture paths, whole-file reads, hex dumps and their
 * inverse, and writers for a generated CJK code table and a DBF reading table. TextTest gives each
 * test its own temporary folder and collects the text layer's log lines in a static vector.
 * TearDown unhooks the sink, calls encoding_free and deletes the folder. load_standard_fonts
 * writes both generated tables into that folder, so it must run after SetUp. It then rebuilds the
 * encoding registry from a three-entry font list.
 */
#include "text_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "text/encoding_config.h"
#include "text/encoding_registry.h"
#include "text/text_log.h"

namespace lexmere {
void registerCoreModules();
}

namespace lexmere::text::testing {

// Static because the log sink set in SetUp is a lambda without captures and can reach the lines
// only through this member.
std::vector<std::string> TextTest::log_;

std::string fixture(const char* name) { return std::string(LEXMERE_FIXTURES) + "/text/" + name; }

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string hex(std::string_view bytes) {
  std::string out;
  // Two hex digits and the terminating NUL.
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", c);
    if (!out.empty()) out += ' ';
    out += buf;
  }
  return out;
}

std::string unhex(std::string_view h) {
  std::string out;
  // Reads two hex digits at a time and skips single spaces, so "41 80" and "4180" both give the
  // bytes 0x41 0x80.
  for (size_t i = 0; i < h.size();) {
    if (h[i] == ' ') {
      ++i;
      continue;
    }
    out += static_cast<char>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16));
    i += 2;
  }
  return out;
}

std::vector<uint16_t> test_cjk_codes() {
  // Indexed by code point minus 0x3000; entries outside the filled range stay 0.
  std::vector<uint16_t> t(52992, 0);
  // Entry i sits at index 0x1E00 + i; for i = 95 the code is row 0xB0 + 1 and column 0xA1 + 1, so
  // 0xB1A2.
  for (size_t i = 0; i < 7520; ++i) t[0x4E00 - 0x3000 + i] = static_cast<uint16_t>(((0xB0 + i / 94) << 8) | (0xA1 + i % 94));
  return t;
}

void write_cjk_table(const std::string& path, size_t bytes) {
  std::vector<uint16_t> t = test_cjk_codes();
  std::string data(bytes, '\0');
  // Each entry is stored as two little-endian bytes; the bound keeps both bytes inside a shorter
  // buffer, and any bytes past the table stay zero.
  for (size_t i = 0; i < t.size() && 2 * i + 1 < bytes; ++i) {
    data[2 * i] = static_cast<char>(t[i] & 0xFF);
    data[2 * i + 1] = static_cast<char>(t[i] >> 8);
  }
  std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

void write_reading_table(const std::string& path, int records, int first_len) {
  const int reading_len = 8;
  const int record_len = 1 + first_len + reading_len;
  // A 32-byte header, two 32-byte field descriptors and one terminator byte give 97.
  const int header_len = 32 + 2 * 32 + 1;
  std::string h(static_cast<size_t>(header_len), '\0');
  h[0] = 0x03;
  auto le16 = [&](size_t at, int v) {
    h[at] = static_cast<char>(v & 0xFF);
    h[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  // The record count is a 32-bit little-endian value split over two 16-bit halves at offsets 4 and
  // 6.
  le16(4, records & 0xFFFF);
  le16(6, records >> 16);
  le16(8, header_len);
  le16(10, record_len);
  auto field = [&](size_t at, const char* name, int len) {
    // At most 10 name characters plus a NUL fit the 11-byte name slot.
    std::snprintf(&h[at], 11, "%s", name);
    h[at + 11] = 'C';
    le16(at + 16, len);
  };
  field(32, "CODE", first_len);
  field(64, "READING", reading_len);
  h[static_cast<size_t>(header_len - 1)] = 0x0D;
  std::string data = h;
  for (int n = 1; n <= records; ++n) {
    // Each record starts with a blank flag byte; for first_len 2 and n 12 the record is " cc" plus
    // "r12" padded to 8 bytes, which is 11 bytes, equal to record_len.
    std::string rec = " " + std::string(static_cast<size_t>(first_len), 'c');
    std::string reading = "r" + std::to_string(n);
    reading.resize(reading_len, ' ');
    data += rec + reading;
  }
  data += '\x1A';
  std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

void TextTest::SetUp() {
  char tmpl[] = "/tmp/lxtextXXXXXX";
  // mkdtemp replaces the XXXXXX in tmpl in place, so dir_ takes the created name.
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  dir_ = tmpl;
  log_.clear();
  set_text_log_sink([](const std::string& m) { log_.push_back(m); });
}

void TextTest::TearDown() {
  // The sink is removed before the folder goes, so no later log line lands in this test's vector.
  set_text_log_sink(nullptr);
  encoding_free();
  std::filesystem::remove_all(dir_);
}

std::string TextTest::write(const std::string& name, std::string_view bytes) const {
  std::string path = temp(name);
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

bool TextTest::logged(std::string_view part) const {
  for (const std::string& m : log_)
    if (m.find(part) != std::string::npos) return true;
  return false;
}

void register_program_functions() {
  // A function-local static is initialised only once, so registerCoreModules runs once however
  // many tests call this.
  static const bool registered = [] {
    registerCoreModules();
    return true;
  }();
  (void)registered;
}

xb::Item font_entry(std::initializer_list<xb::Item> items) { return xb::Item::array(std::vector<xb::Item>(items)); }

void TextTest::load_standard_fonts() {
  // 52992 entries of two bytes each, so the whole table is written.
  write_cjk_table(temp("gb.tbl"), 52992 * 2);
  write_reading_table(temp("gb_reading.dbf"), 8000, 2);
  xb::Item slot = xb::makeArray({
      font_entry({xb::str(fixture("legacy.lst")), xb::str("Lexmere Legacy"), xb::str("Lexmere Legacy")}),
      font_entry({xb::str(fixture("ipa.lst")), xb::str("Lexmere IPA")}),
      font_entry({xb::num(1), xb::str(temp("gb.tbl")), xb::str("Lexmere Song"), xb::str(temp("gb_reading.dbf")),
                  xb::str("gb")}),
  });
  encoding_registry_rebuild(slot);
  // All three entries of the list must have become fonts.
  ASSERT_EQ(encoding_font_count(), 3u);
}

}  // namespace lexmere::text::testing
