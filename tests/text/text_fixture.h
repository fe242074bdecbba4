// Shared set-up of the text tests: a private temporary folder, the project's
// own conversion tables, a generated CJK table and reading table, and the
// log lines the text layer writes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::text::testing {

std::string fixture(const char* name);  // tests/fixtures/text/<name>
std::string read_file(const std::string& path);  // "" when missing
std::string hex(std::string_view bytes);   // "41 80 1D"
std::string unhex(std::string_view hex);   // "41 80 1D" -> bytes

// The CJK table the tests use: U+4E00 + i has the code (0xB0 + i / 94,
// 0xA1 + i % 94) for i < 7520.
std::vector<uint16_t> test_cjk_codes();
void write_cjk_table(const std::string& path, size_t bytes);
// A reading table (DBF layout) whose record n holds "r<n>" after a first
// field of first_len bytes.
void write_reading_table(const std::string& path, int records, int first_len);

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string temp(const std::string& name) const { return dir_ + "/" + name; }
  // Writes a file into the temporary folder; returns its path.
  std::string write(const std::string& name, std::string_view bytes) const;
  // Loads fonts 0 legacy.lst, 1 ipa.lst and 2 a GB CJK font of mode 1 with
  // its reading table.
  void load_standard_fonts();
  bool logged(std::string_view part) const;

  static std::vector<std::string> log_;

 private:
  std::string dir_;
};

xb::Item font_entry(std::initializer_list<xb::Item> items);

// The run time's functions as the program registers them, once per test
// program.
void register_program_functions();

}  // namespace lexmere::text::testing
