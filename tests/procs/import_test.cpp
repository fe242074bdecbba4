// TEXT2DBF and SQLITE2DBF: delimited text and SQLite tables as new tables,
// checked through the system's driver, the sqlite3 shell and dbfread.
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "child_deadline.h"
#include "export_test_env.h"
#include "procs/export_functions.h"
#include "procs/import_functions.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/table_ops.h"
#include "text/lxm_codec.h"

namespace lexmere::procs::test {
namespace {

constexpr const char* kPython = "/usr/bin/python3";  // Debian's, with python3-dbfread

class ImportTest : public ExportTest {
 protected:
  // The structure ("NAME T len dec" per field) and the records of a table
  // read through the system's driver: text (C fields without trailing blanks),
  // numbers as integers or with their decimals.
  Rows read_table(const std::string& file, std::vector<std::string>* structure = nullptr) {
    xb::rdd::AreaTable& t = xb::rdd::AreaTable::global();
    const int previous = t.current();
    Rows rows;
    EXPECT_TRUE(xb::rdd::useArea(true, "LXMRDD", file, "", true, true)) << file;
    xb::rdd::WorkArea* area = t.currentArea();
    if (!area) return rows;
    if (structure)
      for (const xb::rdd::FieldDesc& f : area->fields())
        structure->push_back(f.name + " " + std::string(1, f.type) + " " + std::to_string(f.len) + " " +
                             std::to_string(f.dec));
    for (area->goTop(); !area->eof(); area->skip(1)) {
      Row row;
      for (int i = 1; i <= static_cast<int>(area->fields().size()); ++i) {
        const xb::Item v = area->getValue(i);
        if (v.isString()) {
          std::string s = v.asString();
          if (area->fields()[static_cast<size_t>(i - 1)].type == 'C')
            while (!s.empty() && s.back() == ' ') s.pop_back();
          row.push_back(s);
        } else if (v.isNumeric() && v.decimals() == 0) {
          row.push_back(std::to_string(v.asInt()));
        } else if (v.isNumeric()) {
          char text[64];
          std::snprintf(text, sizeof text, "%.*f", v.decimals(), v.asDouble());
          row.push_back(text);
        } else {
          row.push_back("?");
        }
      }
      rows.push_back(row);
    }
    t.close(t.current());
    t.select(previous);
    return rows;
  }

  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const auto& m : shown()) texts.push_back(m.text);
    return texts;
  }
};

// The internal text of each cell as UTF-8.
Rows as_utf8(Rows rows) {
  for (Row& row : rows)
    for (std::string& cell : row) cell = text::lxm_to_utf8(cell);
  return rows;
}

