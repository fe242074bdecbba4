// Text the macro compiler must refuse cleanly: every case raises the
// dialect's syntax error (never a crash), TYPE() calls it "UE", and
// runaway recursion at run time ends in "Operation too complex".
#include <gtest/gtest.h>

#include <string>

#include "runtime/core/error.h"
#include "runtime/core/evalfuncs.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"

namespace xb {
namespace {

std::string repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// The error compile() raises for text, with no handler installed; a null
// error when it compiled.
Ref<ErrorObj> compileError(const std::string& text) {
  ErrorBlockScope noHandler{Item()};
  try {
    macro::compile(text);
  } catch (const ErrorThrow& e) {
    return e.error();
  }
  return {};
}

TEST(CompileErrors, PathologicalTextRaisesTheSyntaxError) {
  const std::string cases[] = {
      "",
      "   ",
      "1 +",
      "1 +* 2",
      "x :=",
      ":= 1",
      "1 := 2",
      "f(1) := 2",
      "a b",
      "1.2.3",
      "(1",
      "1)",
      "{1, 2",
      "{|a| a",
      "{|a",
      "{|a a| 1}",
      "{|a, a| 1}",
      "{1 => 2, 3}",
      "a[1",
      "a->",
      "&",
      "&1",
      "\"abc",
      "'abc",
      "[abc",
      "0d20241301",
      "0x",
      "{^ 2024/13/01}",
      "{^ 2024",
      "12abc",
      "\x01",
      "x @ y",
      "f(@1)",
      repeat("(", 5000) + "1" + repeat(")", 5000),
      repeat("(", 300) + "1" + repeat(")", 300),
      "x" + repeat("+1", 5000),
      repeat("-", 5000) + "1",
      repeat("!", 5000) + ".T.",
      repeat("{", 3000) + repeat("}", 3000),
      "a" + repeat("[1]", 5000),
      repeat("f(", 3000) + repeat(")", 3000),
      repeat("{|| ", 3000) + "1" + repeat("}", 3000),
      "x" + repeat(" := x", 5000),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 60));
    Ref<ErrorObj> e = compileError(text);
    ASSERT_TRUE(e) << "compiled";
    EXPECT_EQ(e->genCode, EG_SYNTAX);
    EXPECT_EQ(e->description, "Syntax error");
    // The text (its start, for huge ones) is in the detail.
    EXPECT_NE(e->detail.find(text.substr(0, 20)), std::string::npos) << e->detail;
    EXPECT_LT(e->detail.size(), 400u);
    EXPECT_EQ(macro::type(text), "UE");
  }
}

TEST(CompileErrors, LargeButReasonableTextCompiles) {
  const std::string cases[] = {
      "LEN(\"" + std::string(1 << 20, 'x') + "\")",
      "1" + repeat("+1", 1500),
      repeat("(", 200) + "1" + repeat(")", 200),
      "{" + repeat("1,", 20000) + "1}",
  };
  for (const std::string& text : cases) EXPECT_FALSE(compileError(text)) << text.substr(0, 60);
}

TEST(CompileErrors, HandlerMaySubstituteForTheExpression) {
  registerEvalFunctions();
  ErrorBlockScope handler{macro::eval("{|e| 99}")};
  EXPECT_EQ(macro::eval("1 +").asInt(), 99);
  EXPECT_EQ(macro::eval("&(\"(\")").asInt(), 99);
}

TEST(CompileErrors, RunawayRecursionIsTooComplex) {
  registerEvalFunctions();
  struct Case {
    const char* setup;
    const char* run;
  } cases[] = {
      {"x := \"&x\"", "&x"},
      {"rb := {|| EVAL(rb)}", "EVAL(rb)"},
      {"rm := {|| &(\"EVAL(rm)\")}", "EVAL(rm)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run);
    macro::eval(c.setup);
    ErrorBlockScope noHandler{Item()};
    try {
      macro::eval(c.run);
      ADD_FAILURE() << "no error";
    } catch (const ErrorThrow& e) {
      EXPECT_EQ(e.error()->genCode, EG_COMPLEXITY);
    }
  }
}

}  // namespace
}  // namespace xb
