/*
 * Tests the user dictionary and the English variant tables. Entries go through writeUserEntry into
 * user.dic, with fields RUSWORD C30 and WORDTYPE C100, and its index user.ntx. They are read back
 * three ways: by an independent DBF reader, by seeks through the index, and by userDictionaryText.
 * Further tests cover recovery when either file is missing, the width limits, and keeping the
 * caller's selected work area. The fixture registers the table driver and the language functions
 * once per suite. Each test gets a scripted host and a fresh temporary directory, and all tables
 * are closed before the directory goes away.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "dbf_reader.h"
#include "dictionary_generator.h"
#include "hex.h"
#include "lang/dictionary_entry.h"
#include "lang/lang.h"
#include "lang/table_calls.h"
#include "lang/user_dictionary.h"
#include "lang/variant_tables.h"
#include "runtime/core/host.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/rdd.h"

namespace lang {
namespace {

using test::Bytes;
using test::Hex;
using test::DbfTable;
using test::readDbf;
using xb::Item;

// DBF character fields come back at full width, so expected values are padded the same way:
// padded("hello", 30) is "hello" plus 25 blanks. resize also cuts a longer string down to the
// width.
std::string padded(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

class UserDictionary : public ::testing::Test {
 protected:
  // Runs once for this suite and for VariantTablesTest, before any callTable can find the driver
  // or the language functions.
  static void SetUpTestSuite() {
    xb::registerRdd();
    registerLang();
  }
  void SetUp() override { prevHost_ = xb::setHost(&host_); }
  // Tables opened by the code under test stay open between calls, so they are closed before the
  // previous host is restored and before dir_ is destroyed with its files.
  void TearDown() override {
    callTable("DBCLOSEALL");
    xb::setHost(prevHost_);
  }
  // why receives the refusal message only when the entry is refused.
  static bool write(const std::string& dir, const std::string& word, const std::string& type,
                    std::string* why = nullptr) {
    return writeUserEntry(dir, word, type, why);
  }

  test::TempDir dir_;
  xb::ScriptedHost host_;
  xb::Host* prevHost_ = nullptr;
};

TEST_F(UserDictionary, DictwriteMakesATableThatOtherReadersRead) {
  std::string dom = Bytes("A4 AE AC");  // дом
  // A Russian entry's type is stored as given, with no prefix added.
  ASSERT_TRUE(write(dir_.path(), dom, "2 " + Bytes("AC") + " 1c(1)"));
  // An English word loses one edge apostrophe or hyphen, its markup and
  // whatever ENGF drops; its type gains "[ ] ".
  ASSERT_TRUE(write(dir_.path(), "'\\BHel lo\\b-", "privet"));
  // Closes the dictionary that the writes left open, so readDbf reads the file with both records
  // on disk.
  callTable("DBCLOSEALL");

  DbfTable t = readDbf(dir_.file("user.dic"));
  ASSERT_EQ(t.fields.size(), 2u);
  EXPECT_EQ(t.fields[0].name, "RUSWORD");
  EXPECT_EQ(t.fields[0].type, 'C');
  EXPECT_EQ(t.fields[0].length, 30);
  EXPECT_EQ(t.fields[1].name, "WORDTYPE");
  EXPECT_EQ(t.fields[1].type, 'C');
  EXPECT_EQ(t.fields[1].length, 100);
  ASSERT_EQ(t.records.size(), 2u);
  // Records are in append order, so the first write is record 1.
  EXPECT_EQ(t.records[0][0], padded(dom, 30));
  EXPECT_EQ(t.records[0][1], padded("2 " + Bytes("AC") + " 1c(1)", 100));
  EXPECT_EQ(t.records[1][0], padded("hello", 30));
  EXPECT_EQ(t.records[1][1], padded("[ ] privet", 100));

  // Seeks through "user.ntx" find the words.
  callTable("DBUSEAREA", {xb::lgc(true), xb::str("DBFNTX"), Item::string(dir_.file("user.dic")), xb::str("U2"),
                          xb::lgc(true), xb::lgc(true)});
  // Attaches the index explicitly, so the seeks below go through its order rather than a scan.
  callTable("ORDLISTADD", {Item::string(dir_.file("user.ntx"))});
  EXPECT_TRUE(callTable("DBSEEK", {Item::string("hello")}).asLogical());
  EXPECT_TRUE(callTable("DBSEEK", {Item::string(dom)}).asLogical());
  // The seek for dom lands on record 1, the first write, although "hello" was looked up before it.
  EXPECT_EQ(callTable("RECNO").asInt(), 1);
  // A shared prefix with "hello" is not a match.
  EXPECT_FALSE(callTable("DBSEEK", {Item::string("help")}).asLogical());
}

TEST_F(UserDictionary, TextOfAWordHoldsEveryRecordWithItsFirstThreeLetters) {
  std::string dom = Bytes("A4 AE AC"), doma = Bytes("A4 AE AC A0"), domik = Bytes("A4 AE AC A8 AA"),
              dym = Bytes("A4 EB AC");
  // The writes are out of key order and dom appears twice. The text below therefore shows both
  // that records are sorted by key and that duplicates are kept. dym shares the first and third
  // letters with dom but differs in the second, so it is left out.
  for (const std::string& w : {domik, dym, dom, doma, dom}) ASSERT_TRUE(write(dir_.path(), w, "1 x"));
  auto text = userDictionaryText(dir_.path(), dom);
  ASSERT_TRUE(text);
  // The block opens with CRLF, and each record becomes "word blank type" followed by CRLF.
  EXPECT_EQ(*text, "\r\n" + dom + " 1 x\r\n" + dom + " 1 x\r\n" + doma + " 1 x\r\n" + domik + " 1 x\r\n");
  // Only the exact key confirms a word.
  LegacyText block = *text;
  EXPECT_EQ(findEntries(block, dom).size(), 2u);
  EXPECT_EQ(findEntries(block, Bytes("A4 AE")).size(), 0u);
  // With no record sharing the three letters, the result is still present and holds only the
  // leading CRLF.
  EXPECT_EQ(*userDictionaryText(dir_.path(), Bytes("A0 A1 A2")), "\r\n");
}

TEST_F(UserDictionary, TableWithoutItsIndexKeepsItsRecords) {
  ASSERT_TRUE(write(dir_.path(), "alpha", "a"));
  ASSERT_TRUE(write(dir_.path(), "beta", "b"));
  callTable("DBCLOSEALL");
  // Only the index is deleted; the table with both records stays.
  std::filesystem::remove(dir_.file("user.ntx"));
  ASSERT_EQ(openUserDictionary(dir_.path()), UserDictionaryState::Open);
  // Opening rebuilds the missing index from the table.
  EXPECT_TRUE(std::filesystem::exists(dir_.file("user.ntx")));
  EXPECT_EQ(*userDictionaryText(dir_.path(), "beta"), "\r\nbeta [ ] b\r\n");
  callTable("DBCLOSEALL");
  // Rebuilding the index did not recreate the table: both records are still there.
  EXPECT_EQ(readDbf(dir_.file("user.dic")).records.size(), 2u);
}

TEST_F(UserDictionary, IndexWithoutItsTableIsBuiltAfresh) {
  ASSERT_TRUE(write(dir_.path(), "alpha", "a"));
  callTable("DBCLOSEALL");
  // Now the table is gone while the stale index remains.
  std::filesystem::remove(dir_.file("user.dic"));
  ASSERT_EQ(openUserDictionary(dir_.path()), UserDictionaryState::Open);
  // The rebuilt table is empty, so the old index gives no hit for "alpha".
  EXPECT_EQ(*userDictionaryText(dir_.path(), "alpha"), "\r\n");
  ASSERT_TRUE(write(dir_.path(), "alpine", "b"));
  // "alpine" shares the first three letters "alp" with "alpha", so it appears in alpha's text.
  EXPECT_EQ(*userDictionaryText(dir_.path(), "alpha"), "\r\nalpine [ ] b\r\n");
}

TEST_F(UserDictionary, EntriesWiderThanTheirFieldsAreRefused) {
  std::string why;
  // Exactly 30 characters fit the word field; 31 are refused and the message names the limit.
  EXPECT_TRUE(write(dir_.path(), std::string(30, 'a'), "x"));
  EXPECT_FALSE(write(dir_.path(), std::string(31, 'a'), "x", &why));
  EXPECT_NE(why.find("30"), std::string::npos);
  EXPECT_TRUE(write(dir_.path(), Bytes("A0"), std::string(100, 'x')));
  EXPECT_FALSE(write(dir_.path(), Bytes("A0"), std::string(101, 'x'), &why));
  EXPECT_NE(why.find("100"), std::string::npos);
  // An English word's type gains the 4-character "[ ] ", so 97 characters become 101, one over the
  // field width.
  EXPECT_FALSE(write(dir_.path(), "ab", std::string(97, 'x'), &why));  // "[ ] " makes 101
  EXPECT_FALSE(write(dir_.path(), "'-", "x", &why));                    // nothing left of the word
  callTable("DBCLOSEALL");
  // Only the two accepted entries, the 30-letter word and the 100-character type, left records;
  // refused writes add nothing.
  EXPECT_EQ(readDbf(dir_.file("user.dic")).records.size(), 2u);
}

TEST_F(UserDictionary, TheSelectedAreaStaysSelected) {
  // Area 5 is selected beforehand so the checks can show that neither writing nor reading moves
  // the selection.
  callTable("DBSELECTAREA", {xb::num(5)});
  ASSERT_TRUE(write(dir_.path(), "alpha", "a"));
  EXPECT_EQ(callTable("SELECT").asInt(), 5);
  ASSERT_TRUE(userDictionaryText(dir_.path(), "alpha"));
  EXPECT_EQ(callTable("SELECT").asInt(), 5);
  // A nonzero area for the alias USER shows that the dictionary is still open after the calls.
  EXPECT_GT(callTable("SELECT", {xb::str("USER")}).asInt(), 0);  // the dictionary stays open
}

// ---------------------------------------------------------------------------
// The English variant tables

class VariantTablesTest : public UserDictionary {
 protected:
  // Builds varia.dbf with five records, "bank" twice in two languages, and varindex.dbf, which
  // maps a gloss word to a blank-separated list of varia record numbers.
  void makeTables() {
    auto row = [](const char* name, const char* type, int len) {
      return xb::makeArray({xb::str(name), xb::str(type), xb::num(len), xb::num(0)});
    };
    callTable("DBCREATE", {Item::string(dir_.file("varia.dbf")),
                           xb::makeArray({row("WORD", "C", 20), row("UPCASE", "L", 1), row("LANGUAGE", "C", 10),
                                          row("NOUN", "C", 30), row("VERB", "C", 30)}),
                           xb::str("DBFNTX")});
    callTable("DBUSEAREA", {xb::lgc(true), xb::str("DBFNTX"), Item::string(dir_.file("varia.dbf"))});
    struct Rec {
      const char *word, *language, *noun, *verb;
      bool upcase;
    } recs[] = {{"apple", "en", "fruit", "", false},
                {"bank", "en", "shore", "", false},
                {"bank", "de", "bench", "", true},
                {"go", "en", "", "walk", false},
                {"shore", "en", "coast", "", false}};
    for (const Rec& r : recs) {
      callTable("DBAPPEND");
      callTable("FIELDPUT", {xb::num(1), xb::str(r.word)});
      callTable("FIELDPUT", {xb::num(2), xb::lgc(r.upcase)});
      callTable("FIELDPUT", {xb::num(3), xb::str(r.language)});
      callTable("FIELDPUT", {xb::num(4), xb::str(r.noun)});
      callTable("FIELDPUT", {xb::num(5), xb::str(r.verb)});
    }
    // Each table is closed after filling, so VariantTables opens the files itself.
    callTable("DBCLOSEAREA");
    callTable("DBCREATE", {Item::string(dir_.file("varindex.dbf")),
                           xb::makeArray({row("WORD", "C", 20), row("RECORDS", "C", 60)}), xb::str("DBFNTX")});
    callTable("DBUSEAREA", {xb::lgc(true), xb::str("DBFNTX"), Item::string(dir_.file("varindex.dbf"))});
    // In "2 9 x 3", record 9 does not exist and "x" is not a number, so only records 2 and 3
    // should come back.
    for (auto [w, list] : {std::pair{"coast", "5"}, {"shore", "2 9 x 3"}}) {
      callTable("DBAPPEND");
      callTable("FIELDPUT", {xb::num(1), xb::str(w)});
      callTable("FIELDPUT", {xb::num(2), xb::str(list)});
    }
    callTable("DBCLOSEAREA");
  }
};

TEST_F(VariantTablesTest, VariantsOfAWordAndTheRecordsItGlosses) {
  // Before the tables exist, the object reports them unavailable and lookups give empty lists
  // rather than failing.
  VariantTables none(dir_.path());
  EXPECT_FALSE(none.available());
  EXPECT_TRUE(none.variantsOf("bank").empty());
  makeTables();
  VariantTables v(dir_.path());
  ASSERT_TRUE(v.available());
  ASSERT_TRUE(v.indexed());
  // Area 3 is selected so the final checks can show that the lookups keep it selected.
  callTable("DBSELECTAREA", {xb::num(3)});

  auto bank = v.variantsOf("bank");
  ASSERT_EQ(bank.size(), 2u);
  // Record 2 is the first "bank" appended, the English one; the German one with upcase set
  // follows.
  EXPECT_EQ(bank[0].record, 2);
  EXPECT_EQ(bank[0].language, "en");
  EXPECT_FALSE(bank[0].upcase);
  EXPECT_TRUE(bank[1].upcase);
  ASSERT_EQ(bank[1].glosses.size(), 2u);
  // Each gloss pairs a field name, NOUN then VERB, with its value without padding; an empty VERB
  // is still listed.
  EXPECT_EQ(bank[1].glosses[0], (std::pair<std::string, LegacyText>{"NOUN", "bench"}));
  EXPECT_EQ(bank[1].glosses[1], (std::pair<std::string, LegacyText>{"VERB", ""}));
  for (const char* w : {"apple", "go", "shore"}) EXPECT_EQ(v.variantsOf(w).size(), 1u) << w;
  // Lookups match whole words only: neither a prefix nor a longer word finds "bank".
  for (const char* w : {"a", "ban", "banks", "zz"}) EXPECT_TRUE(v.variantsOf(w).empty()) << w;

  auto glossed = v.glossRecordsOf("shore");  // records 2 and 3; 9 does not exist
  ASSERT_EQ(glossed.size(), 2u);
  EXPECT_EQ(glossed[0].word, "bank");
  EXPECT_EQ(glossed[1].language, "de");
  EXPECT_TRUE(v.glossRecordsOf("sea").empty());
  // The tables are closed again and the selected area stays selected.
  EXPECT_EQ(callTable("SELECT").asInt(), 3);
  // SELECT returns 0 for an alias that is not open, which shows VARIA and VARINDEX were closed
  // after the lookups.
  EXPECT_EQ(callTable("SELECT", {xb::str("VARIA")}).asInt(), 0);
  EXPECT_EQ(callTable("SELECT", {xb::str("VARINDEX")}).asInt(), 0);
}

}  // namespace
}  // namespace lang