TEST_F(ImportTest, DelimitedTextCases) {
  struct Case {
    const char* what;
    std::string text;
    std::string delimiter, quote;
    bool names, utf8;
    std::vector<std::string> fields;
    Rows rows;
    std::vector<std::string> messages;
    bool complete = true;  // every value was stored
  } cases[] = {
      {"names from the first line", "name;gloss\r\nabc;def\r\nx;", ";", "", true, false,
       {"NAME", "GLOSS"}, {{"abc", "def"}, {"x", ""}}, {}},
      {"LF line ends, TAB in any case", "a\tb\nc\td\n", "tAb", "", false, false,
       {"FIELD1", "FIELD2"}, {{"a", "b"}, {"c", "d"}}, {}},
      {"CR line ends", "a;b\rc;d", ";", "", false, false, {"FIELD1", "FIELD2"}, {{"a", "b"}, {"c", "d"}}, {}},
      {"each line ends at its own first line end, whatever the others use", "a;b\nc;d\r\ne;f\rg;h", ";", "", false,
       false, {"FIELD1", "FIELD2"}, {{"a", "b"}, {"c", "d"}, {"e", "f"}, {"g", "h"}}, {}},
      {"a stray CR in a file of LF lines ends its own line only", "h1,h2\n1,a\rb\n2,c\n3,d", ",", "", true, false,
       {"H1", "H2"}, {{"1", "a"}, {"b", ""}, {"2", "c"}, {"3", "d"}}, {}},
      {"chr(9), lines with more values than fields", "a\tb\nc\td\te\ni\tj\t\t\nf\tg\th", "CHR(9)", "", false,
       false, {"FIELD1", "FIELD2"}, {{"a", "b"}, {"c", "d"}, {"i", "j"}, {"f", "g"}},
       {"2 line(s) hold more values than the table has fields; the values past field 2 were not stored (the first: "
        "line 2)"},
       false},
      {"a byte-order mark makes the file UTF-8", "\xEF\xBB\xBF\"\xD0\x90\",\"b\"\r\n", ",", "\"", false, false,
       {"FIELD1", "FIELD2"}, {{"\x80", "b"}}, {}},
      {"a NUL byte of a UTF-8 value stays in it", std::string("a\0b;\xD0\x90\0\r\n\0;c", 12), ";", "", false, true,
       {"FIELD1", "FIELD2"}, {{std::string("a\0b", 3), std::string("\x80\0", 2)}, {std::string(1, '\0'), "c"}}, {}},
      {"a NUL byte of a UTF-8 line in one field stays in it", std::string("x\0y\r\nz", 6), "", "", false, true,
       {"FIELD1"}, {{std::string("x\0y", 3)}, {"z"}}, {"No delimiter: Skipping field structure..."}},
      {"quoted and unquoted values, doubled quotes, empty values, values not trimmed",
       "\"n\",\"g\",h,\"i\"\r\n\" a \",12,\"say \"\"hi\"\"\",\"\"\r\n\"x\",\"\",\"z\"", ",", "\"", true, false,
       {"N", "G", "H", "I"}, {{" a ", "12", "say \"hi\"", ""}, {"x", "", "z", ""}}, {}},
      {"unquoted values between quoted ones stand alone; quotes inside them stay", "\"a\",1,2 \"b\",\"c\"", ",", "\"",
       false, false, {"FIELD1", "FIELD2", "FIELD3", "FIELD4"}, {{"a", "1", "2 \"b\"", "c"}}, {}},
      {"line ends and delimiters inside quoted values belong to them", "\"1\",\"a\rb\"\n\"2\",\"c,\r\nd\"\r\n\"3\",e", ",",
       "\"", false, false, {"FIELD1", "FIELD2"}, {{"1", "a\rb"}, {"2", "c,\r\nd"}, {"3", "e"}}, {}},
      {"a quote never closed takes its own line only", "a,\"b\nc,d\n", ",", "\"", false, false, {"FIELD1", "FIELD2"},
       {{"a", "b"}, {"c", "d"}},
       {"1 line(s) hold a quote that is never closed; each was read to its end (the first: line 1)"}},
      {"lines that each close the quote the line before left open and open another are each read alone",
       "1,\"a\nb\",\"c\nd\",\"e\n", ",", "\"", false, false, {"FIELD1", "FIELD2"},
       {{"1", "a"}, {"b\"", "c"}, {"d\"", "e"}},
       {"3 line(s) hold a quote that is never closed; each was read to its end (the first: line 1)"}},
      {"no delimiter: one field", "a,b\r\nc", "", "", true, false,
       {"FIELD1"}, {{"a,b"}, {"c"}}, {"No delimiter: Skipping field structure..."}},
      {"an empty name", "a,,b\r\n1,2,3", ",", "", true, false,
       {"FIELD1"}, {{"a,,b"}, {"1,2,3"}}, {"Wrong syntax: ,b,! Skipping field structure..."}},
      {"a name with a numeric value", "x2,2x\r\n1,2", ",", "", true, false,
       {"FIELD1"}, {{"x2,2x"}, {"1,2"}}, {"Invalid field name: 2X! Skipping field structure..."}},
      {"a name that is not 7-bit", "\xC3\xA9,b\r\n1,2", ",", "", true, false,
       {"FIELD1"}, {{"\xC3\xA9,b"}, {"1,2"}}, {"Invalid field name: \xC3\xA9! Skipping field structure..."}},
      {"duplicate names, as cut to ten characters", "a,A,longername1,longername2\r\n1", ",", "", true, false,
       {"FIELD1"}, {{"a,A,longername1,longername2"}, {"1"}},
       {"Duplicate field name: A! Skipping field structure...",
        "Duplicate field name: LONGERNAME2! Skipping field structure..."}},
  };
  for (const Case& c : cases) {
    host_.shown.clear();
    write_file(path("in.txt"), c.text);
    Text2DbfArgs args;
    args.source = path("in.txt");
    args.target = path("out");
    args.delimiter = c.delimiter;
    args.quote = c.quote;
    args.names = c.names;
    args.utf8 = c.utf8;
    EXPECT_EQ(text_to_dbf(args), c.complete) << c.what;
    std::vector<std::string> structure;
    const Rows rows = read_table(path("out.dbf"), &structure);
    std::vector<std::string> fields;
    for (const std::string& f : structure) {
      EXPECT_TRUE(f.ends_with(" V 6 0")) << c.what << ": " << f;
      fields.push_back(f.substr(0, f.find(' ')));
    }
    EXPECT_EQ(fields, c.fields) << c.what;
    expect_rows(rows, c.rows, c.what);
    EXPECT_EQ(messages(), c.messages) << c.what;
  }
}

