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

// What an item of each kind must still be after it is copied, assigned,
// moved or swapped over an item of another kind.
struct KindCase {
  const char* name;
  Item value;
  char letter;
};

void expectSame(const Item& got, const Item& want, const char* name) {
  SCOPED_TRACE(name);
  EXPECT_EQ(got.typeLetter(), want.typeLetter());
  EXPECT_EQ(got.isInteger(), want.isInteger());
  EXPECT_EQ(got.width(), want.width());
  EXPECT_EQ(got.decimals(), want.decimals());
  EXPECT_EQ(got.asLogical(), want.asLogical());
  EXPECT_EQ(got.asDouble(), want.asDouble());
  EXPECT_EQ(got.asInt(), want.asInt());
  EXPECT_EQ(got.asDate(), want.asDate());
  EXPECT_EQ(got.asString(), want.asString());
  EXPECT_EQ(got.asArray(), want.asArray());
}

TEST(Item, CopiesAssignmentsAndMovesKeepEveryKindWhole) {
  Item wide = Item::integer(7, 3);
  wide.setWidth(14, 0);
  const KindCase cases[] = {
      {"nil", Item(), 'U'},
      {"true", Item::logical(true), 'L'},
      {"false", Item::logical(false), 'L'},
      {"integer", Item::integer(-12345678901LL), 'N'},
      {"integer of a set width", wide, 'N'},
      {"double", Item::number(-2.75, 17, 4), 'N'},
      {"date", Item::date(2460000), 'D'},
      {"string", Item::string("abc"), 'C'},
      {"array", Item::array(3), 'A'},
  };
  for (const KindCase& c : cases) {
    EXPECT_EQ(c.value.typeLetter(), c.letter) << c.name;
    Item copy(c.value);
    expectSame(copy, c.value, c.name);
    Item assigned = Item::string("other");
    assigned = c.value;
    expectSame(assigned, c.value, c.name);
    Item moved = Item::array(1);
    moved = std::move(copy);
    expectSame(moved, c.value, c.name);
    EXPECT_TRUE(copy.isNil()) << c.name;
    Item constructed(std::move(moved));
    expectSame(constructed, c.value, c.name);
    Item& self = constructed;
    constructed = self;
    constructed = std::move(self);
    expectSame(constructed, c.value, c.name);
    Item other = Item::number(1.5, 1);
    other.swap(constructed);
    expectSame(other, c.value, c.name);
    EXPECT_EQ(constructed.decimals(), 1) << c.name;
  }
  // A string shared by copies is still alive once the original is gone.
  Item keep;
  {
    Item s = Item::string("shared");
    keep = s;
  }
  EXPECT_EQ(keep.asString(), "shared");
}

TEST(Item, AssignmentTakesTheValueBeforeLettingGoOfTheOld) {
  // The only holder of an array takes one of the array's own elements:
  // the element must be read before the array is released.
  Item holder = Item::array(std::vector<Item>{Item::string("inside")});
  holder = holder.elements()[0];
  EXPECT_EQ(holder.asString(), "inside");
  Item mover = Item::array(std::vector<Item>{Item::string("moved")});
  mover = std::move(mover.elements()[0]);
  EXPECT_EQ(mover.asString(), "moved");
}

TEST(Item, SettingTheWidthKeepsTheKind) {
  Item i = Item::integer(42);
  i.setWidth(5, 0);
  EXPECT_TRUE(i.isInteger());
  EXPECT_EQ(i.asInt(), 42);
  Item d = Item::number(2.5, 1);
  d.setWidth(8, 3);
  EXPECT_FALSE(d.isInteger());
  EXPECT_EQ(d.asDouble(), 2.5);
  EXPECT_EQ(d.width(), 8);
  EXPECT_EQ(d.decimals(), 3);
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
