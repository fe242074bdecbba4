// The plug-in folder a configuration found in the working folder names:
// asked once in the program, the answer Yes remembered, No not.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/core/host.h"
#include "runtime/core/memvar.h"
#include "shell/cfg_slots.h"
#include "shell/paths.h"
#include "shell/plugin_folder_consent.h"
#include "shell/startup.h"

namespace lexmere::shell {
namespace {

namespace fs = std::filesystem;

class PluginFolderConsent : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable array. A
    // null result means no folder was made, and the test stops there.
    char tmpl[] = "/tmp/lexmere-consent-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ + "/home");
    fs::create_directories(dir_ + "/received/code");
    const char* home = getenv("HOME");
    oldHome_ = home ? home : "";
    // HOME points into the temporary folder so that the agreements written by plugin_folder_agreed
    // land there and not in the real home. TearDown puts the old value back.
    setenv("HOME", (dir_ + "/home").c_str(), 1);
    // CFG is made a fresh public array of kCfgSlots slots before cfg_set writes into it. An empty
    // CFG_CONFIG_ARG, together with a CFG_FILE_READ in the received folder, sets up a
    // configuration found in the working folder, which is the case that gets asked about.
    xb::memvar::declarePublic("CFG")->value = xb::Item::array(static_cast<size_t>(kCfgSlots));
    cfg_set(CFG_CONFIG_ARG, xb::str(""));
    cfg_set(CFG_FILE_READ, xb::str(dir_ + "/received/config.str"));
    // With gui set, the question goes to the scripted host. The host gives one queued answer per
    // question and records each question in shown.
    host_.gui = true;
  }
  void TearDown() override {
    setenv("HOME", oldHome_.c_str(), 1);
    // Empty slots again, so configuration values set by one test do not carry over to later tests
    // in the same process.
    xb::memvar::declarePublic("CFG")->value = xb::Item::array(static_cast<size_t>(kCfgSlots));
    fs::remove_all(dir_);
  }
  // Reads the whole file of agreed folders. When that file does not exist, the failed stream
  // yields "".
  std::string remembered() const {
    std::ifstream in(agreed_plugin_folders_file());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::string dir_, oldHome_;
  xb::ScriptedHost host_;
  // Installs host_ for the fixture's lifetime. It is declared after host_, so it is built after it
  // and destroyed before it.
  xb::HostScope hostScope_{host_};
};

TEST_F(PluginFolderConsent, AskedOnceAndTheAgreementRemembered) {
  std::string code = dir_ + "/received/code";
  // Answers are used one per question; here the single answer is No.
  host_.answers = {xb::ID_NO};
  EXPECT_FALSE(plugin_folder_agreed(code));
  ASSERT_EQ(host_.shown.size(), 1u);
  EXPECT_NE(host_.shown[0].text.find(code), std::string::npos) << host_.shown[0].text;
  EXPECT_EQ(host_.shown[0].buttons, xb::Buttons::YesNo);
  EXPECT_EQ(host_.shown[0].defaultAnswer, 1);  // No has the focus
  // A No writes nothing, so the next call asks again.
  EXPECT_EQ(remembered(), "");

  host_.answers = {xb::ID_YES};
  EXPECT_TRUE(plugin_folder_agreed(code));
  // A Yes appends the folder with a trailing slash and a newline. The call with code + "/" then
  // matches that entry without asking.
  EXPECT_EQ(remembered(), code + "/\n");
  // Asked no more.
  EXPECT_TRUE(plugin_folder_agreed(code + "/"));
  // Two questions in all, the No and the Yes; the third call was answered from the file.
  EXPECT_EQ(host_.shown.size(), 2u);
}

// A configuration named by /C, the program folder's config.str, or no configuration at all each
// belong to the user, so none of the three asks.
TEST_F(PluginFolderConsent, TheUsersOwnConfigurationIsNotAsked) {
  std::string code = dir_ + "/received/code";
  std::ofstream(dir_ + "/received/config.str") << "LXMPATH = " << code << "\r\n";
  // The switch and the path are given as two separate arguments, as on a command line, and they
  // fill the configuration slots.
  parse_arg("/C");
  parse_arg(dir_ + "/received/config.str");
  EXPECT_TRUE(plugin_folder_agreed(code));
  cfg_set(CFG_CONFIG_ARG, xb::str(""));
  cfg_set(CFG_FILE_READ, xb::str(program_dir() + "config.str"));
  EXPECT_TRUE(plugin_folder_agreed(code));
  cfg_set(CFG_FILE_READ, xb::str(""));
  EXPECT_TRUE(plugin_folder_agreed(code));
  EXPECT_TRUE(host_.shown.empty());
}

// The history file, found in the working folder, names a configuration: it
// may have come with the folder, so that configuration is asked about.
TEST_F(PluginFolderConsent, AConfigurationTheHistoryNamesIsAsked) {
  std::string code = dir_ + "/received/code";
  // A non-empty CFG_CONFIG_ARG that points into the received folder is the case the history file
  // produces.
  cfg_set(CFG_CONFIG_ARG, xb::str(dir_ + "/received/config.str"));
  host_.answers = {xb::ID_NO};
  EXPECT_FALSE(plugin_folder_agreed(code));
  ASSERT_EQ(host_.shown.size(), 1u);
  // The question's text says where the configuration came from.
  EXPECT_NE(host_.shown[0].text.find("named by the history file of the working folder"), std::string::npos)
      << host_.shown[0].text;
}

}  // namespace
}  // namespace lexmere::shell