TEST_F(ImportTest, DelimitedTextLongLinesAndFailures) {
  // One-field mode stops at a line of 32,000 bytes; the lines before stay,
  // and the import answers that it did not reach the end.
  write_file(path("long.txt"), "first\r\n" + std::string(31999, 'x') + "\r\n" + std::string(32000, 'y') + "\r\nlast");
  Text2DbfArgs args;
  args.source = path("long.txt");
  args.target = path("long");
  EXPECT_FALSE(text_to_dbf(args));
  const Rows rows = read_table(path("long.dbf"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][0].size(), 31999u);
  EXPECT_EQ(messages().back(), "Line too long! Appending aborted.");

  // A source that cannot be read, a target that is the source: .F. and a
  // message, nothing written.
  host_.shown.clear();
  args.source = path("missing.txt");
  EXPECT_FALSE(text_to_dbf(args));
  args.source = path("long.dbf");
  args.target = path("long.dbf");
  args.delimiter = ",";
  const std::string before = read_file(path("long.dbf"));
  EXPECT_FALSE(text_to_dbf(args));
  EXPECT_EQ(read_file(path("long.dbf")), before);
  EXPECT_EQ(messages().size(), 2u);
}

TEST_F(ImportTest, StatusEveryThousandRecords) {
  std::string text;
  for (int i = 0; i < 2500; ++i) text += std::to_string(i) + "\n";
  write_file(path("many.txt"), text);
  std::vector<std::string> status;
  Text2DbfArgs args;
  args.source = path("many.txt");
  args.target = path("many");
  args.delimiter = ",";
  args.status = block([&](std::span<const xb::Item> a) {
    status.push_back(a[0].asString());
    return xb::Item();
  });
  ASSERT_TRUE(text_to_dbf(args));
  EXPECT_EQ(status, (std::vector<std::string>{"Appending record 1000", "Appending record 2000"}));
  EXPECT_EQ(read_table(path("many.dbf")).size(), 2500u);
}

