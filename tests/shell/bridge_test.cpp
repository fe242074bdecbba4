// The native-to-script bridge prg_call and XPPF.
#include <gtest/gtest.h>

#include "runtime/core/error.h"
#include "runtime/core/host.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "runtime/rtl/rtl.h"
#include "shell/bridge.h"
#include "shell/bridge_wrappers.h"
#include "shell/error_handler.h"
#include "shell/shell_functions.h"

namespace lexmere::shell {
namespace {

// The arguments of the last call of PROBE, as their type letters.
std::string g_seen;
// Holds every argument of the last PROBE call as one array, so tests can check values as well as
// the type letters kept in g_seen.
xb::Item g_lastArgs;

// Records one type letter per argument and copies the argument list, then returns the first
// argument, so the result tests get back exactly the item the bridge built.
xb::Item fnProbe(xb::Args& a) {
  g_seen.clear();
  for (const xb::Item& v : a.all()) g_seen += v.typeLetter();
  g_lastArgs = xb::Item::array(std::vector<xb::Item>(a.all().begin(), a.all().end()));
  return a[0];
}

class Bridge : public ::testing::Test {
 protected:
  void SetUp() override {
    xb::registerRtl();
    register_shell_functions();
    xb::Registry::global().add("PROBE", fnProbe);
    // The current error block is saved before errorsys installs the shell's handler, so TearDown
    // can restore it and each test starts from the same block.
    previousBlock_ = xb::errorBlock();
    errorsys();
  }
  void TearDown() override { xb::setErrorBlock(previousBlock_); }

