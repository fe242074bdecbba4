// The procedures that change tables in place, rescue a heap or build a
// concordance, over small tables made by the tests.
#include <cstdio>

#include "procs/table_procedures.h"
#include "procs/text_procedures.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/workarea.h"
#include "table_procedures_fixture.h"

namespace lexmere::procs::test {
namespace {

using xb::Item;

// Fixture over TableProceduresTest adding a one-field entries table, a right trim, a call into
// registered functions and a single column of a table.
class TableChangesTest : public TableProceduresTest {
 protected:
  // Each text becomes one record of the V field TEXT; the recovery test below later removes
  // entries.dbf and rebuilds the table from entries.var.
  std::string make_entries(const std::vector<std::string>& texts) {
    std::vector<std::vector<Item>> records;
    for (const std::string& t : texts) records.push_back({xb::str(t)});
    return make_table("entries.dbf", {{xb::str("TEXT"), xb::str("V"), xb::num(6), xb::num(0)}}, records);
  }
  // For an all-space or empty string find_last_not_of gives npos, npos + 1 wraps to 0, and
  // erase(0) leaves the string empty.
  static std::string trim_right(std::string s) { return s.erase(s.find_last_not_of(' ') + 1); }
  // Looks the function up by name in the global registry; nullopt if it is not registered,
  // otherwise the result of calling it over the given items.
  std::optional<xb::Item> call(const char* name, std::initializer_list<Item> args) {
    const xb::Function* f = xb::Registry::global().find(name);
    if (!f) return std::nullopt;
    return xb::callFunction(*f, std::span<const Item>(args.begin(), args.size()));
  }
  // The i-th value (0-based) of every row that table_rows reads back.
  std::vector<std::string> column(const std::string& file, size_t i = 0) {
    std::vector<std::string> out;
    for (const Row& r : table_rows(file)) out.push_back(r.at(i));
    return out;
  }
};

TEST_F(TableChangesTest, SubstituteRemovesRepeatedWordsAfterTheMarker) {
  // Record 2 shares "away now" with record 1, and record 3 shares "away" with record 2; records 4
  // and 6 end the walk, so records 5 and 7 are not cut either.
  make_entries({"go ~ away now", "go ~ away now fast", "go ~ away slowly", "no marker away", "be ~ away", "~", "x ~ away"});
  // The path is given without .dbf and the field name in lower case; both are accepted.
  ASSERT_TRUE(substitute(path("entries"), "text", "~", Progress{}));
  // Record 2 shares two words with record 1, record 3 one; a record without
  // the marker or with nothing after it ends the walk and stays as it was.
  EXPECT_EQ(column(path("entries.dbf")),
            (std::vector<std::string>{"go ~ away now", "go ~  fast", "go ~  slowly", "no marker away", "be ~ away", "~",
                                      "x ~ away"}));

  // Each refusal: file, field, marker and the exact message expected.
  const struct {
    std::string file, field, marker, message;
  } refused[] = {
      {path("none"), "TEXT", "~", "File " + path("none") + " doesn't exist!"},
      {path("entries"), "TEXT", "", "No marker specified!"},
      {path("entries"), "NOPE", "~", "NOPE: Incorrect field name!"},
  };
  // Only the last message is compared, since earlier cases leave theirs in the shown list.
  for (const auto& c : refused) {
    EXPECT_FALSE(substitute(c.file, c.field, c.marker, Progress{}));
    EXPECT_EQ(last_message(), c.message);
  }
}

// run starts lxrun with one -e expression after another; the output has one line per expression,
// ending in a newline.
TEST_F(TableChangesTest, SubstituteThroughLxrun) {
  make_entries({"a ~ one two", "b ~ one three"});
  int status = -1;
  const std::string out = run({LEXMERE_LXRUN, "-e", "SUBSTITUTE('" + path("entries.dbf") + "', 'TEXT', '~')", "-e",
                               "DBUSEAREA(.T.,, '" + path("entries.dbf") + "')", "-e", "DBGOTO(2)", "-e", "TEXT"},
                              &status);
  EXPECT_EQ(status, 0) << out;
  // SUBSTITUTE gives .T., DBUSEAREA and DBGOTO give NIL, then record 2's TEXT with "one" removed
  // because record 1 has it; the final empty item comes from the last newline.
  EXPECT_EQ(split(out, '\n'), (std::vector<std::string>{".T.", "NIL", "NIL", "b ~  three", ""}));
}

TEST_F(TableChangesTest, ReferenceListsEachWordsReferencesOnce) {
  // Three records whose words repeat under different references, with punctuation around some of
  // the words.
  make_table("text.dbf", {{xb::str("TEXT"), xb::str("V"), xb::num(6), xb::num(0)}, {xb::str("REF"), xb::str("C"), xb::num(4), xb::num(0)}},
             {{xb::str("Big house."), xb::str("14")},
              {xb::str("(big) cat; [house]!"), xb::str("4")},
              {xb::str("house"), xb::str("14")}});
  // Pads a word to the 20 characters of the word column.
  auto w = [](std::string word) { return word.append(20 - word.size(), ' '); };  // the C 20 column
  // The words lose case and the punctuation around them; big gets 14 from record 1 and 4 from
  // record 2, and house's second 14 from record 3 is not written again.
  ASSERT_TRUE(reference(path("text.dbf"), path("words"), "text", "ref", " ", Progress{}));
  // "already holds it" compares whole references: 14 does not hold 4.
  expect_rows(table_rows(path("words.dbf")), {{w("big"), "14 4"}, {w("house"), "14 4"}, {w("cat"), "4"}}, "word mode");

  // With a marker only the marked words count, each with the record number;
  // an existing reference table is extended.
  make_table("marked.dbf", {{xb::str("TEXT"), xb::str("C"), xb::num(30), xb::num(0)}},
             {{xb::str("a #one #two,x")}, {xb::str("#one b")}});
  // With the marker "#" only #one and #two,x are words, and the comma is dropped rather than
  // splitting them, giving twox.
  ASSERT_TRUE(reference(path("marked"), path("refs.dbf"), "TEXT", "", "#", Progress{}));
  // The same run again extends refs.dbf, and each record number still appears once for each word.
  ASSERT_TRUE(reference(path("marked"), path("refs.dbf"), "TEXT", "", "#", Progress{}));
  std::vector<SourceField> fields;
  // With no reference field given, record numbers are used, in a V field named RECORDS next to the
  // C 20 TEXT field.
  expect_rows(table_rows(path("refs.dbf"), &fields), {{w("one"), "1 2"}, {w("twox"), "1"}}, "marked");
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].name + fields[0].type + std::to_string(fields[0].len) + fields[1].name + fields[1].type,
            "TEXTC20RECORDSV");

