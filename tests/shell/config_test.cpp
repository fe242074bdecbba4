// CFG built from the defaults and a configuration file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "runtime/core/host.h"
#include "runtime/core/memvar.h"
#include "shell/cfg_slots.h"
#include "shell/config.h"
#include "shell/config_content.h"
#include "shell/paths.h"

namespace lexmere::shell {
namespace {

// Fixture folder for the shell tests; the named configuration files below are read from subfolders
// of it.
const std::string kFixtures = std::string(LEXMERE_FIXTURES) + "/shell";

// Dereferences what cfg_get_item gives back, so n must name a slot that exists in the 35-element
// CFG array set up by the fixture.
xb::Item slot(int n) { return *cfg_get_item(n); }

// Each test starts from an empty public CFG array and records two side effects of reading: how
// often the font registry is rebuilt and which slot numbers are announced to the GUI listener.
class Config : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh 35-element array, so no slot set by an earlier test can satisfy a default check
    // here.
    xb::memvar::declarePublic("CFG")->value = xb::Item::array(35);
    // Counted so DefaultsWithoutAFile can require at least one rebuild.
    cfg_set_font_registry_hook([this] { ++fontRebuilds_; });
    // Every announced slot number is kept in order; the defaults test counts CFG_DICTIONARY among
    // them.
    cfg_set_gui_listener([this](int n) { announced_.push_back(n); });
  }
  // Both hooks capture this, so they are cleared before the fixture object goes away.
  void TearDown() override {
    cfg_set_font_registry_hook(nullptr);
    cfg_set_gui_listener(nullptr);
    // Later tests must not log into the folders a configuration read here named.
    xb::memvar::declarePublic("CFG")->value = xb::Item::array(35);
  }
  // Stores the name in CFG_CONFIG_ARG and then reads; an empty name asks for no particular file,
  // which the defaults and start-folder tests use.
  void readNamed(const std::string& file) {
    cfg_set(CFG_CONFIG_ARG, xb::str(file));
    lxm_read_configuration(false);
  }

  xb::ScriptedHost host_;
  // Bound to host_, which is declared first and so is built before the scope and outlives it;
  // tests read the boxes it recorded from host_.shown.
  xb::HostScope hostScope_{host_};
  int fontRebuilds_ = 0;
  std::vector<int> announced_;
};

TEST_F(Config, DefaultsWithoutAFile) {
  readNamed("");
  const std::string dir = program_dir();
  EXPECT_EQ(slot(CFG_AUTOSAVE).asInt(), 300);
  // The registry path is the program folder without its final separator: "/x/lexmere/" gives
  // "/x/lexmere".
  EXPECT_EQ(slot(CFG_DBREG_PATH).asString(), dir.substr(0, dir.size() - 1));
  EXPECT_EQ(slot(CFG_DIACRITICS).asString(), "\xB1\xDB\xDF\xC4\xDC");
  EXPECT_EQ(slot(CFG_FILE_HISTORY_ORDER).asString(), "file,ext,path");
  EXPECT_EQ(slot(CFG_GUICOLORS).arrayLen(), 14u);
  EXPECT_EQ(slot(CFG_KEYBOARD).asString(), dir + "keyboard.str");
  EXPECT_EQ(slot(CFG_LOGPATH).asString(), dir + "logs/");
  EXPECT_TRUE(slot(CFG_NUMERIC_HIDDEN).asLogical());
  EXPECT_DOUBLE_EQ(slot(CFG_RATE).asDouble(), 0.05);
  EXPECT_EQ(slot(CFG_LXMPATH).asString(), dir);
  EXPECT_EQ(slot(CFG_OPEN_MODE).asInt(), 2);
  EXPECT_TRUE(slot(CFG_TYPING_EDITS).asLogical());
  // With no file, two font entries remain; they are the standard and CJK defaults that
  // FontLinesWithoutEntriesGiveTheDefaultFonts compares by identity.
  EXPECT_EQ(slot(CFG_FONTS).arrayLen(), 2u);
  EXPECT_TRUE(slot(CFG_EXTRACT).isNil());
  EXPECT_EQ(slot(CFG_FILE_READ).asString(), "");
  EXPECT_EQ(slot(CFG_CONTENT).arrayLen(), 22u);
  // DICTIONARY is not announced while the defaults are applied.
  EXPECT_EQ(std::count(announced_.begin(), announced_.end(), CFG_DICTIONARY), 0);
  // At least one, not exactly one, because applying the defaults and reading may each trigger a
  // rebuild.
  EXPECT_GE(fontRebuilds_, 1);
}

