// The special files: their layouts as an independent DBF reader sees them,
// the numbering of etymostatistical files, and the recognition of each
// kind.
#include <cstdio>

#include "compar/file_kinds.h"
#include "compar_test_env.h"

namespace lexmere::compar::test {
namespace {

// Returns the command's standard output, read in 4096-byte blocks until fread returns 0; standard
// error is included only when the command redirects it.
std::string run(const std::string& cmd) {
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  return out;
}

// Each test gets its own folder, scripted host and start-of-program settings from ComparTest.
class SpecialFiles : public ComparTest {};

TEST_F(SpecialFiles, NewWordlistAsAnIndependentReaderSeesIt) {
  // The test is skipped rather than failed when the Python library cannot be imported.
  if (std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-dbfread is not installed (tools/setup.sh installs it)";
  // The languages come as one comma-separated string, and the name is mixed-case, unlike the
  // lower-case file name the reader opens below.
  ASSERT_TRUE(eval("CRELIST(" + lit("Fam") + ", 'abc,def')").asLogical());
  writeFile("read.py", R"PY(
import dbfread, sys
t = dbfread.DBF(sys.argv[1])
print(' '.join('%s:%s%d.%d' % (f.name, f.type, f.length, f.decimal_count) for f in t.fields))
rows = list(t)
print(len(rows))
for i in (0, 1, 110):
    print('|'.join(str(v) for v in rows[i].values()))
)PY");
  // The file-name part is lower-cased, as the database layer names tables.
  std::string out = run("/usr/bin/python3 " + path("read.py") + " " + path("fam.dbf") + " 2>&1");
  // Six fields with type, length and decimals, then 111 records: record 1 plus 110 meanings. Row 0
  // has number 0 and empty texts; rows 1 and 110 carry their number and meaning word. Empty
  // numeric fields read back as 0.
  EXPECT_EQ(out,
            "NUMBER:N3.0 WORD:C10.0 ABC:C15.0 ABCNUM:N4.0 DEF:C15.0 DEFNUM:N4.0\n"
            "111\n"
            "0|||0||0\n"
            "1|all||0||0\n"
            "110|year||0||0\n");
}

// Create a wordlist (2350) and an etymostatistical file (2353) refuse a
// name over four characters with a box, the form staying open; nothing is
// made.
TEST_F(SpecialFiles, ANewFileNameOfMoreThanFourCharactersIsRefused) {
  // The file would be made in the current folder: the test's own.
  const std::filesystem::path before = std::filesystem::current_path();
  // Back's destructor restores the folder on every exit from the test, including a failed ASSERT.
  std::filesystem::current_path(dir_);
  struct Back {
    std::filesystem::path to;
    ~Back() { std::filesystem::current_path(to); }
  } back{before};
  // Both commands are expected to open the same form, titled "Create a wordlist".
  for (int command : {2350, 2353}) {
    // Both names, of 11 and 7 characters, are over the four-character limit.
    for (const char* name : {"toolongname", "russian"}) {
      SCOPED_TRACE(name);
      // Clearing the host's records makes each iteration's checks see only its own boxes and
      // forms.
      host.shown.clear();
      host.formTitles.clear();
      xb::ScriptedHost::FormTurn turn;
      turn.edits = {{0, name}, {1, "abc,def"}};
      // First turn: edit 0 takes the name, edit 1 the languages.
      host.forms.push_back(turn);
      // The form left open after the refusal: its next turn is Cancel.
      xb::ScriptedHost::FormTurn cancel;
      cancel.end = xb::ScriptedHost::FormEnd::Cancel;
      host.forms.push_back(cancel);
      eval("COMPAR(" + std::to_string(command) + ")");
      EXPECT_EQ(host.formTitles, std::vector<std::string>{"Create a wordlist"});
      ASSERT_EQ(host.shown.size(), 1u);
      EXPECT_EQ(host.shown[0].text, "\"" + std::string(name) + "\" is too long: 4 characters maximum");
      // Both scripted turns used up while only one title was recorded: the form took its Cancel
      // turn without being opened again.
      EXPECT_TRUE(host.forms.empty());
      // A relative name, since the current folder is the test's own.
      EXPECT_FALSE(std::filesystem::exists(std::string(name) + ".dbf"));
    }
  }
}

TEST_F(SpecialFiles, WordlistAliasesGoToTheMetadata) {
  xb::Item aliases = eval("{'ABC' => 'Abkhaz', 'defnum' => 'DEFNUM'}");
  xb::memvar::declarePublic("hAliases")->value = aliases;
  ASSERT_TRUE(eval("CRELIST(" + lit("fam") + ", {'abc', 'def'}, hAliases)").asLogical());
  // Only the ABC line is expected: the 'defnum' entry, whose alias is the field's own name, writes
  // nothing.
  EXPECT_EQ(readFile("fam.inf"), "field_alias[ABC] = Abkhaz\r\n");
}

TEST_F(SpecialFiles, EtymostatisticalFilesTakeTheFirstFreeNumber) {
  // With numbers 1 and 2 taken, the new file is expected to get number 3.
  writeFile("ruttex1.dbf", "");
  writeFile("ruttex2.dbf", "");
  // Kind 2 with 'rut' both as the file stem and in the language list.
  xb::Item name = eval("LXCREATESPECFILE(2, " + lit("rut") + ", 'abc,rut,def')");
  EXPECT_EQ(name.asString(), path("ruttex3"));
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].text, "You now have a file called " + path("ruttex3.dbf") + ".");
  EXPECT_EQ(host.shown[0].title, "Done");
  ASSERT_GT(openTable(path("ruttex3"), "", true, true), 0);
  xb::rdd::WorkArea& a = *currentArea();
  // 100 records, unlike the 111 of a wordlist.
  EXPECT_EQ(a.recCount(), 100u);
  ASSERT_EQ(a.fieldCount(), 4);  // PRNUM, RUT, ABC, DEF: the main language once
  EXPECT_EQ(a.fieldName(1), "PRNUM");
  EXPECT_EQ(a.fieldName(2), "RUT");
  EXPECT_EQ(a.fieldName(4), "DEF");
}

TEST_F(SpecialFiles, AllHundredEtymostatisticalNamesTakenIsRefused) {
  for (int n = 1; n <= 100; ++n) writeFile("rutTex" + std::to_string(n) + ".dbf", "");
  // Both calls are expected to refuse with an empty name, each with its own box.
  EXPECT_EQ(eval("CREROOT(" + lit("rut") + ", {'abc'})").asString(), "");
  EXPECT_EQ(eval("LXCREATESPECFILE(2, " + lit("rut") + ", 'abc')").asString(), "");
  ASSERT_EQ(host.shown.size(), 2u);
  EXPECT_EQ(host.shown[0].title, "Error");
  EXPECT_NE(host.shown[0].text.find("tex100.dbf exist already"), std::string::npos);
  // The search stops at 100; no 101st file is made.
  EXPECT_FALSE(std::filesystem::exists(path("ruttex101.dbf")));
}

TEST_F(SpecialFiles, RecognisingTheKinds) {
  ASSERT_TRUE(createWordlist(path("fam"), {"abc", "def"}));
  std::vector<NewField> etym = {{"NUMBER", 'N', 4, 0, ""}, {"PROTO", 'C', 20, 0, ""}, {"PRNUM", 'N', 4, 0, ""},
                                {"MEANING", 'C', 50, 0, ""}};
  ASSERT_TRUE(createTable(path("famet"), etym));
  // Passed by reference (@) below so that ISWORDLIST can rewrite the name.
  xb::memvar::declarePublic("cName")->value = xb::Item::string(path("fam.dbf"));
  EXPECT_TRUE(eval("ISWORDLIST(@cName)").asLogical());
  EXPECT_EQ(eval("cName").asString(), path("fam"));  // the extension is gone
  // A file that passes shows no box.
  EXPECT_TRUE(host.shown.empty());

  xb::memvar::declarePublic("cName")->value = xb::Item::string(path("famet"));
  // A failing check shows an Error box and also writes the same text to the log.
  EXPECT_FALSE(eval("ISWORDLIST(@cName)").asLogical());
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].text, path("famet") + ".dbf is not a proper wordlist file!");
  EXPECT_EQ(host.shown[0].title, "Error");
  EXPECT_NE(logText().find("ERROR: " + path("famet") + ".dbf is not a proper wordlist file!"), std::string::npos);
  EXPECT_TRUE(eval("ISETYMLIST(@cName)").asLogical());
  EXPECT_FALSE(eval("ISETYMLIST(" + lit("fam") + ")").asLogical());
  // A missing file answers false without a further box: the count stays at 1.
  EXPECT_FALSE(eval("ISWORDLIST(" + lit("missing") + ")").asLogical());
  EXPECT_EQ(host.shown.size(), 1u);

  // ISETSTAT shows its own box on a file of another kind.
  EXPECT_FALSE(eval("ISETSTAT(" + lit("fam") + ")").asLogical());
  EXPECT_EQ(host.shown.back().text, "Not a proper etymostatistical data file!");
  // Returns the new name, or "" on failure; the first free number here is 1, hence ruttex1 below.
  ASSERT_NE(createEtymostatisticalFile(path("rut"), {"abc"}), "");
  EXPECT_TRUE(eval("ISETSTAT(" + lit("ruttex1") + ")").asLogical());
  EXPECT_FALSE(eval("ISETSTAT(" + lit("none") + ")").asLogical());
  // Every check leaves the areas as they were.
  EXPECT_TRUE(xb::rdd::AreaTable::global().usedAreas().empty());
}