  // An unknown text field is refused with its own message.
  EXPECT_FALSE(reference(path("marked"), path("refs.dbf"), "NOPE", "", "#", Progress{}));
  EXPECT_EQ(last_message(), "Wrong field name!");
  // The source table itself is refused as the reference table.
  EXPECT_FALSE(reference(path("marked"), path("marked.dbf"), "TEXT", "", "#", Progress{}));
}

TEST_F(TableChangesTest, ReferenceThroughLxrun) {
  // Three empty records, then "Big house." in record 4: each word gets the reference 4.
  make_entries({"", "", "", "Big house."});
  int status = -1;
  const std::string out = run({LEXMERE_LXRUN, "-e", "REFERENCE('" + path("entries") + "', '" + path("words") + "', 'TEXT', '', '')", "-e",
                               "DBUSEAREA(.T.,, '" + path("words.dbf") + "')", "-e", "TEXT + RECORDS", "-e", "DBSKIP()", "-e", "TEXT + RECORDS"},
                              &status);
  EXPECT_EQ(status, 0) << out;
  // TEXT + RECORDS joins the word padded to 20 with its reference list.
  EXPECT_EQ(split(out, '\n'), (std::vector<std::string>{".T.", "NIL", "big                 4", "NIL", "house               4", ""}));
}

