// The .inf metadata files: reading keys of every kind, and edits that
// round-trip byte for byte.
#include <string>
#include <vector>

#include "db/inf_file.h"
#include "db/lxdb_patterns.h"
#include "dblayer_test_env.h"

namespace lexmere::dbtest {
namespace {

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(LEXMERE_FIXTURES) + "/db/inf/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class InfFile : public DbLayerTest {};

// Each fixture pair: the file before, one INF_PUT, the file after.
TEST_F(InfFile, EditsGiveExactlyTheExpectedFile) {
  struct Case {
    const char* name;
    const char* key;
    xb::Item value;
  };
  const std::vector<Case> cases = {
      // A line without a blank before "=" is the line that reads, so it is
      // the line replaced.
      {"alias_set_no_blank", "AliasSet", xb::str("3")},
      {"plain_remove", "FILTER", xb::str("")},
      {"plain_append", "filter", xb::str("WORD = \"a\"")},
      // Every entry keeps its own index (link marks point at them), in the
      // place of the first old entry line; other lines stay where they are.
      {"list_key", "lookup[]",
       xb::makeArray({xb::makeArray({xb::num(1), xb::str("roots.dbf")}),
                      xb::makeArray({xb::num(4), xb::str("../other/slavic.dbf")}),
                      xb::makeArray({xb::num(7), xb::str("new.dbf")})})},
      {"field_alias", "field_alias[WORD]", xb::str("\\1:Headword\\2:Vedette")},
      // The block of the current set (2) goes to the end; a text line that
      // would read as the block's end keeps a leading blank.
      {"dbinfo_two_sets", "DBINFO", xb::str("Nouvelle liste,\r\nDBINFO END\r\nen deux lignes.\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string before = std::string(c.name) + ".before.inf";
    writeFile("t.inf", fixture(before));
    xb::Item lines = call("INF_LOAD", {xb::str(path("t.inf"))});
    call("INF_PUT", {lines, xb::str(c.key), c.value});
    ASSERT_TRUE(call("INF_WRITE_FILE", {lines, xb::str(path("t.dbf"))}).asLogical());
    EXPECT_EQ(readFile("t.inf"), fixture(std::string(c.name) + ".after.inf"));
    // Loading and writing without a change keeps every byte.
    writeFile("t.inf", fixture(before));
    db::inf_write_file(db::inf_load(path("t.inf")), path("t.dbf"));
    EXPECT_EQ(readFile("t.inf"), fixture(before));
  }
}

TEST_F(InfFile, KeysOfEveryKindRead) {
  using db::inf_get;
  db::InfLines noBlank = db::inf_split(fixture("alias_set_no_blank.before.inf"));
  EXPECT_EQ(inf_get(noBlank, "aliasset").asString(), "2");
  EXPECT_EQ(inf_get(noBlank, "field_list").asString(), "WORD,MEAN");
  EXPECT_EQ(inf_get(noBlank, "field").asString(), "");  // a prefix of a key is no key

  db::InfLines lists = db::inf_split(fixture("list_key.before.inf"));
  xb::Item lookups = inf_get(lists, "lookup[]");
  ASSERT_EQ(lookups.arrayLen(), 3u);
  EXPECT_EQ(lookups.elements()[1].elements()[0].asInt(), 4);
  EXPECT_EQ(lookups.elements()[1].elements()[1].asString(), "../other/slavic.dbf");
  EXPECT_EQ(inf_get(lists, "lookup[2]").asString(), "gloss.dbf");

  db::InfLines blocks = db::inf_split(fixture("dbinfo_two_sets.before.inf"));
  EXPECT_EQ(inf_get(blocks, "DBINFO").asString(), "Liste de mots.\r\n");
  // Free text is never a key.
  EXPECT_EQ(inf_get(blocks, "Index").asString(), "words.ntx");
  // Without AliasSet the set is 1, and AliasSet reads "1" (ARR_CFG_READ: "").
  blocks.erase(blocks.begin());
  EXPECT_EQ(inf_get(blocks, "DBINFO").asString(), "Word list of set one.\r\nIndex = not a key\r\n");
  EXPECT_EQ(inf_get(blocks, "AliasSet").asString(), "1");
  EXPECT_EQ(call("ARR_CFG_READ", {xb::Item::array(blocks), xb::str("AliasSet")}).asString(), "");

  // A START line with no END after it is an empty block; the lines after it
  // stay keys.
  db::InfLines open = db::inf_split("DBINFO START 1\r\nIndex = a.ntx\r\n");
  EXPECT_EQ(inf_get(open, "DBINFO").asString(), "");
  EXPECT_EQ(inf_get(open, "Index").asString(), "a.ntx");

  // LF alone ends lines too; a missing file has no lines.
  EXPECT_EQ(db::inf_split("a = 1\nb = 2").size(), 2u);
  EXPECT_EQ(call("INF_LOAD", {xb::str(path("none.inf"))}).arrayLen(), 0u);
}

// Numbers are written as their digits with their own decimals, whatever
// width they carry.
TEST_F(InfFile, NumbersWriteTheirDigitsOnly) {
  db::InfLines lines;
  db::inf_put(lines, "AliasSet", xb::num(3));
  db::inf_put(lines, "Rate", xb::Item::number(12.5, 8, 2));     // an N(8,2) field value
  db::inf_put(lines, "Share", xb::Item::number(2.0 / 3, 2));    // a computed value
  db::inf_put(lines, "Big", xb::Item::number(1234567.5, 4, 1));  // too wide for its width
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].asString(), "AliasSet = 3");
  EXPECT_EQ(lines[1].asString(), "Rate = 12.50");
  EXPECT_EQ(lines[2].asString(), "Share = 0.67");
  EXPECT_EQ(lines[3].asString(), "Big = 1234567.5");
}

TEST_F(InfFile, ValuesCannotAddLinesAndEmptyFilesGo) {
  db::InfLines lines;
  db::inf_put(lines, "filter", xb::str("a\r\nIndex = evil.ntx"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].asString(), "filter = a  Index = evil.ntx");
  EXPECT_EQ(db::inf_get(lines, "Index").asString(), "");

  // Removing the last line removes the file.
  ASSERT_TRUE(db::inf_write_file(lines, path("t.dbf")));
  ASSERT_TRUE(exists("t.inf"));
  db::inf_put(lines, "filter", xb::str(""));
  ASSERT_TRUE(db::inf_write_file(lines, path("t.dbf")));
  EXPECT_FALSE(exists("t.inf"));

  // An empty DBINFO removes its block.
  db::inf_put(lines, "DBINFO", xb::str("text\r\n"));
  EXPECT_EQ(db::inf_text(lines), "DBINFO START 1\r\ntext\r\nDBINFO END\r\n");
  db::inf_put(lines, "DBINFO", xb::str(""));
  EXPECT_TRUE(lines.empty());
}

TEST_F(InfFile, AFileThatCannotBeReplacedIsAnError) {
  // A folder in the file's place cannot be replaced (not even by root).
  std::filesystem::create_directory(path("t.inf"));
  db::InfLines lines;
  db::inf_put(lines, "Index", xb::str("b.ntx"));
  auto err = errorOf([&] { db::inf_write_file(lines, path("t.dbf")); });
  ASSERT_TRUE(err);
  EXPECT_EQ(err->genCode, xb::EG_WRITE);
  EXPECT_NE(err->description.find("t.inf"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(path("t.inf")));
}

TEST_F(InfFile, LinkPatternsAreBackslashAndLetter) {
  EXPECT_EQ(db::lxdb_pattern_text(db::LxdbPattern::OldLinkMark), R"(^\\X([0-9A-Z])(.*?)(<(\d+)>)?(.*?)\\x)");
  call("LXDB_INIT$");
  std::vector<std::string> m = db::lxdb_match(db::LxdbPattern::NewLinkMark, "\\X<3.12>Smith\\x and more");
  ASSERT_EQ(m.size(), 7u);
  EXPECT_EQ(m[2], "3");
  EXPECT_EQ(m[4], "12");
  EXPECT_EQ(m[6], "Smith");
  // "\x12" is no hex escape here: the text must hold a backslash and x.
  EXPECT_TRUE(db::lxdb_match(db::LxdbPattern::OldLinkMark, "\\X1Smith\x12").empty());
}

}  // namespace
}  // namespace lexmere::dbtest