TEST_F(SpecialFiles, DatesOfFixation) {
  ASSERT_TRUE(createWordlist(path("fam"), {"abc", "def"}));
  ASSERT_GT(openTable(path("fam"), "", false, false), 0);
  currentArea()->goTo(1);
  // Field 3 of record 1 holds ABC's date of fixation, as in makeWordlist.
  currentArea()->putValue(3, xb::Item::string("-5"));
  // Moving away first lets the check after GETTIME show that it puts the record pointer back.
  currentArea()->goTo(7);
  EXPECT_EQ(eval("GETTIME('abc', 'fam')").asInt(), -5);
  EXPECT_EQ(currentArea()->recNo(), 1u);
  // Without a file name the open table is used; DEF's date was never written, so the answer is 0.
  EXPECT_EQ(eval("GETTIME('def')").asInt(), 0);
  // GETDATING reads the metadata; a matrix "<fam>calc" reads its family's.
  writeFile("fam.inf", "dating[ABC] = 12\r\n");
  EXPECT_EQ(eval("GETDATING('abc')").asInt(), 12);
  EXPECT_EQ(eval("GETDATING('def')").asInt(), 20);
  std::vector<NewField> matrix = {{"LANGUAGE", 'C', 3, 0, ""}, {"ABC", 'N', 6, 2, ""}};
  ASSERT_TRUE(createTable(path("famcalc"), matrix));
  // Opening the matrix makes it the current table, so the next GETDATING goes through its family's
  // metadata; the upper-case name still finds 12.
  ASSERT_GT(openTable(path("famcalc"), "", false, false), 0);
  EXPECT_EQ(eval("GETDATING('ABC')").asInt(), 12);
}