TEST_F(Config, EveryKeyOfAFullFile) {
  // Read from a copy: the folders the file names (its logs among them) are
  // relative to it, and later tests of this program may log there.
  char tmpl[] = "/tmp/lexmere-config-XXXXXX";
  // mkdtemp rewrites the XXXXXX part of tmpl in place, so tmpl names the created folder
  // afterwards.
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string d = tmpl;
  std::filesystem::copy_file(kFixtures + "/full/config.str", d + "/config.str");
  // The destructor removes the copy on every exit from the test, including an early return from a
  // failed ASSERT.
  struct RemoveCopy {
    std::string dir;
    ~RemoveCopy() { std::filesystem::remove_all(dir); }
  } removeCopy{d};
  readNamed(d + "/config.str");
  EXPECT_TRUE(host_.shown.empty());
  EXPECT_EQ(slot(CFG_FILE_READ).asString(), d + "/config.str");
  EXPECT_EQ(slot(CFG_AUTOSAVE).asInt(), 120);
  ASSERT_EQ(slot(CFG_CONSULT).arrayLen(), 3u);
  EXPECT_EQ(slot(CFG_CONSULT).elements()[0].elements()[0].asString(), "");
  EXPECT_EQ(slot(CFG_CONSULT).elements()[1].elements()[1].asString(), "");
  // Relative paths in the file are resolved against the copy's folder, so they begin with d.
  EXPECT_EQ(slot(CFG_CONSULT).elements()[2].elements()[0].asString(), d + "/words.dbf");
  EXPECT_EQ(slot(CFG_CONSULT).elements()[2].elements()[1].asString(), "GLOSS");
  EXPECT_EQ(slot(CFG_DBREG_PATH).asString(), d + "/registry");
  EXPECT_EQ(slot(CFG_DIACRITICS).asString(), "abc");
  EXPECT_EQ(slot(CFG_DICTIONARY).asString(), "/opt/dict");
  EXPECT_EQ(slot(CFG_EXTRACT).asString(), "-,=,(");
  // EXTRACT is also published as the public variable _EXTSEQ, with the same text.
  EXPECT_EQ(xb::memvar::get("_EXTSEQ").asString(), "-,=,(");
  EXPECT_EQ(slot(CFG_FILE_HISTORY_ORDER).asString(), "ext,file,path");
  EXPECT_EQ(slot(CFG_FONTSIZEMAX).asInt(), 14);
  EXPECT_EQ(slot(CFG_FONTSIZEMIN).asInt(), 9);
  EXPECT_EQ(slot(CFG_GUICOLORS).elements()[1].asInt(), 65280);
  // Element 13, the last of the 14 colours, stays nil when the file gives no value for it.
  EXPECT_TRUE(slot(CFG_GUICOLORS).elements()[13].isNil());
  // The ".." is kept as written; the path is only joined to the file's folder, not normalised.
  EXPECT_EQ(slot(CFG_HELPPATH).asString(), d + "/../help");
  EXPECT_EQ(slot(CFG_KEYBOARD).asString(), d + "/kbd/layout.str");
  EXPECT_EQ(slot(CFG_LOGPATH).asString(), d + "/logs/");
  EXPECT_EQ(slot(CFG_LOOKUP).elements()[0].elements()[0].asString(), d + "/langs");
  EXPECT_FALSE(slot(CFG_NUMERIC_HIDDEN).asLogical());
  EXPECT_DOUBLE_EQ(slot(CFG_RATE).asDouble(), 0.14);
  // An absolute path is taken unchanged, with a trailing separator.
  EXPECT_EQ(slot(CFG_LXMPATH).asString(), "/opt/lexmere/");
  EXPECT_FALSE(slot(CFG_SYSCOLORS).asLogical());
  EXPECT_FALSE(slot(CFG_TOOLBAR).asLogical());
  EXPECT_EQ(slot(CFG_VARWIDTH).asInt(), 25);
  EXPECT_EQ(slot(CFG_MEMOWIDTH).asInt(), 40);
  // The WINFONT pair is the last font pair: it decides slot 33.
  const xb::Item fonts = slot(CFG_FONTS);
  ASSERT_EQ(fonts.arrayLen(), 2u);
  EXPECT_EQ(fonts.elements()[0].elements()[0].asString(), d + "/std.lst");
  EXPECT_EQ(fonts.elements()[0].elements()[2].asString(), "Mono");
  EXPECT_EQ(fonts.elements()[1].elements()[0].asString(), d + "/ext.lst");
  EXPECT_EQ(fonts.elements()[1].elements()[3].asString(), "extfont");
  // The section line of the fonts is dropped; comments, sections and the
  // unknown key stay in the content.
  const xb::Item content = slot(CFG_CONTENT);
  EXPECT_EQ(content.elements()[0].asString(), "; Lexmere configuration used by the shell tests");
  EXPECT_EQ(content.elements()[1].asString(), "[General]");
  bool unknown = false;
  // Content holds plain strings for comment and section lines and two-element key/value arrays for
  // settings; the loop checks both kinds.
  for (const xb::Item& e : content.elements()) {
    if (e.isString()) {
      EXPECT_EQ(e.asString().find(" font]"), std::string::npos);
    }
    if (e.arrayLen() == 2 && e.elements()[0].asString() == "UNKNOWN_KEY") unknown = e.elements()[1].asString() == "kept";
  }
  EXPECT_TRUE(unknown);
}

