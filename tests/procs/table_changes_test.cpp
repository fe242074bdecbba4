// The procedures that change tables in place, rescue a heap or build a
// concordance, over small tables made by the tests.
#include "procs/table_procedures.h"
#include "table_procedures_fixture.h"

namespace lexmere::procs::test {
namespace {

using xb::Item;

class TableChangesTest : public TableProceduresTest {
 protected:
  std::string make_entries(const std::vector<std::string>& texts) {
    std::vector<std::vector<Item>> records;
    for (const std::string& t : texts) records.push_back({xb::str(t)});
    return make_table("entries.dbf", {{xb::str("TEXT"), xb::str("V"), xb::num(6), xb::num(0)}}, records);
  }
  std::vector<std::string> column(const std::string& file, size_t i = 0) {
    std::vector<std::string> out;
    for (const Row& r : table_rows(file)) out.push_back(r.at(i));
    return out;
  }
};

TEST_F(TableChangesTest, SubstituteRemovesRepeatedWordsAfterTheMarker) {
  make_entries({"go ~ away now", "go ~ away now fast", "go ~ away slowly", "no marker away", "be ~ away", "~", "x ~ away"});
  ASSERT_TRUE(substitute(path("entries"), "text", "~", Progress{}));
  // Record 2 shares two words with record 1, record 3 one; a record without
  // the marker or with nothing after it ends the walk and stays as it was.
  EXPECT_EQ(column(path("entries.dbf")),
            (std::vector<std::string>{"go ~ away now", "go ~  fast", "go ~  slowly", "no marker away", "be ~ away", "~",
                                      "x ~ away"}));

  const struct {
    std::string file, field, marker, message;
  } refused[] = {
      {path("none"), "TEXT", "~", "File " + path("none") + " doesn't exist!"},
      {path("entries"), "TEXT", "", "No marker specified!"},
      {path("entries"), "NOPE", "~", "NOPE: Incorrect field name!"},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(substitute(c.file, c.field, c.marker, Progress{}));
    EXPECT_EQ(last_message(), c.message);
  }
}

TEST_F(TableChangesTest, SubstituteThroughLxrun) {
  make_entries({"a ~ one two", "b ~ one three"});
  int status = -1;
  const std::string out = run({LEXMERE_LXRUN, "-e", "SUBSTITUTE('" + path("entries.dbf") + "', 'TEXT', '~')", "-e",
                               "DBUSEAREA(.T.,, '" + path("entries.dbf") + "')", "-e", "DBGOTO(2)", "-e", "TEXT"},
                              &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(split(out, '\n'), (std::vector<std::string>{".T.", "NIL", "NIL", "b ~  three", ""}));
}

TEST_F(TableChangesTest, ReferenceListsEachWordsReferencesOnce) {
  make_table("text.dbf", {{xb::str("TEXT"), xb::str("V"), xb::num(6), xb::num(0)}, {xb::str("REF"), xb::str("C"), xb::num(4), xb::num(0)}},
             {{xb::str("Big house."), xb::str("14")},
              {xb::str("(big) cat; [house]!"), xb::str("4")},
              {xb::str("house"), xb::str("14")}});
  auto w = [](std::string word) { return word.append(20 - word.size(), ' '); };  // the C 20 column
  ASSERT_TRUE(reference(path("text.dbf"), path("words"), "text", "ref", " ", Progress{}));
  // "already holds it" compares whole references: 14 does not hold 4.
  expect_rows(table_rows(path("words.dbf")), {{w("big"), "14 4"}, {w("house"), "14 4"}, {w("cat"), "4"}}, "word mode");

  // With a marker only the marked words count, each with the record number;
  // an existing reference table is extended.
  make_table("marked.dbf", {{xb::str("TEXT"), xb::str("C"), xb::num(30), xb::num(0)}},
             {{xb::str("a #one #two,x")}, {xb::str("#one b")}});
  ASSERT_TRUE(reference(path("marked"), path("refs.dbf"), "TEXT", "", "#", Progress{}));
  ASSERT_TRUE(reference(path("marked"), path("refs.dbf"), "TEXT", "", "#", Progress{}));
  std::vector<SourceField> fields;
  expect_rows(table_rows(path("refs.dbf"), &fields), {{w("one"), "1 2"}, {w("twox"), "1"}}, "marked");
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].name + fields[0].type + std::to_string(fields[0].len) + fields[1].name + fields[1].type,
            "TEXTC20RECORDSV");

  EXPECT_FALSE(reference(path("marked"), path("refs.dbf"), "NOPE", "", "#", Progress{}));
  EXPECT_EQ(last_message(), "Wrong field name!");
  EXPECT_FALSE(reference(path("marked"), path("marked.dbf"), "TEXT", "", "#", Progress{}));
}

TEST_F(TableChangesTest, ReferenceThroughLxrun) {
  make_entries({"", "", "", "Big house."});
  int status = -1;
  const std::string out = run({LEXMERE_LXRUN, "-e", "REFERENCE('" + path("entries") + "', '" + path("words") + "', 'TEXT', '', '')", "-e",
                               "DBUSEAREA(.T.,, '" + path("words.dbf") + "')", "-e", "TEXT + RECORDS", "-e", "DBSKIP()", "-e", "TEXT + RECORDS"},
                              &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(split(out, '\n'), (std::vector<std::string>{".T.", "NIL", "big                 4", "NIL", "house               4", ""}));
}

}  // namespace
}  // namespace lexmere::procs::test