  xb::Item previousBlock_;
  xb::ScriptedHost host_;
  // Declared after host_, so the scope is built on a host that already exists; messages shown
  // during a call collect in host_.shown.
  xb::HostScope hostScope_{host_};
};

TEST_F(Bridge, LettersMakeTheirItems) {
  int marker = 0;
  xb::Item held = xb::makeArray({xb::num(1)});
  // Eight letters for seven arguments: "0" takes no argument. The seen letters CNLNPABU show that
  // D arrives numeric, H as the held array, B as a compiled block and 0 as NIL.
  prg_call("probe", "CNLDPHB0", "text", 42, 1, 2.5, static_cast<void*>(&marker), held, "{|x| x + 1 }");
  EXPECT_EQ(g_seen, "CNLNPABU");
  std::span<xb::Item> args = g_lastArgs.elements();
  EXPECT_EQ(args[0].asString(), "text");
  EXPECT_EQ(args[1].asInt(), 42);
  EXPECT_TRUE(args[2].asLogical());
  EXPECT_DOUBLE_EQ(args[3].asDouble(), 2.5);
  EXPECT_EQ(args[4].asPointer()->value.ptr.get(), &marker);
  EXPECT_TRUE(args[5].sameObject(held));  // the caller's item as it is
  // The block compiled from the text adds one, so 1 gives 2.
  EXPECT_EQ(xb::evalBlock(args[6], std::vector<xb::Item>{xb::num(1)}).asInt(), 2);
}

TEST_F(Bridge, ZeroPassesNilAndTheListGoesOn) {
  // The two "0" letters consume nothing, so the blocks still pair with the two B letters.
  prg_call("PROBE", "CC00BB", "a", "b", "{|| 1 }", "{|| 2 }");
  EXPECT_EQ(g_seen, "CCUUBB");
  // Only ":" ends the list.
  prg_call("PROBE", "C:C", "a", "b");
  // Letters and arguments after ":" are ignored, so PROBE gets only "a".
  EXPECT_EQ(g_seen, "C");
}

TEST_F(Bridge, AnExpressionThatNamesNothingGoesAsText) {
  // Text that names no variable, or that fails to compile as a block, is passed on as a string,
  // with no message shown (checked below).
  prg_call("PROBE", "B", "no_such_variable_here");
  EXPECT_EQ(g_seen, "C");
  prg_call("PROBE", "B", "{|| ");
  EXPECT_EQ(g_seen, "C");
  // An assignment is evaluated, even to a variable that does not exist yet.
  prg_call("PROBE", "B", "bridge_new_var := 7");
  // The assignment runs and its value 7 arrives as a number.
  EXPECT_EQ(g_seen, "N");
  EXPECT_TRUE(host_.shown.empty());
}

TEST_F(Bridge, ResultConversions) {
  xb::Item item = xb::str("kept");
  // With ":" the result stays an item, and the caller's item is unchanged.
  BridgeResult r = prg_call("PROBE", "H:", item);
  EXPECT_TRUE(r.item.isString());
  EXPECT_EQ(item.asString(), "kept");
  EXPECT_EQ(*prg_call("PROBE", "C", "copy").text, "copy");
  // A D result truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
  EXPECT_EQ(prg_call("PROBE", "D", 2.9).value, 2);
  EXPECT_EQ(prg_call("PROBE", "D", -2.9).value, -2);
  EXPECT_EQ(prg_call("PROBE", "L", true).value, 1);
  xb::Item date = xb::Item::date(2451545);
  BridgeResult d = prg_call("PROBE", "H", date);
  // Without ":", a date result gives neither a value nor text.
  EXPECT_EQ(d.value, 0);
  EXPECT_FALSE(d.text);
  EXPECT_TRUE(prg_call("PROBE", "H:", date).item.isDate());
}

TEST_F(Bridge, AFailingCallShowsItsErrorAndAnswersNil) {
  // The second argument of SUBSTR is a string, so the call fails; the handler shows one "Argument
  // error" message and the bridge answers NIL.
  BridgeResult r = prg_call("SUBSTR", "CC", "abc", "x");
  EXPECT_TRUE(r.item.isNil());
  EXPECT_FALSE(r.text);
  ASSERT_EQ(host_.shown.size(), 1u);
  EXPECT_EQ(host_.shown[0].text.substr(0, 14), "Argument error");
  EXPECT_TRUE(prg_call("NO_SUCH_FUNCTION_X", "").item.isNil());
  ASSERT_EQ(host_.shown.size(), 2u);
  EXPECT_NE(host_.shown[1].text.find("Undefined function"), std::string::npos);
  // An assignment that fails inside a "B" argument ends the same way.
  EXPECT_TRUE(prg_call("PROBE", "B", "substr('a', 'b') := 1").item.isNil());
}

TEST_F(Bridge, MisusedLettersAreReportedNotCrashed) {
  // Four misuses, each reported once: a number for C, fewer arguments than letters, eleven
  // letters, and an unknown letter.
  EXPECT_TRUE(prg_call("PROBE", "C", 5).item.isNil());
  EXPECT_TRUE(prg_call("PROBE", "NN", 5).item.isNil());
  EXPECT_TRUE(prg_call("PROBE", "00000000000").item.isNil());
  EXPECT_TRUE(prg_call("PROBE", "X", 1).item.isNil());
  EXPECT_EQ(host_.shown.size(), 4u);
}

TEST_F(Bridge, XppfAtScriptLevel) {
  // The first argument names the function and the rest are its arguments; a failing call answers
  // NIL.
  EXPECT_EQ(xb::callByName("XPPF", std::vector<xb::Item>{xb::str("upper"), xb::str("abc")}).asString(), "ABC");
  EXPECT_TRUE(xb::callByName("XPPF", std::vector<xb::Item>{xb::str("substr"), xb::num(1)}).isNil());
}

TEST_F(Bridge, TypedWrappers) {
  EXPECT_EQ(prg_histFileName().substr(prg_histFileName().size() - 11), "history.str");
  // Width 8 with 2 decimals, right-aligned with leading blanks.
  EXPECT_EQ(prg_Str(3.14159, 8, 2), "    3.14");
  EXPECT_EQ(prg_toString(nullptr), "");
  EXPECT_TRUE(prg_CtoD("").isDate());
}

}  // namespace
}  // namespace lexmere::shell
