// Record printing: the template language, the print layout and its
// template, and the RTF files, read back by outside converters.
#include <filesystem>

#include "dbwin/print_layout.h"
#include "dbwin/print_records.h"
#include "dbwin/print_template.h"
#include "dbwin/print_templates.h"
#include "dbwin/script_calls.h"
#include "dbwin/work_area_table.h"
#include "dbwin_test_env.h"
#include "text/encoding_config.h"
#include "text/rtf_notes.h"
#include "../runtime/core/lxrun_process.h"

namespace lexmere::dbwin::test {
namespace {

using xb::Item;

class RecordPrintingTest : public DbwinTest {
 protected:
  std::string makeWords() {
    return makeTable("words.dbf", "NUMBER,N,3:WORD,C,12:LANG,C,4:NOTE,V,6:RU_NOTES,C,10:",
                     {{xb::num(1), xb::str("house"), xb::str("en"), xb::str("\\Bbig\nold"), xb::str("")},
                      {xb::num(2), xb::str("home"), xb::str("en"), xb::str(""), xb::str("n2")},
                      {xb::num(3), xb::str(""), xb::str("en"), xb::str("x\x15y"), xb::str("")},
                      {xb::num(4), xb::str("maison"), xb::str("fr"), xb::str(""), xb::str("")}});
  }
  std::string expand(const std::string& tmpl) {
    PrintExpansion ctx;
    return print_expand_template(tmpl, ctx);
  }
  std::string expand(const std::string& tmpl, PrintExpansion& ctx) { return print_expand_template(tmpl, ctx); }
  // Sets flags of a layout row.
  void setRow(const std::string& layout, const std::string& field, const std::string& assignments) {
    eval("DBUSEAREA(.T., 'DBFNTX', '" + layout + "', 'LAYOUT', .F.)");
    for (eval("DBGOTOP()"); !eval("EOF()").asLogical(); eval("DBSKIP()"))
      if (trim_blanks(eval("FIELD_NAME").asString()) == field) break;
    for (size_t p = 0; p < assignments.size();) {
      size_t e = assignments.find(';', p);
      eval(assignments.substr(p, e == std::string::npos ? std::string::npos : e - p));
      if (e == std::string::npos) break;
      p = e + 1;
    }
    eval("DBCLOSEAREA()");
    eval("DBSELECTAREA(1)");
  }
};

TEST_F(RecordPrintingTest, TemplateForms) {
  std::string file = makeWords();
  eval("LXUSE('" + file + "', 1)");
  eval("DBGOTO(1)");
  struct Case {
    const char* tmpl;
    const char* expected;
  } cases[] = {
      {"[WORD]!", "house!"},
      {"[^WORD]", "HOUSE"},
      {"[#]/[NUMBER]", "1/1"},
      {"[NOTE]", "\\Bbig\x12\x09\x09old\\b"},  // line feed as paragraph, bold closed
      {"[?NOTE:(note)]|[?RU_NOTES:(ru)]|[?*_NOTES:(any)]", "(note)||"},
      {"a, [.]b;[.]", "a. b."},
      {"\\[x\\] [W^O-RD]", "[x] house"},
      {"\\B[WORD]\\b", "\\Bhouse\\b"},
      {"start [WORD and the rest", "start [WORD and the rest"},
      {"[?WORD:in [?NOTE:deep]]", "in deep"},
      {"[?NOTE:unclosed", "[?NOTE:unclosed"},
  };
  for (const Case& c : cases) EXPECT_EQ(expand(c.tmpl), c.expected) << c.tmpl;
  PrintExpansion nested;
  nested.nested = true;
  EXPECT_EQ(expand("[NOTE]", nested), "\\Bbig\n old\\b");
  eval("DBGOTO(3)");
  EXPECT_EQ(expand("[-WORD] [NOTE] [?*_NOTES:notes]"), "--- x\x12\x09y ");
  // Grouping by LANG: the records that follow with the same language join
  // the first one's line.
  eval("DBGOTO(1)");
  PrintExpansion grouped;
  grouped.group_by = {"LANG"};
  EXPECT_EQ(expand("[@WORD:[WORD]]", grouped), "house / home");
  EXPECT_EQ(grouped.consumed_through, 3);
  EXPECT_EQ(eval("RECNO()").asInt(), 1);
}

TEST_F(RecordPrintingTest, MadeTemplates) {
  std::string file = makeWords();
  auto t = db_table_open(file, false, 1, std::string("NUMBER,WORD,NOTE"), false);
  ASSERT_TRUE(t);
  EXPECT_EQ(print_fields_template(*t, false, true),
            "\n\n\\BRecord number [#]:\\b\n[?NUMBER:\x12NUMBER    \t[NUMBER]][?WORD:\x12WORD      \t[WORD]]"
            "[?NOTE:\x12NOTE      \t[NOTE]]");
  EXPECT_EQ(print_fields_template(*t, true, false).substr(0, 19), "\n\n\x12NUMBER    \t[NUMB");
  EXPECT_EQ(print_default_template(*t),
            "[NUMBER]. [^WORD]\n[?NOTE:NOTE [@NOTE:\\I[NOTE]\\i ([NOTENUM])], ][.]\n"
            "[?*_NOTES:\n\\C\\BReferences and notes:\\b\n\n[?NOTE_NOTES:\\BNOTE:\\b [@NOTE_NOTES:[NOTE_NOTES]]\n]\\c]\n");
  EXPECT_EQ(print_wordlist_header(*t).substr(0, 27), "100-wordlist for: [WORDS].\n");
}

TEST_F(RecordPrintingTest, LayoutsAndTheirTemplates) {
  std::string file = makeWords();
  std::string layout = path("words.prt");
  EXPECT_EQ(eval("GETPRINTOPTIONS('" + file + "')[6]").asInt(), 4);
  std::optional<PrintOptions> o = read_print_options(file);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->margin, 1.0);
  EXPECT_EQ(o->right_margin, 0.5);
  EXPECT_EQ(o->lines_per_inch, 0.0);
  EXPECT_EQ(o->indent, 0);
  EXPECT_EQ(o->start_record, 1);
  EXPECT_TRUE(o->line_feed);
  setRow(layout, "WORD", "FIELD->DOUBLE := .T.;FIELD->ITALIC := .T.;FIELD->CLDELIM := ']'");
  std::string tmpl = prt2fs(file);
  EXPECT_NE(tmpl.find("\\B\\I[WORD]\\i\\b\\] "), std::string::npos) << tmpl;
  // The first text field's caption names the database.
  EXPECT_NE(tmpl.find("\\[words.dbf\\]"), std::string::npos) << tmpl;
  EXPECT_EQ(tmpl.substr(tmpl.size() - 3), "[.]");