TEST_F(Config, FontLinesWithoutEntriesGiveTheDefaultFonts) {
  readNamed(kFixtures + "/fonts/config.str");
  const xb::Item fonts = slot(CFG_FONTS);
  ASSERT_EQ(fonts.arrayLen(), 2u);
  // sameObject, not equality: the slot holds the default font items themselves.
  EXPECT_TRUE(fonts.elements()[0].sameObject(default_std_font()));
  EXPECT_TRUE(fonts.elements()[1].sameObject(default_cjk_font()));
}

TEST_F(Config, UnreadableNamedFileWarnsAndKeepsTheDefaults) {
  readNamed(kFixtures + "/no-such-config.str");
  ASSERT_EQ(host_.shown.size(), 1u);
  EXPECT_EQ(host_.shown[0].title, "Warning");
  EXPECT_EQ(host_.shown[0].text, "Cannot read configuration file " + kFixtures + "/no-such-config.str");
  EXPECT_EQ(slot(CFG_AUTOSAVE).asInt(), 300);
  // FILE_READ stays empty, so nothing was taken from the missing file.
  EXPECT_EQ(slot(CFG_FILE_READ).asString(), "");
  // A folder is not a readable configuration file either.
  host_.shown.clear();
  // Reading the fixture folder itself must give exactly one warning as well.
  readNamed(kFixtures);
  EXPECT_EQ(host_.shown.size(), 1u);
}

