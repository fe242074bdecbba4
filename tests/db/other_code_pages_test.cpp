// Tables that GDAL's ogr2ogr writes in UTF-8, CP1251 and CP866, naming the
// code page in a .cpg file (or, for the dBASE family, in the language
// driver byte of the header): their text reads as itself, a table in a code
// page other than CP866 refuses writes and stays as it was, a copy of it is
// a table of the system's own text, and a code page that cannot be read
// fails the open instead of being misread. A copy of the table's files
// takes its .cpg along.
#include <cstdio>

#include "db_test_env.h"

namespace lexmere::dbtest {
namespace {

bool have_ogr2ogr() { return std::system("ogr2ogr --version >/dev/null 2>&1") == 0; }

class OtherCodePages : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (!have_ogr2ogr()) GTEST_SKIP() << "GDAL's ogr2ogr is not installed (tools/setup.sh installs gdal-bin)";
    writeFile("words.csv", "word,gloss\n\xD0\xB2\xD0\xBE\xD0\xB4\xD0\xB0,water\n\xD1\x91\xD0\xB6,hedgehog\n");
  }

  // The table ogr2ogr makes of the CSV file in the encoding, as
  // <dir>/t.dbf with its t.cpg.
  std::string made_by_ogr2ogr(const std::string& encoding, const std::string& csv = "words.csv") {
    const std::string dir = path(encoding);
    const std::string cmd = "ogr2ogr -f 'ESRI Shapefile' '" + dir + "' '" + path(csv) +
                            "' -nln t -lco ENCODING=" + encoding + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_TRUE(exists(encoding + "/t.cpg"));
    return encoding + "/t.dbf";
  }

  // The words of the table's two records as UTF-8, read by lxrun (the
  // whole program, with its text layer).
  std::vector<std::string> words(const std::string& table) {
    const std::string word = "UTF8(TRIM(FIELDGET(1))) + '|' + UTF8(TRIM(FIELDGET(2)))";
    int status = -1;
    const std::string out = lxrun({"LXUSE('" + table + "')", "DBGOTOP()", word, "DBSKIP()", word}, &status);
    EXPECT_EQ(status, 0) << readFile("stderr.txt");
    std::vector<std::string> lines;
    for (size_t from = 0, at; (at = out.find('\n', from)) != std::string::npos; from = at + 1)
      lines.push_back(out.substr(from, at - from));
    if (lines.size() < 5) return lines;
    return {lines[2], lines[4]};
  }
  // What lxrun tells on stderr when the expressions fail (exit status 1).
  std::string failure(const std::vector<std::string>& expressions) {
    int status = -1;
    lxrun(expressions, &status);
    EXPECT_EQ(status, 1);
    return readFile("stderr.txt");
  }
};

const std::vector<std::string> kWords = {"\xD0\xB2\xD0\xBE\xD0\xB4\xD0\xB0|water", "\xD1\x91\xD0\xB6|hedgehog"};

TEST_F(OtherCodePages, TextReadsAsItself) {
  for (const char* encoding : {"UTF-8", "CP1251", "CP866"})
    EXPECT_EQ(words(made_by_ogr2ogr(encoding)), kWords) << encoding;

  // Named by the header's language driver byte alone: 0xC9 is CP1251.
  const std::string table = made_by_ogr2ogr("CP1251");
  std::filesystem::remove(path("CP1251/t.cpg"));
  patch(table, 29, "\xC9");
  EXPECT_EQ(words(table), kWords) << "language driver 0xC9";

  // Memo values are text of the code page too.
  ASSERT_GT(call("LXDBCREATE", {xb::str(path("memo.dbf")), xb::str("WORD,M,10:GLOSS,C,10:")}).asInt(), 0);
  call("LXUSE", {xb::str(path("memo.dbf"))});
  for (const std::string& w : kWords) {
    eval("DBAPPEND()");
    call("FIELDPUT", {xb::num(1), xb::str(w.substr(0, w.find('|')))});
    call("FIELDPUT", {xb::num(2), xb::str(w.substr(w.find('|') + 1))});
  }
  call("LXUSE");
  writeFile("memo.cpg", "UTF-8");
  EXPECT_EQ(words("memo.dbf"), kWords) << "memo field";
}

