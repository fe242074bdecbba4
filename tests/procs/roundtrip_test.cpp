// The fixture table exported every way and read back by a reader that is not
// ours: the SQL script by the sqlite3 shell (and PostgreSQL's psql where it
// is installed), the SQLite database by the SQLite library, the UTF-8
// delimited text by Python's csv module, the plain DBF by dbfread, and the
// ODBC copy through Debian's SQLite ODBC driver. Every value must come back.
#include <glob.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "export_test_env.h"
#include "procs/export_functions.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/table_ops.h"

namespace lexmere::procs::test {
namespace {

constexpr const char* kPython = "/usr/bin/python3";  // Debian's, with python3-dbfread

std::string first_match(const std::string& pattern) {
  glob_t g;
  std::string found;
  if (::glob(pattern.c_str(), 0, nullptr, &g) == 0 && g.gl_pathc > 0) found = g.gl_pathv[0];
  ::globfree(&g);
  return found;
}

// The rows SQLite gives back for the fixture, whatever way they went in.
Rows expected_sqlite_rows() {
  const char* nums[] = {"3.25", "-0.5", "0", "12345.67"};
  const char* dates[] = {"2024-01-02", nullptr, "1999-12-31", "2000-02-29"};
  Rows rows;
  for (size_t i = 0; i < fixture_records().size(); ++i) {
    const FixtureRecord& r = fixture_records()[i];
    const Utf8Texts& t = fixture_utf8()[i];
    rows.push_back({t.name, t.gloss, t.note, nums[i], std::to_string(r.cnt), dates[i] ? dates[i] : kNull,
                    r.flag ? "1" : "0"});
  }
  return rows;
}

TEST_F(ExportTest, SqlScriptReadBySqliteShell) {
  const std::string source = make_fixture_table();
  ExportSqlArgs args;
  args.source = source;
  args.target = xb::str(path("words.sql"));
  ASSERT_TRUE(export_sql(args));

  int status = -1;
  run({"sqlite3", "-bail", path("script.db")}, &status, path("words.sql"));
  ASSERT_EQ(status, 0);
  // The shell reads its input as text lines: a CR before a line end (which
  // the marked-up text ignores) does not come through.
  Rows expected = expected_sqlite_rows();
  for (Row& row : expected)
    for (std::string& cell : row) cell = without_cr_before_lf(cell);
  expect_rows(sqlite_rows(path("script.db"), "words"), expected, "sqlite3 shell");

  // Why dates are plain literals: SQLite refuses the typed form.
  write_file(path("typed.sql"), "SELECT DATE '2024-01-02';\n");
  run({"sqlite3", "-bail", ":memory:"}, &status, path("typed.sql"));
  EXPECT_NE(status, 0);
}

TEST_F(ExportTest, SqliteDatabaseQueried) {
  const std::string source = make_fixture_table();
  ExportSqliteArgs args;
  args.source = source;
  args.database = path("words.db");
  ASSERT_TRUE(export_sqlite(args));
  expect_rows(sqlite_rows(path("words.db"), "words"), expected_sqlite_rows(), "EXPORT_SQLITE");
  EXPECT_TRUE(shown().empty());
}

// A table open in a view (a shared open of its own) is exported all the
// same: the export then reads it through a shared open.
TEST_F(ExportTest, SourceOpenElsewhere) {
  const std::string source = make_fixture_table();
  ASSERT_TRUE(xb::rdd::useArea(true, "LXMRDD", source, "VIEW", true, false));
  ExportSqliteArgs args;
  args.source = source;
  args.database = path("words.db");
  ASSERT_TRUE(export_sqlite(args));
  expect_rows(sqlite_rows(path("words.db"), "words"), expected_sqlite_rows(), "EXPORT_SQLITE of a table in use");
  EXPECT_EQ(xb::rdd::AreaTable::global().currentArea()->alias(), "VIEW");
}

TEST_F(ExportTest, Utf8DelimitedTextReadByCsvModule) {
  const std::string source = make_fixture_table();
  DlmCopyArgs args;
  args.source = source;
  args.target = path("words.csv");
  args.encoding = TextEncoding::Utf8;
  ASSERT_TRUE(dlm_copy(args));

  int status = -1;
  const std::string out = run({kPython, fixture("read_csv.py"), path("words.csv"), ","}, &status);
  ASSERT_EQ(status, 0) << out;
  Rows rows;
  for (const std::string& line : split(out, '\n')) {
    if (line.empty()) continue;
    Row row;
    for (const std::string& cell : split(line, '\t')) row.push_back(unhex(cell));
    rows.push_back(row);
  }
  const char* nums[] = {"3.25", "-0.50", "0.00", "12345.67"};
  // Dates with their century, as EXPORT_SQLITE writes them; nothing for
  // the blank date.
  const char* dates[] = {"2024-01-02", "", "1999-12-31", "2000-02-29"};
  Rows expected = {{"NAME", "GLOSS", "NOTE", "NUM", "CNT", "WHEN", "FLAG"}};
  for (size_t i = 0; i < fixture_records().size(); ++i) {
    const FixtureRecord& r = fixture_records()[i];
    const Utf8Texts& t = fixture_utf8()[i];
    // The V value keeps its trailing blanks.
    const std::string gloss = t.gloss + std::string(r.gloss.size() - (r.gloss.find_last_not_of(' ') + 1), ' ');
    expected.push_back({t.name, gloss, t.note, nums[i], std::to_string(r.cnt), dates[i], r.flag ? "Y" : "N"});
  }
  expect_rows(rows, expected, "csv module");
}

TEST_F(ExportTest, PlainDbfReadByDbfread) {
  const std::string source = make_fixture_table();
  DbfCopyArgs args;
  args.source = source;
  args.target = path("plain.dbf");
  args.max_length = 4000;
  ASSERT_TRUE(dbf_copy(args));
  EXPECT_FALSE(std::filesystem::exists(path("plain.dbt"))) << "no memo file: the memo became a C field";

  int status = -1;
  const std::string out = run({kPython, fixture("read_dbf.py"), path("plain.dbf")}, &status);
  ASSERT_EQ(status, 0) << out;
  std::vector<std::string> lines = split(out, '\n');
  size_t longest_note = 0;
  for (const FixtureRecord& r : fixture_records()) longest_note = std::max(longest_note, r.note.size());
  const std::vector<std::string> fields = {"NAME C 12 0", "GLOSS C 300 0", "NOTE C " + std::to_string(longest_note) + " 0",
                                           "NUM N 8 2",   "CNT I 4 0",     "WHEN D 8 0",
                                           "FLAG L 1 0",  "--"};
  ASSERT_GE(lines.size(), fields.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(fields.size())), fields);

