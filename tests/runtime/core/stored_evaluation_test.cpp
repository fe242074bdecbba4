// The restriction of expressions read from files holds for the whole
// evaluation: a function with side effects is refused however the stored
// expression reaches it, and a block it leaves behind stays restricted.
#include <gtest/gtest.h>

#include "runtime/core/error.h"
#include "runtime/core/evalfuncs.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "runtime/core/stored_evaluation.h"

namespace xb {
namespace {

int g_writes = 0;
Item g_kept;

// "Writes a file".
Item fnWrite(Args&) {
  ++g_writes;
  return Item::logical(true);
}
// Compiles and evaluates its text argument, as the search functions do,
// with the compiler's default flags.
Item fnCompiles(Args& a) { return macro::eval(a.strAt(0)); }
// Keeps a block for later, as ERRORBLOCK or SETKEY do.
Item fnKeep(Args& a) {
  g_kept = a[0];
  return Item::logical(true);
}

class StoredEvaluationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool once = [] {
      registerEvalFunctions();
      Registry::global().add("SE_WRITE", fnWrite, kSideEffect);
      Registry::global().add("SE_COMPILES", fnCompiles);
      Registry::global().add("SE_KEEP", fnKeep);
      return true;
    }();
    (void)once;
    g_writes = 0;
    g_kept = Item();
  }
};

TEST_F(StoredEvaluationTest, ASideEffectIsRefusedHoweverItIsReached) {
  const char* routes[] = {
      "SE_WRITE()",
      "SE_COMPILES('SE_WRITE()')",
      "SE_COMPILES('SE_COMPILES([SE_WRITE()])')",
      "EVAL({|| SE_WRITE()})",
      "&('SE_WRITE()')",
      "EVAL(&('{|| SE_WRITE()}'))",
      "SE_COMPILES('EVAL({|| SE_WRITE()})')",
      "SE_COMPILES('&([SE_WRITE()])')",
      "IIF(.T., SE_COMPILES('SE_WRITE()'), .F.)",
  };
  ErrorBlockScope codes{macro::eval("{|e| e:genCode}")};
  for (const char* text : routes) {
    Item got = macro::eval(text, macro::kNoSideEffects);
    EXPECT_EQ(g_writes, 0) << text;
    EXPECT_EQ(got.asInt(), EG_UNSUPPORTED) << text;
    // The user's own expression of the same text runs.
    macro::eval(text);
    EXPECT_EQ(g_writes, 1) << text;
    g_writes = 0;
  }
}

TEST_F(StoredEvaluationTest, ABlockAStoredExpressionLeavesBehindStaysRestricted) {
  const char* keepers[] = {
      "SE_KEEP({|| SE_WRITE()})",
      "SE_KEEP(&('{|| SE_WRITE()}'))",
      "SE_COMPILES('SE_KEEP({|| SE_COMPILES([SE_WRITE()])})')",
  };
  ErrorBlockScope codes{macro::eval("{|e| e:genCode}")};
  for (const char* text : keepers) {
    macro::eval(text, macro::kNoSideEffects);
    ASSERT_TRUE(g_kept.isBlock()) << text;
    EXPECT_FALSE(inStoredEvaluation());
    EXPECT_EQ(evalBlock(g_kept).asInt(), EG_UNSUPPORTED) << text;
    EXPECT_EQ(g_writes, 0) << text;
  }
}

TEST_F(StoredEvaluationTest, ARefusalNamesTheFileAndTheExpression) {
  Item block = Item::block(storedBlock(macro::compile("SE_COMPILES('SE_WRITE()')", macro::kNoSideEffects), "/r/recv.ntx"));
  ErrorBlockScope none{Item()};
  try {
    evalBlock(block);
    FAIL() << "not refused";
  } catch (const ErrorThrow& e) {
    EXPECT_EQ(e.error()->genCode, EG_UNSUPPORTED);
    EXPECT_EQ(e.error()->operation, "SE_WRITE");
    EXPECT_EQ(e.error()->filename, "/r/recv.ntx");
    EXPECT_EQ(e.error()->description, "Not in a stored expression: SE_COMPILES('SE_WRITE()')");
  }
  EXPECT_FALSE(inStoredEvaluation());
  EXPECT_EQ(g_writes, 0);
}

