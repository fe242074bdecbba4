// The run-time error handler: silent defaults, the box, the answers, the
// log line and suppression.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "runtime/core/callstack.h"
#include "runtime/core/error.h"
#include "runtime/core/host.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "runtime/rtl/rtl.h"
#include "shell/cfg_slots.h"
#include "shell/error_handler.h"
#include "shell/log.h"

namespace lexmere::shell {
namespace {

// Backs the test's own SUPPRERR; the handler consults it through that function.
bool g_suppress = false;
// Returns the previous setting and changes it only when the first argument is logical, so
// SUPPRERR() alone just asks.
xb::Item fnSupprErr(xb::Args& a) {
  bool was = g_suppress;
  if (a.isLogical(0)) g_suppress = a.logAt(0);
  return xb::lgc(was);
}

class ErrorHandler : public ::testing::Test {
 protected:
  // Each test logs into its own temporary folder through CFG_LOGPATH, and runs with the handler
  // installed by errorsys() on a cleared error block.
  void SetUp() override {
    char tmpl[] = "/tmp/lexmere-eh-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = std::string(tmpl) + "/";
    xb::memvar::declarePublic("CFG")->value = xb::Item::array(35);
    cfg_set(CFG_LOGPATH, xb::str(dir_));
    xb::registerRtl();
    previousBlock_ = xb::setErrorBlock(xb::Item());
    errorsys();
    // mistake() reports true only once, so calling it here consumes a flag left by an earlier
    // test.
    mistake();
    error_check();
    g_suppress = false;
  }
  void TearDown() override {
    xb::setErrorBlock(previousBlock_);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string logText() {
    std::string all;
    // Every .log file in the folder, concatenated; the result is empty when no log was written.
    std::string cmd = "cat " + dir_ + "*.log 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) all.append(buf, n);
    pclose(p);
    return all;
  }
  // Raises an error the way the run time does and reports how it ended.
  std::string raise(const xb::Ref<xb::ErrorObj>& e, xb::Item* value = nullptr) {
    try {
      xb::Item sub;
      xb::ErrorAnswer a = xb::launchError(e, &sub);
      if (value) *value = sub;
      return a == xb::ErrorAnswer::Retry ? "retry" : a == xb::ErrorAnswer::Default ? "default" : "substitute";
    } catch (const xb::Break& b) {
      if (value) *value = b.value;
      return "break";
    } catch (const xb::ErrorThrow&) {
      return "unhandled";
    }
  }

  std::string dir_;
  xb::Item previousBlock_;
  xb::ScriptedHost host_;
  xb::HostScope hostScope_{host_};
};

xb::Ref<xb::ErrorObj> error(int gen, std::string op, std::vector<xb::Item> args, bool subst, bool def, bool retry) {
  // The subcode is 1000 plus the general code; the three flags say which answers the handler may
  // give.
  auto e = xb::makeError(gen, 1000 + gen, op, args);
  e->canSubstitute = subst;
  e->canDefault = def;
  e->canRetry = retry;
  return e;
}

TEST_F(ErrorHandler, SilentDefaults) {
  xb::Item v;
  // Division by zero is substituted with 0, without a box or a log line.
  EXPECT_EQ(raise(error(xb::EG_ZERODIV, "/", {xb::num(1), xb::num(0)}, true, false, false), &v), "substitute");
  EXPECT_EQ(v.asInt(), 0);
  EXPECT_EQ(raise(error(xb::EG_ZERODIV, "%", {xb::num(1), xb::num(0)}, true, false, false), &v), "substitute");
  EXPECT_EQ(raise(error(xb::EG_NUMERR, "/", {xb::num(0), xb::num(0)}, true, false, false), &v), "substitute");
  EXPECT_EQ(v.asInt(), 0);
  EXPECT_EQ(raise(error(xb::EG_NUMERR, "%", {xb::num(0)}, true, false, false)), "substitute");
  auto internal = error(xb::EG_ARG, "X", {}, false, true, false);
  internal->description = "Internal data structure damaged";
  // The damaged-structure message, the sharing violation with osCode 32 and the append lock all
  // take the default when allowed to.
  EXPECT_EQ(raise(internal), "default");
  auto sharing = error(xb::EG_OPEN, "DBUSEAREA", {}, false, true, false);
  sharing->osCode = 32;
  EXPECT_EQ(raise(sharing), "default");
  EXPECT_EQ(raise(error(xb::EG_APPENDLOCK, "APPEND", {}, false, true, false)), "default");
  EXPECT_TRUE(host_.shown.empty());
  EXPECT_EQ(logText(), "");
  // The silent errors still raise the mistake flag, which reads true once.
  EXPECT_TRUE(mistake());
  EXPECT_FALSE(mistake());
}

TEST_F(ErrorHandler, NumericErrorWithANonZeroOperandIsShown) {
  // 0 / 2 is not one of the silent zero cases, so the box is shown and the error breaks.
  EXPECT_EQ(raise(error(xb::EG_NUMERR, "/", {xb::num(0), xb::num(2)}, true, false, false)), "break");
  EXPECT_EQ(host_.shown.size(), 1u);
  // A sharing violation without a default is an error like any other.
  auto sharing = error(xb::EG_OPEN, "FOPEN", {}, false, false, false);
  sharing->osCode = 32;
  EXPECT_EQ(raise(sharing), "break");
  EXPECT_EQ(host_.shown.size(), 2u);
}

TEST_F(ErrorHandler, BoxTextLogLineAndCallStack) {
  xb::CallScope outer("MYPROC", 12);
  // The inner frame is listed first in the message: SUBSTR(0), then MYPROC(12).
  xb::CallScope inner("SUBSTR", 0);
  auto e = error(xb::EG_ARG, "SUBSTR", {xb::str("abc"), xb::num(5)}, false, false, false);
  e->filename = "/data/words.dbf";
  e->osCode = 5;
  xb::Item v;
  EXPECT_EQ(raise(e, &v), "break");
  // Neither retry nor default: OK alone, and the break carries the error.
  ASSERT_TRUE(v.isObject());
  ASSERT_EQ(host_.shown.size(), 1u);
  EXPECT_EQ(host_.shown[0].title, "Lexmere4Win Error Message");
  EXPECT_EQ(host_.shown[0].buttons, xb::Buttons::Ok);
  // The message text joins its parts with ';'; the box shows the same parts on separate lines.
  std::string text =
      "Argument error;File : /data/words.dbf: SUBSTR;Arguments : \"abc\", 5;Operating system error : 5"
      ";Called from SUBSTR(0);Called from MYPROC(12)";
  // The first 15 characters are the 14-character description and the newline after it.
  EXPECT_EQ(host_.shown[0].text.substr(0, 15), "Argument error\n");
  EXPECT_NE(host_.shown[0].text.find("\nCalled from SUBSTR(0)\nCalled from MYPROC(12)"), std::string::npos);
  EXPECT_EQ(error_check(), text);
  EXPECT_EQ(xb::memvar::get("ERROR_MESS").asString(), text);
  // The log line carries the ';'-joined text after ": ERROR: " and ends with CRLF.
  EXPECT_NE(logText().find(": ERROR: " + text + "\r\n"), std::string::npos);
}

// The box shows the dialect's short description; the log line also keeps
// what the run time could tell beyond it.
TEST_F(ErrorHandler, TheLogKeepsTheDetail) {
  auto e = error(xb::EG_SYNTAX, "&", {xb::str("1 +")}, false, false, false);
  e->detail = "1 +: expression expected at the end";
  EXPECT_EQ(raise(e), "break");
  ASSERT_EQ(host_.shown.size(), 1u);
  // The box leaves the detail out; the log appends it after ";Detail : ".
  EXPECT_EQ(host_.shown[0].text.find("expected"), std::string::npos) << host_.shown[0].text;
  EXPECT_NE(logText().find("ERROR: Syntax error: &;Arguments : \"1 +\""), std::string::npos) << logText();
  EXPECT_NE(logText().find(";Detail : 1 +: expression expected at the end\r\n"), std::string::npos) << logText();
}

TEST_F(ErrorHandler, ButtonSetsAndAnswers) {
  struct Case {
    bool retry, def;
    int answer;
    xb::Buttons buttons;
    const char* outcome;
    bool carriesError;
  } cases[] = {
      {true, true, xb::ID_RETRY, xb::Buttons::AbortRetryIgnore, "retry", false},
      {true, true, xb::ID_IGNORE, xb::Buttons::AbortRetryIgnore, "default", false},
      {true, true, xb::ID_ABORT, xb::Buttons::AbortRetryIgnore, "break", false},
      {true, false, xb::ID_RETRY, xb::Buttons::RetryCancel, "retry", false},
      {true, false, xb::ID_CANCEL, xb::Buttons::RetryCancel, "break", true},
      {false, true, xb::ID_OK, xb::Buttons::OkCancel, "break", false},
      {false, true, xb::ID_CANCEL, xb::Buttons::OkCancel, "break", true},
      {false, false, xb::ID_OK, xb::Buttons::Ok, "break", true},
  };
  for (const Case& c : cases) {
    // One queued answer per case, and a cleared box list so exactly one box is counted.
    host_.shown.clear();
    host_.answers = {c.answer};
    xb::Item v;
    EXPECT_EQ(raise(error(xb::EG_WRITE, "FWRITE", {}, false, c.def, c.retry), &v), c.outcome) << c.answer;
    ASSERT_EQ(host_.shown.size(), 1u);
    EXPECT_EQ(host_.shown[0].buttons, c.buttons);
    if (std::string(c.outcome) == "break") {
      EXPECT_EQ(v.isObject(), c.carriesError) << c.answer;
    }
  }
}

TEST_F(ErrorHandler, SuppressionBreaksWithoutBoxOrLog) {
  xb::Registry::global().add("SUPPRERR", fnSupprErr);
  g_suppress = true;
  xb::Item v;
  // With suppression on, the error breaks with NIL and shows no box and writes no log, yet
  // mistake() and error_check() still record it.
  EXPECT_EQ(raise(error(xb::EG_NOFUNC, "NOSUCH", {}, false, false, false), &v), "break");
  EXPECT_TRUE(v.isNil());
  EXPECT_TRUE(host_.shown.empty());
  EXPECT_EQ(logText(), "");
  EXPECT_TRUE(mistake());
  EXPECT_EQ(error_check(), "Undefined function: NOSUCH");
  // While the box is open, errors are suppressed; afterwards the setting is
  // as it was.
  g_suppress = false;
  // The handler turns suppression on while its box is open and sets it back afterwards, so false
  // must remain.
  raise(error(xb::EG_NOFUNC, "OTHER", {}, false, false, false));
  EXPECT_FALSE(g_suppress);
  // The registry outlives this test, so SUPPRERR is replaced by a function that always answers
  // false instead of one reading g_suppress.
  xb::Registry::global().add("SUPPRERR", [](xb::Args&) { return xb::lgc(false); });
}

TEST_F(ErrorHandler, ScriptLevelStandardEhAndErrorMessage) {
  register_error_functions();
  auto e = error(xb::EG_ZERODIV, "/", {xb::num(1), xb::num(0)}, true, false, false);
  xb::Item obj = xb::Item::object(xb::Ref<xb::ObjectObj>(e.get()));
  // For a substitutable division by zero the standard handler gives 0, and ERRORMESSAGE gives the
  // ';'-joined text.
  EXPECT_EQ(xb::callByName("STANDARDEH", std::vector<xb::Item>{obj}).asInt(), 0);
  EXPECT_EQ(xb::callByName("ERRORMESSAGE", std::vector<xb::Item>{obj}).asString(),
            "Zero divisor: /;Arguments : 1, 0");
}

}  // namespace
}  // namespace lexmere::shell
