/*
 * Tests the hash functions by calling them as natives through the testing helpers: `call` runs a
 * function by name on argument items, `callWithRefs` passes chosen arguments by reference,
 * `errorOf` yields the error a call raises or an empty result, and `show` renders a value as a
 * literal. Each test builds its own hash, so no state passes between tests. Within a test the
 * steps run in order and change the same hash, so later expectations depend on earlier ones, such
 * as a key deleted or a default set a few lines above.
 */
#include <gtest/gtest.h>

#include "native_calls.h"

namespace xb {
namespace {

using testing::arr;
using testing::block;
using testing::call;
using testing::callWithRefs;
using testing::errorOf;
using testing::show;

// Short builders for string and integer argument items.
Item S(const char* s) { return Item::string(s); }
Item N(int64_t v) { return Item::integer(v); }

// {"one" => 1, "two" => 2, 3 => "three"}
Item sample() { return call("HB_HASH", {S("one"), N(1), S("two"), N(2), N(3), S("three")}); }

TEST(HashFunctions, GetSetDeleteAndTheMissingKey) {
  Item h = sample();
  EXPECT_EQ(call("HB_HGET", {h, S("two")}).asInt(), 2);
  // Key 3 was stored as an integer; a number 3.0 with one decimal finds it, so numeric keys
  // compare by value and not by kind.
  EXPECT_EQ(call("HB_HGET", {h, Item::number(3.0, 1)}).asString(), "three");  // 3 and 3.0 are one key
  auto e = errorOf([&] { call("HB_HGET", {h, S("ONE")}); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->genCode, EG_BOUND);
  EXPECT_EQ(e->subCode, 1132);
  EXPECT_EQ(call("HB_HGETDEF", {h, S("none"), S("dflt")}).asString(), "dflt");

  // HB_HSET returns the very hash it changed, so the new pair is visible through `h`.
  EXPECT_TRUE(call("HB_HSET", {h, S("four"), N(4)}).sameObject(h));
  call("HB_HDEL", {h, S("one")});
  // Deleting a key that is not there is expected to leave the keys as they were, which the next
  // line checks.
  call("HB_HDEL", {h, S("absent")});
  // After "one" is deleted and "four" added, the keys keep insertion order with the new key last.
  EXPECT_EQ(show(call("HB_HKEYS", {h})), "{\"two\", 3, \"four\"}");
  EXPECT_EQ(show(call("HB_HVALUES", {h})), "{2, \"three\", 4}");

  // A default value answers a read of a missing key only once reads add
  // keys (HB_HAUTOADD mode 1 or 3); the key is added then.
  EXPECT_TRUE(call("HB_HDEFAULT", {h, N(0)}).isNil());
  // A default is set but reads do not add keys yet, so the read still fails and the error names
  // array access.
  e = errorOf([&] { call("HB_HGET", {h, S("missing")}); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->operation, "array access");
  // HB_HAUTOADD returns the previous mode, 2; switching it on makes the next read return the
  // default 0 and store "missing" as a key.
  EXPECT_EQ(call("HB_HAUTOADD", {h, Item::logical(true)}).asInt(), 2);  // a new hash adds on assignment
  EXPECT_EQ(call("HB_HGET", {h, S("missing")}).asInt(), 0);
  EXPECT_NE(h.asHash()->find(S("missing")), nullptr);
  // HB_HDEFAULT returns the default it replaces, the 0 set above.
  EXPECT_EQ(call("HB_HDEFAULT", {h, Item()}).asInt(), 0);

  e = errorOf([&] { call("HB_HSET", {h, arr({}), N(1)}); });  // arrays are no keys
  ASSERT_TRUE(e);
  EXPECT_EQ(e->genCode, EG_ARG);
  e = errorOf([] { call("HB_HGET", {S("not a hash"), S("k")}); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->genCode, EG_ARG);
}

TEST(HashFunctions, PositionsFollowInsertionOrder) {
  Item h = sample();
  EXPECT_EQ(call("HB_HPOS", {h, S("two")}).asInt(), 2);
  EXPECT_EQ(call("HB_HPOS", {h, S("zz")}).asInt(), 0);
  Item pos;
  // Only the third argument goes by reference (the nullptr entries pass the first two by value);
  // `pos` receives the 1-based position of key 3, the third pair.
  EXPECT_TRUE(callWithRefs("HB_HHASKEY", {h, N(3), Item()}, {nullptr, nullptr, &pos}).asLogical());
  EXPECT_EQ(pos.asInt(), 3);
  EXPECT_EQ(call("HB_HKEYAT", {h, N(1)}).asString(), "one");
  EXPECT_EQ(show(call("HB_HPAIRAT", {h, N(3)})), "{3, \"three\"}");
  // With a third argument HB_HVALUEAT replaces the value at position 2 and returns it, and HB_HGET
  // then sees the new value.
  EXPECT_EQ(call("HB_HVALUEAT", {h, N(2), S("deux")}).asString(), "deux");
  EXPECT_EQ(call("HB_HGET", {h, S("two")}).asString(), "deux");
  call("HB_HDELAT", {h, N(1)});
  EXPECT_EQ(show(call("HB_HKEYS", {h})), "{\"two\", 3}");
  // After HB_HDELAT removes position 1 two pairs remain, so 0, 3 and -1 all fall outside 1..2.
  for (int64_t bad : {0, 3, -1}) {
    auto e = errorOf([&] { call("HB_HKEYAT", {h, N(bad)}); });
    ASSERT_TRUE(e) << bad;
    EXPECT_EQ(e->genCode, EG_BOUND);
  }
  EXPECT_TRUE(call("HB_HCLEAR", {h}).sameObject(h));
  EXPECT_EQ(h.asHash()->size(), 0u);
}

TEST(HashFunctions, CaseMatchOffReKeysExistingPairs) {
  Item h = call("HB_HASH", {S("Abc"), N(1), S("x"), N(2)});
  // Returns the previous setting, true; with matching off the existing keys "Abc" and "x" are
  // found by any case.
  EXPECT_TRUE(call("HB_HCASEMATCH", {h, Item::logical(false)}).asLogical());
  EXPECT_EQ(call("HB_HGET", {h, S("ABC")}).asInt(), 1);
  EXPECT_EQ(call("HB_HGET", {h, S("X")}).asInt(), 2);
  // With no flag HB_HCASEMATCH only reports the current setting.
  EXPECT_FALSE(call("HB_HCASEMATCH", {h}).asLogical());
  EXPECT_EQ(call("HB_HAUTOADD", {h, Item::logical(false)}).asInt(), 2);
  EXPECT_FALSE(h.asHash()->autoAdd);
}

TEST(HashFunctions, ScanEvalCopyMergeAndClone) {
  Item h = sample();
  // Without the fifth argument "thr" matches "three" at position 3 as a prefix; with .T. the match
  // must be exact, so nothing is found.
  EXPECT_EQ(call("HB_HSCAN", {h, S("thr")}).asInt(), 3);  // "=" semantics
  EXPECT_EQ(call("HB_HSCAN", {h, S("thr"), Item(), Item(), Item::logical(true)}).asInt(), 0);
  // The block gets the key in p[0] and the value in p[1]; value 2 sits at position 2.
  EXPECT_EQ(call("HB_HSCAN", {h, block([](std::span<const Item> p) { return Item::logical(p[1].isNumeric() && p[1].asInt() == 2); })}).asInt(), 2);

  std::string seen;
  // Starting at pair 2, the block receives key, value and position for each pair to the end.
  call("HB_HEVAL", {h, block([&](std::span<const Item> p) {
                      seen += show(p[0]) + "=" + show(p[1]) + "@" + std::to_string(p[2].asInt()) + " ";
                      return Item();
                    }), N(2)});
  EXPECT_EQ(seen, "\"two\"=2@2 3=\"three\"@3 ");

  Item target = call("HB_HASH", {S("two"), N(0), S("z"), N(26)});
  // Pairs 1 and 2 of `h` go into `target`: "two" overwrites 0 in place and "one" is appended after
  // "z", giving {2, 26, 1}.
  EXPECT_TRUE(call("HB_HCOPY", {h, target, N(1), N(2)}).sameObject(target));
  EXPECT_EQ(show(call("HB_HVALUES", {target})), "{2, 26, 1}");
  call("HB_HCOPY", {target, target});  // onto itself: unchanged
  EXPECT_EQ(show(call("HB_HVALUES", {target})), "{2, 26, 1}");

  Item merged = call("HB_HASH", {S("a"), N(1)});
  // Only pairs whose key is a string pass the block, so the pair with key 3 is not merged.
  call("HB_HMERGE", {merged, h, block([](std::span<const Item> p) { return Item::logical(p[0].isString()); })});
  EXPECT_EQ(show(call("HB_HKEYS", {merged})), "{\"a\", \"one\", \"two\"}");

  Item nested = call("HB_HASH", {S("list"), arr({N(1)})});
  call("HB_HDEFAULT", {nested, S("none")});
  call("HB_HAUTOADD", {nested, N(1)});
  // The clone gets its own copy of the nested array and keeps the default and read-adding mode, so
  // reading "other" returns "none".
  Item copy = call("HB_HCLONE", {nested});
  EXPECT_FALSE(copy.asHash()->find(S("list"))->sameObject(*nested.asHash()->find(S("list"))));
  EXPECT_EQ(call("HB_HGET", {copy, S("other")}).asString(), "none");

  // HB_HFILL sets every value; the clone holds "list" and "other", the key the earlier read added.
  call("HB_HFILL", {copy, N(0)});
  EXPECT_EQ(show(call("HB_HVALUES", {copy})), "{0, 0}");  // the read added "other"
}

}  // namespace
}  // namespace xb
