// What the export tests share: the system's functions registered once, a
// private folder per test (with its log folder), a scripted host that
// records the messages shown, the test fonts (font 0 from procs.lst, a CJK
// font of mode 1), the fixture table with every field type and awkward
// values, and the independent readers of the exported files.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/host.h"
#include "runtime/core/item.h"

namespace lexmere::procs::test {

// A row of values as a reader gives them, each as text; kNull for NULL.
using Row = std::vector<std::string>;
using Rows = std::vector<Row>;
inline const std::string kNull = "<null>";

// The fixture table's records, as stored (internal text).
struct FixtureRecord {
  std::string name;   // C 12
  std::string gloss;  // V
  std::string note;   // M
  double num;         // N 8.2
  long cnt;           // I 4
  std::string when;   // D as yyyymmdd, "" for the empty date
  bool flag;          // L
  bool deleted;
};
const std::vector<FixtureRecord>& fixture_records();

// The texts of the fixture records as UTF-8, after the export's text
// pipeline (trailing blanks gone, NUL made a blank, marks decoded to the
// combining characters of procs.lst, style codes kept).
struct Utf8Texts {
  std::string name, gloss, note;
};
const std::vector<Utf8Texts>& fixture_utf8();

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Creates the fixture table words.dbf (with its heap and memo file) in the
  // test's folder; returns its path.
  std::string make_fixture_table();
  // A table of the given structure {name, type, len, dec} and records (one
  // item per field) made with the system's driver.
  std::string make_table(const std::string& name, const std::vector<std::vector<xb::Item>>& structure,
                         const std::vector<std::vector<xb::Item>>& records);
  std::string read_file(const std::string& path) const;
  void write_file(const std::string& path, std::string_view bytes) const;

  // Every row of a SQLite table in rowid order, the columns as
  // sqlite3_column_text gives them.
  Rows sqlite_rows(const std::string& database, const std::string& table) const;
  // Runs a command (an argument vector, no shell); its standard output, and
  // the exit status in *status.
  std::string run(const std::vector<std::string>& argv, int* status, const std::string& stdin_file = {}) const;

  // The messages the scripted host was shown.
  const std::vector<xb::ScriptedHost::Shown>& shown() const { return host_.shown; }

  std::string dir_;
  xb::ScriptedHost host_;

 private:
  xb::Host* previous_host_ = nullptr;
};

// Compares rows cell by cell and reports only the cells that differ (as
// hexadecimal when they hold bytes that do not print).
void expect_rows(const Rows& actual, const Rows& expected, const std::string& what);
// Every CR before an LF dropped (the marked-up text gives it no meaning).
std::string without_cr_before_lf(std::string text);

// Calls a registered function as an expression would; refs[i] non-null
// passes argument i by reference.
xb::Item call(std::string_view name, std::vector<xb::Item> args, std::vector<xb::Item*> refs = {});
// A code block whose body is C++.
xb::Item block(std::function<xb::Item(std::span<const xb::Item>)> body);

// Registers Debian's SQLite ODBC driver as "SQLite3" in a private
// odbcinst.ini (ODBCSYSINI pointing at a folder of this test program);
// false when the driver is not installed.
bool use_private_sqlite_odbc();

std::string fixture(const std::string& name);  // tests/fixtures/procs/<name>
std::string unhex(std::string_view hex);
// Splits at a separator (every piece, empty ones too).
std::vector<std::string> split(std::string_view text, char separator);

}  // namespace lexmere::procs::test
