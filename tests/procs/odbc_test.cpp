// ODBCCOPY's connection string, statements and target name, the seven ODBC
// functions over the SQLite ODBC driver, and ODBCCOPY's failures.
#include <filesystem>

#include "export_test_env.h"
#include "procs/export_functions.h"
#include "procs/field_lengths.h"
#include "procs/odbc_statements.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/table_ops.h"

namespace lexmere::procs::test {
namespace {

using xb::Item;

// Lets the expectations compare the UCS-2 results of the ODBC helpers as UTF-8 text.
std::string utf8(const std::u16string& s) { return utf8_from_ucs2(s); }

// Each driver gets READONLY=FALSE, CREATE_DB and DBQ. Excel adds FIRSTROWHASNAMES=1 and SQLite3
// adds Database. A target holding "}" or a double quote, or a driver name holding "}", yields no
// string and a non-empty error.
TEST(OdbcStatements, ConnectionStrings) {
  struct Case {
    std::u16string driver;
    std::string target;
    // The other cases must match this text exactly.
    const char* expected;  // nullptr: refused
  } cases[] = {
      {u"Text Driver", "/d/out.txt", "DRIVER={Text Driver};DSN='';READONLY=FALSE;CREATE_DB=\"/d/out.txt\";DBQ=/d/out.txt"},
      {u"Microsoft Excel Driver (*.xls)", "/d/out.xls",
       "DRIVER={Microsoft Excel Driver (*.xls)};DSN='';FIRSTROWHASNAMES=1;READONLY=FALSE;CREATE_DB=\"/d/out.xls\";"
       "DBQ=/d/out.xls"},
      {u"SQLite3", "/d/w.db", "DRIVER={SQLite3};DSN='';READONLY=FALSE;CREATE_DB=\"/d/w.db\";DBQ=/d/w.db;Database=/d/w.db"},
      // A ";" would end the value: the value goes between braces.
      {u"Text Driver", "/d/a;b", "DRIVER={Text Driver};DSN='';READONLY=FALSE;CREATE_DB={\"/d/a;b\"};DBQ={/d/a;b}"},
      {u"Text Driver", "/d/a}b", nullptr},
      {u"Text Driver", "/d/a\"b", nullptr},
      {u"Bad}Driver", "/d/x", nullptr},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<std::u16string> s = odbc_connection_string(c.driver, c.target, &error);
    if (!c.expected) {
      EXPECT_FALSE(s) << c.target;
      EXPECT_FALSE(error.empty());
    } else {
      ASSERT_TRUE(s) << error;
      EXPECT_EQ(utf8(*s), c.expected);
    }
  }
  // The Excel driver gets ".xls" appended unless the name already ends in it, in either case.
  // Other drivers keep the name as given.
  EXPECT_EQ(odbc_target_name(u"Microsoft Excel Driver (*.xls)", "out"), "out.xls");
  EXPECT_EQ(odbc_target_name(u"Microsoft Excel Driver (*.xls)", "OUT.XLS"), "OUT.XLS");
  EXPECT_EQ(odbc_target_name(u"SQLite3", "out"), "out");
}

TEST(OdbcStatements, Literals) {
  // Logicals become 1 or 0, and an empty date (0) becomes the SQL null.
  EXPECT_EQ(utf8(odbc_literal(xb::lgc(true), false)), "1");
  EXPECT_EQ(utf8(odbc_literal(xb::lgc(false), false)), "0");
  EXPECT_EQ(utf8(odbc_literal(Item::date(0), false)), "null");
  EXPECT_EQ(utf8(odbc_literal(Item::date(2460312), false)), "'2024-01-02'");
  // A number keeps its declared decimals, so 3.5 with 2 decimals gives "3.50".
  EXPECT_EQ(utf8(odbc_literal(Item::number(3.5, 6, 2), false)), "3.50");
  // The 12-byte value holds a NUL and two trailing spaces. The quote is doubled, the NUL becomes a
  // space, the trailing spaces are dropped, and the backslash sequences stay while the flag is
  // false.
  EXPECT_EQ(utf8(odbc_literal(xb::str(std::string("it's\0\\Bx\\b  ", 12)), false)), "'it''s \\Bx\\b'");
  // With the flag true, the backslash sequences around x are removed.
  EXPECT_EQ(utf8(odbc_literal(xb::str("\\Bx\\b"), true)), "'x'");
}

class OdbcTest : public ExportTest {};

// A V field whose longest value has 300 bytes is TEXT(300), or TEXT(255)
// under the Excel cap; the memo is measured too; names are backquoted.
TEST_F(OdbcTest, CreateStatementMeasuresLongFields) {
  // The memo gets a 40-byte value; EMPTY never gets a value.
  const std::string source =
      make_table("t`q.dbf",
                 {{xb::str("NAME"), xb::str("C"), xb::num(8), xb::num(0)},
                  {xb::str("GLOSS"), xb::str("V"), xb::num(6), xb::num(0)},
                  {xb::str("NOTE"), xb::str("M"), xb::num(10), xb::num(0)},
                  {xb::str("EMPTY"), xb::str("V"), xb::num(6), xb::num(0)},
                  {xb::str("N"), xb::str("N"), xb::num(5), xb::num(1)},
                  {xb::str("L"), xb::str("L"), xb::num(1), xb::num(0)},
                  {xb::str("D"), xb::str("D"), xb::num(8), xb::num(0)}},
                 {{xb::str("a"), xb::str(std::string(300, 'g')), xb::str(std::string(40, 'n'))},
                  {xb::str("b"), xb::str("short"), xb::str("")}});
  ASSERT_TRUE(xb::rdd::useArea(true, "LXMRDD", source, "", true, true));
  xb::rdd::WorkArea& area = *xb::rdd::AreaTable::global().currentArea();
  std::vector<SourceField> fields;
  for (const auto& f : area.fields()) fields.push_back({f.name, f.type, f.len, f.dec});
  // Runs once uncapped and once at the 255 cap. GLOSS measures 300 uncapped and min(300, 255) =
  // 255 capped.
  for (int cap : {1000000, 255}) {
    std::vector<int> lengths = longest_values(area, cap);
    // Only V and M fields are measured; the others, and a V field with no value, give 0.
    EXPECT_EQ(lengths, (std::vector<int>{0, std::min(300, cap), 40, 0, 0, 0, 0}));
    // The C field and the empty V field are passed their declared lengths, 8 and 6, to show how
    // the statement renders them.
    lengths = {8, lengths[1], lengths[2], 6, 0, 0, 0};
    EXPECT_EQ(utf8(odbc_create_statement("t`q", fields, lengths)),
              "CREATE TABLE `t``q` (`NAME` TEXT(8), `GLOSS` TEXT(" + std::to_string(std::min(300, cap)) +
                  "), `NOTE` TEXT(40), `EMPTY` TEXT(6), `N` NUMBER, `L` LOGICAL, `D` DATETIME)");
  }
  // Measuring scans every record but leaves the area positioned on the first.
  EXPECT_EQ(area.recNo(), 1u) << "left at the first record";
  EXPECT_EQ(utf8(odbc_insert_head("t`q", fields)),
            "INSERT INTO `t``q` (`NAME`,`GLOSS`,`NOTE`,`EMPTY`,`N`,`L`,`D`) VALUES (");
}

TEST_F(OdbcTest, ScriptFunctions) {
  // The test needs the SQLite ODBC driver to be the only one the driver manager lists.
  if (!use_private_sqlite_odbc()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
  Item env;
  // The third list names the arguments passed by reference; env receives the environment handle.
  EXPECT_EQ(call("ODBC_INIT", {Item()}, {&env}).asInt(), 0);
  ASSERT_TRUE(env.isPointer());

  Item drivers = call("ODBC_DRIVERS", {env});
  ASSERT_EQ(drivers.arrayLen(), 1u);
  EXPECT_EQ(drivers.elements()[0].asString(), "SQLite3");

  Item dbc = xb::str("untouched");
  // A failed connect returns a negative code and resets the by-reference handle to NIL, even
  // though it started as a string.
  EXPECT_LT(call("ODBC_CONNECT", {xb::str("DRIVER={NoSuchDriver};DBQ=x"), env, dbc}, {nullptr, nullptr, &dbc}).asInt(), 0);
  EXPECT_TRUE(dbc.isNil()) << "a failed connection leaves no handle behind";

  const std::string db = path("f.db");
  ASSERT_EQ(call("ODBC_CONNECT", {xb::str("DRIVER={SQLite3};Database=" + db), env, Item()}, {nullptr, nullptr, &dbc}).asInt(), 0);
  ASSERT_TRUE(dbc.isPointer());
  // Each SQL text goes through UCS2_7BIT before ODBC_EXEC, which returns 0 on success.
  auto exec = [&](const std::string& sql) { return call("ODBC_EXEC", {dbc, call("UCS2_7BIT", {xb::str(sql)})}).asInt(); };
  EXPECT_EQ(exec("CREATE TABLE t (a TEXT)"), 0);
  EXPECT_EQ(exec("INSERT INTO t VALUES ('x')"), 0);
  // An SQL error gives -1, while a value that is not a connection handle gives -2.
  EXPECT_EQ(exec("INSERT INTO nosuchtable VALUES (1)"), -1);
  EXPECT_EQ(call("ODBC_EXEC", {xb::num(12345), xb::str("")}).asInt(), -2) << "a number is no handle";
  EXPECT_EQ(call("ODBC_EXEC", {env, xb::str("")}).asInt(), -2) << "an environment is no connection";
  EXPECT_EQ(call("ODBC_COMMIT", {env, dbc}).asInt(), 0);
  EXPECT_EQ(call("ODBC_DISCONNECT", {dbc}).asInt(), 0);
  EXPECT_EQ(call("ODBC_DEINIT", {env}).asInt(), 0);
  // After the first DEINIT, the same handle is no longer accepted.
  EXPECT_EQ(call("ODBC_DEINIT", {env}).asInt(), -2) << "freed once";
  // The rows are read from the database file directly after the connection is closed, so the
  // committed insert must have reached the file.
  expect_rows(sqlite_rows(db, "t"), {{"x"}}, "ODBC_EXEC");
}

TEST_F(OdbcTest, FailedConnectionIsReported) {
  if (!use_private_sqlite_odbc()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
  const std::string source =
      make_table("w.dbf", {{xb::str("NAME"), xb::str("C"), xb::num(4), xb::num(0)}}, {{xb::str("x")}});
  // The "old" content shows whether the failed copy touched the existing target.
  write_file(path("out.db"), "old");
  OdbcCopyArgs args;
  args.source = source;
  args.target = path("out.db");
  args.driver = "NoSuchDriver";
  EXPECT_FALSE(odbc_copy(args));
  ASSERT_EQ(shown().size(), 1u);
  // The one message must carry the text that names the missing driver.
  EXPECT_NE(shown()[0].text.find("NoSuchDriver"), std::string::npos) << shown()[0].text;  // the driver manager's diagnostic
  EXPECT_EQ(read_file(path("out.db")), "old");
  // The source table must be closed again after the failure.
  EXPECT_TRUE(xb::rdd::AreaTable::global().usedAreas().empty());

  // A target the connection string cannot carry.
  host_.shown.clear();
  args.driver = "SQLite3";
  // A "}" cannot be carried in the connection string, so the copy is refused before any file is
  // created.
  args.target = path("a}b.db");
  EXPECT_FALSE(odbc_copy(args));
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(path("a}b.db")));
}

TEST_F(OdbcTest, ConditionAndReplacedTarget) {
  if (!use_private_sqlite_odbc()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
  const std::string source = make_table("w.dbf", {{xb::str("NAME"), xb::str("C"), xb::num(4), xb::num(0)}},
                                        {{xb::str("x")}, {xb::str("y")}, {xb::str("z")}});
  // This time the existing file must be replaced by the new database.
  write_file(path("out.db"), "old");
  OdbcCopyArgs args;
  args.source = source;
  args.target = path("out.db");
  args.driver = "SQLite3";
  // The condition keeps x and z and skips y.
  args.condition = "NAME != 'y'";
  std::vector<long> steps;
  // The step block receives the record number in its first argument.
  args.progress.step = block([&](std::span<const Item> a) {
    steps.push_back(static_cast<long>(a[0].asInt()));
    return Item();
  });
  ASSERT_TRUE(odbc_copy(args)) << (shown().empty() ? "" : shown()[0].text);
  expect_rows(sqlite_rows(path("out.db"), "w"), {{"x"}, {"z"}}, "ODBCCOPY");
  // Progress counts every source record, 1 to 3, including the one the condition skipped.
  EXPECT_EQ(steps, (std::vector<long>{1, 2, 3}));
}

}  // namespace
}  // namespace lexmere::procs::test
