// The start-up: command-line arguments, the history's rectangle and
// configuration, the public variables and the installation functions.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "runtime/core/error.h"
#include "runtime/core/host.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "runtime/rtl/rtl.h"
#include "shell/cfg_slots.h"
#include "shell/paths.h"
#include "shell/program_state.h"
#include "shell/shell_functions.h"
#include "shell/startup.h"

namespace lexmere::shell {
namespace {

// Each test runs with a fresh temporary folder as the working directory and the runtime and shell
// functions registered. The error block, view mode and history are saved or reset so that TearDown
// can restore them.
class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/lexmere-startup-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    // dir_ ends in "/", so expected paths are written as dir_ + name.
    dir_ = std::string(tmpl) + "/";
    cwd_ = current_dir();
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    xb::registerRtl();
    register_shell_functions();
    previousBlock_ = xb::errorBlock();
    set_view_mode(false);
    history_free();
    // A table: a DBF header with no records; its heap file beside it.
    std::string header(32, '\0');
    header[0] = 0x03;
    std::ofstream(dir_ + "Words.dbf", std::ios::binary) << header;
    std::ofstream(dir_ + "Words.var", std::ios::binary) << "\x13";
    std::ofstream(dir_ + "notes.txt") << "plain text";
    // The two configurations differ in AUTOSAVE, so its value shows which one was read.
    std::ofstream(dir_ + "my.cfg") << "AUTOSAVE = 60\n";
    std::ofstream(dir_ + "other.cfg") << "AUTOSAVE = 90\n";
  }
  void TearDown() override {
    ASSERT_EQ(chdir(cwd_.c_str()), 0);
    xb::setErrorBlock(previousBlock_);
    set_view_mode(false);
    history_free();
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  xb::Item slot(int n) { return *cfg_get_item(n); }
  // "NIL" stands for any slot value that is not a string.
  std::string openFile() { return slot(CFG_OPEN_FILE).isString() ? slot(CFG_OPEN_FILE).asString() : "NIL"; }

  std::string dir_, cwd_;
  xb::Item previousBlock_;
  xb::ScriptedHost host_;
  xb::HostScope hostScope_{host_};
};

// Both spellings take the next argument as the configuration, and CFG_FILE_READ holds it made
// absolute against the working folder. "Words" without an extension is found as Words.dbf, stored
// with a trailing NUL, and opened as a table in mode 2.
TEST_F(Startup, ConfigurationSwitchThenATable) {
  for (const char* sw : {"/C", "/c"}) {
    start_up({sw, "my.cfg", "Words"});
    EXPECT_EQ(slot(CFG_CONFIG_ARG).asString(), "my.cfg") << sw;
    EXPECT_EQ(slot(CFG_FILE_READ).asString(), dir_ + "my.cfg") << sw;
    EXPECT_EQ(slot(CFG_AUTOSAVE).asInt(), 60) << sw;
    EXPECT_EQ(openFile(), std::string("Words.dbf") + '\0') << sw;
    EXPECT_EQ(slot(CFG_OPEN_MODE).asInt(), 2) << sw;
  }
}

TEST_F(Startup, AHeapFileOpensItsTableAndATextFileOpensAsText) {
  // The heap file opens the table of the same name with .dbf, keeping the given case. A text file
  // opens in mode 4, /E makes a table open in mode 1, and /G alone opens no file.
  start_up({"WORDS.VAR"});
  EXPECT_EQ(openFile(), std::string("WORDS.dbf") + '\0');
  EXPECT_EQ(slot(CFG_OPEN_MODE).asInt(), 2);
  start_up({"notes.txt"});
  EXPECT_EQ(openFile(), std::string("notes.txt") + '\0');
  EXPECT_EQ(slot(CFG_OPEN_MODE).asInt(), 4);
  start_up({"/E", "Words.dbf"});
  EXPECT_EQ(slot(CFG_OPEN_MODE).asInt(), 1);
  start_up({"/G"});
  EXPECT_TRUE(slot(CFG_OPEN_FILE).isNil());
}

TEST_F(Startup, EveryFileOfTheCommandLineOpensInItsOwnMode) {
  // Each file keeps the mode of its own type in r.files, while the slots hold whatever the last
  // argument set.
  StartupResult r = start_up({"/C", "my.cfg", "Words", "notes.txt", "WORDS.VAR"});
  ASSERT_EQ(r.files.size(), 3u);
  EXPECT_EQ(r.files[0].name, "Words.dbf");
  EXPECT_EQ(r.files[0].mode, 2);
  EXPECT_EQ(r.files[1].name, "notes.txt");
  EXPECT_EQ(r.files[1].mode, 4);
  EXPECT_EQ(r.files[2].name, "WORDS.dbf");
  EXPECT_EQ(r.files[2].mode, 2);  // a text before it does not make a table text
  // The slots describe the last file, as each argument leaves them.
  EXPECT_EQ(openFile(), std::string("WORDS.dbf") + '\0');
  r = start_up({"/E", "notes.txt", "Words"});
  ASSERT_EQ(r.files.size(), 2u);
  EXPECT_EQ(r.files[0].mode, 4);
  EXPECT_EQ(r.files[1].mode, 1);
  EXPECT_TRUE(start_up({"/E"}).files.empty());  // a new start-up forgets the earlier files
}

TEST_F(Startup, SwitchLastLeavesTheDefaultSearch) {
  // /C with nothing after it leaves CFG_CONFIG_ARG empty and shows no message, and the working
  // folder's config.str is read, giving 45.
  std::ofstream(dir_ + "config.str") << "AUTOSAVE = 45\n";
  start_up({"/C"});
  EXPECT_EQ(slot(CFG_CONFIG_ARG).asString(), "");
  EXPECT_TRUE(host_.shown.empty());
  EXPECT_EQ(slot(CFG_AUTOSAVE).asInt(), 45);
}

TEST_F(Startup, HistoryConfigurationDecidesOverTheSwitch) {
  // The history's CONFIG wins over /C my.cfg, so AUTOSAVE is 90, taken from other.cfg. RECT
  // 10,20,310,420 gives left 20 and bottom 310, the second and third values. A line that is not a
  // key = value pair stays as a history entry.
  std::ofstream(dir_ + "history.str") << "one entry\nRECT = 10,20,310,420\nCONFIG = " + dir_ + "other.cfg\n";
  StartupResult r = start_up({"/C", "my.cfg"});
  EXPECT_EQ(slot(CFG_AUTOSAVE).asInt(), 90);
  ASSERT_TRUE(r.rect);
  EXPECT_EQ(r.rect->left, 20);
  EXPECT_EQ(r.rect->bottom, 310);
  EXPECT_EQ(history_entries(), std::vector<std::string>{"one entry"});
}

TEST_F(Startup, ViewModeReadsTheHistoryOfTheProgramFolder) {
  std::ofstream(dir_ + "history.str") << "RECT = 1,2,3,4\n";
  // In view mode the history comes from the program folder, so the working folder's RECT is
  // ignored. VIEWMODE(.F.) returns .T. and turns the mode off.
  StartupResult r = start_up({"/v"});
  EXPECT_TRUE(view_mode());
  EXPECT_EQ(hist_file_name(), program_dir() + "history.str");
  EXPECT_FALSE(r.rect);  // the start directory's history is not read
  EXPECT_TRUE(xb::callByName("VIEWMODE", std::vector<xb::Item>{xb::lgc(false)}).asLogical());
  EXPECT_FALSE(view_mode());
}

TEST_F(Startup, PublicVariablesAndInstallationFunctions) {
  start_up({});
  // INIT_DIR is the working folder with its trailing slash, and CFG has 35 slots.
  EXPECT_EQ(xb::memvar::get("INIT_DIR").asString(), dir_);
  EXPECT_EQ(xb::memvar::get("CFG").arrayLen(), 35u);
  EXPECT_EQ(xb::memvar::get("NNAMES").arrayLen(), 2u);
  EXPECT_TRUE(xb::memvar::get("WINFONTS").asLogical());
  EXPECT_FALSE(xb::memvar::get("ENG").asLogical());
  auto call = [](const char* name) { return xb::callByName(name, std::vector<xb::Item>{}); };
  EXPECT_EQ(call("VERSION").asString(),
            "Lexmere for Windows v. 2.7.0-8001d0a (nightly build), built on Fri Feb 28 01:15:08 MSK 2020");
  EXPECT_EQ(call("LXM_VERSION").asString(), call("VERSION").asString());
  EXPECT_EQ(call("LXMPATH").asString(), program_dir());
  EXPECT_EQ(call("EXENAME").asString(), program_file());
  // Outside view mode the history file is history.str in the working folder.
  EXPECT_EQ(call("HISTFILENAME").asString(), dir_ + "history.str");
  EXPECT_FALSE(call("LXM_HAS_GUI").asLogical());
  EXPECT_FALSE(call("IS_OLDWIN").asLogical());
  EXPECT_EQ(call("NOOP").asInt(), 0);
  EXPECT_TRUE(call("HB_GTSYS").isNil());
}

TEST_F(Startup, DebugAppendsTheCallerAndEachArgument) {
  // DEBUG appends to the file "debug" in the working folder: first "[0]: ", then each argument on
  // its own \r\n-ended line, with logicals written as .T. or .F.
  xb::callByName("DEBUG", std::vector<xb::Item>{xb::str("text"), xb::num(12), xb::lgc(true), xb::lgc(false)});
  std::ifstream in(dir_ + "debug", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "[0]: text\r\n12\r\n.T.\r\n.F.\r\n");
}

}  // namespace
}  // namespace lexmere::shell
