// The script-level functions, called through the function registry as
// expressions call them.
#include <gtest/gtest.h>

#include "hex.h"
#include "lang/lang.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"

namespace lang {
namespace {

using test::Bytes;
using test::Hex;
using xb::Item;

// Registers the lang functions once for the suite and calls each one by name through the global
// registry, the way an expression would.
class ScriptFunctions : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registerLang(); }

  // An unknown name fails the test and yields an empty Item. refs is padded with nullptr to the
  // length of args, so any argument without a reference is passed by value only.
  static Item call(std::string_view name, std::vector<Item> args, std::vector<Item*> refs = {}) {
    const xb::Function* f = xb::Registry::global().find(name);
    EXPECT_NE(f, nullptr) << name;
    if (!f) return Item();
    refs.resize(args.size(), nullptr);
    return xb::callFunction(*f, args, refs);
  }
  // Builds a string Item from hex bytes, so the analyser's single-byte text can be written out
  // byte by byte.
  static Item s(std::string_view hex) { return Item::string(Bytes(hex)); }
};

TEST_F(ScriptFunctions, StringResults) {
  struct Case {
    const char* name;
    std::vector<Item> args;
    const char* expected;
  } cases[] = {
      {"LETTERIZE", {Item::string("'\\Iab\\i,")}, "61 62"},
      {"ENGF", {Item::string("A b")}, "61 62"},
      {"RUSF", {Item::string("xop")}, "E5 AE E0"},
      {"DEACC", {s("B0 B1")}, "A0 B1"},
      {"PLUSTRANS", {s("AC B0")}, "AC A0 27"},
      {"PLENE", {s("AB AE A6 AA")}, "AB AE A6 A5 AA"},
      {"PLENO", {s("AB A1")}, "AB AE A1"},
      {"STEM", {xb::makeArray({s("A0 A1 A2"), s("A0 A1 A3"), s("A4")}), xb::num(3)}, "A0 A1"},
      {"PR_ACC", {s("A0")}, "B0"},
      {"PR_ACC", {s("B0")}, "B0"},
      {"SEC_ACC", {s("A0")}, "B1"},
      {"DEMACC", {s("A1 A5 A8 AB AE"), Item::string("3,2.5")}, "A1 B5 B7 AB BD"},
      {"ACCPROC", {s("8C A0 AC A0"), s("B1"), xb::num(3)}, "8C A0 B1 AC A0"},
      {"RUSF", {Item()}, ""},  // not a string: empty
  };
  // Every result must be a string, and its bytes are compared as hex. For example, DEACC turns B0
  // B1 into A0 B1, and RUSF of a non-string gives the empty string.
  for (auto& c : cases) {
    Item r = call(c.name, c.args);
    ASSERT_TRUE(r.isString()) << c.name;
    EXPECT_EQ(Hex(r.str()), c.expected) << c.name;
  }
}

TEST_F(ScriptFunctions, LogicalAndNumericResults) {
  EXPECT_TRUE(call("ISVOC", {s("E1 A0")}).asLogical());
  EXPECT_TRUE(call("YER", {s("A1 AE A9 E6")}).asLogical());
  EXPECT_TRUE(call("POLYVOC", {s("A0 A0")}).asLogical());
  EXPECT_EQ(call("FIRSTVOC", {s("E1 AB AE")}).asInt(), 3);
  EXPECT_TRUE(call("LASTACC", {s("E1 AB AE"), xb::num(3)}).asLogical());
  EXPECT_FALSE(call("FIRSTACC", {s("A0 E1 AB AE"), xb::num(4)}).asLogical());
}

TEST_F(ScriptFunctions, NormalizeWritesBackThroughTheReference) {
  Item word = s("AC B0 AC B0");
  // With word passed by reference, NORMALIZE writes its change back: AC B0 AC B0 becomes AC A0 AC
  // B0, and the call returns 2.
  Item r = call("NORMALIZE", {word}, {&word});
  EXPECT_EQ(r.asInt(), 2);
  EXPECT_EQ(Hex(word.str()), "AC A0 AC B0");
  // By value: the position only.
  Item byValue = s("B0");
  // Without a reference, the argument stays B0 and only the returned number, 1, is checked.
  EXPECT_EQ(call("NORMALIZE", {byValue}).asInt(), 1);
  EXPECT_EQ(Hex(byValue.str()), "B0");
}

TEST_F(ScriptFunctions, CheckaccMarksTheWordByReference) {
  Item word = s("8C A0 AC A0");
  Item forms = xb::makeArray({s("AC A0 AC A0 B1"), s("A1 A1")});
  // On a match, CHECKACC returns true and writes the marked word back through the reference,
  // appending B1. Against A1, the second call returns false.
  EXPECT_TRUE(call("CHECKACC", {word, s("AC A0 AC A0"), forms}, {&word}).asLogical());
  EXPECT_EQ(Hex(word.str()), "8C A0 AC A0 B1");
  EXPECT_FALSE(call("CHECKACC", {word, s("A1"), forms}, {&word}).asLogical());
}

TEST_F(ScriptFunctions, RusdeclarCreatesTheAnalysersPublics) {
  // RUSDECLAR, called with no arguments, must leave REFL, REFLEX, DICT and R_STR as public
  // variables, with REFLEX and DICT set to false.
  call("RUSDECLAR", {});
  for (const char* name : {"REFL", "REFLEX", "DICT", "R_STR"}) {
    EXPECT_TRUE(xb::memvar::exists(name)) << name;
    EXPECT_TRUE(xb::memvar::isPublic(name)) << name;
  }
  EXPECT_FALSE(xb::memvar::get("REFLEX").asLogical());
  EXPECT_FALSE(xb::memvar::get("DICT").asLogical());
}

}  // namespace
}  // namespace lang
