/*
 * Exercises the array run-time functions by calling them by name through call, then judging the
 * results by their show text, by sameObject identity, and by the genCode and subCode that errorOf
 * catches. Most tests build a fresh array with arr and pass it with extra arguments. They then
 * inspect that same array, because these functions change it in place and usually return it. Code
 * blocks made with block let a test record what a function passes to them and change the array in
 * the middle of a call. The ASCAN test flips the global sets().exact and sets it back before it
 * ends.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/core/sets.h"
#include "native_calls.h"

namespace xb {
namespace {

using testing::arr;
using testing::block;
using testing::call;
using testing::errorOf;
using testing::show;

Item S(const char* s) { return Item::string(s); }
Item N(int64_t v) { return Item::integer(v); }

// Each row must be its own array, not one row shared twice. A size of zero gives an empty array. A
// negative or non-numeric size is refused with EG_BOUND, and so is a product as large as 100000 by
// 100000.
TEST(ArrayFunctions, ArrayBuildsDistinctRowsAndRefusesNegativeSizes) {
  Item a = call("ARRAY", {N(2), N(3)});
  EXPECT_EQ(show(a), "{{NIL, NIL, NIL}, {NIL, NIL, NIL}}");
  EXPECT_FALSE(a.elements()[0].sameObject(a.elements()[1]));
  EXPECT_EQ(show(call("ARRAY", {N(0)})), "{}");
  for (Item bad : {N(-1), S("3")}) {
    auto e = errorOf([&] { call("ARRAY", {bad}); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->genCode, EG_BOUND);
    EXPECT_EQ(e->subCode, 1131);
  }
  auto huge = errorOf([&] { call("ARRAY", {N(100000), N(100000)}); });
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->genCode, EG_BOUND);
}

// AADD answers the appended value, not the array, while ASIZE answers the array itself. Shrinking
// to 1 drops elements, growing to 3 pads with NIL, and a negative size such as -5 empties the
// array.
TEST(ArrayFunctions, AAddAndASizeChangeTheArrayInPlace) {
  Item a = arr({N(1), N(2), N(3)});
  EXPECT_EQ(show(call("AADD", {a, S("x")})), "\"x\"");
  EXPECT_EQ(show(a), "{1, 2, 3, \"x\"}");
  Item r = call("ASIZE", {a, N(1)});
  EXPECT_TRUE(r.sameObject(a));
  EXPECT_EQ(show(a), "{1}");
  call("ASIZE", {a, N(3)});
  EXPECT_EQ(show(a), "{1, NIL, NIL}");
  call("ASIZE", {a, N(-5)});
  EXPECT_EQ(show(a), "{}");
  auto e = errorOf([] { call("AADD", {S("not an array"), N(1)}); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->genCode, EG_ARG);
  EXPECT_EQ(e->subCode, 1123);
  // ASIZE with no size argument raises a different subcode from AADD on a non-array.
  e = errorOf([&] { call("ASIZE", {a}); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->subCode, 2023);
}

TEST(ArrayFunctions, DeleteAndInsertAtEdgePositions) {
  struct Case {
    const char* fn;
    std::vector<Item> extra;  // arguments after the array
    const char* expected;
  };
  // Starting from {1, 2, 3}, ADEL removes at a position and pads the end with NIL, and AINS shifts
  // right and drops the last element. Positions outside 1 to 3 leave the array as it was. The HB_
  // forms take a flag that, when true, shrinks or grows the array instead, so HB_AINS at 4 appends
  // but at 5 does nothing.
  const Case cases[] = {
      {"ADEL", {N(1)}, "{2, 3, NIL}"},
      {"ADEL", {N(3)}, "{1, 2, NIL}"},
      {"ADEL", {N(4)}, "{1, 2, 3}"},
      {"ADEL", {N(-1)}, "{1, 2, 3}"},
      {"ADEL", {}, "{2, 3, NIL}"},  // no position: the first
      {"AINS", {N(1)}, "{NIL, 1, 2}"},
      {"AINS", {N(3)}, "{1, 2, NIL}"},
      {"AINS", {N(4)}, "{1, 2, 3}"},
      {"HB_ADEL", {N(2), Item::logical(true)}, "{1, 3}"},
      {"HB_ADEL", {N(2), Item::logical(false)}, "{1, 3, NIL}"},
      {"HB_AINS", {N(4), S("x"), Item::logical(true)}, "{1, 2, 3, \"x\"}"},
      {"HB_AINS", {N(5), S("x"), Item::logical(true)}, "{1, 2, 3}"},
      {"HB_AINS", {N(2), S("x")}, "{1, \"x\", 2}"},
  };
  for (const Case& c : cases) {
    Item a = arr({N(1), N(2), N(3)});
    // The array always comes first, followed by each case's extra arguments.
    std::vector<Item> args{a};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    Item r = call(c.fn, args);
    EXPECT_TRUE(r.sameObject(a)) << c.fn;
    // Several cases share a function name, so the first extra argument is added to the failure
    // message.
    EXPECT_EQ(show(a), c.expected) << c.fn << " " << (c.extra.empty() ? "" : show(c.extra[0]));
  }
  // On an empty array, insert and delete at position 1 change nothing and raise nothing.
  Item empty = arr({});
  call("AINS", {empty, N(1)});
  call("ADEL", {empty, N(1)});
  EXPECT_EQ(show(empty), "{}");
}

TEST(ArrayFunctions, AScanComparesWithTheEqualsOperator) {
  Item a = arr({S("abc"), S("ab"), N(2), Item::number(2.0, 1), S("ab  "), Item::date(2451545)});
  struct Case {
    Item wanted;
    std::vector<Item> more;
    int64_t expected;
  };
  // Element 4 holds 2.0 with one decimal and the wanted 2.0 has two, so a hit at 4 shows that
  // decimals play no part in the comparison. N(2) without a start stops at 3, because the integer
  // 2 comes first.
  const Case cases[] = {
      {S("ab"), {}, 1},                // "abc" = "ab" under SET EXACT OFF
      {S(""), {}, 1},                  // everything = ""
      {S("abcd"), {}, 0},
      {S("ab"), {N(2)}, 2},            // from the second element
      {S("ab"), {N(3), N(2)}, 0},      // two elements from the third
      {N(2), {}, 3},
      {Item::number(2.0, 2), {N(4)}, 4},
      {S("2"), {}, 0},                 // kinds never mix
      {Item::date(2451545), {}, 6},
      {Item(), {}, 0},
  };
  for (const Case& c : cases) {
    std::vector<Item> args{a, c.wanted};
    args.insert(args.end(), c.more.begin(), c.more.end());
    EXPECT_EQ(call("ASCAN", args).asInt(), c.expected) << show(c.wanted);
  }
  // HB_ASCAN with lExact uses "==".
  EXPECT_EQ(call("HB_ASCAN", {a, S("ab"), Item(), Item(), Item::logical(true)}).asInt(), 2);
  // SET EXACT ON: trailing blanks do not count, prefixes do not match.
  sets().exact = true;
  // With exact on, the scan passes over "abc" and lands on "ab" at 2, while "abc " lands on "abc"
  // at 1.
  EXPECT_EQ(call("ASCAN", {a, S("ab")}).asInt(), 2);
  EXPECT_EQ(call("ASCAN", {a, S("abc ")}).asInt(), 1);
  // sets() is shared by every test, so exact goes back to off before this test ends.
  sets().exact = false;
}

TEST(ArrayFunctions, AScanWithABlockGetsElementAndPosition) {
  Item a = arr({N(5), N(7), N(9)});
  std::vector<int64_t> positions;
  // The block receives the element as p[0] and its 1-based position as p[1]. It answers true first
  // for 7 at position 2, so recording only positions 1 and 2 shows the scan stops at the first
  // true answer.
  Item b = block([&](std::span<const Item> p) {
    positions.push_back(p[1].asInt());
    return Item::logical(p[0].asInt() > 6);
  });
  EXPECT_EQ(call("ASCAN", {a, b}).asInt(), 2);
  EXPECT_EQ(positions, (std::vector<int64_t>{1, 2}));
  // A block that empties the array ends the scan.
  Item shrink = block([&](std::span<const Item>) {
    a.asArray()->items.clear();
    return Item::logical(false);
  });
  // The array is empty after the first call, so ASCAN answers 0 instead of going on to position 2.
  EXPECT_EQ(call("ASCAN", {a, shrink}).asInt(), 0);
}

TEST(ArrayFunctions, ASortOrdersMixedValuesByKindThenValue) {
  // The expected result groups values by kind in the order strings, logicals, dates, numbers, NIL,
  // and sorts by value within each kind. Strings compare byte by byte, so "B" comes before "a" and
  // the string of byte \xE9 comes after all the ASCII ones.
  Item a = arr({N(3), S("b"), Item::logical(true), Item(), Item::number(1.5, 1), S("B"), Item::date(2451545),
                S("ab"), Item::logical(false), N(-2), S("a"), Item::date(2451000), S("\xE9")});
  EXPECT_TRUE(call("ASORT", {a}).sameObject(a));
  EXPECT_EQ(show(a),
            "{\"B\", \"a\", \"ab\", \"b\", \"\xE9\", .F., .T., D2451000, D2451545, -2, 1.5, 3, NIL}");
}

TEST(ArrayFunctions, ASortSortsARangeAndKeepsEqualElementsInOrder) {
  Item a = arr({N(9), N(3), N(2), N(1), N(0)});
  // Start 2 and count 3 sort only positions 2 to 4, so 3, 2, 1 become 1, 2, 3 while 9 and 0 stay
  // in place.
  call("ASORT", {a, N(2), N(3)});
  EXPECT_EQ(show(a), "{9, 1, 2, 3, 0}");

  // Rows {key, original position}: sorting by key alone must keep the
  // positions of equal keys ascending.
  std::vector<Item> rows;
  // Eighteen keys from 1 to 3, each repeated many times, are paired in each row with their
  // original index.
  const int keys[] = {3, 1, 2, 1, 3, 2, 1, 3, 2, 1, 2, 3, 1, 1, 2, 3, 3, 1};
  for (int i = 0; i < static_cast<int>(std::size(keys)); ++i) rows.push_back(arr({N(keys[i]), N(i)}));
  Item table = Item::array(rows);
  // A NIL start and NIL count sort the whole table. The block is a strict less-than on the key
  // alone, so the order of ties is left to the sort itself.
  call("ASORT", {table, Item(), Item(), block([](std::span<const Item> p) {
                   return Item::logical(p[0].elements()[0].asInt() < p[1].elements()[0].asInt());
                 })});
  // Keys must never decrease, and within a run of equal keys the original indexes must increase,
  // which is what a stable sort gives.
  for (size_t i = 1; i < table.arrayLen(); ++i) {
    const Item& prev = table.elements()[i - 1];
    const Item& cur = table.elements()[i];
    ASSERT_LE(prev.elements()[0].asInt(), cur.elements()[0].asInt());
    if (prev.elements()[0].asInt() == cur.elements()[0].asInt()) {
      EXPECT_LT(prev.elements()[1].asInt(), cur.elements()[1].asInt());
    }
  }
}

TEST(ArrayFunctions, ASortSurvivesBlocksThatAreNoOrdering) {
  std::vector<Item> v;
  // 37 and 101 share no factor, so indexes 0 to 100 give each value from 0 to 100 once, and
  // indexes 101 to 199 repeat the first 99. For example, i = 3 gives 111 % 101 = 10.
  for (int i = 0; i < 200; ++i) v.push_back(N((i * 37) % 101));
  Item a = Item::array(v);
  unsigned seed = 1;
  // Random answers, and answers of "<=": the elements must all stay.
  Item random = block([&](std::span<const Item>) {
    // Unsigned arithmetic wraps, and bit 16 of the seed is the answer, so the same pair can get
    // different answers on different calls.
    seed = seed * 1103515245 + 12345;
    return Item::logical((seed >> 16) & 1);
  });
  Item lessEqual = block([](std::span<const Item> p) { return Item::logical(p[0].asInt() <= p[1].asInt()); });
  // Only the multiset of values is checked, by sorting both lists and comparing them. No element
  // may be lost or duplicated, whatever the block answers.
  for (const Item& b : {random, lessEqual}) {
    call("ASORT", {a, Item(), Item(), b});
    std::vector<int64_t> got, want;
    for (const Item& e : a.elements()) got.push_back(e.asInt());
    for (const Item& e : v) want.push_back(e.asInt());
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
  // A block that shrinks the array while it sorts.
  Item shrink = block([&](std::span<const Item> p) {
    a.asArray()->items.resize(3);
    return Item::logical(p[0].asInt() < p[1].asInt());
  });
  // Every comparison truncates the array to 3, so ASORT has to cope with the size changing under
  // it, and it ends with those 3 elements.
  call("ASORT", {a, Item(), Item(), shrink});
  EXPECT_EQ(a.arrayLen(), 3u);
}

TEST(ArrayFunctions, AClonesCopiesNestedArraysAndHashesKeepingTheirShape) {
  Item inner = arr({N(1)});
  Item h = Item::hash();
  h.asHash()->at(S("k")) = inner;
  Item a = arr({inner, inner, h, S("s")});
  a.asArray()->items.push_back(a);  // a cycle
  // ACLONE must remember which arrays it has already copied. Otherwise the self reference at index
  // 4 would recurse without end, and inner would be copied twice instead of once.
  Item c = call("ACLONE", {a});
  ASSERT_TRUE(c.isArray());
  EXPECT_FALSE(c.sameObject(a));
  EXPECT_FALSE(c.elements()[0].sameObject(inner));
  EXPECT_TRUE(c.elements()[0].sameObject(c.elements()[1]));  // shared stays shared
  EXPECT_FALSE(c.elements()[2].sameObject(h));
  // The hash is copied too, and its value under "k" is the same copy as element 0, not the
  // original inner.
  EXPECT_TRUE(c.elements()[2].asHash()->find(S("k"))->sameObject(c.elements()[0]));
  EXPECT_TRUE(c.elements()[4].sameObject(c));
  // Writing into the copy must leave the original inner untouched.
  c.elements()[0].elements()[0] = N(99);
  EXPECT_EQ(inner.elements()[0].asInt(), 1);
  // Reference counts cannot free cycles: break both.
  a.asArray()->items.pop_back();
  c.asArray()->items.pop_back();
  // A non-array argument gives NIL rather than an error.
  EXPECT_TRUE(call("ACLONE", {S("x")}).isNil());
}

TEST(ArrayFunctions, ACopyAFillAEvalATail) {
  Item src = arr({N(1), N(2), N(3), N(4)});
  Item dst = arr({S("a"), S("b"), S("c")});
  // Start 2, a NIL count and target position 2 copy 2 and 3 over "b" and "c". The value 4 has no
  // place left and is dropped.
  EXPECT_TRUE(call("ACOPY", {src, dst, N(2), Item(), N(2)}).sameObject(dst));
  EXPECT_EQ(show(dst), "{\"a\", 2, 3}");  // the target never grows

  Item f = arr({N(0), N(0), N(0), N(0)});
  // This call fills 2 elements from position 2. With no count the fill runs to the end, and a
  // start of 9, past the end, changes nothing.
  call("AFILL", {f, S("x"), N(2), N(2)});
  EXPECT_EQ(show(f), "{0, \"x\", \"x\", 0}");
  call("AFILL", {f, N(7), N(4)});
  EXPECT_EQ(show(f), "{0, \"x\", \"x\", 7}");
  call("AFILL", {f, N(1), N(9)});
  EXPECT_EQ(show(f), "{0, \"x\", \"x\", 7}");

  std::vector<std::string> seen;
  Item e = arr({S("p"), S("q"), S("r")});
  Item b = block([&](std::span<const Item> p) {
    seen.push_back(p[0].asString() + std::to_string(p[1].asInt()));
    // The block gets the element and its position. The first call shrinks the array to two, so
    // AEVAL visits q at 2 and stops, and r is never seen.
    if (p[1].asInt() == 1) e.asArray()->items.resize(2);  // shrinks while it runs
    return Item();
  });
  EXPECT_TRUE(call("AEVAL", {e, b}).sameObject(e));
  EXPECT_EQ(seen, (std::vector<std::string>{"p1", "q2"}));
  // A second argument that is not a block raises subcode 2017.
  auto err = errorOf([&] { call("AEVAL", {e, N(1)}); });
  ASSERT_TRUE(err);
  EXPECT_EQ(err->subCode, 2017);

  EXPECT_EQ(call("ATAIL", {src}).asInt(), 4);
  // ATAIL of an empty array is NIL.
  EXPECT_TRUE(call("ATAIL", {arr({})}).isNil());
}

}  // namespace
}  // namespace xb
