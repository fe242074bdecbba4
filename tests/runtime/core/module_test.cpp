// Modules: compiling the dialect's statements, running them, the saved
// module file and the errors of bad sources.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include "runtime/core/callstack.h"
#include "runtime/core/error.h"
#include "runtime/core/evalfuncs.h"
#include "runtime/core/host.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"
#include "runtime/core/module.h"
#include "runtime/core/registry.h"

namespace xb {
namespace {

// The raw string begins with a line feed, so the module's first line is empty and each line number
// is one more than it looks in this listing. Chr9 and Int10 turn small numbers into digits by
// repeated subtraction of tens: Chr9(10) takes Int10(10) = 1, recurses for "1", then adds d[10 -
// 10 + 1] = "0". The INIT procedure sets the public gReady, which the tests read after the module
// is activated.
const char* kSource = R"(
// A module exercising the statements.
STATIC s_base := 100
MEMVAR gReady

INIT PROCEDURE Ready
   PUBLIC gReady := "ready"
RETURN

FUNCTION MT_Fact( n )
   IF n <= 1
      RETURN 1
   ENDIF
RETURN n * MT_Fact( n - 1 )

FUNCTION MT_Counter( start )
   LOCAL n := start
RETURN {|| ++n }

STATIC FUNCTION Twice( x ) ; RETURN x * 2

FUNCTION MT_UseStatic( x )
RETURN Twice( x ) + s_base

FUNCTION MT_Loops()
   LOCAL i, s := "", a := { 1, 2, 3 }, x
   FOR i := 10 TO 1 STEP -3
      s += Chr9( i )
   NEXT
   FOR EACH x IN a
      x := x * 10
   NEXT
   i := 0
   DO WHILE .T.
      i++
      IF i < 3
         LOOP
      ELSEIF i == 5
         EXIT
      ENDIF
      s += "w"
   ENDDO
   DO CASE
   CASE i == 1
      s += "one"
   CASE i == 5   && the taken branch
      s += "five"
   OTHERWISE
      s += "other"
   ENDCASE
RETURN s + "|" + Chr9( a[1] + a[2] + a[3] )

STATIC FUNCTION Chr9( n )
   /* digits of small numbers,
      without the run-time library */
   LOCAL d := "0123456789", r := ""
   IF n >= 10
      r := Chr9( Int10( n ) )
   ENDIF
RETURN r + d[ n - Int10( n ) * 10 + 1 ]

STATIC FUNCTION Int10( n )
   LOCAL k := 0
   DO WHILE ( k + 1 ) * 10 <= n
      k++
   ENDDO
RETURN k

FUNCTION MT_Swap( a, b )
   LOCAL t := a
   a := b
   b := t
RETURN NIL

FUNCTION MT_Args( a, b, c )
RETURN PCOUNT()

FUNCTION MT_DoWith()
   LOCAL x := 1, y := 2
   DO MT_Swap WITH x, y
RETURN x * 10 + y

FUNCTION MT_Recover()
   LOCAL r := "none"
   BEGIN SEQUENCE
      Thrower()
      r := "not reached"
   RECOVER USING r
   END SEQUENCE
RETURN r

STATIC PROCEDURE Thrower
   BREAK( "thrown" )
RETURN

FUNCTION MT_Privates()
   PRIVATE mt_pv := 1
   Inner()
RETURN mt_pv

STATIC PROCEDURE Inner
   mt_pv := mt_pv + 1   // the caller's private
   PRIVATE mt_pv2 := 5
RETURN

FUNCTION MT_Where()
RETURN PROCNAME() + ":" + Chr9( PROCLINE() )

PROCEDURE MT_Print
   ? "a", 1
   ?? "b"
RETURN
)";

// One module is compiled and activated for the whole suite. Later tests activate further modules
// (mt2, mt3, mt4), and those stay active for the tests that follow.
class ModuleTest : public ::testing::Test {
 protected:
  // The evaluator's functions are registered before the module is compiled and activated, so the
  // names the module and the tests use resolve.
  static void SetUpTestSuite() {
    registerEvalFunctions();
    module_ = Module::compile(kSource, "mtest");
    module_->activate();
  }
  // Evaluates the text with the macro compiler. Assignments to unknown names, such as c1 or x1,
  // leave variables that the next call can read.
  static Item call(const char* expr) { return macro::eval(expr); }
  static std::shared_ptr<Module> module_;
};
// The shared pointer keeps the compiled module alive for the whole suite.
std::shared_ptr<Module> ModuleTest::module_;

// MT_Fact recurses down to 1, giving 10! = 3628800. MT_UseStatic(5) is Twice(5) + s_base = 10 +
// 100. MT_Args declares three parameters, but PCOUNT counts only the arguments actually passed.
TEST_F(ModuleTest, FunctionsAreCalledFromExpressions) {
  EXPECT_EQ(call("MT_Fact(10)").asInt(), 3628800);
  EXPECT_EQ(call("MT_UseStatic(5)").asInt(), 110);
  EXPECT_EQ(call("gReady").asString(), "ready");
  EXPECT_EQ(call("MT_Args(1, 2)").asInt(), 2);
  EXPECT_EQ(call("MT_Args()").asInt(), 0);
}

// The registry is asked in upper case. The module itself still finds its static function by the
// name as written.
TEST_F(ModuleTest, StaticFunctionsAreNotRegistered) {
  EXPECT_EQ(Registry::global().find("TWICE"), nullptr);
  EXPECT_NE(Registry::global().find("MT_FACT"), nullptr);
  EXPECT_TRUE(module_->function("Twice"));
}

// Each MT_Counter call captures its own n. c1 counts 11, then 12, while c2, started at 0, gives 1,
// so the two blocks share nothing.
TEST_F(ModuleTest, BlocksKeepTheLocalsTheyCaptured) {
  call("c1 := MT_Counter(10)");
  call("c2 := MT_Counter(0)");
  EXPECT_EQ(call("EVAL(c1)").asInt(), 11);
  EXPECT_EQ(call("EVAL(c1)").asInt(), 12);
  EXPECT_EQ(call("EVAL(c2)").asInt(), 1);
}

// The sum 60 is 10 + 20 + 30, so FOR EACH must have written each x back into the array a.
TEST_F(ModuleTest, ControlStatements) {
  // FOR 10 TO 1 STEP -3: 10 7 4 1; FOR EACH writes back; WHILE with
  // LOOP/EXIT adds "w" for i = 3 and 4; DO CASE takes "five".
  EXPECT_EQ(call("MT_Loops()").asString(), "10741wwfive|60");
}

// x1 and y1 are made by the macro assignments; the @ passes them by reference into MT_Swap.
TEST_F(ModuleTest, ReferenceParameters) {
  call("x1 := 1");
  call("y1 := 2");
  call("MT_Swap(@x1, @y1)");
  EXPECT_EQ(call("x1").asInt(), 2);
  EXPECT_EQ(call("y1").asInt(), 1);
  EXPECT_EQ(call("MT_DoWith()").asInt(), 21);  // DO ... WITH passes variables by reference
}

// BREAK in the static procedure Thrower unwinds past the assignment of "not reached". RECOVER
// USING then stores the value "thrown" in r.
TEST_F(ModuleTest, BreakIsRecoveredByTheSequence) { EXPECT_EQ(call("MT_Recover()").asString(), "thrown"); }

// Inner sees its caller's private and raises it from 1 to 2. Inner's own mt_pv2 goes when Inner
// returns, and mt_pv goes when MT_Privates returns.
TEST_F(ModuleTest, PrivatesLiveUntilTheirFunctionReturns) {
  EXPECT_EQ(call("MT_Privates()").asInt(), 2);
  EXPECT_FALSE(memvar::exists("MT_PV"));
  EXPECT_FALSE(memvar::exists("MT_PV2"));
}

// The line is found by searching the source, so the expected number follows any edit to kSource.
TEST_F(ModuleTest, CallStackNamesFunctionAndLine) {
  // "RETURN PROCNAME() ..." is on line 115 of the source.
  int line = 0;
  std::istringstream in(kSource);
  std::string l;
  // n starts at 1 on the empty text before the source's first line feed. The expectation holds
  // only if the compiler counts lines the same way; PROCNAME gives the name in upper case.
  for (int n = 1; std::getline(in, l); ++n)
    if (l.find("RETURN PROCNAME()") != std::string::npos) line = n;
  EXPECT_EQ(call("MT_Where()").asString(), "MT_WHERE:" + std::to_string(line));
}

TEST_F(ModuleTest, PrintGoesToTheHostConsole) {
  ScriptedHost h;
  HostScope scope(h);
  call("MT_Print()");
  EXPECT_EQ(h.console.substr(0, 2), "\na");
  EXPECT_NE(h.console.find("b"), std::string::npos);
  EXPECT_EQ(h.console.find('\n', 1), std::string::npos);
}

// Module code divides as the macro compiler does: integers at run time give
// SET DECIMALS decimals, a division of literals stays an integer.
TEST_F(ModuleTest, DivisionOfIntegersAtRunTimeHasDecimals) {
  // At run time 10 / 5 gives 2.0 with 2 decimals, and width 13 is 10 integer places, the point and
  // 2 decimals. The literal division stays an integer of width 10.
  Module::compile("FUNCTION MT_Ratio( nTotal, nCount )\nRETURN nTotal / nCount\n"
                  "FUNCTION MT_Literal()\nRETURN 10 / 5\n",
                  "mt3")
      ->activate();
  Item ratio = call("MT_Ratio(10, 5)");
  EXPECT_EQ(ratio.asDouble(), 2.0);
  EXPECT_EQ(ratio.decimals(), 2);
  EXPECT_EQ(ratio.width(), 13);
  Item literal = call("MT_Literal()");
  EXPECT_TRUE(literal.isInteger());
  EXPECT_EQ(literal.width(), 10);
}

// A text built by "+=" or "v := v + ..." grows in place when no one else
// holds it; the results must stay those of the plain operators: a copy taken
// before keeps its value, the pieces are evaluated in order, a piece that
// changes the variable wins as "+" would have it, and a piece that is not a
// text raises the operator's error.
TEST_F(ModuleTest, AppendingToAVariableKeepsTheOperatorsResults) {
  // MT_AppendChanged reads s as "ab" before Bang(@s) appends "!" to s; the assignment then
  // replaces s with "abyz". MT_AppendLong copies t after "ab" is added in pass 10000, so t has
  // 9999 × 3 + 2 = 29999 characters. MT_AppendNumberToText adds the number 1 to a text.
  Module::compile(R"(
FUNCTION MT_AppendShared()
   LOCAL s := "ab", t
   t := s
   s += "c"
   s := s + "d" + "e"
RETURN s + "|" + t

FUNCTION MT_AppendSelf()
   LOCAL s := "ab"
   s := s + s
   s += s
RETURN s

FUNCTION MT_AppendChanged()
   LOCAL s := "ab"
   s := s + Bang( @s ) + "z"
RETURN s + "|" + Bang( @s )

STATIC FUNCTION Bang( x )
   x += "!"
RETURN "y"

FUNCTION MT_AppendMemvar()
   PRIVATE mt_text := "a"
   mt_text := mt_text + "b"
   M->mt_text := M->mt_text + "c" + "d"
   mt_text += "e"
RETURN mt_text

FUNCTION MT_AppendNumbers()
   LOCAL n := 1
   n := n + 2 + 3
RETURN n

FUNCTION MT_AppendLong()
   LOCAL s := "", i, t
   FOR i := 1 TO 20000
      s += "ab"
      IF i == 10000
         t := s
      ENDIF
      s := s + "c"
   NEXT
RETURN s + "|" + t

FUNCTION MT_AppendNumberToText()
   LOCAL s := "ab"
   s := s + "c" + 1
RETURN s
)",
                  "mt4")
      ->activate();
  struct Case {
    const char* call;
    const char* text;
  };
  // Each case pairs a call with the text it must return; the call is streamed so a failure names
  // it.
  for (const Case& c : std::initializer_list<Case>{{"MT_AppendShared()", "abcde|ab"},
                                                    {"MT_AppendSelf()", "abababab"},
                                                    {"MT_AppendChanged()", "abyz|y"},
                                                    {"MT_AppendMemvar()", "abcde"}})
    EXPECT_EQ(call(c.call).asString(), c.text) << c.call;
  // The expected long text is 20000 copies of "abc", since each pass appends "ab" and then "c".
  std::string abc;
  for (int i = 0; i < 20000; ++i) abc += "abc";
  EXPECT_EQ(call("MT_AppendLong()").asString(), abc + "|" + abc.substr(0, 29999));
  EXPECT_EQ(call("MT_AppendNumbers()").asInt(), 6);
  // The handler returns e:subCode, which becomes the result of the failing call instead of an
  // error escaping.
  ErrorBlockScope handler{call("{|e| e:subCode}")};
  EXPECT_EQ(call("MT_AppendNumberToText()").asInt(), 1081);
}