  // An older layout is rebuilt with its rows; nothing is left beside it.
  std::filesystem::remove(layout);
  eval("DBCREATE('" + layout + "', {{'FIELD_NAME','C',15,0},{'FIELD_TYPE','C',1,0},{'PRFD','L',1,0},{'MARGIN','N',5,2}}, 'DBFNTX')");
  eval("DBUSEAREA(.T., 'DBFNTX', '" + layout + "', 'OLD', .F.)");
  eval("DBAPPEND()");
  eval("FIELD->FIELD_NAME := 'WORD'");
  eval("FIELD->FIELD_TYPE := 'C'");
  eval("FIELD->PRFD := .T.");
  eval("FIELD->MARGIN := 2.5");
  eval("DBCLOSEAREA()");
  eval("DBSELECTAREA(1)");
  EXPECT_TRUE(eval("CHKPRTFILE('" + file + "')").asLogical());
  o = read_print_options(file);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->margin, 2.5);
  EXPECT_EQ(prt2fs(file), "[?WORD:[WORD] ][.]");
  size_t files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir_)) files += e.path().extension() == ".prt";
  EXPECT_EQ(files, 1u);

  // A damaged layout is rebuilt; the damaged file is kept aside.
  writeFile("words.prt", "not a table at all");
  EXPECT_TRUE(check_print_layout(file));
  EXPECT_EQ(read_print_options(file)->record_count, 4);
  files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir_)) files += e.path().extension() == ".prt";
  EXPECT_EQ(files, 2u);
}

