/*
 * Helpers for the export procedure tests: fixed sample records with their expected UTF-8 texts,
 * creation of dBase tables through the runtime's RDD, binary file reading and writing, reading
 * back SQLite tables, running programs as child processes and an optional private ODBC setup for
 * the SQLite driver. ExportTest::SetUp must run before the table helpers. It registers the core
 * modules once per process, makes a fresh temporary folder, fills the CFG public array, resets the
 * work areas, installs the test host and rebuilds the encoding registry. TearDown undoes those
 * steps in reverse.
 */
#include "export_test_env.h"

#include <fcntl.h>
#include <glob.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "runtime/core/error.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/table_ops.h"
#include "runtime/rtl/dates.h"
#include "shell/cfg_slots.h"
#include "shell/native_block.h"
#include "text/encoding_config.h"
#include "text/encoding_registry.h"

namespace lexmere {
void registerCoreModules();
}

namespace lexmere::procs::test {
namespace {

// The CJK table of mode 1: only 中 (U+4E2D, D6D0) and 文 (U+6587, CEC4).
void write_cjk_table(const std::string& path) {
  // The table covers 52992 code points from U+3000, two bytes each. The index is 2 * (code -
  // 0x3000), and every unset entry stays zero.
  std::string data(52992 * 2, '\0');
  auto put = [&](char32_t code, unsigned dbcs) {
    size_t i = 2 * (code - 0x3000);
    // The low byte comes first, so 0xD6D0 is stored as D0 D6.
    data[i] = static_cast<char>(dbcs & 0xFF);
    data[i + 1] = static_cast<char>(dbcs >> 8);
  };
  put(0x4E2D, 0xD6D0);
  put(0x6587, 0xCEC4);
  std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

xb::Item date_of(const std::string& yyyymmdd) {
  // An empty string gives date 0; otherwise the YYYYMMDD text becomes a Julian day.
  return xb::Item::date(yyyymmdd.empty() ? 0 : xb::julianFromDtos(yyyymmdd));
}

}  // namespace

const std::vector<FixtureRecord>& fixture_records() {
  // Built once on first use and shared by every test. The fields are name, gloss, note, num, cnt,
  // when, flag and deleted. The second name holds an embedded NUL (length 3), and only the third
  // record is deleted. The fourth gloss uses D6D0 and CEC4, the two codes in the CJK table.
  static const std::vector<FixtureRecord> records = {
      {"it's", std::string(300, 'x'), "first line\r\nsecond line " + std::string(2000, 'n'), 3.25, 42, "20240102", true,
       false},
      {std::string("a\0b", 3), "^_~", "", -0.5, -7, "", false, false},
      {"\x80\xA0", "\\Bbold\\b and \\Iitalic\\i", "quote \" and comma ,", 0, 0, "19991231", true, true},
      {"trail   ", "\x01\xD6\xD0\xCE\xC4 end   ", std::string(1500, 'm'), 12345.67, 2147483647, "20000229", false,
       false},
  };
  return records;
}

const std::vector<Utf8Texts>& fixture_utf8() {
  // Row i gives the expected UTF-8 name, gloss and note of fixture_records()[i]. The trailing
  // blanks of "trail   " are absent, and the name holding a NUL appears as "a b".
  static const std::vector<Utf8Texts> texts = {
      {"it's", std::string(300, 'x'), fixture_records()[0].note},
      {"a b", "\u0302\u0331\u0303", ""},
      {"\u0410\u0430", "\\Bbold\\b and \\Iitalic\\i", "quote \" and comma ,"},
      {"trail", "\u4E2D\u6587 end", std::string(1500, 'm')},
  };
  return texts;
}

std::string fixture(const std::string& name) { return std::string(LEXMERE_FIXTURES) + "/procs/" + name; }

std::string unhex(std::string_view hex) {
  std::string out;
  // Reads two hex digits at a time with no separators, so "41B2" gives bytes 41 B2. An odd final
  // digit is ignored, and a pair starting with a non-hex character makes std::stoi throw.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

namespace {

std::string shown_cell(const std::string& cell) {
  std::string out;
  bool plain = true;
  // A cell is shown as text only if every byte is printable ASCII.
  for (unsigned char c : cell) plain = plain && c >= 0x20 && c < 0x7F;
  // Text longer than 60 characters is cut and its full length is appended.
  if (plain) return cell.size() > 60 ? cell.substr(0, 60) + "... (" + std::to_string(cell.size()) + " bytes)" : cell;
  char buf[4];
  // Other cells show at most their first 40 bytes as hex, then the total length; "\x01A" gives "01
  // 41 (2 bytes)". The four-byte buffer fits "XX " and its NUL.
  for (size_t i = 0; i < cell.size() && i < 40; ++i) {
    std::snprintf(buf, sizeof buf, "%02X ", static_cast<unsigned char>(cell[i]));
    out += buf;
  }
  return out + "(" + std::to_string(cell.size()) + " bytes)";
}

}  // namespace

void expect_rows(const Rows& actual, const Rows& expected, const std::string& what) {
  EXPECT_EQ(actual.size(), expected.size()) << what << ": number of rows";
  // Only the cells present in both tables are compared, so a size mismatch still reports content
  // differences. Each differing cell adds its own failure with 1-based row and column.
  for (size_t r = 0; r < actual.size() && r < expected.size(); ++r) {
    EXPECT_EQ(actual[r].size(), expected[r].size()) << what << ": cells of row " << r + 1;
    for (size_t c = 0; c < actual[r].size() && c < expected[r].size(); ++c)
      if (actual[r][c] != expected[r][c])
        ADD_FAILURE() << what << ": row " << r + 1 << " column " << c + 1 << "\n  actual:   " << shown_cell(actual[r][c])
                      << "\n  expected: " << shown_cell(expected[r][c]);
  }
}

std::string without_cr_before_lf(std::string text) {
  // Removes the CR of each CRLF pair; a lone CR stays.
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> out;
  size_t from = 0;
  // Consecutive separators give empty elements: "a,,b" gives {"a", "", "b"}. Empty input gives one
  // empty string.
  for (size_t at; (at = text.find(separator, from)) != std::string_view::npos; from = at + 1)
    out.emplace_back(text.substr(from, at - from));
  out.emplace_back(text.substr(from));
  return out;
}

xb::Item call(std::string_view name, std::vector<xb::Item> args, std::vector<xb::Item*> refs) {
  const xb::Function* f = xb::Registry::global().find(name);
  EXPECT_NE(f, nullptr) << name;
  // An unknown name is recorded as a failure and yields a default Item.
  if (!f) return {};
  // Gives each argument a reference slot, null meaning by value. Extra slots beyond the arguments
  // are dropped.
  refs.resize(args.size(), nullptr);
  return xb::callFunction(*f, args, refs);
}

xb::Item block(std::function<xb::Item(std::span<const xb::Item>)> body) {
  return shell::make_native_block(std::move(body));
}

bool use_private_sqlite_odbc() {
  // Worked out once per process; the first driver matching the multiarch pattern is used.
  static const bool available = [] {
    glob_t g;
    std::string driver;
    if (::glob("/usr/lib/*/odbc/libsqlite3odbc.so", 0, nullptr, &g) == 0 && g.gl_pathc > 0) driver = g.gl_pathv[0];
    ::globfree(&g);
    if (driver.empty()) return false;
    // One folder for the whole program: the driver manager may keep what it
    // read of the ini files.
    static std::string folder = [] {
      char tmpl[] = "/tmp/lexmere-odbc-XXXXXX";
      // mkdtemp fills in the XXXXXX in place. On failure the folder is empty and ODBC is reported
      // unavailable.
      return std::string(::mkdtemp(tmpl) ? tmpl : "");
    }();
    if (folder.empty()) return false;
    // Registered only once, since it runs inside the one-time initializer.
    std::atexit([] { std::filesystem::remove_all(folder); });
    // DontDLClose keeps the driver mapped after its last connection, so
    // that a sanitizer names it in the leak report (see tools/ci/lsan.supp).
    std::ofstream(folder + "/odbcinst.ini") << "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" << driver
                                            << "\nDontDLClose=1\n";
    // ODBCSYSINI points the driver manager at this odbcinst.ini and ODBCINI at the empty odbc.ini,
    // so only the SQLite3 driver entry written here is configured.
    std::ofstream(folder + "/odbc.ini") << "";
    ::setenv("ODBCSYSINI", folder.c_str(), 1);
    ::setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
    return true;
  }();
  return available;
}

void ExportTest::SetUp() {
  // SetUp runs for every test, but the registration runs once per process.
  static const bool once = [] {
    registerCoreModules();
    return true;
  }();
  (void)once;
  // Each test gets its own folder, which TearDown removes.
  char tmpl[] = "/tmp/lexmere-export-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  dir_ = tmpl;
  std::filesystem::create_directory(dir_ + "/logs");
  // The CFG array must exist, with kCfgSlots entries, before cfg_set stores the log path in it.
  xb::memvar::declarePublic("CFG")->value = xb::Item::array(static_cast<size_t>(shell::kCfgSlots));
  shell::cfg_set(shell::CFG_LOGPATH, xb::Item::string(dir_ + "/logs/"));
  // Whatever the previous test left open is closed, and area 1 is made current.
  xb::rdd::AreaTable::global().closeAll();
  xb::rdd::AreaTable::global().select(1);
  // The old host is kept so that TearDown can put it back.
  previous_host_ = xb::setHost(&host_);

  write_cjk_table(path("gb.tbl"));
  // The gb.tbl file must be written before the registry is rebuilt from this slot. The first entry
  // names the procs.lst fixture and a font; the second is mode 1 with the CJK table.
  xb::Item slot = xb::makeArray({
      xb::makeArray({xb::str(fixture("procs.lst")), xb::str("Test Sans"), xb::str("Test Sans")}),
      xb::makeArray({xb::num(1), xb::str(path("gb.tbl")), xb::str("Test Song"), xb::str(""), xb::str("gb")}),
  });
  text::encoding_registry_rebuild(slot);
}

void ExportTest::TearDown() {
  // Areas are closed while the test host is still installed, then the host, the encodings and the
  // folder are released.
  xb::rdd::AreaTable::global().closeAll();
  xb::setHost(previous_host_);
  text::encoding_free();
  std::filesystem::remove_all(dir_);
}

std::string ExportTest::make_table(const std::string& name, const std::vector<std::vector<xb::Item>>& structure,
                                   const std::vector<std::vector<xb::Item>>& records) {
  // Each structure row is {name, type, length, decimals}. Nil values in a record leave that field
  // as appended. The previously current area is selected again, so callers keep their selection.
  const std::string file = path(name);
  std::vector<xb::rdd::FieldSpec> specs;
  for (const auto& f : structure)
    specs.push_back({f[0].asString(), f[1].asString(), static_cast<int>(f[2].asInt()), static_cast<int>(f[3].asInt())});
  xb::rdd::AreaTable& t = xb::rdd::AreaTable::global();
  const int previous = t.current();
  EXPECT_TRUE(xb::rdd::createTable(file, specs, "LXMRDD", std::nullopt, ""));
  EXPECT_TRUE(xb::rdd::useArea(true, "LXMRDD", file, "", false, false));
  xb::rdd::WorkArea* area = t.currentArea();
  for (const auto& r : records) {
    EXPECT_TRUE(area->append(true));
    for (size_t i = 0; i < r.size(); ++i) {
      if (!r[i].isNil()) {
        // Field numbers are 1-based.
        EXPECT_TRUE(area->putValue(static_cast<int>(i + 1), r[i])) << name << " field " << i + 1;
      }
    }
  }
  t.close(t.current());
  t.select(previous);
  return file;
}

std::string ExportTest::make_fixture_table() {
  std::vector<std::vector<xb::Item>> records;
  for (const FixtureRecord& r : fixture_records())
    records.push_back({xb::str(r.name), xb::str(r.gloss), xb::str(r.note), xb::Item::number(r.num, 8, 2),
                       xb::num(r.cnt), date_of(r.when), xb::lgc(r.flag)});
  std::string file = make_table("words.dbf",
                                {{xb::str("NAME"), xb::str("C"), xb::num(12), xb::num(0)},
                                 {xb::str("GLOSS"), xb::str("V"), xb::num(6), xb::num(0)},
                                 {xb::str("NOTE"), xb::str("M"), xb::num(10), xb::num(0)},
                                 {xb::str("NUM"), xb::str("N"), xb::num(8), xb::num(2)},
                                 {xb::str("CNT"), xb::str("I"), xb::num(4), xb::num(0)},
                                 {xb::str("WHEN"), xb::str("D"), xb::num(8), xb::num(0)},
                                 {xb::str("FLAG"), xb::str("L"), xb::num(1), xb::num(0)}},
                                records);
  // The deleted marks.
  xb::rdd::AreaTable& t = xb::rdd::AreaTable::global();
  // Deletion marks are set in a second pass. Record i + 1 is deleted when
  // fixture_records()[i].deleted is set.
  const int previous = t.current();
  EXPECT_TRUE(xb::rdd::useArea(true, "LXMRDD", file, "", false, false));
  for (size_t i = 0; i < fixture_records().size(); ++i) {
    if (!fixture_records()[i].deleted) continue;
    t.currentArea()->goTo(static_cast<uint32_t>(i + 1));
    t.currentArea()->deleteRec();
  }
  t.close(t.current());
  t.select(previous);
  return file;
}

std::string ExportTest::read_file(const std::string& file) const {
  // A missing file reads as an empty string.
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void ExportTest::write_file(const std::string& file, std::string_view bytes) const {
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Rows ExportTest::sqlite_rows(const std::string& database, const std::string& table) const {
  Rows rows;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << database;
  // Rows come back in insertion order; the table name is wrapped in double quotes.
  std::string sql = "SELECT * FROM \"" + table + "\" ORDER BY rowid";
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      Row row;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        // Each column is read as text, and SQL NULL becomes kNull.
        row.push_back(t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(st, i)))
                        : kNull);
      }
      rows.push_back(row);
    }
  } else {
    // A failed prepare leaves the rows empty.
    ADD_FAILURE() << sqlite3_errmsg(db);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

std::string ExportTest::run(const std::vector<std::string>& argv, int* status, const std::string& stdin_file) const {
  int out[2];
  // If the pipe fails, an empty string comes back and *status is left untouched.
  if (::pipe(out) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    // If the file cannot be opened, the child keeps the inherited stdin. Standard error is never
    // captured.
    if (!stdin_file.empty()) {
      int in = ::open(stdin_file.c_str(), O_RDONLY);
      if (in >= 0) ::dup2(in, 0);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buf[65536];
  // Output is read to end of file before waitpid, so a child that fills the pipe is never blocked.
  // The end of file comes only because both processes closed their copies of the write end.
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int st = 0;
  ::waitpid(pid, &st, 0);
  *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return text;
}

}  // namespace lexmere::procs::test
