#include <gtest/gtest.h>

#include "runtime/core/error.h"
#include "runtime/core/item.h"
#include "runtime/core/memvar.h"
#include "runtime/core/callstack.h"
#include "runtime/core/registry.h"

namespace xb {
namespace {

TEST(Item, SharesArraysByReference) {
  Item a = Item::array(2);
  Item b = a;
  b.elements()[0] = Item::string("x");
  EXPECT_EQ(a.elements()[0].asString(), "x");
  EXPECT_TRUE(a.sameObject(b));
}

TEST(Item, HashKeepsInsertionOrderAndNumericKeysByValue) {
  Item h = Item::hash();
  h.asHash()->at(Item::string("b")) = Item::integer(1);
  h.asHash()->at(Item::string("a")) = Item::integer(2);
  h.asHash()->at(Item::integer(1)) = Item::integer(3);
  EXPECT_EQ(h.asHash()->keyAt(0).asString(), "b");
  ASSERT_NE(h.asHash()->find(Item::number(1.0, 1)), nullptr);
  EXPECT_EQ(h.asHash()->find(Item::number(1.0, 1))->asInt(), 3);
  EXPECT_TRUE(h.asHash()->erase(Item::string("b")));
  EXPECT_EQ(h.asHash()->keyAt(0).asString(), "a");
  EXPECT_EQ(h.asHash()->find(Item::integer(1))->asInt(), 3);
}

TEST(Item, NumbersTruncateTowardZero) {
  EXPECT_EQ(Item::number(-2.7, 1).asInt(), -2);
  EXPECT_EQ(Item::integer(5).width(), 10);
  EXPECT_EQ(Item::integer(12345678901LL).width(), 12);  // one wider than its digits
  EXPECT_EQ(Item::integer(-12345678901LL).width(), 20);
  EXPECT_EQ(Item::number(1.5, 1).width(), 12);          // 10 places, the point, a decimal
}

TEST(Memvar, PrivateHidesPublicUntilFrameReturns) {
  memvar::declarePublic("pv")->value = Item::integer(1);
  {
    CallScope f("TEST");
    memvar::declarePrivate("PV")->value = Item::integer(2);
    EXPECT_EQ(memvar::get("pv").asInt(), 2);
  }
  EXPECT_EQ(memvar::get("PV").asInt(), 1);
}

TEST(Error, UnhandledErrorEscapesAsErrorThrow) {
  setErrorBlock(Item());
  try {
    errorRT(EG_ZERODIV, 1340, "/");
    FAIL();
  } catch (const ErrorThrow& e) {
    EXPECT_EQ(e.error()->description, "Zero divisor");
    EXPECT_EQ(e.error()->genCode, 5);
  }
}

// A function that cannot get the memory it asks for raises the dialect's
// memory error; the process goes on.
TEST(Error, AFailedAllocationIsTheMemoryError) {
  static const FuncDef kGreedy[] = {{"GREEDY_ALLOCATION", [](Args&) -> Item { throw std::bad_alloc(); }}};
  Registry::global().add(kGreedy);
  setErrorBlock(Item());
  try {
    callByName("GREEDY_ALLOCATION", {});
    FAIL();
  } catch (const ErrorThrow& e) {
    EXPECT_EQ(e.error()->genCode, EG_MEM);
    EXPECT_EQ(e.error()->operation, "GREEDY_ALLOCATION");
  }
}

// A nested chain far deeper than the machine stack could recurse is
// released level by level.
TEST(Item, DeeplyNestedArraysAndHashesAreReleased) {
  for (bool hash : {false, true}) {
    Item root = hash ? Item::hash() : Item::array();
    Item at = root;
    for (int i = 0; i < 300000; ++i) {
      Item next = hash ? Item::hash() : Item::array();
      if (hash)
        at.asHash()->at(Item::string("k")) = next;
      else
        at.asArray()->items.push_back(next);
      at = next;
    }
    at = Item();
    root = Item();  // no stack overflow
  }
}

}  // namespace
}  // namespace xb