TEST_F(TableChangesTest, RecoveryRebuildsTheTextsOfEveryRecordFromTheHeap) {
  // Records 1, 3, 4,608 (whose number holds the bytes 00 12) and 70,000,
  // record 3 rewritten longer (its first slot freed), a 70,000-byte value.
  const std::string big = std::string(69999, 'b') + "!";
  // 70,000 records, all empty except the four set below.
  std::vector<std::vector<Item>> records(70000, std::vector<Item>{xb::str("")});
  records[0][0] = xb::str("one");
  records[2][0] = xb::str("three");
  records[4607][0] = xb::str("r4608");
  records[69999][0] = xb::str(big);
  make_table("lost.dbf", {{xb::str("TEXT"), xb::str("V"), xb::num(6), xb::num(0)}}, records);
  {
    std::string error;
    // Opened for writing inside a block, so the table is closed when t leaves the block, before
    // the .dbf is removed.
    std::optional<SourceTable> t = SourceTable::open_to_write(path("lost.dbf"), "_TESTWRITE", false, &error);
    ASSERT_TRUE(t) << error;
    ASSERT_TRUE(t->go_to(3));
    // Field 1 is given a longer text, which, per the comment above, moves the value and frees its
    // first slot.
    ASSERT_TRUE(t->work_area().putValue(1, xb::str("three, longer")));
  }
  // Only lost.var is left; the rescue works from the heap alone.
  std::remove(path("lost.dbf").c_str());
  // The heap is named by its .var path and the target without an extension.
  ASSERT_TRUE(recovery(path("lost.var"), path("back"), Progress{}));
  std::vector<std::string> texts = column(path("back.dbf"));
  ASSERT_EQ(texts.size(), 70000u);
  // Each rescued text comes back framed as "| " + text + "|", while records with no value stay
  // empty.
  EXPECT_EQ(texts[0], "| one|");
  EXPECT_EQ(texts[1], "");
  // Record 3 comes back with its rewritten text, not the one from the freed slot.
  EXPECT_EQ(texts[2], "| three, longer|");
  EXPECT_EQ(texts[4607], "| r4608|");
  EXPECT_EQ(texts[69999], "| " + big + "|");
  // Exactly four records hold text, so no empty record was given a value.
  size_t filled = 0;
  for (const std::string& t : texts) filled += !t.empty();
  EXPECT_EQ(filled, 4u);

  // A damaged table beside the heap, its header counting 2 records, bounds
  // nothing: every value comes back, and the disagreement is told.
  make_table("lost.dbf", {{xb::str("N"), xb::str("N"), xb::num(2), xb::num(0)}}, {{xb::num(1)}, {xb::num(2)}});
  // The header counts 2 records while the heap holds values for records 3, 4,608 and 70,000: three
  // above the count, and all of them are rescued.
  ASSERT_TRUE(recovery(path("lost.var"), path("few"), Progress{}));
  EXPECT_EQ(column(path("few.dbf")), texts);
  EXPECT_EQ(last_message(),
            "The header of the table beside " + path("lost.var") +
                " counts 2 records; the values of 3 records above them were rescued as well.");

  // The heap's own table, by any of its names, is not a target.
  const std::string kept = read_file(path("lost.var")), table = read_file(path("lost.dbf"));
  // The table beside the heap named by its .dbf path, without an extension, and through the .var
  // path with ./ in front.
  for (const std::string& target : {path("lost.dbf"), path("lost"), path("./lost.var")}) {
    EXPECT_FALSE(recovery(path("lost.var"), target, Progress{}));
    EXPECT_NE(last_message().find("Cannot write"), std::string::npos) << target;
    EXPECT_EQ(read_file(path("lost.var")), kept);
    EXPECT_EQ(read_file(path("lost.dbf")), table);
  }
  // A four-byte file beginning with a zero byte, refused as a heap.
  write_file(path("old.var"), std::string("\0abc", 4));
  EXPECT_FALSE(recovery(path("old.var"), path("x"), Progress{}));
  EXPECT_NE(last_message().find("not a heap of the current format"), std::string::npos);
}

TEST_F(TableChangesTest, RecoveryThroughLxrun) {
  make_entries({"one", "", "three"});
  // Only entries.var remains to rebuild from.
  std::remove(path("entries.dbf").c_str());
  int status = -1;
  const std::string out = run({LEXMERE_LXRUN, "-e", "RECOVERY('" + path("entries.var") + "', '" + path("temp.dbf") + "')", "-e",
                               "DBUSEAREA(.T.,, '" + path("temp.dbf") + "')", "-e", "LASTREC()", "-e", "DBGOTO(3)", "-e", "FIELD1"},
                              &status);
  EXPECT_EQ(status, 0) << out;
  // LASTREC() is 3, right-aligned in ten places, and the rebuilt field is named FIELD1 and holds
  // record 3's text framed.
  EXPECT_EQ(split(out, '\n'), (std::vector<std::string>{".T.", "NIL", "         3", "NIL", "| three|", ""}));
}