// Dividing by zero inside module code raises the zero-divisor error with subCode 1340. The
// handler's value replaces the call's result.
TEST_F(ModuleTest, ErrorsInModuleCodeReachTheHandler) {
  Module::compile("FUNCTION MT_Div( a, b )\nRETURN a / b\n", "mt2")->activate();
  ErrorBlockScope handler{call("{|e| e:subCode}")};
  EXPECT_EQ(call("MT_Div(1, 0)").asInt(), 1340);
}

// The saved form starts with the 8-byte "LXMODULE" and is at least 24 bytes long. Functions come
// back in source order with their static flag and kind, and the module and function names are
// upper-cased.
TEST(ModuleFile, SavedModuleLoadsAgainAndDamageIsRefused) {
  std::shared_ptr<Module> m = Module::compile(
      "FUNCTION MF_One()\nRETURN 1\nSTATIC FUNCTION Two()\nRETURN 2\nINIT PROCEDURE Start\nRETURN\n", "mfile");
  std::string bytes = m->saved();
  ASSERT_GE(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(0, 8), "LXMODULE");

  std::shared_ptr<Module> back = Module::fromSaved(bytes);
  EXPECT_EQ(back->name(), "MFILE");
  ASSERT_EQ(back->functions().size(), 3u);
  EXPECT_EQ(back->functions()[1].name, "TWO");
  EXPECT_TRUE(back->functions()[1].isStatic);
  EXPECT_EQ(back->functions()[2].kind, Module::Kind::Init);
  EXPECT_EQ(back->call("MF_ONE").asInt(), 1);

  // The six damaged forms are: one bit flipped three bytes from the end, the byte after the magic
  // set to 2, cuts to one byte short, to 10 bytes and to the magic alone, and one extra byte. Each
  // must raise ModuleError.
  std::string flipped = bytes;
  flipped[bytes.size() - 3] ^= 0x20;
  std::string newer = bytes;
  newer[8] = 2;
  const std::string damaged[] = {flipped, newer, bytes.substr(0, bytes.size() - 1), bytes.substr(0, 10),
                                 "LXMODULE", bytes + "x"};
  for (const std::string& d : damaged) EXPECT_THROW(Module::fromSaved(d), ModuleError);
}