// A new layout's captions are the fields' aliases whole, the first text
// field's behind the heading that names the database, whatever script no
// font holds they are in (each character an escape of eight bytes); an
// alias longer than the caption can hold is cut after a whole character.
TEST_F(RecordPrintingTest, CaptionsHoldWholeAliases) {
  std::string file =
      makeTable("words.dbf", "ENG,C,10:GRK,V,6:LONG,V,6:", {{xb::str("water"), xb::str(""), xb::str("")}});
  auto lxm = [](const std::string& utf8) { return call("UTF8_TO_LXM", {xb::str(utf8)}).asString(); };
  std::string georgian;
  for (int i = 0; i < 4; ++i) georgian += "ინგლისური";
  const struct {
    const char* field;
    std::string alias;
  } aliases[] = {{"ENG", lxm("ინგლისური")}, {"GRK", lxm("Πρωτο")}, {"LONG", lxm(georgian)}};
  eval("LXUSE('" + file + "', '', 1)");
  for (const auto& a : aliases) call("LXFIELDSETALIAS", {xb::str(a.field), xb::str(a.alias)});
  eval("LXUSE()");
  std::string tmpl = prt2fs(file);
  EXPECT_NE(tmpl.find("\n\n\\[words.dbf\\]\n\n" + aliases[0].alias + " :"), std::string::npos) << tmpl;
  EXPECT_NE(tmpl.find("\n\n" + aliases[1].alias + " :"), std::string::npos) << tmpl;
  // 288 bytes of escapes: as many whole ones as the caption holds.
  size_t at = tmpl.find("[?LONG:\n\n");
  ASSERT_NE(at, std::string::npos) << tmpl;
  std::string caption = tmpl.substr(at + 9, tmpl.find(" :", at) - at - 9);
  EXPECT_EQ(caption.size() % 8, 0u) << caption;
  EXPECT_GE(caption.size(), 200u);
  EXPECT_EQ(aliases[2].alias.compare(0, caption.size(), caption), 0) << caption;
}

// A caption cut after a character of several bytes that the font reads as
// several letters (a multi-character entry) ends there, before the style
// code that follows it, never between the code's backslash and its letter.
TEST_F(RecordPrintingTest, ACaptionCutAfterAMultiCharacterEntryKeepsTheCodeAfterItWhole) {
  text::encoding_registry_rebuild(
      xb::makeArray({xb::makeArray({xb::str(std::string(LEXMERE_FIXTURES) + "/text/legacy.lst"), xb::str("Sans")})}));
  std::string file = makeTable("words.dbf", "ENG,C,10:GRK,V,6:", {{xb::str("water"), xb::str("")}});
  // 251 letters, the entry DE DF ("\x1da\x1de") and "\B": the 254-byte
  // caption ends at the entry.
  const std::string alias = std::string(251, 'x') + "\xDE\xDF\\By";
  eval("LXUSE('" + file + "', '', 1)");
  call("LXFIELDSETALIAS", {xb::str("GRK"), xb::str(alias)});
  eval("LXUSE()");
  std::string tmpl = prt2fs(file);
  text::encoding_registry_rebuild(xb::Item::array());
  EXPECT_NE(tmpl.find("\n" + alias.substr(0, 253) + " :"), std::string::npos) << tmpl;
}

