// EXPORT_SQL and EXPORT_SQLITE: the statements' exact text, the values as
// literals, the condition, quoted names, and every failure answered with .F.
// and one message, leaving earlier files and tables as they were.
#include <sqlite3.h>

#include <filesystem>

#include "export_test_env.h"
#include "procs/export_functions.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rtl/dates.h"

namespace lexmere::procs::test {
namespace {

using xb::Item;

// Fixture over ExportTest that makes the two-field words table and collects the statements
// EXPORT_SQL passes to a block target, one per call.
class SqlExportTest : public ExportTest {
 protected:
  // words.dbf: NAME C 10 and GLOSS V.
  std::string words(const std::vector<std::vector<Item>>& records) {
    // Each field row is name, type, length and decimals; the V field is given length 6, yet its
    // column comes out as plain varchar.
    return make_table("words.dbf", {{xb::str("NAME"), xb::str("C"), xb::num(10), xb::num(0)},
                                    {xb::str("GLOSS"), xb::str("V"), xb::num(6), xb::num(0)}},
                      records);
  }
  // The statements EXPORT_SQL hands a block.
  std::vector<std::string> statements(ExportSqlArgs args) {
    // args is taken by value, so setting its target here leaves the caller's copy as it was.
    std::vector<std::string> out;
    // The block keeps the first argument of each call as one statement, or an empty string if it
    // is called with none, and answers NIL; out is captured by reference and lives until
    // statements returns.
    args.target = block([&out](std::span<const Item> a) {
      out.push_back(a.empty() ? std::string() : a[0].asString());
      return Item();
    });
    // EXPECT rather than ASSERT, so a failing export still returns whatever was collected.
    EXPECT_TRUE(export_sql(args));
    return out;
  }
};

// With no records there is still a CREATE TABLE, then BEGIN and COMMIT with no INSERT between
// them.
TEST_F(SqlExportTest, StatementsOfAnEmptyTable) {
  ExportSqlArgs args;
  args.source = words({});
  args.condition = ".T.";
  EXPECT_EQ(statements(args), (std::vector<std::string>{
                                  "CREATE TABLE \"words\" (\n  \"name\" char(10), \n  \"gloss\" varchar\n);\n",
                                  "BEGIN;\n",
                                  "COMMIT;\n",
                              }));
  // The same into a file.
  args.target = xb::str(path("words.sql"));
  // A string target is a file path; the file holds the same statements run together with nothing
  // added between them.
  ASSERT_TRUE(export_sql(args));
  EXPECT_EQ(read_file(path("words.sql")),
            "CREATE TABLE \"words\" (\n  \"name\" char(10), \n  \"gloss\" varchar\n);\nBEGIN;\nCOMMIT;\n");
}

// One field of each type, with its SQL column type and literal form, over two records: one with
// awkward values, one with empty ones.
TEST_F(SqlExportTest, ColumnTypesAndLiterals) {
  const std::string source = make_table(
      "Types.dbf",
      {{xb::str("C"), xb::str("C"), xb::num(5), xb::num(0)},
       {xb::str("M"), xb::str("M"), xb::num(10), xb::num(0)},
       {xb::str("N"), xb::str("N"), xb::num(6), xb::num(2)},
       {xb::str("L"), xb::str("L"), xb::num(1), xb::num(0)},
       {xb::str("D"), xb::str("D"), xb::num(8), xb::num(0)},
       {xb::str("I2"), xb::str("I"), xb::num(2), xb::num(0)},
       {xb::str("I4"), xb::str("I"), xb::num(4), xb::num(0)},
       {xb::str("I8"), xb::str("I"), xb::num(8), xb::num(0)}},
      {{xb::str("it's"), xb::str("\\Bb\\b^"), Item::number(3.5, 6, 2), xb::lgc(true), Item::date(0), xb::num(-2),
        xb::num(7), xb::num(9000000000LL)},
       {xb::str(""), xb::str(""), Item::number(0, 6, 2), xb::lgc(false), Item::date(xb::julianFromYmd(2024, 1, 2)),
        xb::num(0), xb::num(0), xb::num(0)}});
  ExportSqlArgs args;
  args.source = source;
  // No condition is set; five statements come back: CREATE, BEGIN, the two INSERTs at 2 and 3, and
  // COMMIT.
  std::vector<std::string> s = statements(args);
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0],
            "CREATE TABLE \"Types\" (\n  \"c\" char(5), \n  \"m\" varchar, \n  \"n\" numeric(6, 2), \n  \"l\" boolean, \n"
            "  \"d\" date, \n  \"i2\" smallint, \n  \"i4\" integer, \n  \"i8\" bigint\n);\n");
  // The table name keeps the file's case ("Types") while every column name is lowered.
  const std::string head = "INSERT INTO \"Types\" (\"c\",\"m\",\"n\",\"l\",\"d\",\"i2\",\"i4\",\"i8\") VALUES (";
  // The quote in "it's" is doubled, 3.5 is written with the field's two decimals, the empty date
  // Item::date(0) becomes NULL, and the trailing ^ of the memo becomes U+0302.
  EXPECT_EQ(s[2], head + "'it''s','\\Bb\\b\u0302',3.50,TRUE,NULL,-2,7,9000000000);\n");
  // Empty texts stay '' literals, zero keeps its decimals as 0.00, and a real date is a quoted
  // year-month-day.
  EXPECT_EQ(s[3], head + "'','',0.00,FALSE,'2024-01-02',0,0,0);\n");

