// Progress, the terminal functions and the small script prompts on the
// scripted host: percentages shown once each, the Break key, the record
// that dispatching moved, the console's life, recent-character lists,
// field names, the time summary, GLOTTORANGE, MACROEVAL and PINYIN2STRING.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "runtime/core/error.h"
#include "runtime/core/host.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "shell/cfg_slots.h"
#include "shell/script_prompts.h"

namespace lexmere {
void registerCoreModules();
}

namespace lexmere::shell {
namespace {

// Every status text sent to C_STATUS, in order. SetUp clears it.
std::vector<std::string> g_status;
// Stands in for C_STATUS. A string argument is kept as it is; a number becomes "#" followed by its
// value, so 2 gives "#2". This lets a record-number status be told apart from text.
xb::Item fnFakeStatus(xb::Args& a) {
  g_status.push_back(a.isString(0) ? std::string(a.strAt(0)) : "#" + std::to_string(a.intAt(0)));
  return xb::Item();
}

class ScriptUi : public ::testing::Test {
 protected:
  // Runs once for the suite. C_STATUS is added after the core modules so that the status calls of
  // the functions under test end up in g_status.
  static void SetUpTestSuite() {
    registerCoreModules();
    xb::Registry::global().add("C_STATUS", fnFakeStatus);
  }
  void SetUp() override {
    g_status.clear();
    char tmpl[] = "/tmp/lexmere-script-ui-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // Closes every table first, so no table file is still open when the folder is removed.
    eval("DBCLOSEALL()");
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  xb::Item eval(const std::string& text) { return xb::macro::eval(text); }
  std::string evalText(const std::string& text) { return std::string(eval(text).str()); }
  // Quotes a path in the temporary folder as a script string literal; lit("t") gives '<dir_>/t'
  // with the quotes included.
  std::string lit(const std::string& name) { return "'" + dir_ + "/" + name + "'"; }

  xb::ScriptedHost host;
  xb::HostScope scope{host};
  std::string dir_;
};

// PERCENTINIT sets the total. Each PERCENTSTRING call counts one step and sends a percentage only
// when it has risen, so 200 steps send each of 1 to 100 exactly once, formatted as %10d%%.
TEST_F(ScriptUi, PercentagesShowOnceEachInOrder) {
  eval("PERCENTINIT(200)");
  // PERCENTSTRING returns .T. to go on; nothing here stops it.
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(eval("PERCENTSTRING(.T.)").asLogical());
  ASSERT_EQ(g_status.size(), 100u);
  for (int p = 1; p <= 100; ++p) {
    char want[16];
    std::snprintf(want, sizeof want, "%10d%%", p);
    EXPECT_EQ(g_status[size_t(p - 1)], want);
  }
  EXPECT_EQ(g_status[0], "         1%");
  // The safe form never dispatches; the unsafe one does.
  EXPECT_EQ(host.dispatches, 0);
  eval("PERCENTINIT(3)");
  for (int i = 0; i < 3; ++i) eval("PERCENTSTRING(.F.)");
  // With .F. the unsafe form lets the host dispatch: three steps of a total of 3 add two
  // dispatches.
  EXPECT_EQ(host.dispatches, 2);
  // A total of 0 shows nothing and raises nothing; quiet shows nothing.
  g_status.clear();
  // A total of 0 is not divided by: each step still returns .T. and sends nothing.
  eval("PERCENTINIT(0)");
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(eval("PERCENTSTRING(.T.)").asLogical());
  eval("PERCENTINIT(2)");
  // A second argument of .T. is quiet: steps are counted but nothing is sent. SAFESTRING with .T.
  // is likewise quiet and returns .T.
  for (int i = 0; i < 2; ++i) eval("PERCENTSTRING(.T., .T.)");
  EXPECT_TRUE(eval("SAFESTRING('x', .T.)").asLogical());
  EXPECT_TRUE(g_status.empty());
  // Still two, so none of the safe or quiet calls since then dispatched.
  EXPECT_EQ(host.dispatches, 2);
  // 29 of 100 is 29 %, not 28.
  eval("PERCENTINIT(100)");
  // Thirty steps of a total of 100 leave 29 % as the last value sent.
  for (int i = 0; i < 30; ++i) eval("PERCENTSTRING(.T.)");
  EXPECT_EQ(g_status.back(), "        29%");
}

TEST_F(ScriptUi, BreakKeyAsksAndYesStops) {
  // The key is held for the whole loop: No goes on, Yes stops.
  host.breakDownReads = 1000;
  host.answers = {xb::ID_NO, xb::ID_YES};
  eval("PERCENTINIT(10)");
  int calls = 0;
  while (eval("PERCENTSTRING(.T.)").asLogical() && calls < 20) ++calls;
  EXPECT_EQ(calls, 2);  // the first call shows nothing, the second asks (No), the third stops
  ASSERT_EQ(host.shown.size(), 2u);
  EXPECT_EQ(host.shown[0].text, "Cancel operation?");
  EXPECT_EQ(host.shown[0].title, "Interrupted");
  // No is the preselected answer, so an accidental Enter does not cancel.
  EXPECT_EQ(host.shown[0].defaultAnswer, xb::ID_NO);
  // CTRLBREAK reads the key once: with no reads left it answers .F., with one it answers .T.
  host.breakDownReads = 0;
  EXPECT_FALSE(eval("CTRLBREAK()").asLogical());
  host.breakDownReads = 1;
  EXPECT_TRUE(eval("CTRLBREAK()").asLogical());
}

TEST_F(ScriptUi, UnsafeStringPutsBackTheRecordOthersMoved) {
  eval("DBCREATE(" + lit("t") + ", {{'W','C',5,0}})");
  eval("DBUSEAREA(.T., 'DBFNTX', " + lit("t") + ", 'T', .F.)");
  for (int i = 0; i < 3; ++i) eval("DBAPPEND()");
  eval("DBGOTO(2)");
  // Moves to record 3 during the dispatch, as other code running in the message loop might.
  host.onDispatch = [this] { eval("DBGOTO(3)"); };
  EXPECT_TRUE(eval("UNSAFESTRING('working')").asLogical());
  // UNSAFESTRING has put back record 2, the one that was current before it dispatched.
  EXPECT_EQ(eval("RECNO()").asInt(), 2);
  EXPECT_EQ(g_status.back(), "working");
  EXPECT_TRUE(eval("STATUSSHOW()").asLogical());
  // STATUSSHOW sends the record number as a number, so the fake records "#2".
  EXPECT_EQ(g_status.back(), "#2");
}

TEST_F(ScriptUi, TerminalOpensOnceAndClosesAndAnswersItsHandle) {
  // No terminal exists before the first output, so its handle is 0.
  EXPECT_EQ(eval("HWNDTERM()").asInt(), 0);
  eval("OUT('one')");
  eval("OUT('two', .T.)");
  eval("OOUT('!')");
  // Each OUT starts a new line with \r\n before its text, while OOUT appends directly; all three
  // writes share one console.
  EXPECT_EQ(host.console, "\r\none\r\ntwo!");
  EXPECT_EQ(host.consoleTitles, std::vector<std::string>{"Terminal window"});
  EXPECT_NE(eval("HWND_TERM()").asInt(), 0);
  eval("CLOSEOUT()");
  // CLOSEOUT closes the terminal, and its handle is 0 again.
  EXPECT_EQ(eval("HWNDTERM()").asInt(), 0);
  eval("R_T('Report')");
  eval("R_T_P('x')");
  eval("RICH_TERMINAL_DESTROY()");
  eval("OUT(12)");
  // R_T opens a console titled by its argument. After RICH_TERMINAL_DESTROY, the next OUT opens a
  // new console with the default title.
  EXPECT_EQ(host.consoleTitles, (std::vector<std::string>{"Terminal window", "Report", "Terminal window"}));
  EXPECT_EQ(host.console.substr(host.console.size() - 4), "\r\n12");
}

// FREQARRADD counts each key, and FREQARR2STRING joins the keys by falling count, keeping ties in
// the order they were first added. Adding a, b, c, b gives b(2), a(1), c(1), which is "bac"; a
// second argument keeps only that many keys.
TEST_F(ScriptUi, FrequencyListsKeepTiesInOrder) {
  eval("f := {}");
  for (const char* k : {"a", "b", "c", "b"}) eval(std::string("FREQARRADD(f, '") + k + "')");
  EXPECT_EQ(evalText("FREQARR2STRING(f)"), "bac");
  EXPECT_EQ(evalText("FREQARR2STRING(f, 2)"), "ba");
  // The array itself is kept in that order: its first entry is b with a count of 2.
  EXPECT_EQ(eval("f[1][2]").asInt(), 2);
  // FREQARRADD returns the entry's position. A new key d with a count of 1 goes after the earlier
  // ties, at position 4.
  EXPECT_EQ(eval("FREQARRADD(f, 'd')").asInt(), 4);
}

TEST_F(ScriptUi, FieldNamesAndTimeSummary) {
  struct Case {
    const char* in;
    const char* out;
  } names[] = {{" 1st word-list  ", "_1ST_WORD_L"}, {"", "_"}, {"   ", "_"}, {"abc", "ABC"},
               {"a\xC3\xA9z", "A_Z"},             {"Long_Field_Name", "LONG_FIELD_"}};
  // The name is trimmed and uppercased. Anything that is not a letter or digit becomes "_", and so
  // does each UTF-8 character such as the two-byte é. A leading digit or an empty name gets a
  // leading "_", and the result is cut to 11 characters: "1st word-list" becomes "_1ST_WORD_LIST",
  // which is cut to "_1ST_WORD_L".
  for (const Case& c : names) EXPECT_EQ(std_field_name(c.in), c.out) << c.in;
  EXPECT_EQ(evalText("STDFIELDNAME('9x')"), "_9X");

  const std::string tail = ".\r\n     Do you want to quit now?";
  // 3725 seconds is 1 hour, 2 minutes and 5 seconds. A key count ending in 1, other than 11, takes
  // the singular, so 21 gives "time" while 11 and 0 give "times".
  EXPECT_EQ(tick_count_text(3725, 21),
            "You've been working for 1 hour, 2 minutes and 5 seconds\r\nand pressed the keys 21 time" + tail);
  EXPECT_EQ(tick_count_text(11 * 60, 11), "You've been working for 11 minutes\r\nand pressed the keys 11 times" + tail);
  EXPECT_EQ(tick_count_text(1, 0), "You've been working for  and 1 second\r\nand pressed the keys 0 times" + tail);
}

TEST_F(ScriptUi, GlottoRangeWithAndWithoutProto) {
  eval("DBCREATE(" + lit("w") +
       ", {{'NUMBER','N',5,0},{'WORD','C',10,0},{'ENG','C',10,0},{'ENGNUM','N',5,0},{'FR','C',10,0},"
       "{'DE','C',10,0},{'DENUM','N',4,0}})");
  eval("DBUSEAREA(.T., 'DBFNTX', " + lit("w") + ", 'W', .F.)");
  // With an empty range there is one number per field of the open table, which is 7 here.
  EXPECT_EQ(eval("LEN(GLOTTORANGE(''))").asInt(), 7);
  xb::Item first = eval("GLOTTORANGE('2-7')");
  std::vector<int64_t> got;
  for (const xb::Item& v : first.elements()) got.push_back(v.asInt());
  EXPECT_EQ(got, (std::vector<int64_t>{1, 2, 3, 4, 6, 7}));
  eval("DBCLOSEAREA()");

  eval("DBCREATE(" + lit("p") + ", {{'WORD','C',10,0},{'PROTO','C',10,0},{'A','C',5,0},{'ANUM','N',5,0}})");
  eval("DBUSEAREA(.T., 'DBFNTX', " + lit("p") + ", 'P', .F.)");
  got.clear();
  xb::Item range = eval("GLOTTORANGE('1-4')");
  for (const xb::Item& v : range.elements()) got.push_back(v.asInt());
  EXPECT_EQ(got, (std::vector<int64_t>{1, 2, 1, 3}));
}

TEST_F(ScriptUi, MacroEvalResultsAndPublics) {
  EXPECT_EQ(evalText("MACROEVAL('1+1')"), "2");
  // An empty string result comes back as a single space.
  EXPECT_EQ(evalText("MACROEVAL('\"\"')"), " ");
  ASSERT_FALSE(xb::memvar::exists("MENEW"));
  EXPECT_EQ(evalText("MACROEVAL('menew := 7')"), "7");
  // Assigning to a name that did not exist creates it as a public.
  EXPECT_TRUE(xb::memvar::isPublic("MENEW"));
  // A failing assignment releases the public it made.
  std::string r = evalText("MACROEVAL('mebroken := nosuchfunction_x(1)')");
  EXPECT_NE(r.find("NOSUCHFUNCTION_X"), std::string::npos) << r;
  EXPECT_TRUE(eval("mebroken == NIL").asLogical());
  // Scripts: as named, then with ".prg".
  std::ofstream(dir_ + "/s1.prg") << "mescript := 1\n";
  EXPECT_EQ(evalText("MACROEVAL('DO " + dir_ + "/s1.prg')"), "Script executed");
  // The DO keyword is matched in any case.
  EXPECT_EQ(evalText("MACROEVAL('do " + dir_ + "/s1')"), "Script executed");
  EXPECT_EQ(evalText("MACROEVAL('DO " + dir_ + "/missing')"), "Script not found");
  // A long value is cut at 65,200 bytes.
  EXPECT_EQ(eval("LEN(MACROEVAL('REPLICATE(\"x\", 70000)'))").asInt(), 65200);
}

TEST_F(ScriptUi, PinyinFromTheCharacterTable) {
  const std::string dbf = dir_ + "/cjk.dbf";
  eval("DBCREATE('" + dbf + "', {{'READING','C',8,0},{'CHARACTER','C',4,0}}, 'DBFNTX')");
  eval("DBUSEAREA(.T., 'DBFNTX', '" + dbf + "', 'C', .F.)");
  // The readings end in a tone digit. The third row's stored value keeps its own leading byte.
  const char* rows[][2] = {{"ba1", "\xB0\xCB"}, {"ba2", "\xB0\xCE"}, {"ba4", "\x03\xB0\xD6"}, {"bai3", "\xB0\xD7"},
                           {"ma1", "\xC2\xE8"}};
  for (auto& row : rows)
    eval(std::string("DBAPPEND(), FIELDPUT(1, '") + row[0] + "'), FIELDPUT(2, '" + row[1] + "')");
  // The index on UPPER(READING) is what the lookup searches, so the case of the asked reading does
  // not matter.
  eval("ORDCREATE('" + dir_ + "/cjk.ntx', , 'UPPER(READING)')");
  eval("DBCLOSEAREA()");
  eval("CFG := ARRAY(35)");
  // The second entry describes font 5 and gives the table's path as its fourth element. Font 9 has
  // no entry.
  eval("CFG[33] := {{'std.lst','Arial'}, {5, 'gb.tbl', 'SimSun', '" + dbf + "', 134}}");
  // Area 3 is selected first, so the checks below can show that the lookup leaves the selected
  // area as it was and closes its own _pin alias.
  eval("DBSELECTAREA(3)");
  // 'ba' takes every tone of ba in index order, each two-byte entry after a byte holding the font
  // number passed (5), but it does not take bai3. 'BA2' takes only that tone.
  EXPECT_EQ(evalText("PINYIN2STRING('ba', 5)"), "\x05\xB0\xCB\x05\xB0\xCE\x03\xB0\xD6");
  EXPECT_EQ(evalText("PINYIN2STRING('BA2', 5)"), "\x05\xB0\xCE");
  EXPECT_EQ(evalText("PINYIN2STRING('zz', 5)"), "");
  EXPECT_EQ(eval("SELECT()").asInt(), 3);
  EXPECT_FALSE(eval("USED('_pin')").asLogical());
  // A font without a table: the box and "".
  EXPECT_EQ(evalText("PINYIN2STRING('ba', 9)"), "");
  EXPECT_NE(host.shown.back().text.find("CJK support not installed"), std::string::npos);
  // The table the test made is an ordinary DBF for other readers.
  std::string cmd = "/usr/bin/python3 -c \"import dbfread; print(len(list(dbfread.DBF('" + dbf + "'))))\" 2>/dev/null";
  // Checks that the table is a plain DBF with 5 records, but only when python3 and dbfread are
  // installed; otherwise the check is skipped without failing.
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[32] = {0};
    size_t n = fread(buf, 1, sizeof buf - 1, p);
    int status = pclose(p);
    if (status == 0 && n > 0) {
      EXPECT_EQ(std::string(buf), "5\n");
    }
  }
  // A corrupt table: the open error, and "".
  std::ofstream(dbf, std::ios::trunc) << "garbage";
  // A table that cannot be opened gives "" and still leaves area 3 selected.
  EXPECT_EQ(evalText("PINYIN2STRING('ba', 5)"), "");
  EXPECT_EQ(eval("SELECT()").asInt(), 3);
}

}  // namespace
}  // namespace lexmere::shell