// A table of every field type through DLMCOPY and back through TEXT2DBF:
// every value comes back as text, as DLMCOPY wrote it, quoted or not, in
// the encodings both sides take by default and in UTF-8.
TEST_F(ImportTest, DelimitedRoundTrip) {
  const std::string source = make_table(
      "all.dbf",
      {{xb::str("NAME"), xb::str("C"), xb::num(8), xb::num(0)},
       {xb::str("GLOSS"), xb::str("V"), xb::num(6), xb::num(0)},
       {xb::str("NOTE"), xb::str("M"), xb::num(10), xb::num(0)},
       {xb::str("NUM"), xb::str("N"), xb::num(8), xb::num(2)},
       {xb::str("CNT"), xb::str("I"), xb::num(4), xb::num(0)},
       {xb::str("WHEN"), xb::str("D"), xb::num(8), xb::num(0)},
       {xb::str("FLAG"), xb::str("L"), xb::num(1), xb::num(0)}},
      {{xb::str("\x80\xA0"), xb::str("\\Bbold\\b"), xb::str("\x01\xD6\xD0 end"), xb::Item::number(3.25, 8, 2),
        xb::num(-7), xb::Item::date(2460312), xb::lgc(true)},
       {xb::str("plain"), xb::str("^_~"), xb::str("say \"hi\""), xb::Item::number(-0.5, 8, 2), xb::num(42),
        xb::Item::date(2451544), xb::lgc(false)},
       {xb::str("a, b"), xb::str(""), xb::str("two\r\nlines\rthree\nfour"), xb::Item::number(0, 8, 2), xb::num(0), xb::Item::date(0),
        xb::lgc(false)}});
  const Rows common = {{"\x80\xA0", "\\Bbold\\b", "\x01\xD6\xD0 end", "3.25", "-7", "2024-01-02", "Y"},
                       {"plain", "^_~", "say \"hi\"", "-0.50", "42", "1999-12-31", "N"}};
  struct Case {
    const char* what;
    TextEncoding encoding;
    std::string delimiter, quote;
    bool one_line;
    Row last;
  } cases[] = {
      {"CSV, the defaults", TextEncoding::Legacy, ",", "\"", false, {"a, b", "", "two\r\nlines\rthree\nfour", "0.00", "0", "", "N"}},
      {"CSV in UTF-8", TextEncoding::Utf8, ",", "\"", false, {"a, b", "", "two\r\nlines\rthree\nfour", "0.00", "0", "", "N"}},
      {"TSV without quotes, on one line", TextEncoding::Utf8, "\t", "", true,
       {"a, b", "", "two lines three four", "0.00", "0", "", "N"}},
  };
  for (const Case& c : cases) {
    DlmCopyArgs out;
    out.source = source;
    out.target = path("all.csv");
    out.encoding = c.encoding;
    out.delimiter = c.delimiter;
    out.quote = c.quote;
    out.one_line = c.one_line;
    ASSERT_TRUE(dlm_copy(out)) << c.what;
    Text2DbfArgs in;
    in.source = path("all.csv");
    in.target = path("back");
    in.delimiter = c.delimiter == "\t" ? "TAB" : c.delimiter;
    in.quote = c.quote;
    in.utf8 = c.encoding == TextEncoding::Utf8;
    in.names = true;
    EXPECT_TRUE(text_to_dbf(in)) << c.what;
    std::vector<std::string> structure;
    const Rows rows = read_table(path("back.dbf"), &structure);
    EXPECT_EQ(structure, (std::vector<std::string>{"NAME V 6 0", "GLOSS V 6 0", "NOTE V 6 0", "NUM V 6 0", "CNT V 6 0",
                                                    "WHEN V 6 0", "FLAG V 6 0"}))
        << c.what;
    Rows expected = common;
    expected.push_back(c.last);
    expect_rows(rows, expected, c.what);
    EXPECT_EQ(messages(), std::vector<std::string>{}) << c.what;
  }
}