TEST_F(RecordPrintingTest, LinkedRecordsPrintOnceAndNotTooDeep) {
  // A chain of ten tables, each record 1 naming record 1 of the next one.
  for (int i = 1; i <= 10; ++i) {
    std::string name = "t" + std::to_string(i);
    makeTable(name + ".dbf", "WORD,C,8:NEXTREC,N,3:", {{xb::str("w" + std::to_string(i)), xb::num(1)}});
    writeFile(name + ".inf", "NEXTREC = t" + std::to_string(i == 10 ? 1 : i + 1) + ".dbf\r\n");
    ASSERT_TRUE(check_print_layout(path(name + ".dbf")));
    setRow(path(name + ".prt"), "NEXTREC", "FIELD->PRFD := .T.;FIELD->SUBORD := 'next'");
  }
  eval("LXUSE('" + path("t1.dbf") + "', 1)");
  eval("DBGOTO(1)");
  std::string out = expand("[WORD][/NEXTREC]");
  EXPECT_EQ(out.substr(0, 3), "w1\n");
  for (int i = 2; i <= 9; ++i) EXPECT_NE(out.find("w" + std::to_string(i) + " "), std::string::npos) << i << out;
  EXPECT_EQ(out.find("w10"), std::string::npos) << out;
  // Two tables naming each other: the one open above is not expanded again.
  writeFile("t2.inf", "NEXTREC = t1.dbf\r\n");
  out = expand("[WORD][/NEXTREC]");
  EXPECT_EQ(out.find("w1 "), std::string::npos) << out;
  EXPECT_EQ(out.find("w3 "), std::string::npos) << out;
  EXPECT_NE(out.find("w2 "), std::string::npos) << out;
  EXPECT_EQ(eval("SELECT()").asInt(), 1);
  EXPECT_EQ(areas().usedAreas(), std::vector<int>{1});
}

TEST_F(RecordPrintingTest, RtfFiles) {
  std::string file = makeWords();
  auto t = db_table_open(file, false, 2, std::nullopt, false);
  ASSERT_TRUE(t);
  std::string out = print_records_rtf(*t, 1, 2, "[WORD] ([LANG])\n", std::nullopt);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(std::filesystem::path(out).filename(), "_temp_.rtf");
  std::ifstream in(out, std::ios::binary);
  std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(rtf.find("\\deftab2880 \\qc{\\i1 File: {\\b1\\ul1 " + file + "}}\\par\\qj \n{\n"), std::string::npos);
  EXPECT_EQ(rtf.back(), '}');
  EXPECT_EQ(t->current_record, 2);

  // Layout printing: margins in twips, six lines per inch.
  PrintOptions o;
  o.margin = 1.0;
  o.right_margin = -0.5;
  o.lines_per_inch = 6;
  o.indent = 2;
  o.start_record = 1;
  o.record_count = 4;
  o.line_feed = false;
  std::string layoutOut = print_records_layout(*t, o);
  EXPECT_EQ(layoutOut, path("words.rtf"));
  std::string lrtf = readFile("words.rtf");
  EXPECT_NE(lrtf.find("\\margl1440\\margr0\\margt720\\margb1440\\fi240\\qj\\sl-240"), std::string::npos);
  EXPECT_EQ(read_print_options(file)->lines_per_inch, 6.0);

  if (std::system("command -v unrtf >/dev/null 2>&1") != 0) GTEST_SKIP() << "unrtf is not installed";
  std::string html = commandOutput("unrtf --html '" + out + "' 2>/dev/null");
  EXPECT_NE(html.find("house (en)"), std::string::npos) << html;
  EXPECT_NE(html.find("home (en)"), std::string::npos) << html;
  EXPECT_EQ(html.find("maison"), std::string::npos);
  html = commandOutput("unrtf --html '" + layoutOut + "' 2>/dev/null");
  EXPECT_NE(html.find("maison"), std::string::npos) << html;

  if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "LibreOffice is not installed";
  std::string profile = "file://" + path("lo-profile");
  commandOutput("cd '" + dir_ + "' && timeout 120 soffice -env:UserInstallation=" + profile +
                " --headless --convert-to txt:Text --outdir '" + dir_ + "' '" + out + "' >/dev/null 2>&1");
  std::string txt = readFile("_temp_.txt");
  EXPECT_NE(txt.find("house (en)"), std::string::npos) << txt;
  EXPECT_NE(txt.find("home (en)"), std::string::npos) << txt;
}