// mkdtemp gives a private folder, so runs cannot collide, and the files and folder are removed at
// the end.
TEST(ModuleFile, SaveAndLoadThroughAFile) {
  char dir[] = "/tmp/lxmodXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/plugin_test.hrb";
  Module::compile("FUNCTION MF_Three()\nRETURN 3\n", "plugin_test")->save(path);
  std::shared_ptr<Module> m = Module::load(path);
  EXPECT_EQ(m->call("MF_THREE").asInt(), 3);
  // A source file loads as well, named after the file.
  std::string src = std::string(dir) + "/other.prg";
  std::ofstream(src) << "? 'x'\n";
  // A source file's main procedure is named after the file in upper case; a missing file raises
  // ModuleError.
  EXPECT_EQ(Module::load(src)->mainName(), "OTHER");
  EXPECT_THROW(Module::load(std::string(dir) + "/missing.prg"), ModuleError);
  std::remove(path.c_str());
  std::remove(src.c_str());
  rmdir(dir);
}

TEST(ModuleErrors, BadSourcesNameTheirLine) {
  struct Case {
    const char* source;
    int line;
  } cases[] = {
      {"FUNCTION F1()\n  IF .T.\n  x := 1\nRETURN 1\n", 2},
      {"FUNCTION F2()\n  x := (1 +\nRETURN 1\n", 2},
      {"FUNCTION F3()\n\n  ENDIF\n", 3},
      {"FUNCTION F4()\n  EXIT\n", 2},
      {"FUNCTION F5()\n  LOCAL a, a\n", 2},
      {"FUNCTION F6()\nFUNCTION F6()\n", 2},
      {"FUNCTION F7()\n  FOR i := 1\n  NEXT\n", 2},
      {"FUNCTION F8()\n  /* open\n", 0},
      {"#include \"x.ch\"\n", 1},
      {"FUNCTION F9()\n  DO CASE\n  x := 1\n  CASE .T.\n  ENDCASE\n", 2},
      {"FUNCTION F10()\n  BEGIN SEQUENCE\n  RECOVER USING 1\n  END\n", 3},
      {"FUNCTION F11( a, a )\n", 1},
      {"FUNCTION F12()\n  x := \"open\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    try {
      Module::compile(c.source, "bad");
      ADD_FAILURE() << "compiled";
    } catch (const ModuleError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      // rfind at 0 returning 0 means the message begins with the module name, upper-cased to
      // "BAD".
      EXPECT_EQ(std::string(e.what()).rfind("BAD", 0), 0u) << e.what();
    }
  }
}

// Endless recursion must end in the complexity error rather than a machine stack overflow. With no
// handler, the error escapes as ErrorThrow.
TEST(ModuleErrors, RunawayRecursionIsTooComplex) {
  registerEvalFunctions();
  Module::compile("FUNCTION ME_Deep( n )\nRETURN ME_Deep( n + 1 )\n", "deep")->activate();
  ErrorBlockScope noHandler{Item()};
  try {
    macro::eval("ME_Deep(1)");
    ADD_FAILURE() << "no error";
  } catch (const ErrorThrow& e) {
    EXPECT_EQ(e.error()->genCode, EG_COMPLEXITY);
  }
  // Depth 0 shows that every frame was popped while the error unwound.
  EXPECT_EQ(callStack().depth(), 0u);
}

}  // namespace
}  // namespace xb