// The fixture through EXPORT_SQLITE and back: the type map shapes each
// value, and the numeric(8, 2) column comes back as N(8,2) with every value.
TEST_F(ImportTest, SqliteRoundTrip) {
  ExportSqliteArgs out;
  out.source = make_fixture_table();
  out.database = path("words.db");
  ASSERT_TRUE(export_sqlite(out));
  Sqlite2DbfArgs in;
  in.database = path("words.db");
  in.table = "words";
  in.target = path("back.dbf");
  ASSERT_TRUE(sqlite_to_dbf(in));
  std::vector<std::string> structure;
  const Rows rows = read_table(path("back.dbf"), &structure);
  EXPECT_EQ(structure, (std::vector<std::string>{"NAME C 12 0", "GLOSS M 4 0", "NOTE M 4 0", "NUM N 8 2", "CNT I 4 0",
                                                  "WHEN M 4 0", "FLAG M 4 0"}));
  Rows expected;
  const char* nums[] = {"3.25", "-0.50", "0.00", "12345.67"};
  const char* dates[] = {"2024-01-02", "", "1999-12-31", "2000-02-29"};
  for (size_t i = 0; i < fixture_records().size(); ++i) {
    const FixtureRecord& r = fixture_records()[i];
    const Utf8Texts& t = fixture_utf8()[i];
    expected.push_back({t.name, t.gloss, t.note, nums[i], std::to_string(r.cnt), dates[i], r.flag ? "1" : "0"});
  }
  expect_rows(as_utf8(rows), expected, "EXPORT_SQLITE then SQLITE2DBF");
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

// SQLite bounds no column by its declaration: each field is as wide as its
// values need, and a value that no field of the type can hold is left
// empty, counted and told, and the import answers .F.
TEST_F(ImportTest, SqliteValuesWiderThanDeclared) {
  int status = -1;
  const std::string long_text(300, 'z');
  write_file(path("wide.sql"),
             "CREATE TABLE t (c CHAR(5), n NUMERIC(10,2), d NUMERIC, s SMALLINT, i INTEGER, l CHAR(5));\n"
             "INSERT INTO t VALUES ('abcdefghij', 123456.78, 2.125, 100000, 3000000000, 'ab');\n"
             "INSERT INTO t VALUES ('ab', -99999999.99, -7, 1, 2, '" + long_text + "');\n");
  run({"sqlite3", "-bail", path("wide.db")}, &status, path("wide.sql"));
  ASSERT_EQ(status, 0);
  Sqlite2DbfArgs in;
  in.database = path("wide.db");
  in.table = "t";
  in.target = path("wide.dbf");
  EXPECT_TRUE(sqlite_to_dbf(in)) << (messages().empty() ? "" : messages()[0]);
  std::vector<std::string> structure;
  Rows rows = read_table(path("wide.dbf"), &structure);
  EXPECT_EQ(structure, (std::vector<std::string>{"C C 10 0", "N N 12 2", "D N 6 3", "S I 4 0", "I N 10 0", "L M 4 0"}));
  expect_rows(rows,
              {{"abcdefghij", "123456.78", "2.125", "100000", "3000000000", "ab"},
               {"ab", "-99999999.99", "-7.000", "1", "2", long_text}},
              "fields as wide as their values");
  EXPECT_EQ(messages(), std::vector<std::string>{});

  // A text that is no number, a fraction in an integer column, a number
  // wider than any N field: each left empty and counted.
  write_file(path("bad.sql"),
             "CREATE TABLE b (i INTEGER, n NUMERIC(4,1));\n"
             "INSERT INTO b VALUES ('abc', 1.5);\n"
             "INSERT INTO b VALUES (2.5, 1e40);\n"
             "INSERT INTO b VALUES (7, 'x');\n");
  run({"sqlite3", "-bail", path("bad.db")}, &status, path("bad.sql"));
  ASSERT_EQ(status, 0);
  in.database = path("bad.db");
  in.table = "b";
  in.target = path("bad.dbf");
  EXPECT_FALSE(sqlite_to_dbf(in));
  rows = read_table(path("bad.dbf"));
  expect_rows(rows, {{"0", "1.5"}, {"0", "0.0"}, {"7", "0.0"}}, "values that cannot be stored");
  EXPECT_EQ(messages().back(),
            "4 value(s) did not fit their fields and were left empty; the first: record 1, column i");

  // Whole numbers past a double's 53 bits arrive exact, in binary integer
  // and number fields alike.
  run({"sqlite3", "-bail", path("big.db"),
       "CREATE TABLE g (b BIGINT, n NUMERIC(20,0)); INSERT INTO g VALUES (9007199254740993, 9223372036854775807);"
       " INSERT INTO g VALUES (9223372036854775807, -9223372036854775808);"},
      &status);
  ASSERT_EQ(status, 0);
  in.database = path("big.db");
  in.table = "g";
  in.target = path("big.dbf");
  EXPECT_TRUE(sqlite_to_dbf(in)) << (messages().empty() ? "" : messages().back());
  expect_rows(read_table(path("big.dbf")),
              {{"9007199254740993", "9223372036854775807"}, {"9223372036854775807", "-9223372036854775808"}},
              "whole numbers past 2^53");

  // A NUL byte inside a text stays in the value and counts in its width.
  run({"sqlite3", "-bail", path("nul.db"),
       "CREATE TABLE z (c CHAR(2), t TEXT); INSERT INTO z VALUES (CAST(x'61006263' AS TEXT), CAST(x'780079' AS TEXT));"},
      &status);
  ASSERT_EQ(status, 0);
  in.database = path("nul.db");
  in.table = "z";
  in.target = path("nul.dbf");
  EXPECT_TRUE(sqlite_to_dbf(in));
  structure.clear();
  rows = read_table(path("nul.dbf"), &structure);
  EXPECT_EQ(structure, (std::vector<std::string>{"C C 4 0", "T M 4 0"}));
  expect_rows(rows, {{std::string("a\0bc", 4), std::string("x\0y", 3)}}, "NUL bytes kept");
}

// A database made by the sqlite3 shell: every mapped type, types outside
// the map, 2^40 in a BIGINT, two long names with one prefix and a table
// name with a quote and a blank. Each value comes back as the shell prints
// it, the .dbf opens in dbfread, and the database is left unchanged.
TEST_F(ImportTest, SqliteShellDatabase) {
  const std::string db = path("shell.db");
  write_file(path("make.sql"),
             "CREATE TABLE \"it's t\" (i INT, n INTEGER, s SMALLINT, big BIGINT, num NUMERIC(10,2), c CHAR(4),"
             " v VARCHAR(40), t TEXT, r REAL, b BLOB, d DATE, u, longcolumn_a TEXT, longcolumn_b TEXT);\n"
             "INSERT INTO \"it's t\" VALUES (1, -5, 7, 1099511627776, 12.5, 'abcdef', 'v\xD0\x90', 'text', 3.25,"
             " x'414243', '2024-01-02', 'x', 'la', 'lb');\n"
             "INSERT INTO \"it's t\" VALUES (2, 12345, NULL, -1, 1.25, 'ab', NULL, '', 1.0, NULL, NULL, 7, NULL, 'y');\n");
  int status = -1;
  run({"sqlite3", "-bail", db}, &status, path("make.sql"));
  ASSERT_EQ(status, 0);
  const std::string before = read_file(db);

  Sqlite2DbfArgs in;
  in.database = db;
  in.table = "it's t";
  in.target = path("shell.dbf");
  std::vector<long> steps;
  long total = -1;
  in.progress.init = block([&](std::span<const xb::Item> a) {
    total = a[0].asInt();
    return xb::Item();
  });
  in.progress.step = block([&](std::span<const xb::Item> a) {
    steps.push_back(a[0].asInt());
    return xb::Item();
  });
  ASSERT_TRUE(sqlite_to_dbf(in)) << (messages().empty() ? "" : messages()[0]);
  EXPECT_EQ(total, 2);
  EXPECT_EQ(steps, (std::vector<long>{1, 2}));
  EXPECT_EQ(read_file(db), before);
  EXPECT_FALSE(std::filesystem::exists(db + "-journal"));

  const std::string out = run({kPython, fixture("read_import_dbf.py"), path("shell.dbf")}, &status);
  ASSERT_EQ(status, 0) << out;
  const std::vector<std::string> lines = split(out, '\n');
  ASSERT_GE(lines.size(), 17u) << out;
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 14),
            (std::vector<std::string>{"I I 4 0", "N I 4 0", "S I 4 0", "BIG N 13 0", "NUM N 10 2", "C C 6 0",
                                      "V M 4 0", "T M 4 0", "R M 4 0", "B M 4 0", "D M 4 0", "U M 4 0",
                                      "LONGCOLUMN M 4 0", "LONGCOLUM1 M 4 0"}));
  // As the shell prints them (the C(4) as wide as its longest value, the
  // NUMERIC in its N field; a binary integer field holds 0 for NULL).
  EXPECT_EQ(lines[14], "1|-5|7|1099511627776|12.5|abcdef|v\\x80|text|3.25|ABC|2024-01-02|x|la|lb");
  EXPECT_EQ(lines[15], "2|12345|0|-1|1.25|ab|<null>|<null>|1.0|<null>|<null>|7|<null>|y");
  // The long names are the fields' aliases.
  const std::string inf = read_file(path("shell.inf"));
  EXPECT_NE(inf.find("field_alias[LONGCOLUMN] = longcolumn_a"), std::string::npos) << inf;
  EXPECT_NE(inf.find("field_alias[LONGCOLUM1] = longcolumn_b"), std::string::npos) << inf;

  // Integer columns as N fields as wide as their values; a WHERE condition.
  in.target = path("numeric.dbf");
  in.numeric = true;
  in.where = "i = 2";
  in.progress = {};
  ASSERT_TRUE(sqlite_to_dbf(in));
  std::vector<std::string> structure;
  const Rows rows = read_table(path("numeric.dbf"), &structure);
  EXPECT_EQ(std::vector<std::string>(structure.begin(), structure.begin() + 4),
            (std::vector<std::string>{"I N 1 0", "N N 5 0", "S N 1 0", "BIG N 13 0"}));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::vector<std::string>(rows[0].begin(), rows[0].begin() + 4),
            (std::vector<std::string>{"2", "12345", "0", "-1"}));
}