// A text's notes print as footnotes at their numbers, numbered on through
// the printout, as the text editor reads them back; never as the "\N1\n"
// blocks they are kept in.
TEST_F(RecordPrintingTest, NotesPrintAsFootnotes) {
  const std::string first = "water\x1e" "1\x1f and stone\x1e" "2\x1f\r\n\\N1\\n first note\r\n\\N2\\n second \\Inote\\i";
  const std::string second = "ice\x1e" "1\x1f\r\n\\N1\\n third note";
  // A number without its note, and a note no number refers to.
  const std::string third = "snow\x1e" "7\x1f\r\n\\N1\\n unreferred note";
  std::string file = makeTable(
      "notes.dbf", "WORD,C,10:COMMENT,V,6:",
      {{xb::str("voda"), xb::str(first)}, {xb::str("led"), xb::str(second)}, {xb::str("sneg"), xb::str(third)}});
  auto t = db_table_open(file, false, 1, std::nullopt, false);
  ASSERT_TRUE(t);
  PrintOptions o;
  o.record_count = 3;
  const std::pair<const char*, std::string> printouts[] = {
      {"template", print_records_rtf(*t, 1, 3, "[WORD]: [COMMENT]\n", std::nullopt)},
      {"layout", print_records_layout(*t, o)}};
  for (const auto& [how, out] : printouts) {
    SCOPED_TRACE(how);
    ASSERT_FALSE(out.empty());
    std::ifstream in(out, std::ios::binary);
    text::rtf_out doc;
    doc.buffer.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    EXPECT_EQ(doc.buffer.find("\\N1"), std::string::npos) << doc.buffer;
    text::rtf_footnotes_to_notes(doc);
    ASSERT_EQ(doc.notes.size(), 4u) << doc.buffer;
    EXPECT_NE(doc.notes[0].find("first note"), std::string::npos) << doc.notes[0];
    EXPECT_NE(doc.notes[1].find("second"), std::string::npos) << doc.notes[1];
    EXPECT_NE(doc.notes[2].find("third note"), std::string::npos) << doc.notes[2];
    size_t water = doc.buffer.find("water"), ice = doc.buffer.find("ice");
    EXPECT_LT(water, doc.buffer.find("\\super 1}")) << doc.buffer;
    EXPECT_LT(doc.buffer.find("\\super 2}"), ice) << doc.buffer;
    EXPECT_LT(ice, doc.buffer.find("\\super 3}")) << doc.buffer;
    EXPECT_NE(doc.notes[3].find("unreferred note"), std::string::npos) << doc.notes[3];
    EXPECT_LT(doc.buffer.find("snow\\super{}7\\nosupersub{}"), doc.buffer.find("\\super 4}")) << doc.buffer;
  }
}

// While the database is open exclusively its layout cannot be made: it is
// refused with a message, no empty layout is left to make every later
// print empty, and the next check makes the whole layout.
TEST_F(RecordPrintingTest, NoLayoutIsMadeWhileTheDatabaseCannotBeRead) {
  std::string file = makeWords();
  eval("DBUSEAREA(.T., , '" + file + "', 'EXCL', .F.)");
  EXPECT_FALSE(check_print_layout(file));
  EXPECT_FALSE(std::filesystem::exists(path("words.prt")));
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].text,
            "The print layout " + path("words.prt") + " cannot be made: the table or the layout cannot be opened.");
  eval("EXCL->(DBCLOSEAREA())");
  EXPECT_TRUE(check_print_layout(file));
  EXPECT_EQ(read_print_options(file)->record_count, 4);
}

TEST_F(RecordPrintingTest, ThroughLxrun) {
  std::string file = makeWords();
  lxtest::LxrunResult r = lxtest::runLxrun({"-e", "CHKPRTFILE('" + file + "')", "-e",
                                            "LEN(GETPRINTOPTIONS('" + file + "'))", "-e",
                                            "UPDATEPRT(1.5, 0.5, 6, 1, 2, 3, .F., '" + file + "')", "-e",
                                            "GETPRINTOPTIONS('" + file + "')[1]", "-e",
                                            "'[WORD]' $ PRT2FS('" + file + "')"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, ".T.\n         7\n.T.\n         1.50\n.T.\n");
}

}  // namespace
}  // namespace lexmere::dbwin::test
