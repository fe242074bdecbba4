// The procedures that build a new table, over small tables made by the tests.
#include <optional>

#include "table_procedures_fixture.h"
#include "procs/source_table.h"
#include "procs/table_procedures.h"
#include "runtime/core/sets.h"

namespace lexmere::procs::test {
namespace {

using xb::Item;

TEST_F(TableProceduresTest, ComposeMergesRunsOfEqualKeys) {
  // Five records: records 1 to 3 share key a, then b, then a again.
  make_runs();
  xb::sets().exact = false;
  // The source is named with a .prg extension, yet runs.dbf is read; the key " key " is trimmed
  // and matched without case, and ";" joins the texts.
  ASSERT_TRUE(compose(path("runs.prg"), path("new"), " key ", ";"));
  EXPECT_FALSE(xb::sets().exact);
  std::vector<SourceField> fields;
  const Rows rows = table_rows(path("new.dbf"), &fields);
  // Only consecutive records form a run; the key is kept, not joined.
  expect_rows(rows,
              {{"a", "6.000000", "a;b", "T", "x;y"},
               {"b", "4.000000", "c", "F", ""},
               {"a", "5.000000", "", "F", "z"}},
              "composed");
  // KEY comes back as V, N 5.1 as N 6.1, T as V, and FLAG stays L 1.
  ASSERT_EQ(fields.size(), 5u);
  // STR(1.0) of N 5.1 is "  1.0": 5 + 1 wide with one decimal.
  EXPECT_EQ(std::string(1, fields[0].type) + std::to_string(fields[1].len) + "." + std::to_string(fields[1].dec) +
                fields[2].type + fields[3].type + std::to_string(fields[3].len),
            "V6.1VL1");
}

TEST_F(TableProceduresTest, ComposeRefusesBadArgumentsAndSumsThatDoNotFit) {
  make_runs();
  // A file of the target's name holding "kept", checked after the refusal to be unchanged.
  write_file(path("taken.dbf"), "kept");
  const struct {
    std::string file, target, keys, message;
  } cases[] = {
      {path("none"), path("x"), "KEY", "File " + path("none.dbf") + " doesn't exist!"},
      {path("runs"), "", "KEY", "No target file specified!"},
      {path("runs"), path("taken"), "KEY", "File " + path("taken") + " exists!"},
      {path("runs"), path("x"), " , ", "No fields specified!"},
      {path("runs"), path("x"), "KEY,NOPE", "NOPE: Incorrect field name!"},
  };
  // Each refusal: source, target, keys and the exact message; a source given without .dbf is named
  // with it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_FALSE(compose(c.file, c.target, c.keys, ","));
    EXPECT_EQ(last_message(), c.message);
  }
  EXPECT_EQ(read_file(path("taken.dbf")), "kept");