// Notes from noted.stm go into a new field; the other fields, the deleted mark and the memo and V
// values must all survive.
TEST_F(TableChangesTest, NotefieldAddsTheNotesAndKeepsEveryValue) {
  make_table("noted.dbf",
             {{xb::str("NAME"), xb::str("C"), xb::num(5), xb::num(0)},
              {xb::str("GLOSS"), xb::str("V"), xb::num(6), xb::num(0)},
              {xb::str("MEMO"), xb::str("M"), xb::num(10), xb::num(0)}},
             {{xb::str("a"), xb::str("gloss one"), xb::str("memo one")},
              {xb::str("b"), xb::str("gloss two"), xb::str("")},
              {xb::str("c"), xb::str(""), xb::str("memo three")}});
  {
    std::string error;
    std::optional<SourceTable> t = SourceTable::open_to_write(path("noted.dbf"), "_TESTWRITE", false, &error);
    // Record 2 is deleted before the notes are added; the test later checks it is still deleted.
    ASSERT_TRUE(t && t->go_to(2) && t->work_area().deleteRec()) << error;
  }
  // This note sets the width of the new field: C 40000.
  const std::string long_note(40000, 'n');
  // "RECORD   x" names no number and record 9 is beyond the three records, so two notes are left
  // out; the two lines of record 1's note become "first line".
  write_file(path("noted.stm"), "RECORD    1\r\nfirst\r\nline\r\nRECORD   x\r\nbroken\r\nRECORD    3\r\n" + long_note +
                                    "\r\nRECORD    9\r\nnone\r\n");
  // The field name " notes " is trimmed and upper-cased to NOTES.
  ASSERT_TRUE(notefield(path("noted"), " notes ", Progress{}));
  EXPECT_EQ(last_message(), "2 notes were left out: their RECORD line names no record of the table.");
  std::vector<SourceField> fields;
  const Rows rows = table_rows(path("noted.dbf"), &fields);
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[3].name + fields[3].type + std::to_string(fields[3].len), "NOTESC40000");
  const Rows expected = {{"a    ", "gloss one", "memo one", "first line"},
                         {"b    ", "gloss two", "", ""},
                         {"c    ", "", "memo three", long_note}};
  // Both sides are right-trimmed, because C fields come back padded.
  for (size_t r = 0; r < 3; ++r)
    for (size_t f = 0; f < 4; ++f) EXPECT_EQ(trim_right(rows[r][f]), trim_right(expected[r][f])) << r << "," << f;
  {
    std::string error;
    std::optional<SourceTable> t = SourceTable::open(path("noted.dbf"), "_TESTREAD", &error);
    ASSERT_TRUE(t && t->go_to(2));
    EXPECT_TRUE(t->deleted());
  }
  // The test accepts any result that is not an array, or an empty array, as LXMRDD_CHECK_VAR
  // finding nothing wrong with the table's heap.
  const std::optional<xb::Item> check = call("LXMRDD_CHECK_VAR", {xb::str(path("noted.dbf")), xb::str("")});
  ASSERT_TRUE(check);
  EXPECT_TRUE(!check->isArray() || check->arrayLen() == 0);

  // Saved so that the three refusals below can be checked to leave noted.dbf untouched.
  const std::string kept = read_file(path("noted.dbf"));
  // "notes" matches the NOTES field added above in spite of the case.
  EXPECT_FALSE(notefield(path("noted"), "notes", Progress{}));
  EXPECT_EQ(last_message(), "Field NOTES already exists. Rename it and repeat the procedure.");
  EXPECT_FALSE(notefield(path("noted"), "", Progress{}));
  EXPECT_EQ(last_message(), "No field specified!");
  // No entries table was made in this test.
  EXPECT_FALSE(notefield(path("entries"), "x", Progress{}));
  EXPECT_EQ(last_message(), "File not found!");
  EXPECT_EQ(read_file(path("noted.dbf")), kept);
}

