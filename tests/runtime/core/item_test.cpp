#include <gtest/gtest.h>

#include "runtime/core/error.h"
#include "runtime/core/item.h"
#include "runtime/core/memvar.h"
#include "runtime/core/callstack.h"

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

}  // namespace
}  // namespace xb