  // The first value 9.5 of an N 3.1 field gives N 4.1; eleven of them sum
  // to 104.5, which no longer fits, and nothing is created.
  make_table("big.dbf", {{xb::str("K"), xb::str("C"), xb::num(1), xb::num(0)}, {xb::str("N"), xb::str("N"), xb::num(3), xb::num(1)}},
             {{xb::str("k"), Item::number(9.5, 3, 1)}, {xb::str("k"), Item::number(9.5, 3, 1)}, {xb::str("k"), Item::number(9.5, 3, 1)},
              {xb::str("k"), Item::number(9.5, 3, 1)}, {xb::str("k"), Item::number(9.5, 3, 1)}, {xb::str("k"), Item::number(9.5, 3, 1)},
              {xb::str("k"), Item::number(9.5, 3, 1)}, {xb::str("k"), Item::number(9.5, 3, 1)}, {xb::str("k"), Item::number(9.5, 3, 1)},
              {xb::str("k"), Item::number(9.5, 3, 1)}, {xb::str("k"), Item::number(9.5, 3, 1)}});
  // The field has room for 99.9 in N 4.1, so the sum 104.5 is refused.
  EXPECT_FALSE(compose(path("big"), path("sum"), "K", ","));
  EXPECT_NE(last_message().find("does not fit"), std::string::npos) << last_message();
  // No table was made for the refused sum.
  EXPECT_FALSE(find_source_file(path("sum")));
}

TEST_F(TableProceduresTest, ComposeAndDecomposeThroughLxrun) {
  make_runs();
  int status = -1;
  // The expressions: COMPOSE, open the result, its count, field T, close, DECOMPOSE on T, open the
  // parts, their count.
  const std::string out = run({LEXMERE_LXRUN, "-e", "COMPOSE('" + path("runs") + "', '" + path("new") + "', 'KEY')",
                               "-e", "DBUSEAREA(.T.,, '" + path("new.dbf") + "')", "-e", "LASTREC()", "-e", "T", "-e", "DBCLOSEAREA()",
                               "-e", "DECOMPOSE('" + path("new") + "', '" + path("parts") + "', 'T', ',')",
                               "-e", "DBUSEAREA(.T.,, '" + path("parts.dbf") + "')", "-e", "LASTREC()"},
                              &status);
  EXPECT_EQ(status, 0) << out;
  // COMPOSE shows NIL here while DECOMPOSE shows .T.; three runs, the first joined by "," as
  // "a,b", and splitting T gives 2 + 1 + 1 = 4 records.
  EXPECT_EQ(split(out, '\n'), (std::vector<std::string>{"NIL", "NIL", "         3", "a,b", "NIL", ".T.", "NIL", "         4", ""}));
}

TEST_F(TableProceduresTest, DecomposeGivesOneRecordPerPart) {
  make_table("parts.dbf",
             {{xb::str("K"), xb::str("C"), xb::num(3), xb::num(0)},
              {xb::str("A"), xb::str("V"), xb::num(6), xb::num(0)},
              {xb::str("B"), xb::str("C"), xb::num(10), xb::num(0)},
              {xb::str("N"), xb::str("N"), xb::num(3), xb::num(0)}},
             {{xb::str("one"), xb::str("a; b ;c"), xb::str("x;y"), xb::num(7)},
              {xb::str("two"), xb::str("d"), xb::str("z"), xb::num(8)}});
  xb::sets().exact = false;
  // Field names "a, b" and the delimiter " ; " are trimmed; A has three parts and B two, so record
  // 1 is warned about and its third record gets an empty B.
  ASSERT_TRUE(decompose(path("parts.dbf"), path("split"), "a, b", " ; ", true));
  EXPECT_FALSE(xb::sets().exact);
  EXPECT_EQ(last_message(), "Non-matching number of delimiters in record 1");
  std::vector<SourceField> fields;
  expect_rows(table_rows(path("split.dbf"), &fields),
              {{"one", "a", "x", "7.000000"},
               {"one", "b", "y", "7.000000"},
               {"one", "c", "", "7.000000"},
               {"two", "d", "z", "8.000000"}},
              "decomposed");
  ASSERT_EQ(fields.size(), 4u);
  // K and N keep their types, A stays V, and the C 10 field B becomes V.
  EXPECT_EQ(std::string({fields[0].type, fields[1].type, fields[2].type, fields[3].type}), "CVVN");

  host_.shown.clear();
  // The same split with the last argument false shows no message.
  ASSERT_TRUE(decompose(path("parts"), path("quiet.dbf"), "A,B", ";", false));
  EXPECT_TRUE(shown().empty());

  // Each refusal: source, target, fields, delimiter and the exact message.
  const struct {
    std::string file, target, fields, delimiter, message;
  } cases[] = {
      {path("none"), path("x"), "A", ";", "File " + path("none.dbf") + " doesn't exist!"},
      {path("parts"), "", "A", ";", "No target file specified!"},
      {path("parts"), path("split"), "A", ";", path("split.dbf") + ": File exists!"},
      {path("parts"), path("x"), "A,Q", ";", "Q: Incorrect field name!"},
      {path("parts"), path("x"), "N", ";", "Not a character field!"},
      {path("parts"), path("x"), "A", "  ", "No delimiter specified!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_FALSE(decompose(c.file, c.target, c.fields, c.delimiter, false));
    EXPECT_EQ(last_message(), c.message);
  }
  // None of the refused runs made the target x.
  EXPECT_FALSE(find_source_file(path("x")));
}

TEST_F(TableProceduresTest, ReverTransposesWithFreeColumnNames) {
  make_table("grid.dbf",
             {{xb::str("HEAD"), xb::str("C"), xb::num(12), xb::num(0)},
              {xb::str("X"), xb::str("N"), xb::num(3), xb::num(0)},
              {xb::str("Y"), xb::str("V"), xb::num(6), xb::num(0)}},
             {{xb::str("abc"), xb::num(1), xb::str("p")},
              {xb::str("abc"), xb::num(2), xb::str("q")},
              {xb::str("1a"), xb::num(3), xb::str("r")},
              {xb::str("abcdefghi1x"), xb::num(4), xb::str("s")},
              {xb::str("abcdefghi1y"), xb::num(5), xb::str("t")},
              {xb::str(""), xb::num(6), xb::str("u")}});
  std::vector<uint32_t> steps;
  // Two blocks; the second is given the number of each step and answers .T..
  Progress progress{block([](std::span<const Item>) { return Item(); }),
                    block([&](std::span<const Item> a) {
                      steps.push_back(static_cast<uint32_t>(a[0].asInt()));
                      return xb::lgc(true);
                    })};
  ASSERT_TRUE(rever(path("grid.dbf"), path("turned"), progress));
  // One step for each of the six source records, in order.
  EXPECT_EQ(steps, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
  std::vector<SourceField> fields;
  const Rows rows = table_rows(path("turned.dbf"), &fields);
  std::string names;
  for (const SourceField& f : fields) names += f.name + " ";
  // abc gives ABC, and the repeated abc gives ABC1; 1a gets a leading _; the two long names come
  // out as ABCDEFGHI_ and ABCDEFGHI1; the empty name gives __1.
  EXPECT_EQ(names, "HEAD ABC ABC1 _1A ABCDEFGHI_ ABCDEFGHI1 __1 ");
  // Cell (i, j) is the source's (j, i).
  expect_rows(rows, {{"X", "1", "2", "3", "4", "5", "6"}, {"Y", "p", "q", "r", "s", "t", "u"}}, "transposed");

  // A source that does not exist is refused with its full name.
  EXPECT_FALSE(rever(path("none.dbf"), path("t2"), Progress{}));
  EXPECT_EQ(last_message(), "File " + path("none.dbf") + " doesn't exist!");
  // A target that is the source itself is refused.
  EXPECT_FALSE(rever(path("grid.dbf"), path("grid.dbf"), Progress{}));
  EXPECT_FALSE(find_source_file(path("t2")));
}

TEST_F(TableProceduresTest, ReverAndMergeManyThroughLxrun) {
  make_table("grid.dbf", {{xb::str("HEAD"), xb::str("C"), xb::num(4), xb::num(0)}, {xb::str("X"), xb::str("C"), xb::num(3), xb::num(0)}},
             {{xb::str("a"), xb::str("one")}, {xb::str("b"), xb::str("two")}});
  int status = -1;
  const std::string out = run({LEXMERE_LXRUN, "-e", "REVER('" + path("grid") + "', '" + path("t") + "', {|n| n}, {|n| .T.})",
                               "-e", "DBUSEAREA(.T.,, '" + path("t.dbf") + "')", "-e", "HEAD + B", "-e", "DBCLOSEAREA()",
                               "-e", "MERGE_MANY({'" + path("grid") + "'}, '" + path("m") + "', {|n| .T.})",
                               "-e", "DBUSEAREA(.T.,, '" + path("m.dbf") + "')", "-e", "X"},
                              &status);
  EXPECT_EQ(status, 0) << out;
  // REVER answers .T.; HEAD + B is the X row's name with record 2's value, Xtwo; MERGE_MANY over
  // one table shows NIL, and X is "one".
  EXPECT_EQ(split(out, '\n'), (std::vector<std::string>{".T.", "NIL", "Xtwo", "NIL", "NIL", "NIL", "one", ""}));
}

TEST_F(TableProceduresTest, MergeManyJoinsParallelTexts) {
  const std::vector<std::vector<Item>> structure = {{xb::str("W"), xb::str("C"), xb::num(6), xb::num(0)},
                                                    {xb::str("N"), xb::str("N"), xb::num(2), xb::num(0)}};
  make_table("m1.dbf", structure,
             {{xb::str("cat"), xb::num(1)}, {xb::str("cat"), xb::num(2)}, {xb::str(""), xb::num(3)}, {xb::str("same"), xb::num(4)}});
  make_table("m2.dbf", structure,
             {{xb::str("cats"), xb::num(1)}, {xb::str("dog"), xb::num(5)}, {xb::str("x"), xb::num(3)}, {xb::str("same"), xb::num(4)},
              {xb::str("tail"), xb::num(9)}});
  std::vector<int64_t> steps;
  Progress progress{Item(), block([&](std::span<const Item> a) {
                      steps.push_back(a[0].asInt());
                      return Item();
                    })};
  // Tables are named with or without .dbf.
  ASSERT_TRUE(merge_many({path("m1"), path("m2.dbf")}, path("merged"), progress));
  // Equal values are written once, such as same and 4 and record 3's N; differing ones are joined
  // with " || "; record 5, found only in m2, gets an empty value before the separator.
  expect_rows(table_rows(path("merged.dbf")),
              {{"cats ||", "1"}, {"cat || dog", "2 || 5"}, {" || x", "3"}, {"same", "4"}, {" || tail", " || 9"}},
              "merged");
  // Five steps, one for each record of the longer table m2.
  EXPECT_EQ(steps.size(), 5u);

  // Tables like m1 but with a different field name, a different type, or a field fewer.
  make_table("names.dbf", {{xb::str("V"), xb::str("C"), xb::num(6), xb::num(0)}, {xb::str("N"), xb::str("N"), xb::num(2), xb::num(0)}}, {});
  make_table("types.dbf", {{xb::str("W"), xb::str("C"), xb::num(6), xb::num(0)}, {xb::str("N"), xb::str("C"), xb::num(2), xb::num(0)}}, {});
  make_table("short.dbf", {{xb::str("W"), xb::str("C"), xb::num(6), xb::num(0)}}, {});
  const struct {
    std::string other, message;
  } cases[] = {
      {path("names"), "Name mismatch:  " + path("m1") + ": W\\r\\n" + path("names") + ": V"},
      {path("types"), "Type mismatch:  " + path("m1") + ": N\\r\\n" + path("types") + ": C"},
      {path("short"), path("short") + " has fewer fields than " + path("m1") + "!"},
      {path("none"), "File " + path("none") + " doesn't exist!"},
  };
  // Each is merged after m1; the checks are the last message and that nothing is left at bad.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_FALSE(merge_many({path("m1"), c.other}, path("bad"), Progress{}));
    EXPECT_EQ(last_message(), c.message);
  }
  EXPECT_FALSE(find_source_file(path("bad")));
}

}  // namespace
}  // namespace lexmere::procs::test