TEST_F(OtherCodePages, TableInAnotherCodePageIsNotWritten) {
  const std::string table = made_by_ogr2ogr("UTF-8");
  const std::string before = readFile(table);
  const std::string open = "LXUSE('" + table + "')";
  EXPECT_NE(failure({open, "DBRLOCK()", "FIELDPUT(1, 'x')"}).find("read-only: its text is in the code page UTF-8"),
            std::string::npos);
  EXPECT_NE(failure({open, "DBAPPEND()"}).find("read-only"), std::string::npos);
  EXPECT_EQ(readFile(table), before);

  // A copy is a table of the system's own: the text converted, no .cpg.
  int status = -1;
  lxrun({open, "__DBCOPY('copy.dbf')", "LXUSE()"}, &status);
  EXPECT_EQ(status, 0) << readFile("stderr.txt");
  EXPECT_EQ(readFile(table), before);
  EXPECT_FALSE(exists("copy.cpg"));
  EXPECT_EQ(words("copy.dbf"), kWords);
  call("LXUSE", {xb::str(path("copy.dbf"))});
  EXPECT_EQ(eval("TRIM(FIELDGET(1))").asString(), "\xA2\xAE\xA4\xA0") << "CP866 places of the legacy text";
  call("LXUSE");

  // A table in CP866 is the system's own text, and written.
  const std::string own = made_by_ogr2ogr("CP866");
  lxrun({"LXUSE('" + own + "')", "DBRLOCK()", "FIELDPUT(2, 'river')", "LXUSE()"}, &status);
  EXPECT_EQ(status, 0) << readFile("stderr.txt");
  EXPECT_EQ(words(own)[0], "\xD0\xB2\xD0\xBE\xD0\xB4\xD0\xB0|river");
}

// A copy made by LXDBSAVEAS takes the .cpg with it; a change of structure,
// which would write the table anew in the legacy text, is refused.
TEST_F(OtherCodePages, CodePageGoesWithTheTable) {
  const std::string table = made_by_ogr2ogr("UTF-8");
  const std::string before = readFile(table);
  int status = -1;
  lxrun({"LXUSE('" + table + "')", "LXDBSAVEAS('saved.dbf', .T.)", "LXUSE()"}, &status);
  EXPECT_EQ(status, 0) << readFile("stderr.txt");
  EXPECT_EQ(readFile("saved.cpg"), readFile("UTF-8/t.cpg"));
  EXPECT_EQ(words("saved.dbf"), kWords);

  lxrun({"LXCREATESTRUCT('UTF-8/t')", "LXUSE('UTF-8/t.struct')", "DBRLOCK()", "FIELDPUT(3, 20)", "LXUSE()",
         "LXMODIFYSTRUCTURE('" + table + "')"},
        &status);
  EXPECT_NE(readFile("stderr.txt").find("Could not change the structure of " + table +
                                        ": its text is in the code page UTF-8"),
            std::string::npos)
      << readFile("stderr.txt");
  EXPECT_EQ(readFile(table), before);
}

// An index holds the keys as the program reads them: CP1251 puts "ёж"
// (0xB8) before "вода" (0xE2), the legacy text after it (0xF1, 0xA2), and
// a seek looks for the legacy text. A key of the field's own width was
// taken from the record's stored bytes, so the order was CP1251's and no
// seek found anything.
TEST_F(OtherCodePages, IndexHoldsTheTextAsRead) {
  for (const char* encoding : {"CP1251", "UTF-8"}) {
    const std::string table = made_by_ogr2ogr(encoding);
    const std::string index = std::string(encoding) + "/byword";
    int status = -1;
    const std::string out =
        lxrun({"LXUSE('" + table + "')", "ORDCREATE('" + index + "',, 'word', {|| word})", "DBGOTOP()",
               "UTF8(TRIM(FIELDGET(1)))", "DBSEEK(UTF8_TO_LXM('\xD1\x91\xD0\xB6'))", "RECNO()"},
              &status);
    EXPECT_EQ(status, 0) << readFile("stderr.txt");
    EXPECT_NE(out.find("\xD0\xB2\xD0\xBE\xD0\xB4\xD0\xB0\n.T.\n         2"), std::string::npos)
        << encoding << ": " << out;
  }
}

// A letter outside the legacy text, read from a table in CP1251, becomes an
// escape of several bytes: "Їжак" in a field of 4 is "{U+0407}\xA6\xA0\xAA"
// as the program reads it. COPY TO, SORT TO and DBFCOPY made their copy's
// fields as wide as the table's and cut such a value ("{U+0") unsaid.
TEST_F(OtherCodePages, CopyHoldsTheWholeText) {
  writeFile("narrow.csv", "word,gloss\n\xD0\x87\xD0\xB6\xD0\xB0\xD0\xBA,hedgehog\n");
  writeFile("narrow.csvt", "\"String(4)\",\"String(10)\"\n");
  const std::string table = made_by_ogr2ogr("CP1251", "narrow.csv");
  int status = -1;
  lxrun({"LXUSE('" + table + "')", "__DBCOPY('copy.dbf')", "__DBSORT('sorted.dbf', {'word'})", "LXUSE()",
         "DBFCOPY('" + table + "', 'plain.dbf', 255)"},
        &status);
  EXPECT_EQ(status, 0) << readFile("stderr.txt");
  for (const char* copy : {"copy.dbf", "sorted.dbf", "plain.dbf"}) {
    const std::vector<std::string> read = words(copy);
    ASSERT_FALSE(read.empty()) << copy;
    EXPECT_EQ(read[0], "\xD0\x87\xD0\xB6\xD0\xB0\xD0\xBA|hedgehog") << copy;
  }
}