TEST_F(SpecialFiles, EtymologicalFilesFromTheirSources) {
  // A wordlist with two extra fields, ABCNUM2 and CONNECT, which are not expected to turn into
  // languages.
  std::vector<NewField> wl = {{"NUMBER", 'N', 3, 0, ""},  {"WORD", 'C', 10, 0, ""},   {"ABC", 'C', 15, 0, ""},
                              {"ABCNUM", 'N', 4, 0, ""},  {"ABCNUM2", 'N', 4, 0, ""}, {"DEF", 'C', 15, 0, ""},
                              {"DEFNUM", 'N', 4, 0, ""},  {"CONNECT", 'C', 20, 0, ""}};
  ASSERT_TRUE(createTable(path("fam"), wl));
  EXPECT_TRUE(eval("CREET(" + lit("fam") + ")").asLogical());
  ASSERT_GT(openTable(path("famet"), "", true, true), 0);
  std::vector<std::string> names;
  for (int f = 1; f <= currentArea()->fieldCount(); ++f) names.push_back(currentArea()->fieldName(f));
  // Only the language fields follow the fixed ones.
  EXPECT_EQ(names, (std::vector<std::string>{"NUMBER", "PROTO", "PRNUM", "MEANING", "ABC", "DEF"}));
  EXPECT_EQ(currentArea()->recCount(), 1u);
  // Closed so that the next CREET can reach the existing file.
  closeArea(currentAreaNumber());

  // An existing file is replaced only when the user agrees.
  host.answers = {xb::ID_NO};
  EXPECT_FALSE(eval("CREET(" + lit("fam") + ")").asLogical());
  EXPECT_EQ(host.shown.back().text, "File " + path("famet") + " exists, overwrite?");

  // The secondary file needs every subordinate family's etymological file.
  EXPECT_FALSE(eval("CRESEC(" + lit("top") + ", 'fam, gone')").asLogical());
  EXPECT_EQ(host.shown.back().text, "goneet.dbf not found. Check your directory.");
  EXPECT_EQ(host.shown.back().title, "Warning");
  EXPECT_FALSE(std::filesystem::exists(path("topet.dbf")));
  // Spaces around a family name are expected to be ignored.
  EXPECT_TRUE(eval("CRESEC(" + lit("top") + ", ' fam ')").asLogical());
  ASSERT_GT(openTable(path("topet"), "", true, true), 0);
  // Three leading fields, then a name field and a number field for the one subordinate family.
  EXPECT_EQ(currentArea()->fieldCount(), 5);
  EXPECT_EQ(currentArea()->fieldName(4), "FAM");
  EXPECT_EQ(currentArea()->fieldName(5), "FAMNUM");
}

}  // namespace
}  // namespace lexmere::compar::test