TEST_F(ImportTest, SqliteFailures) {
  // A database that does not exist is not created.
  Sqlite2DbfArgs in;
  in.database = path("none.db");
  in.table = "t";
  in.target = path("t.dbf");
  EXPECT_FALSE(sqlite_to_dbf(in));
  EXPECT_FALSE(std::filesystem::exists(path("none.db")));
  // Not a database; no such table; a WHERE that does not compile.
  write_file(path("text.db"), "not a database at all, just some text that is long enough");
  in.database = path("text.db");
  EXPECT_FALSE(sqlite_to_dbf(in));
  int status = -1;
  write_file(path("make.sql"), "CREATE TABLE t (a INT);\n");
  run({"sqlite3", path("ok.db")}, &status, path("make.sql"));
  in.database = path("ok.db");
  in.table = "other";
  EXPECT_FALSE(sqlite_to_dbf(in));
  in.table = "t";
  in.where = "a ==== 1";
  EXPECT_FALSE(sqlite_to_dbf(in));
  EXPECT_EQ(messages().size(), 4u);
  EXPECT_FALSE(std::filesystem::exists(path("t.dbf")));
  // An empty table: its integer column as N is never of width 0.
  in.where = "";
  in.numeric = true;
  ASSERT_TRUE(sqlite_to_dbf(in));
  std::vector<std::string> structure;
  EXPECT_TRUE(read_table(path("t.dbf"), &structure).empty());
  EXPECT_EQ(structure, (std::vector<std::string>{"A N 1 0"}));
}

