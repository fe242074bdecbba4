// How compiled expressions find names: fields of the current work area
// before memory variables, aliases, assignment to unknown names, and the
// side-effect restriction of stored expressions.
#include <gtest/gtest.h>

#include <map>

#include "runtime/core/callstack.h"
#include "runtime/core/error.h"
#include "runtime/core/evalfuncs.h"
#include "runtime/core/fields.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"

namespace xb {
namespace {

// Two work areas: 1 "PEOPLE" with NAME and AGE, 2 "PLACES" with NAME.
class FakeAreas : public FieldResolver {
 public:
  int currentArea() override { return current; }
  int selectArea(int area) override { return std::exchange(current, area); }
  int areaOfAlias(std::string_view alias) override {
    std::string a = upperAscii(alias);
    if (a == "PEOPLE" || a == "1") return 1;
    if (a == "PLACES" || a == "2") return 2;
    return 0;
  }
  int fieldPos(int area, std::string_view name) override {
    ++lookups;
    auto it = fields.find({area, std::string(name)});
    return it == fields.end() ? 0 : it->second;
  }
  Item getField(int area, int pos) override { return values[{area, pos}]; }
  void putField(int area, int pos, const Item& v) override { values[{area, pos}] = v; }
  uint64_t layoutGeneration() override { return generation; }

  int current = 1;
  uint64_t generation = 1;
  int lookups = 0;
  std::map<std::pair<int, std::string>, int> fields{{{1, "NAME"}, 1}, {{1, "AGE"}, 2}, {{2, "NAME"}, 1}};
  std::map<std::pair<int, int>, Item> values{{{1, 1}, Item::string("Ann")}, {{1, 2}, Item::integer(41)},
                                             {{2, 1}, Item::string("Oslo")}};
};

class Names : public ::testing::Test {
 protected:
  void SetUp() override {
    registerEvalFunctions();
    setFieldResolver(&areas);
  }
  void TearDown() override { setFieldResolver(nullptr); }
  FakeAreas areas;
};

TEST_F(Names, FieldsComeBeforeMemoryVariables) {
  memvar::put("NAME", Item::string("variable"));
  EXPECT_EQ(macro::eval("name").asString(), "Ann");
  EXPECT_EQ(macro::eval("M->name").asString(), "variable");
  EXPECT_EQ(macro::eval("MEMVAR->name").asString(), "variable");
  areas.current = 0;  // no area selected: the variable
  EXPECT_EQ(macro::eval("name").asString(), "variable");
}

TEST_F(Names, AliasedFieldsAndExpressions) {
  EXPECT_EQ(macro::eval("places->name").asString(), "Oslo");
  EXPECT_EQ(macro::eval("FIELD->age").asInt(), 41);
  EXPECT_EQ(macro::eval("(2)->name").asString(), "Oslo");
  EXPECT_EQ(macro::eval("places->(name + \"!\")").asString(), "Oslo!");
  EXPECT_EQ(macro::eval("(\"PLACES\")->(name)").asString(), "Oslo");
  macro::eval("al := \"places\"");
  EXPECT_EQ(macro::eval("&al->name").asString(), "Oslo");
  EXPECT_EQ(areas.current, 1);  // the alias expression restored the area
}

TEST_F(Names, AssignmentToFieldsAndUnknownNames) {
  macro::eval("age := age + 1");
  EXPECT_EQ(areas.values[std::pair(1, 2)].asInt(), 42);
  macro::eval("places->name := \"Bergen\"");
  EXPECT_EQ(areas.values[std::pair(2, 1)].asString(), "Bergen");
  macro::eval("age++");
  EXPECT_EQ(areas.values[std::pair(1, 2)].asInt(), 43);
  macro::eval("brandnew := 5");  // no such field: a private
  EXPECT_EQ(memvar::get("BRANDNEW").asInt(), 5);
}

TEST_F(Names, UnknownAliasAndFieldRaiseErrors) {
  ErrorBlockScope handler{macro::eval("{|e| e:genCode}")};
  EXPECT_EQ(macro::eval("nowhere->name").asInt(), EG_NOALIAS);
  EXPECT_EQ(macro::eval("people->nofield").asInt(), EG_NOVAR);
  EXPECT_EQ(macro::eval("surely_undefined_name").asInt(), EG_NOVAR);
}

TEST_F(Names, FieldPositionsAreCachedUntilTheLayoutChanges) {
  Ref<BlockObj> b = macro::compile("age * 2");
  b->call({});
  int before = areas.lookups;
  for (int i = 0; i < 100; ++i) EXPECT_EQ(b->call({}).asInt(), 82);
  EXPECT_EQ(areas.lookups, before);
  // Another table opened in area 1: AGE moved.
  areas.fields[{1, "AGE"}] = 3;
  areas.values[std::pair(1, 3)] = Item::integer(7);
  ++areas.generation;
  EXPECT_EQ(b->call({}).asInt(), 14);
  // A resolver that does not track its layout is asked every time.
  areas.generation = 0;
  before = areas.lookups;
  b->call({});
  b->call({});
  EXPECT_EQ(areas.lookups, before + 2);
}

// A function that "writes a file" for the side-effect tests.
int g_writes = 0;
Item fakeWrite(Args&) {
  ++g_writes;
  return Item::logical(true);
}

TEST_F(Names, StoredExpressionsRefuseSideEffects) {
  Registry::global().add("NT_WRITE", fakeWrite, kSideEffect);
  g_writes = 0;
  ErrorBlockScope handler{macro::eval("{|e| e:genCode}")};
  EXPECT_EQ(macro::eval("NT_WRITE()", macro::kNoSideEffects).asInt(), EG_UNSUPPORTED);
  EXPECT_EQ(macro::eval("IIF(EMPTY(0), NT_WRITE(), .F.)", macro::kNoSideEffects).asInt(), EG_UNSUPPORTED);
  // A macro inside a stored expression is stored too.
  macro::eval("wm := \"NT_WRITE()\"");
  EXPECT_EQ(macro::eval("&wm", macro::kNoSideEffects).asInt(), EG_UNSUPPORTED);
  EXPECT_EQ(g_writes, 0);
  EXPECT_EQ(macro::type("NT_WRITE()"), "UI");
  EXPECT_EQ(g_writes, 0);
  EXPECT_TRUE(macro::eval("NT_WRITE()").asLogical());
  EXPECT_EQ(g_writes, 1);
}

TEST_F(Names, MacroAssignmentMakesAPrivateOfTheCaller) {
  // A private made inside a function written in C++ (here __MVPRIVATE and
  // a macro evaluated by EVAL) belongs to the function that called it.
  {
    CallScope caller("CALLER");
    macro::eval("__MVPRIVATE(\"mp1\")");
    macro::eval("EVAL({|| &(\"mp2 := 1\")})");
    EXPECT_TRUE(memvar::exists("MP1"));
    EXPECT_TRUE(memvar::exists("MP2"));
  }
  EXPECT_FALSE(memvar::exists("MP1"));
  EXPECT_FALSE(memvar::exists("MP2"));
}

}  // namespace
}  // namespace xb
