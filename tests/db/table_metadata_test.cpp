// A table's metadata through the work areas: the DB_PARAM cache in the
// driver's cargo, its invalidation in every area, INFREAD/INFWRITE, field
// aliases and alias sets.
#include <string>

#include "db/table_metadata.h"
#include "dblayer_test_env.h"

namespace lexmere::dbtest {
namespace {

class TableMetadata : public DbLayerTest {
 protected:
  static int64_t aliasSetSlot() { return eval("DB_PARAM(1)[4]").asInt(); }
};

TEST_F(TableMetadata, EveryAreaOfATableReadsItsMetadataAgainAfterAWrite) {
  std::string file = makeTable(1);
  writeFile("words.inf", "AliasSet = 2\r\nlookup[3] = roots.dbf\r\n");
  eval("LXUSE('" + file + "', 2)");
  eval("DBSELECTAREA(1)");
  xb::Item record = eval("DB_PARAM(1, .T.)");
  ASSERT_EQ(record.arrayLen(), 6u);
  EXPECT_EQ(record.elements()[1].asString(), path("words.inf"));
  EXPECT_EQ(record.elements()[3].asInt(), 2);
  ASSERT_EQ(record.elements()[5].arrayLen(), 1u);
  EXPECT_EQ(record.elements()[5].elements()[0].elements()[0].asInt(), 3);
  // The record is the one kept in the area's cargo.
  EXPECT_TRUE(eval("DBCARGO()[1]").sameObject(record));
  EXPECT_TRUE(eval("DB_PARAM(2)").isNil());

  eval("DBSELECTAREA(2)");
  EXPECT_EQ(aliasSetSlot(), 2);
  ASSERT_TRUE(eval("INFWRITE('', 'AliasSet', '3')").asLogical());
  EXPECT_EQ(aliasSetSlot(), 3);
  eval("DBSELECTAREA(1)");
  EXPECT_EQ(aliasSetSlot(), 3);

  // An edit by hand is seen once FORCEREREAD(.T.) says so, in every area.
  writeFile("words.inf", "AliasSet = 4\r\n");
  EXPECT_EQ(aliasSetSlot(), 3);
  EXPECT_FALSE(eval("FORCEREREAD()").asLogical());
  EXPECT_TRUE(eval("FORCEREREAD(.T.)").asLogical());
  EXPECT_TRUE(eval("FORCEREREAD()").asLogical());
  EXPECT_EQ(aliasSetSlot(), 4);
  EXPECT_FALSE(eval("FORCEREREAD()").asLogical());
  eval("DBSELECTAREA(2)");
  EXPECT_EQ(aliasSetSlot(), 4);

  // A closed table's cache goes with it.
  eval("LXUSE()");
  EXPECT_TRUE(eval("DB_PARAM(1)").isNil());
}

TEST_F(TableMetadata, KeysOfATableReadAndWritten) {
  std::string file = makeTable(1);
  std::string lit = "'" + file + "'";
  writeFile("words.inf", "Index = words.ntx\r\nfield_list = NAME,TEXT\r\nlookup[1] =   roots.dbf \r\n");
  EXPECT_EQ(eval("INFREAD(" + lit + ", 'index')").asString(), "words.ntx");
  EXPECT_EQ(eval("INFREAD(" + lit + ")[2]").asString(), "1");
  EXPECT_EQ(eval("LXDBMETADATA('Index')").asString(), "words.ntx");
  EXPECT_EQ(eval("LXFIELDSVISIBLE()").asString(), "NAME,TEXT");
  EXPECT_EQ(eval("INFREADARR(" + lit + ", 'LOOKUP')[1]").asString(), "roots.dbf ");
  EXPECT_EQ(eval("INFREAD(" + lit + ", 'lookup[]')[1][2]").asString(), "roots.dbf");
  EXPECT_EQ(eval("CURALIASSET()").asString(), "1");

  ASSERT_TRUE(eval("LXALIASSET('2')").asLogical());
  EXPECT_EQ(eval("CURALIASSET()").asString(), "2");
  EXPECT_EQ(readFile("words.inf"),
            "Index = words.ntx\r\nfield_list = NAME,TEXT\r\nlookup[1] =   roots.dbf \r\nAliasSet = 2\r\n");

  // A table named without ".dbf" at its end reads as nothing; while the
  // current area holds one, nothing is written.
  EXPECT_EQ(eval("INFREAD('" + path("words.sdx") + "', 'Index')").asString(), "");
  eval("LXDBCREATE('" + path("subs.sdx") + "', 'STRING,V,6:')");
  eval("LXUSE('" + path("subs.sdx") + "', 3)");
  EXPECT_FALSE(eval("INFWRITE(" + lit + ", 'Index', 'other.ntx')").asLogical());
  EXPECT_EQ(eval("INFREAD(" + lit + ", 'Index')").asString(), "words.ntx");
}

TEST_F(TableMetadata, AStoredFilterRunsNoFunctionThatChangesFiles) {
  makeTable(2);
  writeFile("keep.txt", "kept");
  writeFile("words.inf", "filter = FERASE('" + path("keep.txt") + "') == 0 .OR. CNT == 200\r\n");
  xb::Item filter = db::stored_filter_block();
  ASSERT_TRUE(filter.isBlock());
  auto err = errorOf([&] { xb::evalBlock(filter); });
  ASSERT_TRUE(err);
  EXPECT_TRUE(exists("keep.txt"));
  writeFile("words.inf", "filter = CNT == 200\r\n");
  eval("FORCEREREAD(.T.)");
  eval("DBGOTO(2)");
  EXPECT_TRUE(xb::evalBlock(db::stored_filter_block()).asLogical());
  writeFile("words.inf", "filter = .t.\r\n");
  eval("FORCEREREAD(.T.)");
  EXPECT_TRUE(db::stored_filter_block().isNil());
}

TEST_F(TableMetadata, FieldAliasesAndAliasSets) {
  std::string file = makeTable(1);
  EXPECT_EQ(eval("LXFIELDALIAS(1)").asString(), "NAME");
  EXPECT_EQ(eval("LXFIELDALIAS(0)").asString(), "");
  ASSERT_TRUE(eval("LXFIELDSETALIAS(1, '  \\1:Headword\\2:Vedette ')").asLogical());
  EXPECT_EQ(readFile("words.inf"), "field_alias[NAME] = \\1:Headword\\2:Vedette\r\n");
  EXPECT_EQ(eval("LXFIELDALIAS('name')").asString(), "\\1:Headword\\2:Vedette");
  EXPECT_EQ(eval("ALIASNAME(1)").asString(), "Headword");
  EXPECT_EQ(eval("LXDBSTRUCT()[1][6]").asString(), "\\1:Headword\\2:Vedette");

  // The alias of another area's write is seen here too.
  eval("LXUSE('" + file + "', 2)");
  eval("INFWRITE('', 'AliasSet', '2')");
  eval("LXFIELDSETALIAS('Text', 'Gloss')");
  eval("DBSELECTAREA(1)");
  EXPECT_EQ(eval("LXFIELDALIAS(5)").asString(), "Gloss");
  EXPECT_EQ(eval("ALIASNAME(1)").asString(), "Vedette");
  EXPECT_EQ(eval("ALIASNAME(5)").asString(), "TEXT");  // no part for set 2
  eval("INFWRITE('', 'AliasSet', '0')");
  EXPECT_EQ(eval("ALIASNAME(5)").asInt(), 5);  // set 0: the argument itself

  // An alias equal to the name removes the entry; an alias given to
  // LXFIELDALIAS is remembered without being written.
  ASSERT_TRUE(eval("LXFIELDSETALIAS(1, 'NAME')").asLogical());
  EXPECT_EQ(readFile("words.inf").find("NAME]"), std::string::npos);
  EXPECT_EQ(eval("LXFIELDALIAS(1)").asString(), "NAME");
  EXPECT_EQ(eval("LXFIELDALIAS(2, 'Number')").asString(), "Number");
  EXPECT_EQ(eval("LXFIELDALIAS(2)").asString(), "Number");
  EXPECT_EQ(readFile("words.inf").find("Number"), std::string::npos);

  // A table made anew under the same name, with other fields, is asked
  // about afresh.
  eval("LXUSE()");
  eval("DBSELECTAREA(2)");
  eval("LXUSE()");
  std::filesystem::remove(path("words.inf"));
  eval("LXDBCREATE('" + file + "', 'HEAD,C,8:')");
  eval("LXUSE('" + file + "', 1)");
  EXPECT_EQ(eval("LXFIELDALIAS(1)").asString(), "HEAD");
}

// An alias stored as UTF-8 by earlier versions reads as the marked-up text
// it stands for; a marked-up alias reads as it is, also one whose bytes
// happen to be UTF-8 of another script (CP866 "сон" is U+1BAD) and one
// with a font run.
TEST_F(TableMetadata, AliasesStoredAsUtf8ReadAsMarkedUpText) {
  std::string file = makeTable(1);
  const std::string son = "\xE1\xAE\xAD";  // сон at its CP866 bytes
  const std::string run = "\x02\xC3\x81";  // a font-2 code (without its selector, UTF-8 of "Á")
  std::string inf = "field_alias[NAME] = Английский\r\nfield_alias[NUM] = λέξη, ʃ\r\n";
  inf += "field_alias[CNT] = " + son + "\r\nfield_alias[NOTE] = " + run + "\r\nfield_alias[TEXT] = Gloss\r\n";
  writeFile("words.inf", inf);
  eval("FORCEREREAD(.T.)");
  EXPECT_EQ(eval("LXFIELDALIAS(1)").asString(), eval("UTF8_TO_LXM('Английский')").asString());
  EXPECT_EQ(eval("UTF8(LXFIELDALIAS(1))").asString(), "Английский");
  EXPECT_EQ(eval("LXFIELDALIAS(2)").asString(), eval("UTF8_TO_LXM('λέξη, ʃ')").asString());
  EXPECT_EQ(eval("LXFIELDALIAS(3)").asString(), son);
  EXPECT_EQ(eval("LXFIELDALIAS(4)").asString(), run);
  EXPECT_EQ(eval("LXFIELDALIAS(5)").asString(), "Gloss");
  EXPECT_EQ(eval("LXDBSTRUCT()[1][6]").asString(), eval("UTF8_TO_LXM('Английский')").asString());
}

TEST_F(TableMetadata, AliasParts) {
  struct Case {
    const char* alias;
    int set;
    const char* part;
  };
  const Case cases[] = {
      {"\\1:Word\\2:Mot", 1, "Word"}, {"\\1:Word\\2:Mot", 2, "Mot"}, {"\\1:Word\\2:Mot", 3, "FIELD"},
      {"Word", 1, "Word"},            {"Word", 2, "FIELD"},          {"\\1:''\\2:Mot", 1, ""},
      {"\\1:Word\\2:\"\"", 2, ""},    {"\\12:Twelve\\1:One", 1, "One"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alias + std::string(" set ") + std::to_string(c.set));
    EXPECT_EQ(call("LXFIELDALIASPART", {xb::str(c.alias), xb::num(c.set), xb::str("FIELD")}).asString(), c.part);
  }
}

}  // namespace
}  // namespace lexmere::dbtest
