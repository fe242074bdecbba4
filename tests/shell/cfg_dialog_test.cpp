// The configuration dialog without windows: the configuration text and
// its round trip, key paths, Apply, the list controls, Load and Save, and
// the layout's pixel sizes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "runtime/core/host.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "runtime/rtl/deep_clone.h"
#include "shell/cfg_dialog.h"
#include "shell/cfg_slots.h"
#include "shell/config.h"
#include "shell/config_content.h"
#include "shell/log.h"

namespace lexmere {
void registerCoreModules();
}

namespace lexmere::shell {
namespace {

const std::string kFixtures = std::string(LEXMERE_FIXTURES) + "/shell";

// Two items alike: same type and value, arrays element by element.
bool same(const xb::Item& a, const xb::Item& b) {
  if (a.isArray() || b.isArray()) {
    if (!a.isArray() || !b.isArray() || a.arrayLen() != b.arrayLen()) return false;
    for (size_t i = 0; i < a.arrayLen(); ++i)
      if (!same(a.elements()[i], b.elements()[i])) return false;
    return true;
  }
  if (a.isNil() || b.isNil()) return a.isNil() && b.isNil();
  if (a.isNumeric() && b.isNumeric()) return a.asDouble() == b.asDouble();
  if (a.isLogical() && b.isLogical()) return a.asLogical() == b.asLogical();
  if (a.isString() && b.isString()) return a.asString() == b.asString();
  return a.isBlock() && b.isBlock();
}

class CfgDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registerCoreModules(); }
  void SetUp() override {
    xb::memvar::declarePublic("CFG")->value = xb::Item::array(35);
    cfg_set_gui_listener([this](int n) { announced_.push_back(n); });
    levels_ = log_levels();  // a configuration read here may change them
    char tmpl[] = "/tmp/lexmere-cfgdlg-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    cfg_set_gui_listener(nullptr);
    log_set_levels(levels_);
    // Later tests must not log into the removed folder a configuration read here named.
    xb::memvar::declarePublic("CFG")->value = xb::Item::array(35);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  void read(const std::string& file) {
    cfg_set(CFG_CONFIG_ARG, xb::str(file));
    lxm_read_configuration(false);
    announced_.clear();
  }
  std::string write(const std::string& name, const std::string& text) {
    std::string p = dir_ + "/" + name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static CfgControl* button(CfgDialog& d, const std::string& text) {
    for (CfgPage& p : d.pages())
      for (CfgControl& c : p.controls) {
        if (c.cls == CfgClass::Button && c.text == text) return &c;
        for (CfgControl& k : c.children)
          if (k.cls == CfgClass::Button && k.text == text) return &k;
      }
    return nullptr;
  }
  xb::ScriptedHost host_;
  xb::HostScope hostScope_{host_};
  std::vector<int> announced_;
  std::vector<std::string> levels_;
  std::string dir_;
};

TEST_F(CfgDialogTest, ContentTextRoundTripGivesTheSlotsOfTheFile) {
  std::string file = write("config.str",
                           "; comment line\r\n[General]\r\nautosave = 120\r\nTOOLBAR = on\r\nNUMERIC = ON\r\n"
                           "SYSCOLORS = OFF\r\nRATE = 0.14\r\nGUICOLORS = 255;65280;1;2;3;4;5;6;7;8;9;10;11;12\r\n"
                           "LOOKUP = /t/langs,NAME;/abs/roots,GLOSS\r\nLOGLEVELS = ERROR,INFO\r\n"
                           "[Windows font]\r\nWINFONT = std.lst, Doulos SIL, Mono\r\nWINFONT = a.lst, Gentium\r\n"
                           "EXTFONT = ext.lst, Extra\r\nCJK_FONT = 2, gb.tbl, SimSun, gb.dbf, GB2312\r\n"
                           "UNKNOWN_KEY = kept\r\n");
  read(file);
  xb::Item direct = xb::rtl::deepClone(cfg_array());
  auto d = configuration_dialog_model();
  std::string text = d->value("_CONTENT").asString();
  EXPECT_NE(text.find("; comment line\n[General]\nAUTOSAVE = 120\nTOOLBAR = OFF\nNUMERIC = ON\nSYSCOLORS = OFF\n"
                      "RATE = 0.14\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("GUICOLORS = 255;65280;1;2;3;4;5;6;7;8;9;10;11;12\n"), std::string::npos) << text;
  EXPECT_NE(text.find("LOOKUP = /t/langs,NAME;/abs/roots,GLOSS\n"), std::string::npos) << text;
  EXPECT_NE(text.find("LOGLEVELS = ERROR,INFO\n"), std::string::npos) << text;
  EXPECT_NE(text.find("WINFONT = std.lst,Doulos SIL,Mono\nWINFONT = a.lst,Gentium\nEXTFONT = ext.lst, Extra\n"
                      "CJK_FONT = 2,gb.tbl,SimSun,gb.dbf,GB2312\n"),
            std::string::npos)
      << text;

  // The text typed back (here: as it was) rebuilds every pair on Apply.
  d->controlByKey("_CONTENT")->shown = xb::str(text);
  d->apply();
  xb::Item after = cfg_array();
  for (int n = 1; n <= kCfgSlots; ++n) EXPECT_TRUE(same(direct.elements()[n - 1], after.elements()[n - 1])) << n;
}

TEST_F(CfgDialogTest, NothingReachesCfgBeforeApplyAndNumbersStayNumbers) {
  read(write("config.str", contents(kFixtures + "/full/config.str")));  // its logs stay here
  auto d = configuration_dialog_model();
  ASSERT_EQ(d->pages().size(), 5u);
  EXPECT_EQ(d->pages()[2].title, "Fonts");
  d->selectPage(2);
  d->controlByKey("fontsizemax")->shown = xb::str("16");
  d->controlByKey("varwidth")->shown = xb::str("33");  // the file has it
  d->selectPage(1);                                      // leaving a page writes it
  EXPECT_EQ(cfg_get_int(CFG_FONTSIZEMAX), 14);
  EXPECT_TRUE(announced_.empty());
  d->apply();
  xb::Item size = *cfg_get_item(CFG_FONTSIZEMAX);
  EXPECT_TRUE(size.isNumeric());
  EXPECT_EQ(size.asInt(), 16);
  EXPECT_NE(std::find(announced_.begin(), announced_.end(), CFG_FONTSIZEMAX), announced_.end());
  // The whole text shows the change.
  EXPECT_NE(d->value("_CONTENT").asString().find("FONTSIZEMAX = 16\n"), std::string::npos);
}

TEST_F(CfgDialogTest, MissingKeysAreAddedInUpperCase) {
  read(write("config.str", "autosave = 60\n"));
  auto d = configuration_dialog_model();
  d->selectPage(1);  // Apply writes the page shown
  d->controlByKey("varwidth")->shown = xb::str("33");
  d->controlByKey("toolbar")->shown = xb::lgc(false);
  d->controlByKey("guicolors[3]")->shown = xb::num(0x0000FF);
  d->apply();
  std::string text = d->value("_CONTENT").asString();
  EXPECT_NE(text.find("VARWIDTH = 33\n"), std::string::npos) << text;
  EXPECT_EQ(cfg_get_int(CFG_VARWIDTH), 33);

  // A lookup database added and filled in: the LOOKUP pair appears.
  d->selectPage(4);
  d->click(button(*d, "A&dd a lookup database")->id);
  d->controlByKey("lookup[1][1]")->shown = xb::str("/data/words.dbf");
  d->controlByKey("lookup[1][2]")->shown = xb::str("GLOSS");
  d->apply();
  text = d->value("_CONTENT").asString();
  EXPECT_NE(text.find("LOOKUP = /data/words.dbf,GLOSS\n"), std::string::npos) << text;
  xb::Item lookups = *cfg_get_item(CFG_LOOKUP);
  ASSERT_EQ(lookups.arrayLen(), 1u);
  EXPECT_EQ(lookups.elements()[0].elements()[1].asString(), "GLOSS");

  // Removing the last entry leaves an empty list. (The Fonts page has
  // "Remove entry" buttons too: the default fonts in effect.)
  auto lookupRemover = [&]() -> CfgControl* {
    for (CfgControl& c : d->pages()[4].controls)
      for (CfgControl& k : c.children)
        if (k.cls == CfgClass::Button && k.text == "Remove entry") return &k;
    return nullptr;
  };
  ASSERT_NE(lookupRemover(), nullptr);
  d->click(lookupRemover()->id);
  d->apply();
  EXPECT_EQ(cfg_get_item(CFG_LOOKUP)->arrayLen(), 0u);
  EXPECT_EQ(lookupRemover(), nullptr);
}

TEST_F(CfgDialogTest, FontListRowsFollowTheEntries) {
  read(write("config.str", contents(kFixtures + "/full/config.str")));  // its logs stay here
  auto d = configuration_dialog_model();
  CfgControl* list = nullptr;
  for (CfgControl& c : d->pages()[2].controls)
    if (c.cls == CfgClass::WinFonts) list = &c;
  ASSERT_NE(list, nullptr);
  std::vector<std::string> headings;
  for (const CfgControl& k : list->children)
    if (k.heading) headings.push_back(k.text);
  xb::Item fonts = d->value("winfont");
  ASSERT_EQ(headings.size(), fonts.arrayLen());
  d->click(button(*d, "Add an &external font")->id);
  headings.clear();
  for (const CfgControl& k : list->children)
    if (k.heading) headings.push_back(k.text);
  EXPECT_EQ(headings.back(), "Font " + std::to_string(headings.size()) + " (external)");
  EXPECT_EQ(d->value("winfont").arrayLen(), fonts.arrayLen() + 1);
}

TEST_F(CfgDialogTest, LoadAndSave) {
  read(write("config.str", "autosave = 60\n"));
  auto d = configuration_dialog_model();
  CfgControl* name = d->controlByKey("_NAME");
  CfgControl* content = d->controlByKey("_CONTENT");

  name->shown = xb::str(dir_ + "/missing.str");
  EXPECT_FALSE(d->load());
  ASSERT_EQ(host_.shown.size(), 1u);
  EXPECT_EQ(host_.shown[0].text, "File " + dir_ + "/missing.str does not exist.");

  std::string other = write("other.str", "FONTSIZEMAX = 20\r\nTOOLBAR = OFF\r\n");
  name->shown = xb::str(other);
  EXPECT_TRUE(d->load());
  EXPECT_EQ(content->shown.asString(), "FONTSIZEMAX = 20\nTOOLBAR = OFF\n");
  EXPECT_EQ(cfg_get_int(CFG_FONTSIZEMAX), 12);  // not applied yet

  // Saving over an existing file asks; No keeps it.
  content->shown = xb::str("FONTSIZEMAX = 18\r\nTOOLBAR = ON\r\n");
  host_.answers = {xb::ID_NO};
  EXPECT_FALSE(d->save());
  EXPECT_EQ(contents(other), "FONTSIZEMAX = 20\r\nTOOLBAR = OFF\r\n");
  host_.answers = {xb::ID_YES};
  EXPECT_TRUE(d->save());
  EXPECT_EQ(contents(other), "FONTSIZEMAX = 18\nTOOLBAR = ON\n");

  // A file that cannot be written: the message, nothing else changes.
  name->shown = xb::str(dir_ + "/no/such/folder/config.str");
  host_.shown.clear();
  EXPECT_FALSE(d->save());
  ASSERT_EQ(host_.shown.size(), 1u);
  EXPECT_EQ(host_.shown[0].text.rfind("Can't open file " + dir_ + "/no/such/folder/config.str for writing.", 0), 0u);

  // Saved and read again: the same slots as applying the text.
  name->shown = xb::str(other);
  d->apply();
  xb::Item applied = xb::rtl::deepClone(cfg_array());
  read(other);
  for (int n : {CFG_FONTSIZEMAX, CFG_TOOLBAR, CFG_FONTS, CFG_CONTENT})
    EXPECT_TRUE(same(applied.elements()[n - 1], cfg_array().elements()[n - 1])) << n;
}

TEST_F(CfgDialogTest, LayoutSizes) {
  auto width = [](const std::string& t) { return int(t.size()) * 7; };
  const int line = 13;
  auto control = [](CfgClass cls, int style, const std::string& text) {
    CfgControl c;
    c.cls = cls;
    c.style = style;
    c.text = text;
    return c;
  };
  struct Case {
    CfgControl c;
    bool shortValue;
    CfgSize expected;
  } cases[] = {
      {control(CfgClass::Static, 0, "&Normal font size: "), false, {18 * 7, 13}},
      {control(CfgClass::Button, 0, "&Load"), false, {4 * 7 + 32, 23}},
      {control(CfgClass::Edit, 0, ""), true, {6 * 7 + 8, 17}},
      {control(CfgClass::Edit, 0, ""), false, {-1, 17}},
      {control(CfgClass::FontBox, 0, ""), true, {6 * 7 + 8, 21}},
      {control(CfgClass::FontBox, 0, ""), false, {-1, 21}},
      {control(CfgClass::RichBox, 0, ""), false, {288, 256}},
      {control(CfgClass::WinFonts, 0, ""), false, {288, 256}},
      {control(CfgClass::Lookups, 0, ""), false, {288, 256}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c.text + " " + std::to_string(int(c.c.cls)));
    CfgSize s = cfg_control_preferred_size(c.c, c.shortValue, width, line);
    EXPECT_EQ(s.width, c.expected.width);
    EXPECT_EQ(s.height, c.expected.height);
  }
}

TEST_F(CfgDialogTest, InfTarget) {
  std::string inf = write("words.inf", "");
  xb::memvar::declarePublic("INF_WORK")->value =
      xb::makeArray({xb::makeArray({xb::str("filter=.T."), xb::str("Index=words")}), xb::str(inf)});
  CfgDialog d(".inf file", "INF_WORK");
  ASSERT_TRUE(d.hasCopy());
  EXPECT_EQ(d.pages()[0].title, ".inf file content");
  EXPECT_EQ(d.value("_CONTENT").asString(), "filter=.T.\nIndex=words\n");
  d.controlByKey("_CONTENT")->shown = xb::str("filter=.T.\nIndex=roots\n");
  d.apply();
  // The table layer reads the file back as written.
  xb::Item args[] = {xb::str(inf)};
  xb::Item lines = xb::callByName("INF_LOAD", args);
  xb::Item key[] = {lines, xb::str("Index")};
  EXPECT_EQ(xb::callByName("INF_GET", key).asString(), "roots");
  // A lookup table in the .inf's own folder is named without the folder.
  CfgPage lookups{"Lookups", {}};
  CfgDialog::addList(lookups, CfgClass::Lookups, "lookup", 6);
  d.addPage(std::move(lookups));
  d.click(button(d, "A&dd a lookup database")->id);
  ASSERT_NE(d.controlByKey("lookup[1][2]"), nullptr);
  EXPECT_EQ(d.controlByKey("lookup[1][2]")->shown.asString(), "Enter a database name here.");
  for (const std::string& chosen : {dir_ + "/roots.dbf", std::string("/elsewhere/roots.dbf")}) {
    host_.files = {chosen};
    d.click(button(d, "...")->id);
    EXPECT_EQ(d.controlByKey("lookup[1][2]")->shown.asString(), chosen[1] == 'e' ? chosen : "roots.dbf");
  }
  // The working array itself is a copy: the variable is untouched.
  EXPECT_EQ(xb::memvar::find("INF_WORK")->value.elements()[0].elements()[1].asString(), "Index=words");
}

// A lookup's reference ID that is no number is refused with a box naming
// it and nothing is written; a number is written.
TEST_F(CfgDialogTest, ALookupIdThatIsNoNumberIsRefused) {
  std::string inf = write("words.inf", "");
  xb::memvar::declarePublic("INF_WORK")->value = xb::makeArray({xb::makeArray({xb::str("filter=.T.")}), xb::str(inf)});
  CfgDialog d(".inf file", "INF_WORK");
  CfgPage lookups{"Lookups", {}};
  CfgDialog::addList(lookups, CfgClass::Lookups, "lookup", 6);
  d.addPage(std::move(lookups));
  d.selectPage(d.pages().size() - 1);
  d.click(button(d, "A&dd a lookup database")->id);
  ASSERT_NE(d.controlByKey("lookup[1][1]"), nullptr);
  d.controlByKey("lookup[1][1]")->shown = xb::str("abc");
  d.controlByKey("lookup[1][2]")->shown = xb::str("roots.dbf");
  d.apply();
  ASSERT_EQ(host_.shown.size(), 1u);
  EXPECT_EQ(host_.shown[0].text, "Reference ID: \"abc\" is not a number");
  EXPECT_EQ(contents(inf).find("lookup"), std::string::npos) << contents(inf);
  d.controlByKey("lookup[1][1]")->shown = xb::str("7");
  d.apply();
  EXPECT_EQ(host_.shown.size(), 1u);
  EXPECT_NE(contents(inf).find("lookup[7]"), std::string::npos) << contents(inf);
}

// Field aliases are marked-up text: the alias boxes show their UTF-8 and
// store what is typed as marked-up text; an alias that an earlier version
// stored as UTF-8 shows as it is and keeps its bytes until it is changed.
TEST_F(CfgDialogTest, AliasesAreEditedAsTextAndStoredMarkedUp) {
  auto lxm = [](const std::string& utf8) {
    xb::Item arg[] = {xb::str(utf8)};
    return xb::callByName("UTF8_TO_LXM", arg).asString();
  };
  const std::string legacy = "field_alias[ENG] = Английский";
  std::string inf = write("words.inf", legacy + "\r\nfield_alias[RUS] = " + lxm("Русский") + "\r\n");
  xb::Item args[] = {xb::str(inf)};
  xb::Item lines = xb::callByName("INF_LOAD", args);
  xb::memvar::declarePublic("INF_WORK")->value = xb::makeArray({lines, xb::str(inf)});
  CfgDialog d("File configuration", "INF_WORK");
  CfgPage info{"Database info", {}};
  CfgDialog::addList(info, CfgClass::Aliases, "field_alias", 1);
  d.addPage(std::move(info));
  ASSERT_NE(d.controlByKey("field_alias[2][2]"), nullptr);
  EXPECT_EQ(d.controlByKey("field_alias[1][2]")->shown.asString(), "Английский");
  EXPECT_EQ(d.controlByKey("field_alias[2][2]")->shown.asString(), "Русский");
  // On the page, the English alias left as it is, the Russian one changed.
  d.selectPage(1);
  d.controlByKey("field_alias[2][2]")->shown = xb::str("Немецкий");
  d.apply();
  EXPECT_EQ(contents(inf), legacy + "\r\nfield_alias[RUS] = " + lxm("Немецкий") + "\r\n");
}

// The ".inf file content" page shows the .inf as the program's text: its
// aliases (marked-up text) as the views show them, file names (UTF-8) as
// they are. Apply keeps the bytes of every line the user left as it was,
// stores an alias typed as marked-up text and a file name as typed.
TEST_F(CfgDialogTest, InfContentShowsAliasesAsTheViewsDo) {
  auto lxm = [](const std::string& utf8) {
    xb::Item arg[] = {xb::str(utf8)};
    return xb::callByName("UTF8_TO_LXM", arg).asString();
  };
  const std::string earlier = "field_alias[ENG] = Английский";  // an earlier version's UTF-8
  // The .inf's text, its Russian and Georgian aliases and its lookup table
  // as given, its lines ended by eol.
  auto inf = [&](const std::string& rus, const std::string& kat, const std::string& lookup, const char* eol) {
    return "AliasSet = 1" + std::string(eol) + earlier + eol + "field_alias[RUS] = " + rus + eol +
           "field_alias[KAT] = " + kat + eol + "lookup[1] = /data/словари/" + lookup + eol;
  };
  const std::string file = inf(lxm("Русский"), lxm("ქართული"), "roots.dbf", "\r\n");
  const std::string shown = inf("Русский", "ქართული", "roots.dbf", "\n");
  const struct {
    const char* edit;
    std::string typed;
    std::string written;
  } cases[] = {
      {"left as it was", shown, file},
      {"an alias and a file name typed", inf("Немецкий", "ქართული", "stems.dbf", "\n"),
       inf(lxm("Немецкий"), lxm("ქართული"), "stems.dbf", "\r\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit);
    std::string path = write("words.inf", file);
    xb::Item args[] = {xb::str(path)};
    xb::memvar::declarePublic("INF_WORK")->value = xb::makeArray({xb::callByName("INF_LOAD", args), xb::str(path)});
    CfgDialog d("File configuration", "INF_WORK");
    ASSERT_NE(d.controlByKey("_CONTENT"), nullptr);
    EXPECT_EQ(d.controlByKey("_CONTENT")->shown.asString(), shown);
    d.controlByKey("_CONTENT")->shown = xb::str(c.typed);
    d.apply();
    EXPECT_EQ(contents(path), c.written);
  }
}

}  // namespace
}  // namespace lexmere::shell