// SORT copies through the plain driver, bytes as they are: onto another
// table it gave a copy without the .cpg, read as the legacy text ("тюфр"
// for "вода"), and onto itself it wrote over the table it had opened
// read-only. It is refused, and nothing is written.
TEST_F(OtherCodePages, SortOfATableInAnotherCodePageIsRefused) {
  const std::string table = made_by_ogr2ogr("CP1251");
  const std::string before = readFile(table);
  for (const std::string target : {"sorted", "t"}) {
    int status = -1;
    const std::string out = lxrun({"LXUSE('" + table + "')", "INDEX('CP1251/" + target + ".ntx', 'word')",
                                   "'[' + SORT('" + target + "') + ']'"},
                                  &status);
    EXPECT_NE(out.find("[]"), std::string::npos) << target << ": " << out;
    EXPECT_NE(readFile("stderr.txt").find("Could not sort " + table + ": its text is in the code page CP1251"),
              std::string::npos)
        << target << ": " << readFile("stderr.txt");
    EXPECT_FALSE(exists("CP1251/sorted.dbf"));
    EXPECT_EQ(readFile(table), before) << target;
  }
}

// A .cpg that another program left beside a table of the same name named a
// code page the table the system writes there anew is not in: the new
// table was read as UTF-8, its "вода" as "\xEF\xBF\xBD..." and opened
// read-only. Each way of writing a table anew drops such a .cpg; one that
// names CP866, the legacy text, stays.
TEST_F(OtherCodePages, NewTableDropsAFormerTablesCodePage) {
  const std::string source = made_by_ogr2ogr("CP866");
  const std::vector<std::pair<std::string, std::vector<std::string>>> writers = {
      {"created", {"DBCREATE('created', {{'WORD','C',10,0},{'GLOSS','C',10,0}})", "LXUSE('created')",
                   "DBAPPEND()", "FIELDPUT(1, UTF8_TO_LXM('\xD0\xB2\xD0\xBE\xD0\xB4\xD0\xB0'))",
                   "FIELDPUT(2, 'water')", "DBAPPEND()", "FIELDPUT(1, UTF8_TO_LXM('\xD1\x91\xD0\xB6'))",
                   "FIELDPUT(2, 'hedgehog')", "LXUSE()"}},
      {"copied", {"LXUSE('" + source + "')", "__DBCOPY('copied')", "LXUSE()"}},
      {"plain", {"DBFCOPY('" + source + "', 'plain', 255)"}},
      {"imported", {"DLMCOPY('" + source + "', 'words.txt', ',', '', 'UTF-8')",
                    "TEXT2DBF('words.txt', 'imported', .T., ',', '', .T.)"}},
      {"sorted", {"LXUSE('" + source + "')", "INDEX('sorted.ntx', 'RECNO()')", "SORT('" + path("sorted") + "')",
                  "LXUSE()"}},
  };
  for (const auto& [name, expressions] : writers) {
    writeFile(name + ".cpg", "UTF-8\r\n");
    int status = -1;
    lxrun(expressions, &status);
    EXPECT_EQ(status, 0) << name << ": " << readFile("stderr.txt");
    EXPECT_FALSE(exists(name + ".cpg")) << name;
    EXPECT_EQ(words(name + ".dbf"), kWords) << name;
  }
  writeFile("created.cpg", "866");
  int status = -1;
  lxrun(writers[0].second, &status);
  EXPECT_EQ(readFile("created.cpg"), "866");
}

TEST_F(OtherCodePages, CodePageThatCannotBeReadFailsTheOpen) {
  const std::string table = made_by_ogr2ogr("UTF-8");
  writeFile("UTF-8/t.cpg", "NO-SUCH-CODE-PAGE\r\n");
  xb::Ref<xb::ErrorObj> e = errorOf([&] { call("LXUSE", {xb::str(path(table))}); });
  ASSERT_TRUE(e);
  EXPECT_NE(e->description.find("code page NO-SUCH-CODE-PAGE"), std::string::npos) << e->description;
}

}  // namespace
}  // namespace lexmere::dbtest