TEST_F(Config, AnyFileContentGivesAConfiguration) {
  char tmpl[] = "/tmp/lexmere-cfg-junk-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string file = std::string(tmpl) + "/config.str";
  // Lines with an empty key, a bare '[', control bytes, 24 colour fields, a huge CONSULT index,
  // empty values, a non-number RATE and a 100000-character key; none may stop the read or raise a
  // warning.
  std::string junk = "=\n[\nA=\n\x01\x02=\x03\nGUICOLORS=;;;;;;;;;;;;;;;;;;;;;;;;\nCONSULT99999999=x\nCONSULT0=t,f\n"
                     "WINFONT=\nEXTRACT=,,\nLOOKUP=;;,;\nRATE=abc\nAUTOSAVE=\n" + std::string(100000, 'k') + "=v\n";
  // Ends with every byte value 0 to 255 on one unterminated line, NUL included.
  for (int i = 0; i < 256; ++i) junk += static_cast<char>(i);
  // Binary mode writes the bytes exactly, without line-end translation.
  std::ofstream(file, std::ios::binary) << junk;
  readNamed(file);
  EXPECT_TRUE(host_.shown.empty());
  // The shapes survive the junk: still 14 colours, one CONSULT entry, the two default fonts, and
  // an empty AUTOSAVE read as 0.
  EXPECT_EQ(slot(CFG_GUICOLORS).arrayLen(), 14u);
  EXPECT_EQ(slot(CFG_CONSULT).arrayLen(), 1u);
  EXPECT_EQ(slot(CFG_FONTS).arrayLen(), 2u);  // no font entry: the defaults
  EXPECT_EQ(slot(CFG_AUTOSAVE).asInt(), 0);
  std::system(("rm -rf '" + std::string(tmpl) + "'").c_str());
}

// A file edited on two systems: every line ends at its own line end, so no
// setting is swallowed by the line before it.
TEST_F(Config, MixedLineEndsKeepEverySetting) {
  char tmpl[] = "/tmp/lexmere-cfg-ends-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string file = std::string(tmpl) + "/config.str";
  std::ofstream(file, std::ios::binary)
      << "AUTOSAVE = 111\r\nRATE = 0.07\nMEMOWIDTH = 33\r\nVARWIDTH = 44\rFONTSIZEMAX = 15\r\nFONTSIZEMIN = 8";
  readNamed(file);
  EXPECT_EQ(slot(CFG_AUTOSAVE).asInt(), 111);
  EXPECT_DOUBLE_EQ(slot(CFG_RATE).asDouble(), 0.07);
  EXPECT_EQ(slot(CFG_MEMOWIDTH).asInt(), 33);
  EXPECT_EQ(slot(CFG_VARWIDTH).asInt(), 44);
  EXPECT_EQ(slot(CFG_FONTSIZEMAX).asInt(), 15);
  EXPECT_EQ(slot(CFG_FONTSIZEMIN).asInt(), 8);
  std::system(("rm -rf '" + std::string(tmpl) + "'").c_str());
}

// Goes below the file reader: defaults, then content built from two lines, then parsing; "by date"
// is refused and keeps the default order while the valid LOGPATH on the next line still applies.
TEST_F(Config, InvalidHistoryOrderIsIgnored) {
  xb::Item cfg = cfg_array();
  cfg_apply_defaults();
  xb::Item content = xb::Item::array();
  cfg_lines_to_content({"FILE_HISTORY_ORDER = by date", "LOGPATH = /var/log/lx/"}, content);
  cfg_set(CFG_CONTENT, content);
  cfg_parse_content(cfg);
  EXPECT_EQ(slot(CFG_FILE_HISTORY_ORDER).asString(), "file,ext,path");
  EXPECT_EQ(slot(CFG_LOGPATH).asString(), "/var/log/lx/");
}

// INIT_DIR and the working folder both point to a temporary folder holding config.str, and an
// empty name must find and read that file.
TEST_F(Config, StartDirectoryConfigurationOutsideTheProgramFolder) {
  char tmpl[] = "/tmp/lexmere-cfg-test-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::ofstream(dir + "/config.str") << "AUTOSAVE = 77\n";
  xb::memvar::declarePublic("INIT_DIR")->value = xb::str(dir + "/");
  std::string cwd = current_dir();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  readNamed("");
  // The working folder and INIT_DIR are restored before the expectations, so a failed check cannot
  // leave later tests in the temporary folder.
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  xb::memvar::declarePublic("INIT_DIR")->value = xb::str(start_dir());
  EXPECT_EQ(slot(CFG_AUTOSAVE).asInt(), 77);
  EXPECT_EQ(slot(CFG_FILE_READ).asString(), dir + "/config.str");
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
}  // namespace lexmere::shell