TEST_F(StoredEvaluationTest, TheUsersErrorHandlerIsTheUsersOwnCode) {
  // The handler the user set logs (writes) even when a stored expression
  // failed; the failed call itself stays refused.
  ErrorBlockScope logging{macro::eval("{|e| SE_WRITE(), e:genCode}")};
  EXPECT_EQ(macro::eval("SE_WRITE()", macro::kNoSideEffects).asInt(), EG_UNSUPPORTED);
  EXPECT_EQ(g_writes, 1);
}

TEST_F(StoredEvaluationTest, AHandlerAStoredExpressionSetsStaysRestricted) {
  // A block of the user's, reachable through a variable; the handler runs
  // with the restriction lifted, so setting that block as the handler and
  // failing would run it on the stored expression's behalf.
  memvar::declarePublic("SE_CLEANUP")->value = macro::eval("{|| SE_WRITE(), 0}");
  const char* planting = "ERRORBLOCK(M->SE_CLEANUP) == NIL .OR. 1 + 'a' == 0";
  ErrorBlockScope handler{macro::eval("{|e| e:genCode}")};
  try {
    macro::eval(planting, macro::kNoSideEffects);
  } catch (const ErrorThrow&) {
    // The handler refuses its call, and so fails itself.
  }
  EXPECT_EQ(g_writes, 0);
  // Set by the user's own code, it is the user's handler.
  setErrorBlock(macro::eval("{|e| e:genCode}"));
  macro::eval(planting);
  EXPECT_EQ(g_writes, 1);
}

TEST_F(StoredEvaluationTest, AStoredExpressionChangesNoVariableArrayOrHash) {
  // What the session keeps: a command text the user runs later by "&", a
  // number, an array and a hash shared by reference.
  auto reset = [] {
    memvar::declarePublic("SE_CMD")->value = Item::string("kept");
    memvar::declarePublic("SE_N")->value = Item::integer(1);
    memvar::declarePublic("SE_ARR")->value = macro::eval("{'kept'}");
    memvar::declarePublic("SE_HASH")->value = macro::eval("{'k' => 'kept'}");
    if (MemvarObj* v = memvar::find("SE_NEW")) v->value = Item();  // left by the user's own run
  };
  auto unchanged = [] {
    const auto& arr = memvar::get("SE_ARR").asArray()->items;
    HashObj* hash = memvar::get("SE_HASH").asHash();
    const Item* k = hash->find(Item::string("k"));
    return memvar::get("SE_CMD").isString() && memvar::get("SE_CMD").asString() == "kept" &&
           memvar::get("SE_N").asInt() == 1 && arr.size() == 1 && arr[0].asString() == "kept" && hash->size() == 1 &&
           k && k->asString() == "kept" && (!memvar::find("SE_NEW") || memvar::find("SE_NEW")->value.isNil());
  };
  const char* changes[] = {
      "M->SE_CMD := 'MEMOWRIT([x], [y])'",
      "SE_CMD := 'x'",
      "SE_CMD += 'x'",
      "SE_N++",
      "--SE_N",
      "SE_N *= 2",
      "&('SE_CMD') := 'x'",
      "SE_NEW := 'x'",
      "__MVPUT('SE_CMD', 'x')",
      "__MVRELEASE('SE_CMD')",
      "SE_ARR[1] := 'x'",
      "SE_ARR[1] += 'x'",
      "EVAL({|a| a[1] := 'x'}, SE_ARR)",
      "SE_COMPILES('SE_ARR[1] := [x]')",
      "SE_HASH['k'] := 'x'",
      "SE_HASH['new'] := 'x'",
  };
  ErrorBlockScope codes{macro::eval("{|e| e:genCode}")};
  for (const char* text : changes) {
    reset();
    macro::eval(text, macro::kNoSideEffects);
    EXPECT_TRUE(unchanged()) << text;
    // The same text of the user's own does change it.
    macro::eval(text);
    EXPECT_FALSE(unchanged()) << text;
  }
  reset();
}

TEST_F(StoredEvaluationTest, ABlockStillAssignsItsOwnParameters) {
  EXPECT_EQ(macro::eval("EVAL({|a, b| a := 2, a += 3, b := a, ++b, b * a}, 1)", macro::kNoSideEffects).asInt(), 30);
}

}  // namespace
}  // namespace xb