// Numbers no field keeps: 1e-20 in a NUMERIC(10,2) column (0.00 there, and
// 0 still in a field of 15 decimals), and 1e999, which SQLite stores as
// infinity. Each is left empty, counted and told, widens no field, and the
// import answers .F.; the other values go in.
TEST_F(ImportTest, SqliteNumbersNoFieldKeeps) {
  int status = -1;
  write_file(path("tiny.sql"),
             "CREATE TABLE t (n NUMERIC(10,2), i INTEGER, w TEXT);\n"
             "INSERT INTO t VALUES (1e-20, 1e999, 'a');\n"
             "INSERT INTO t VALUES (2.5, 7, 'b');\n"
             "INSERT INTO t VALUES (-1e999, 8, 'c');\n");
  run({"sqlite3", "-bail", path("tiny.db")}, &status, path("tiny.sql"));
  ASSERT_EQ(status, 0);
  const std::string out =
      run({LEXMERE_LXRUN, "-e", "SQLITE2DBF('" + path("tiny.db") + "', 't', '" + path("tiny") + "')"}, &status);
  EXPECT_EQ(out, ".F.\n");
  std::vector<std::string> structure;
  expect_rows(read_table(path("tiny.dbf"), &structure), {{"0.00", "0", "a"}, {"2.50", "7", "b"}, {"0.00", "8", "c"}},
              "numbers no field keeps");
  EXPECT_EQ(structure, (std::vector<std::string>{"N N 10 2", "I I 4 0", "W M 4 0"}));
  // Left empty: blanks in the record, not a zero.
  const std::string dbf = read_file(path("tiny.dbf"));
  ASSERT_GT(dbf.size(), 32u);
  const size_t header = static_cast<unsigned char>(dbf[8]) | static_cast<unsigned char>(dbf[9]) << 8;
  const size_t record = static_cast<unsigned char>(dbf[10]) | static_cast<unsigned char>(dbf[11]) << 8;
  ASSERT_GE(dbf.size(), header + 3 * record);
  EXPECT_EQ(dbf.substr(header + 1, 10), std::string(10, ' '));
  EXPECT_EQ(dbf.substr(header + record + 1, 10), "      2.50");
  EXPECT_EQ(dbf.substr(header + 2 * record + 1, 10), std::string(10, ' '));

  Sqlite2DbfArgs in;
  in.database = path("tiny.db");
  in.table = "t";
  in.target = path("tiny2.dbf");
  EXPECT_FALSE(sqlite_to_dbf(in));
  EXPECT_EQ(messages(), std::vector<std::string>{
                            "3 value(s) did not fit their fields and were left empty; the first: record 1, column n"});
}