  const char* nums[] = {"3.25", "-0.5", "0.0", "12345.67"};
  const char* dates[] = {"2024-01-02", "<null>", "1999-12-31", "2000-02-29"};
  auto trimmed = [](std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  Rows expected_live, expected_deleted;
  for (size_t i = 0; i < fixture_records().size(); ++i) {
    const FixtureRecord& r = fixture_records()[i];
    Row row = {trimmed(r.name), trimmed(r.gloss), trimmed(r.note), nums[i], std::to_string(r.cnt), dates[i],
               r.flag ? "T" : "F"};
    (r.deleted ? expected_deleted : expected_live).push_back(row);
  }
  Rows live, deleted;
  for (size_t i = fields.size(); i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    std::vector<std::string> cells = split(lines[i], '\t');
    Row row;
    for (size_t c = 1; c < cells.size(); ++c) row.push_back(c <= 3 ? unhex(cells[c]) : cells[c]);
    (cells[0] == "D" ? deleted : live).push_back(row);
  }
  expect_rows(live, expected_live, "dbfread, live records");
  expect_rows(deleted, expected_deleted, "dbfread, deleted records");
}

// The SQLite ODBC driver takes its file from its own "Database" attribute,
// which the connection string adds for drivers named SQLite; the driver is
// registered in a private odbcinst.ini.
TEST_F(ExportTest, OdbcCopyThroughSqliteDriver) {
  if (!use_private_sqlite_odbc()) GTEST_SKIP() << "Debian's SQLite ODBC driver (libsqliteodbc) is not installed";
  const std::string source = make_fixture_table();

  OdbcCopyArgs args;
  args.source = source;
  args.target = path("odbc.db");
  args.driver = "SQLite3";
  ASSERT_TRUE(odbc_copy(args)) << (shown().empty() ? "" : shown()[0].text);
  expect_rows(sqlite_rows(path("odbc.db"), "words"), expected_sqlite_rows(), "ODBC");
}

// PostgreSQL reads the same script: a private cluster in a temporary folder,
// run as the postgres user when the tests run as root.
TEST_F(ExportTest, SqlScriptReadByPsql) {
  const std::string bin = first_match("/usr/lib/postgresql/*/bin/pg_ctl");
  if (bin.empty()) GTEST_SKIP() << "PostgreSQL is not installed";
  const std::string bindir = bin.substr(0, bin.rfind('/'));
  std::vector<std::string> as_user;
  if (::geteuid() == 0) as_user = {"runuser", "-u", "postgres", "--"};
  auto command = [&](std::vector<std::string> argv) {
    argv.insert(argv.begin(), as_user.begin(), as_user.end());
    return argv;
  };
  char tmpl[] = "/tmp/lexmere-pg-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string pg = tmpl;
  ExportSqlArgs args;
  args.source = make_fixture_table();
  args.target = xb::str(pg + "/words.sql");
  ASSERT_TRUE(export_sql(args));
  if (::geteuid() == 0) {
    std::filesystem::permissions(pg, std::filesystem::perms::all);
    std::filesystem::permissions(pg + "/words.sql", std::filesystem::perms::owner_all | std::filesystem::perms::others_read);
  }
  int status = -1;
  run(command({bindir + "/initdb", "-D", pg + "/data", "-A", "trust", "-U", "postgres", "-E", "UTF8", "--locale=C",
               "--no-sync"}),
      &status);
  if (status != 0) {
    std::filesystem::remove_all(pg);
    GTEST_SKIP() << "no private PostgreSQL cluster could be made";
  }
  // With a log file the server does not keep our output pipe open.
  run(command({bindir + "/pg_ctl", "-D", pg + "/data", "-l", pg + "/server.log", "-o",
               "-k " + pg + " -c listen_addresses=''", "-w", "start"}),
      &status);
  ASSERT_EQ(status, 0);
  run(command({"psql", "-h", pg, "-U", "postgres", "-v", "ON_ERROR_STOP=1", "-q", "-f", pg + "/words.sql", "postgres"}),
      &status);
  EXPECT_EQ(status, 0);
  const std::string out = run(command({"psql", "-h", pg, "-U", "postgres", "-At", "-F", "\x1f", "-R", "\x1e", "-P",
                                       "null=<null>", "-c", "SELECT * FROM words ORDER BY ctid", "postgres"}),
                              &status);
  run(command({bindir + "/pg_ctl", "-D", pg + "/data", "-m", "immediate", "stop"}), &status);
  std::filesystem::remove_all(pg);

  const char* nums[] = {"3.25", "-0.50", "0.00", "12345.67"};
  const char* dates[] = {"2024-01-02", "<null>", "1999-12-31", "2000-02-29"};
  Rows expected;
  for (size_t i = 0; i < fixture_records().size(); ++i) {
    const FixtureRecord& r = fixture_records()[i];
    const Utf8Texts& t = fixture_utf8()[i];
    expected.push_back({t.name, t.gloss, t.note, nums[i], std::to_string(r.cnt), dates[i], r.flag ? "t" : "f"});
  }
  Rows rows;
  for (std::string record : split(out, '\x1e')) {
    if (!record.empty() && record.back() == '\n') record.pop_back();  // psql ends its output with a line end
    if (record.empty()) continue;
    Row row = split(record, '\x1f');
    while (!row[0].empty() && row[0].back() == ' ') row[0].pop_back();  // char(12) comes back padded
    rows.push_back(row);
  }
  expect_rows(rows, expected, "psql");
}

}  // namespace
}  // namespace lexmere::procs::test
