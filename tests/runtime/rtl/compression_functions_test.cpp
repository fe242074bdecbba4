/*
 * Packs and unpacks data through HB_ZCOMPRESS and HB_ZUNCOMPRESS, and checks the zlib status each
 * call stores in its third, by-reference argument. callWithRefs takes the arguments plus a
 * matching list of pointers. A non-null pointer receives what the function wrote to that argument,
 * and nullptr entries mark plain values. The second argument limits the buffer, so tests can force
 * a buffer that is too small for the data.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "native_calls.h"

namespace xb {
namespace {

using testing::call;
using testing::callWithRefs;

Item S(const std::string& s) { return Item::string(s); }
Item N(int64_t v) { return Item::integer(v); }

TEST(CompressionFunctions, RoundTripOfBinaryData) {
  std::string data;
  // Byte i is 7i mod 256. Since 7 has no common factor with 256, the 5000 bytes repeat a 256-byte
  // cycle, which packs well below its size.
  for (int i = 0; i < 5000; ++i) data += static_cast<char>((i * 7) % 256);
  Item status;
  Item packed = callWithRefs("HB_ZCOMPRESS", {S(data), Item(), Item()}, {nullptr, nullptr, &status});
  ASSERT_TRUE(packed.isString());
  EXPECT_EQ(status.asInt(), Z_OK);
  EXPECT_LT(packed.strLen(), data.size());
  EXPECT_LE(packed.strLen(), static_cast<size_t>(call("HB_ZCOMPRESSBOUND", {S(data)}).asInt()));
  EXPECT_EQ(call("HB_ZUNCOMPRESS", {packed}).asString(), data);
  EXPECT_EQ(call("HB_ZUNCOMPRESS", {call("HB_ZCOMPRESS", {S("")})}).asString(), "");
  // The data must also survive a round trip when a fourth argument of 9 is given.
  EXPECT_EQ(call("HB_ZUNCOMPRESS", {call("HB_ZCOMPRESS", {S(data), Item(), Item(), N(9)})}).asString(), data);
  // A buffer too small for the packed form.
  Item small = callWithRefs("HB_ZCOMPRESS", {S(data), N(10), Item()}, {nullptr, nullptr, &status});
  EXPECT_TRUE(small.isNil());
  EXPECT_EQ(status.asInt(), Z_BUF_ERROR);
}

TEST(CompressionFunctions, CorruptInputGivesNilAndAStatus) {
  std::string good = call("HB_ZCOMPRESS", {S(std::string(1000, 'x') + "tail")}).asString();
  std::string flipped = good;
  // XOR with 0x55 changes several bits of the middle byte. XOR with 1 changes only the lowest bit
  // of the last byte, which in the zlib format belongs to the trailing checksum.
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x55);
  std::string badChecksum = good;
  badChecksum.back() = static_cast<char>(badChecksum.back() ^ 1);
  struct Case {
    const char* what;
    std::string input;
    int status;
  };
  // Input that is cut short, even down to the 2-byte header, reports a buffer error. Bytes that
  // cannot be valid zlib report a data error.
  const Case cases[] = {
      {"empty", "", Z_BUF_ERROR},
      {"not zlib", "plain text, not packed", Z_DATA_ERROR},
      {"truncated", good.substr(0, good.size() / 2), Z_BUF_ERROR},
      {"header only", good.substr(0, 2), Z_BUF_ERROR},
      {"flipped byte", flipped, Z_DATA_ERROR},
      {"bad checksum", badChecksum, Z_DATA_ERROR},
  };
  for (const Case& c : cases) {
    Item status;
    Item r = callWithRefs("HB_ZUNCOMPRESS", {S(c.input), Item(), Item()}, {nullptr, nullptr, &status});
    EXPECT_TRUE(r.isNil()) << c.what;
    EXPECT_EQ(status.asInt(), c.status) << c.what;
  }
  // Data that unpacks larger than the buffer the caller allows.
  std::string bomb = call("HB_ZCOMPRESS", {S(std::string(4 << 20, '\0'))}).asString();
  Item status;
  EXPECT_TRUE(callWithRefs("HB_ZUNCOMPRESS", {S(bomb), N(1000), Item()}, {nullptr, nullptr, &status}).isNil());
  EXPECT_EQ(status.asInt(), Z_BUF_ERROR);
  EXPECT_EQ(call("HB_ZUNCOMPRESS", {S(bomb), N(4 << 20)}).strLen(), size_t{4} << 20);
}

}  // namespace
}  // namespace xb
