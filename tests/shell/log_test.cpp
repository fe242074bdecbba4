// The daily log file: its exact lines, levels, and the day change.
#include <glib.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "runtime/rtl/rtl.h"
#include "shell/cfg_slots.h"
#include "shell/log.h"
#include "shell/paths.h"
#include "shell/shell_functions.h"

namespace lexmere::shell {
namespace {

// A file that was never written reads as "", which lets a test expect an empty day file.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// tm_isdst = -1 lets mktime decide daylight saving time itself. With (2024, 3, 5, 23, 59, 58), the
// result is 23:59:58 local time on that day.
std::time_t localTime(int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

class Log : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/lexmere-log-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // The folder of the day's file is made when missing.
    folder_ = dir_ + "/sub/logs/";
    // Creates the public CFG with 35 slots, so that cfg_set has an array to write the log folder
    // into.
    xb::memvar::declarePublic("CFG")->value = xb::Item::array(35);
    cfg_set(CFG_LOGPATH, xb::str(folder_));
    // Two seconds before midnight. The clock lambda reads now_ on every call, so a test moves time
    // just by changing now_.
    now_ = localTime(2024, 3, 5, 23, 59, 58);
    log_set_clock([this] { return now_; });
    log_set_levels({"WARNING", "INFO", "ERROR"});
    // Time, program base name and process id in brackets, as in "10:00:00 prog[7]".
    prefix_ = "23:59:58 " + path_basename(program_file()) + "[" + std::to_string(getpid()) + "]";
  }
  void TearDown() override {
    // Puts back the real clock and the default levels, so later tests see neither this test's time
    // nor its levels.
    log_set_clock([] { return std::time(nullptr); });
    log_set_levels({"WARNING", "INFO", "ERROR"});
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string day(const char* yyyymmdd) { return readFile(folder_ + yyyymmdd + ".log"); }

  std::string dir_, folder_, prefix_;
  std::time_t now_{};
};

TEST_F(Log, TwoLineWarningIsIndentedContinuation) {
  log_text("WARNING: first line\r\nsecond line\nthird");
  // Continuation lines are indented by the prefix width and marked "> ". Lines always end in CR
  // LF, and an incoming "\r\n" counts as one line break.
  std::string indent = log_indent(prefix_.size());
  EXPECT_EQ(day("20240305"), prefix_ + ": WARNING: first line\r\n" + indent + "> second line\r\n" + indent +
                                 "> third\r\n");
}

// A message quoting a huge value keeps its first kLogCut bytes, never
// ending inside a UTF-8 character, and says how long it was.
TEST_F(Log, LongMessagesAreCutWithAMark) {
  // kLogCut − 10 'x' bytes come first, then five two-byte characters that end exactly at kLogCut,
  // then a million 'y' bytes. The logged size is value.size() + 7 because "ERROR: " is counted
  // too.
  std::string value = std::string(kLogCut - 10, 'x') + std::string(10, '\xD0') + std::string(1000000, 'y');
  for (size_t i = kLogCut - 10; i < kLogCut; i += 2) value[i + 1] = '\x96';  // "Ж"
  log_text("ERROR: " + value);
  std::string line = day("20240305");
  EXPECT_LT(line.size(), kLogCut + 200);
  EXPECT_NE(line.find("... [cut: " + std::to_string(value.size() + 7) + " bytes in all]\r\n"), std::string::npos);
  // The kept text lies between the ": " after the prefix and the cut mark. It must still be valid
  // UTF-8.
  std::string kept = line.substr(prefix_.size() + 2, line.find("... [cut") - prefix_.size() - 2);
  EXPECT_TRUE(g_utf8_validate(kept.data(), static_cast<gssize>(kept.size()), nullptr));
  log_text("INFO: short");
  EXPECT_NE(day("20240305").find(": INFO: short\r\n"), std::string::npos);
}

TEST_F(Log, IndentationWritesRunsOfEightBlanksAsTabs) {
  // 22 = 2 × 8 + 6, so the result is two tabs and six blanks. 7 is below 8, so it stays as blanks.
  EXPECT_EQ(log_indent(22), "\t\t      ");
  EXPECT_EQ(log_indent(16), "\t\t");
  EXPECT_EQ(log_indent(7), "       ");
  EXPECT_EQ(log_line("10:00:00", "prog", 7, "a\nb"), "10:00:00 prog[7]: a\r\n\t\t> b");
}

TEST_F(Log, OnlyEnabledLevelsFollowedByColonAndBlank) {
  // None of these lines begins with an enabled level followed by a colon and a blank, so nothing
  // is written.
  log_text("DEBUG: not a level");
  log_text("WARNING:no blank");
  log_text("warning: lower case");
  log_text("NOTE WARNING: not at the start");
  EXPECT_EQ(day("20240305"), "");
  log_set_levels({"ERROR"});
  log_text("WARNING: dropped now");
  log_text("ERROR: kept");
  EXPECT_EQ(day("20240305"), prefix_ + ": ERROR: kept\r\n");
}

TEST_F(Log, APercentInAFormattedTextStaysAsItIs) {
  prg_log_printf("INFO: %d%% of %s", 50, "%s%d");
  EXPECT_EQ(day("20240305"), prefix_ + ": INFO: 50% of %s%d\r\n");
}

TEST_F(Log, EntriesOnBothSidesOfMidnightGoToTwoFiles) {
  log_text("INFO: before");
  // Three seconds later it is 00:00:01 on the next day, so the entry goes to the next day's file
  // with that time in place of the first 8 characters of the prefix.
  now_ += 3;
  log_text("INFO: after");
  EXPECT_EQ(day("20240305"), prefix_ + ": INFO: before\r\n");
  std::string after = "00:00:01" + prefix_.substr(8);
  EXPECT_EQ(day("20240306"), after + ": INFO: after\r\n");
}

TEST_F(Log, ScriptLevelFunctions) {
  register_shell_functions();
  xb::callByName("LXM_LOG_SET_LEVELS", std::vector<xb::Item>{xb::makeArray({xb::str("ERROR"), xb::str(" INFO")})});
  // " INFO" keeps its blank, so INFO messages are dropped.
  xb::callByName("LXM_LOG", std::vector<xb::Item>{xb::str("INFO: dropped")});
  xb::callByName("LXM_LOG", std::vector<xb::Item>{xb::str("ERROR: kept")});
  EXPECT_EQ(day("20240305"), prefix_ + ": ERROR: kept\r\n");
}

TEST_F(Log, ScriptMessagesAreFormattedWithTheirArguments) {
  xb::registerRtl();
  register_shell_functions();
  xb::callByName("LXM_LOG", std::vector<xb::Item>{xb::str("WARNING: %s has %d lines"), xb::str("a.txt"), xb::num(3)});
  EXPECT_EQ(day("20240305"), prefix_ + ": WARNING: a.txt has 3 lines\r\n");
}

TEST_F(Log, AnUnwritableFolderFailsSilently) {
  // The folder cannot be created under /proc, so writing fails, and log_text must not throw.
  cfg_set(CFG_LOGPATH, xb::str("/proc/no-such-folder/logs/"));
  EXPECT_NO_THROW(log_text("ERROR: nowhere to go"));
}

}  // namespace
}  // namespace lexmere::shell