TEST_F(TableChangesTest, NotefieldThroughLxrun) {
  make_entries({"one", "two"});
  // The last note has no line end after it and is still read.
  write_file(path("entries.stm"), "RECORD    2\r\nsecond");
  int status = -1;
  const std::string out = run({LEXMERE_LXRUN, "-e", "NOTEFIELD('" + path("entries") + "', 'NOTE')", "-e",
                               "DBUSEAREA(.T.,, '" + path("entries.dbf") + "')", "-e", "DBGOTO(2)", "-e", "TEXT + '/' + NOTE"},
                              &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(split(out, '\n'), (std::vector<std::string>{".T.", "NIL", "NIL", "two/second", ""}));
}

TEST_F(TableChangesTest, RenumberRewritesTheReferencesOfEveryLinkedTable) {
  // A numeric field row N 5 (n) and a character field row C 8 (c) for make_table.
  auto n = [](const char* name) { return std::vector<Item>{xb::str(name), xb::str("N"), xb::num(5), xb::num(0)}; };
  auto c = [](const char* name) { return std::vector<Item>{xb::str(name), xb::str("C"), xb::num(8), xb::num(0)}; };
  // rootet: PRNUM points by NUMBER into the proto table its family table
  // names, SUBREC by record number into sub, LANGNUM by NUMBER into the
  // table of its .inf link.
  make_table("rootet.dbf", {n("NUMBER"), c("WORD"), n("PRNUM"), n("SUBREC"), n("LANGNUM")},
             {{xb::num(30), xb::str("alpha"), xb::num(7), xb::num(2), xb::num(100)},
              {xb::num(10), xb::str("beta"), xb::num(5), xb::num(1), xb::num(0)}});
  // The .inf file's LINKS section links LANG to langet.
  write_file(path("rootet.inf"), "[LINKS]\r\nLANG=.\\langet\r\n");
  // The family table of rootet, whose FAMILY value names the proto table.
  make_table("root1.dbf", {c("FAMILY")}, {{xb::str("Proto")}});
  // ROOTNUM holds old rootet numbers: 10 is beta, 0 is none, 44 is no entry.
  make_table("protoet.dbf", {n("NUMBER"), c("WORD"), n("ROOTNUM")},
             {{xb::num(5), xb::str("*b"), xb::num(10)}, {xb::num(7), xb::str("*a"), xb::num(0)}, {xb::num(9), xb::str("*x"), xb::num(44)}});
  make_table("langet.dbf", {n("NUMBER"), c("WORD"), n("ROOTETNUM")}, {{xb::num(100), xb::str("lang"), xb::num(30)}});
  // A linked table that does not open, after the proto table was changed:
  // both tables are put back as they were.
  write_file(path("sub.dbf"), "not a table");
  // Saved to check both files after the failing run.
  const std::string proto = read_file(path("protoet.dbf")), root = read_file(path("rootet.dbf"));
  // sub.dbf is not a table, so the run fails after protoet was already rewritten; it must put
  // protoet back as well as rootet.
  EXPECT_FALSE(renumber(path("rootet.dbf"), Progress{}));
  EXPECT_NE(last_message().find("every table is as it was"), std::string::npos) << last_message();
  EXPECT_EQ(read_file(path("protoet.dbf")), proto);
  EXPECT_EQ(read_file(path("rootet.dbf")), root);
  std::remove(path("sub.dbf").c_str());
  // Alpha's SUBREC 2 and beta's SUBREC 1 point into this table by record number.
  make_table("sub.dbf", {c("WORD"), n("ROOTETREC")}, {{xb::str("s1"), xb::num(0)}, {xb::str("s2"), xb::num(0)}});
  ASSERT_TRUE(renumber(path("rootet.dbf"), Progress{}));
  // NUMBER becomes the record number, so 30 turns into 1 and 10 into 2.
  EXPECT_EQ(column(path("rootet.dbf")), (std::vector<std::string>{"1.000000", "2.000000"}));
  // Each linked record now names its entry by record number; a reference
  // that named another entry (44) is left alone.
  EXPECT_EQ(column(path("protoet.dbf"), 2), (std::vector<std::string>{"2.000000", "1.000000", "44.000000"}));
  // Sub record 2, named by alpha, gets alpha's new 1; sub record 1, named by beta, gets 2.
  EXPECT_EQ(column(path("sub.dbf"), 1), (std::vector<std::string>{"2.000000", "1.000000"}));
  // Alpha's LANGNUM 100 is langet's only record, which gets alpha's new 1; beta's LANGNUM 0 links
  // nothing.
  EXPECT_EQ(column(path("langet.dbf"), 2), (std::vector<std::string>{"1.000000"}));

  EXPECT_FALSE(renumber(path("none"), Progress{}));
  EXPECT_EQ(last_message(), "File " + path("none") + " doesn't exist!");
}

TEST_F(TableChangesTest, RenumberThroughLxrun) {
  make_table("plain.dbf", {{xb::str("NUMBER"), xb::str("N"), xb::num(5), xb::num(0)}}, {{xb::num(8)}, {xb::num(3)}});
  int status = -1;
  const std::string out = run({LEXMERE_LXRUN, "-e", "RENUMBER('" + path("plain") + "')", "-e",
                               "DBUSEAREA(.T.,, '" + path("plain.dbf") + "')", "-e", "DBGOTO(2)", "-e", "NUMBER"},
                              &status);
  EXPECT_EQ(status, 0) << out;
  // NUMBER of record 2 (old 3) is 2, shown in the field's width of 5.
  EXPECT_EQ(split(out, '\n'), (std::vector<std::string>{".T.", "NIL", "NIL", "    2", ""}));
}

TEST_F(TableChangesTest, LangindexIndexesCitedWordsByLanguage) {
  // "Greek, Gothic" is a running list of names; a quotation, numbers and
  // 0xDA are skipped; "cf." ends the list; the second page starts at the
  // form feed.
  write_file(path("book.txt"), "Latin \\Ipater\\i Greek, Gothic \\Ifadar\\i 'quoted words' 12 \xDA cf. English \\Itwo\r\n"
                               "words\\i \x0CLatin \\Ipater\\i");
  // Pads a value to its column width: 20 for the language, 50 for the word and the pages.
  auto w = [](std::string s, size_t width) { return s.append(width - s.size(), ' '); };
  // Items: text file, opening and closing delimiters, first page 3, target; the form feed moves to
  // page 4, so Latin pater is on 3 and 4, and "two" and "words" across the line break join into
  // one citation.
  ASSERT_TRUE(langindex({path("book.txt"), "\\I", "\\i", 3, path("index")}, "", Progress{}));
  expect_rows(table_rows(path("index.dbf")),
              {{w("Latin", 20), w("\\Ipater\\i", 50), w("3,4", 50)},
               {w("Greek", 20), w("\\Ifadar\\i", 50), w("3", 50)},
               {w("Gothic", 20), w("\\Ifadar\\i", 50), w("3", 50)},
               {w("English", 20), w("\\Itwo words\\i", 50), w("3", 50)}},
              "by language");
  // Only the languages the table knows are indexed into it.
  write_file(path("more.txt"), "Welsh \\Ipater\\i Latin \\Inew\\i");
  // A space closes a citation here; Welsh is not among the languages in index.dbf and is skipped,
  // while Latin's new word adds a fifth record.
  ASSERT_TRUE(langindex({path("more.txt"), "\\I", " ", 1, path("index.dbf")}, "", Progress{}));
  EXPECT_EQ(column(path("index.dbf"), 1).back(), w("\\Inew\\i", 50));
  // Four records from the first run and only the Latin one from this run.
  EXPECT_EQ(column(path("index.dbf")).size(), 5u);

  // Extract mode: the cleaned word is the key, whatever the language.
  ASSERT_TRUE(langindex({path("book.txt"), "\\I", "\\i", 1, path("words")}, "\\I,\\i", Progress{}));
  expect_rows(table_rows(path("words.dbf")),
              {{w("Latin", 20), w("pater", 50), w("1,2", 50)},
               {w("Greek", 20), w("fadar", 50), w("1,1", 50)},
               {w("English", 20), w("two words", 50), w("1", 50)}},
              "extract mode");

  // Each refusal: the items and the exact message.
  const struct {
    LangIndexItems items;
    std::string message;
  } refused[] = {
      {{path("none.txt"), "\\I", "", 1, path("x")}, "File not found!"},
      {{path("book.txt"), "", "", 1, path("x")}, "No opening delimiter specified!"},
      {{path("book.txt"), "\\I", "", 1, ""}, "No reference file specified!"},
  };
  // Each refusal is checked by the last message alone.
  for (const auto& c : refused) {
    EXPECT_FALSE(langindex(c.items, "", Progress{}));
    EXPECT_EQ(last_message(), c.message);
  }
}

TEST_F(TableChangesTest, LangindexThroughLxrun) {
  write_file(path("book.txt"), "Latin *pater");
  int status = -1;
  // "*" opens a citation, no closing delimiter is given, and the first page is 2.
  const std::string out = run({LEXMERE_LXRUN, "-e", "LANGINDEX({'" + path("book.txt") + "', '*', '', 2, '" + path("ix") + "'})", "-e",
                               "DBUSEAREA(.T.,, '" + path("ix.dbf") + "')", "-e", "TRIM(LANGNAME) + TRIM(WORD) + TRIM(PAGES)"},
                              &status);
  EXPECT_EQ(status, 0) << out;
  // The three trimmed columns LANGNAME, WORD and PAGES joined.
  EXPECT_EQ(split(out, '\n'), (std::vector<std::string>{".T.", "NIL", "Latin*pater2", ""}));
}

}  // namespace
}  // namespace lexmere::procs::test