  // Styles removed and the marks kept as the plain characters.
  args.text = {true, true};
  // Both text options on: the \B and \b around the b are dropped and the ^ is kept as itself.
  EXPECT_EQ(statements(args)[2], head + "'it''s','b^',3.50,TRUE,NULL,-2,7,9000000000);\n");
}

// Of three records the condition drops the middle one; the two INSERTs keep the table's order.
TEST_F(SqlExportTest, ConditionPicksRecords) {
  ExportSqlArgs args;
  args.source = words({{xb::str("one"), xb::str("a")}, {xb::str("two"), xb::str("b")}, {xb::str("three"), xb::str("c")}});
  args.condition = "GLOSS != 'b'";
  std::vector<std::string> s = statements(args);
  ASSERT_EQ(s.size(), 5u);
  EXPECT_NE(s[2].find("'one'"), std::string::npos);
  EXPECT_NE(s[3].find("'three'"), std::string::npos);
}

// A double quote in the file name is doubled inside the quoted identifier, both in the script and
// in the SQLite table.
TEST_F(SqlExportTest, NamesWithQuotes) {
  const std::string source =
      make_table("we\"ird.dbf", {{xb::str("NAME"), xb::str("C"), xb::num(4), xb::num(0)}}, {{xb::str("x")}});
  ExportSqlArgs args;
  args.source = source;
  std::vector<std::string> s = statements(args);
  ASSERT_EQ(s.size(), 4u);
  // Only the head of the statement is compared, up to the opening parenthesis of the column list.
  EXPECT_EQ(s[0].substr(0, 24), "CREATE TABLE \"we\"\"ird\" (");
  EXPECT_EQ(s[2], "INSERT INTO \"we\"\"ird\" (\"name\") VALUES ('x');\n");

  ExportSqliteArgs lite;
  lite.source = source;
  lite.database = path("q.db");
  ASSERT_TRUE(export_sqlite(lite));
  // The table name handed to sqlite_rows already has the quote doubled.
  expect_rows(sqlite_rows(path("q.db"), "we\"\"ird"), {{"x"}}, "quoted table");
}