// The memory of SQLITE2DBF does not grow with the rows: 200,000 rows of four
// text columns (800,000 memo values) need little more than 2,000 rows.
TEST_F(ImportTest, SqliteImportMemoryStaysBounded) {
  if (lxtest::kAddressSanitized) GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine: the peak grows with every allocation";
  auto peak_kib = [&](long rows) {
    int status = -1;
    const std::string db = path("rows" + std::to_string(rows) + ".db");
    write_file(path("rows.sql"),
               "CREATE TABLE t (a TEXT, b TEXT, c TEXT, d TEXT);\n"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
                   ")\nINSERT INTO t SELECT 'a' || i, 'b' || i, 'c' || i, 'd' || i FROM n;\n");
    run({"sqlite3", "-bail", db}, &status, path("rows.sql"));
    EXPECT_EQ(status, 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::freopen("/dev/null", "w", stdout);
      const std::string call = "SQLITE2DBF('" + db + "', 't', '" + path("rows" + std::to_string(rows)) + "')";
      ::execl(LEXMERE_LXRUN, LEXMERE_LXRUN, "-e", call.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int st = 0;
    struct rusage usage {};
    ::wait4(pid, &st, 0, &usage);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << rows;
    return usage.ru_maxrss;
  };
  const long few = peak_kib(2000), many = peak_kib(200000);
  EXPECT_LT(many - few, 8 * 1024) << "peak " << few << " KiB at 2,000 rows, " << many << " KiB at 200,000";
}

// Values as DLMCOPY writes them come back as they were: a V value's
// trailing blanks are part of it (blanks only, around quotes), a C field's
// padding is not; through lxrun as a user calls them.
TEST_F(ImportTest, DelimitedRoundTripKeepsTheBlanksOfVValues) {
  const std::vector<std::string> values = {"trail  ", "  ", " \"quoted\" ", "x", ""};
  std::vector<std::vector<xb::Item>> records;
  for (const std::string& v : values) records.push_back({xb::str("pad"), xb::str(v)});
  const std::string source = make_table(
      "blanks.dbf", {{xb::str("NAME"), xb::str("C"), xb::num(8), xb::num(0)}, {xb::str("GLOSS"), xb::str("V"), xb::num(6), xb::num(0)}},
      records);
  int status = -1;
  const std::string out = run(
      {LEXMERE_LXRUN,
       "-e", "DLMCOPY('" + source + "', '" + path("blanks.csv") + "', ',', '\"')",
       "-e", "TEXT2DBF('" + path("blanks.csv") + "', '" + path("back") + "', .F., ',', '\"', .T.)",
       "-e", "DBUSEAREA(.T., , '" + path("back.dbf") + "')",
       "-e", "DBEVAL({|| QOUT('[' + NAME + '][' + GLOSS + ']')})"},
      &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, ".T.\n.T.\nNIL\n\n[pad][trail  ]\n[pad][  ]\n[pad][ \"quoted\" ]\n[pad][x]\n[pad][]NIL\n");
}

TEST_F(ImportTest, ImportFunctionsThroughLxrun) {
  int status = -1;
  write_file(path("make.sql"), "CREATE TABLE \"a b\" (x INTEGER, y TEXT); INSERT INTO \"a b\" VALUES (5, 'five');\n");
  run({"sqlite3", path("l.db")}, &status, path("make.sql"));
  write_file(path("l.csv"), "x;y\r\n1;one\r\n");
  const std::string out = run(
      {LEXMERE_LXRUN,
       "-e", "TEXT2DBF('" + path("l.csv") + "', '" + path("l1") + "', .F., ';', '', .T.)",
       "-e", "SQLITE2DBF('" + path("l.db") + "', 'a b', '" + path("l2") + "')",
       "-e", "__MVPUBLIC('H')",
       "-e", "VALTYPE(H := SQLITE3_OPEN('" + path("l.db") + "', .F.))",
       "-e", "VALTYPE(S := SQLITE3_PREPARE(H, 'SELECT x, y FROM \"a b\"'))",
       "-e", "SQLITE3_STEP(S)",
       "-e", "SQLITE3_COLUMN_INT(S, 1) + 1",
       "-e", "SQLITE3_COLUMN_TEXT(S, 2) + '|' + STR(SQLITE3_COLUMN_TYPE(S, 2), 1)",
       "-e", "SQLITE3_STEP(S)",
       "-e", "SQLITE3_FINALIZE(S)",
       "-e", "A := SQLITE_DBSTRUCT(H, 'a b', .F.)",
       "-e", "A[2][1] + A[2][2] + STR(A[2][3], 1)",
       "-e", "TEXT2DBF('')"},
      &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(split(out, '\n'),
            (std::vector<std::string>{".T.", ".T.", "NIL", "P", "P", "       100", "         6",
                                      "five|3", "       101", "         0", "{...}", "YM4", ".F.", ""}));
}

}  // namespace
}  // namespace lexmere::procs::test