// A failing export answers .F., shows one message, and leaves the file it
// would have replaced as it was.
TEST_F(SqlExportTest, FailuresLeaveTargetsAlone) {
  const std::string source = words({{xb::str("one"), xb::str("a")}});
  write_file(path("old.sql"), "old script");

  // A case is a label, a target path, a condition and a part that the single message must contain.
  struct Case {
    const char* what;
    std::string target;
    std::string condition;
    const char* message_part;
  } cases[] = {
      {"folder missing", path("no/such/folder/x.sql"), "", "Cannot create"},
      {"condition does not compile", path("old.sql"), "GLOSS ==", "EXPORT_SQL"},
      {"condition not logical", path("old.sql"), "GLOSS", "Not a logical expression: GLOSS"},
  };
  // The shown messages are cleared for each case, so the count of one belongs to that case alone.
  for (const Case& c : cases) {
    host_.shown.clear();
    ExportSqlArgs args;
    args.source = source;
    args.target = xb::str(c.target);
    args.condition = c.condition;
    EXPECT_FALSE(export_sql(args)) << c.what;
    ASSERT_EQ(shown().size(), 1u) << c.what;
    EXPECT_NE(shown()[0].text.find(c.message_part), std::string::npos) << c.what << ": " << shown()[0].text;
    EXPECT_EQ(shown()[0].title, "Error");
  }
  // Two of the cases aimed at old.sql, and it still holds the text written before them.
  EXPECT_EQ(read_file(path("old.sql")), "old script");
  // Nothing but the files this test made.
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().rfind(".lxexport", 0), std::string::npos) << e.path();

  // A missing source is .F. without a message (the dialogs test it first).
  host_.shown.clear();
  // The source file does not exist; the export answers .F. and shows nothing.
  ExportSqlArgs missing;
  missing.source = path("none.dbf");
  missing.target = xb::str(path("none.sql"));
  EXPECT_FALSE(export_sql(missing));
  EXPECT_TRUE(shown().empty());
}

// Two exports of the same table into one database: the second meets a table "words" already there.
TEST_F(SqlExportTest, SqliteRefusesAnExistingTable) {
  const std::string source = words({{xb::str("one"), xb::str("a")}});
  ExportSqliteArgs args;
  args.source = source;
  args.database = path("w.db");
  ASSERT_TRUE(export_sqlite(args));
  EXPECT_FALSE(export_sqlite(args));
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_NE(shown()[0].text.find("already exists"), std::string::npos) << shown()[0].text;
  // The refused second export added no rows to the first export's table.
  expect_rows(sqlite_rows(path("w.db"), "words"), {{"one", "a"}}, "the first export's rows only");

  // A failure in a database the export created removes it again.
  host_.shown.clear();
  // A database that does not yet exist, with a condition calling an unknown function: the failure
  // removes the file the export made.
  args.database = path("fresh.db");
  args.condition = "NOSUCHFUNCTION()";
  EXPECT_FALSE(export_sqlite(args));
  EXPECT_EQ(shown().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(path("fresh.db")));
}

// A BREAK from the caller's progress block goes on to the caller; the
// export's work area is closed and the former one selected.
TEST_F(SqlExportTest, BreakInProgressBlockClosesTheSource) {
  // A thousand records, so there is plenty of work left when the progress block breaks.
  std::vector<std::vector<Item>> records;
  for (int i = 0; i < 1000; ++i) records.push_back({xb::str("w" + std::to_string(i)), xb::str("g")});
  ExportSqliteArgs args;
  args.source = words(records);
  args.database = path("b.db");
  // The step block throws xb::Break on its first call.
  args.progress.step = block([](std::span<const Item>) -> Item { throw xb::Break{}; });
  xb::rdd::AreaTable& t = xb::rdd::AreaTable::global();
  // Area 7 is selected beforehand so the test can see it selected again after the break.
  t.select(7);
  EXPECT_THROW(export_sqlite(args), xb::Break);
  EXPECT_EQ(t.current(), 7);
  // No work area is left in use, the export's own included, and the database it had started is
  // removed.
  EXPECT_TRUE(t.usedAreas().empty());
  EXPECT_FALSE(std::filesystem::exists(path("b.db")));
}

}  // namespace
}  // namespace lexmere::procs::test
