// The substring index: SDX, its packed bitmaps, SDX_ADD_RECORD, PUTBACK,
// VPACK and FASTAPBLNK.
#include <map>

#include "db/bigram_slices.h"
#include "db/bitmap_pack.h"
#include "db_test_env.h"
#include "failing_file_ops.h"
#include "runtime/core/host.h"
#include "runtime/rdd/field_codec.h"
#include "text/text_functions.h"

namespace lexmere::dbtest {
namespace {

using xb::Item;
namespace codec = xb::rdd::codec;

// Each test builds its tables through LXDBCREATE in the fixture's directory, then reads the SDX
// output back by opening the index as a table with one record per character pair.
class SubstringIndex : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // The static flag runs registerTextFunctions on the first SetUp only, so later tests in the
    // process find the functions already registered.
    static const bool once = [] {
      text::registerTextFunctions();
      return true;
    }();
    (void)once;
  }
  // Creates the table from field-list text, appends one record per word into field 1, and closes
  // every area so that callers find the file closed. A failed ASSERT here returns from this helper
  // only.
  void makeTable(const std::string& name, const std::string& structure, const std::vector<std::string>& words) {
    ASSERT_GT(call("LXDBCREATE", {xb::str(path(name)), xb::str(structure)}).asInt(), 0);
    ASSERT_TRUE(xb::rdd::useArea(false, "", path(name), "", false, false));
    for (const std::string& w : words) {
      ASSERT_TRUE(area().append(true));
      ASSERT_TRUE(area().putValue(1, xb::str(w)));
    }
    areas().closeAll();
  }
  // The unpacked bitmaps of every index record that holds one, by record.
  std::map<uint32_t, std::string> bitmaps(const std::string& index) {
    std::map<uint32_t, std::string> out;
    xb::rdd::AreaSelect sel(0);
    EXPECT_TRUE(xb::rdd::useArea(false, "", path(index), "", true, true));
    // The index holds 65536 records, one per two-byte pair as pair() numbers them. An empty value
    // means no record holds that pair.
    EXPECT_EQ(area().recCount(), 65536u);
    for (uint32_t r = 1; r <= area().recCount(); ++r) {
      area().goTo(r);
      std::string v = area().getValue(1).asString();
      if (v.empty()) continue;
      // Every stored bitmap must carry the 0A 0D end mark of the packed form (zero_pack_always
      // below shows it) before it is unpacked.
      EXPECT_EQ(v.substr(v.size() - 2), "\x0A\x0D") << "record " << r << " is stored unpacked";
      out[r] = db::zero_unpack(v);
    }
    // Only the area this helper opened is closed, so the caller's areas stay as they were.
    areas().close(areas().current());
    return out;
  }
  // Record number of a pair, with the first byte high: pair('A', 'B') = 65 * 256 + 66 = 16706, and
  // a closing 0 gives pair('B', 0) = 16896.
  static uint32_t pair(unsigned char a, unsigned char b) { return a * 256u + b; }
};

TEST_F(SubstringIndex, BitmapsOfATenRecordTableHoldEveryPairOfEachRecord) {
  // As the expected maps show, each word is indexed as a leading space, its letters and a closing
  // 0. Lower case is folded ("ba" sits under BA), '-' and the apostrophe are passed over ("A-B"
  // gives the pairs of AB, "X'Y" those of XY), and the blank record 4 gives only the space-0 pair.
  makeTable("words.dbf", "WORD,C,4:",
            {"AB", "ba", "ABA", "", "A-B", "CAB", "B", "AA", "BAB", "X'Y"});
  // SDX answers the number of records indexed and names its files after the table with a 2 added.
  EXPECT_EQ(call("SDX", {xb::str(path("words.dbf"))}).asInt(), 10);
  EXPECT_TRUE(exists("words2.sdx"));
  EXPECT_TRUE(exists("words2.vdx"));
  // Ten records: chunk size 16, one chunk, two bytes per bitmap; record r
  // is bit r, in byte r >> 3 under 0x80 >> (r & 7).
  std::map<uint32_t, std::string> expected = {
      {pair(' ', 'A'), std::string("\x54\x80", 2)},  // 1 3 5 8
      {pair('A', 'B'), std::string("\x56\x40", 2)},  // 1 3 5 6 9
      {pair('B', 0), std::string("\x47\x40", 2)},    // 1 5 6 7 9
      {pair(' ', 'B'), std::string("\x21\x40", 2)},  // 2 7 9
      {pair('B', 'A'), std::string("\x30\x40", 2)},  // 2 3 9
      {pair('A', 0), std::string("\x30\x80", 2)},    // 2 3 8
      {pair(' ', 0), std::string("\x08\x00", 2)},    // 4: a blank record
      {pair(' ', 'C'), std::string("\x02\x00", 2)},  // 6
      {pair('C', 'A'), std::string("\x02\x00", 2)},  // 6
      {pair('A', 'A'), std::string("\x00\x80", 2)},  // 8
      {pair(' ', 'X'), std::string("\x00\x20", 2)},  // 10
      {pair('X', 'Y'), std::string("\x00\x20", 2)},  // 10
      {pair('Y', 0), std::string("\x00\x20", 2)},    // 10
  };
  std::map<uint32_t, std::string> got = bitmaps("words2.sdx");
  // Equal sizes show that no pair outside these thirteen got a bitmap.
  EXPECT_EQ(got.size(), expected.size());
  for (const auto& [rec, bits] : expected) EXPECT_EQ(hex(got[rec]), hex(bits)) << "pair record " << rec;
  ASSERT_TRUE(xb::rdd::useArea(false, "", path("words2.sdx"), "", true, true));
  // The raw value is packed even though it is no shorter: 08, then the one zero byte as 00 with
  // count 01 00, then 0A 0D.
  area().goTo(pair(' ', 0));
  EXPECT_EQ(hex(area().getValue(1).asString()), "080001000A0D");
}

TEST_F(SubstringIndex, AnExistingIndexIsReplacedOrExtendedAsTheUserSays) {
  makeTable("words.dbf", "WORD,C,4:", {"AB", "CD"});
  xb::ScriptedHost host;
  xb::HostScope scope(host);
  // The table name is accepted without its .dbf ending. No index existed yet, so nothing is asked.
  ASSERT_EQ(call("SDX", {xb::str(path("words"))}).asInt(), 2);
  EXPECT_TRUE(host.shown.empty());
  // A bitmap no record gives, planted in the index.
  ASSERT_TRUE(xb::rdd::useArea(false, "", path("words2.sdx"), "", false, false));
  area().goTo(pair('Q', 'Q'));
  // 0x20 is record 2's bit (0x80 >> 2), packed so that bitmaps() accepts it.
  ASSERT_TRUE(area().putValue(1, xb::str(db::zero_pack_always(std::string("\x20", 1)))));
  areas().closeAll();
  ASSERT_TRUE(xb::rdd::useArea(false, "", path("words.dbf"), "", false, false));
  ASSERT_TRUE(area().append(true));
  ASSERT_TRUE(area().putValue(1, xb::str("XY")));
  areas().closeAll();

  // Answering No keeps the old index file: the planted QQ bitmap survives while the records from
  // the given start, record 1, are indexed into it. Record 3's bit is 0x80 >> 3 = 0x10.
  host.answers = {xb::ID_NO};
  EXPECT_EQ(call("SDX", {xb::str(path("words.dbf")), xb::num(1)}).asInt(), 3);
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].text, "File " + path("words2.sdx") + " exists; replace it?");
  EXPECT_EQ(host.shown[0].title, "Warning");
  std::map<uint32_t, std::string> kept = bitmaps("words2.sdx");
  EXPECT_EQ(hex(kept[pair('Q', 'Q')]), "20");  // kept
  EXPECT_EQ(hex(kept[pair(' ', 'X')]), "10");  // record 3, added
  EXPECT_EQ(hex(kept[pair(' ', 'A')]), "40");  // record 1

  // Answering Yes rebuilds the index from nothing, so the planted pair disappears.
  host.answers = {xb::ID_YES};
  EXPECT_EQ(call("SDX", {xb::str(path("words.dbf"))}).asInt(), 3);
  kept = bitmaps("words2.sdx");
  EXPECT_EQ(kept.count(pair('Q', 'Q')), 0u);
  EXPECT_EQ(hex(kept[pair(' ', 'X')]), "10");
}

TEST_F(SubstringIndex, ExtendingFromALaterRecordRebuildsItsWholeChunk) {
  makeTable("w.dbf", "WORD,C,4:", std::vector<std::string>(16, "AB"));
  ASSERT_EQ(call("SDX", {xb::str(path("w.dbf"))}).asInt(), 16);  // chunk size 24
  ASSERT_TRUE(xb::rdd::useArea(false, "", path("w.dbf"), "", false, false));
  // Records 8 and 16 are changed after indexing, one in each of the first two bitmap bytes.
  for (uint32_t r : {16u, 8u}) {
    area().goTo(r);
    ASSERT_TRUE(area().putValue(1, xb::str("ZZ")));
  }
  areas().closeAll();
  std::vector<Item> steps;
  Item step = block([&](std::span<const Item> a) {
    steps.push_back(a[0]);
    return Item::logical(true);
  });
  // Extending from record 16 still walks records 1 to 16. The step block receives each record
  // number and answers .T. to go on.
  EXPECT_EQ(call("SDX", {xb::str(path("w.dbf")), xb::num(16), Item(), step}).asInt(), 16);
  EXPECT_EQ(steps.size(), 16u);  // the whole chunk, from its first record
  std::map<uint32_t, std::string> got = bitmaps("w2.sdx");
  // ZZ holds record 8 as byte 1 under 0x80 and record 16 as byte 2 under 0x80. AB keeps records
  // 1-7 (0x7F in byte 0) and 9-15 (0x7F in byte 1).
  EXPECT_EQ(hex(got[pair('Z', 'Z')]), "008080");
  EXPECT_EQ(hex(got[pair('A', 'B')]), "7F7F00");
}

TEST_F(SubstringIndex, CancellingKeepsTheRecordsIndexedSoFar) {
  makeTable("w.dbf", "WORD,C,4:", {"AB", "AB", "AB", "AB"});
  // The step block answers .F. when handed record 3, which stops the run; the start block receives
  // the record count, 4.
  Item step = block([](std::span<const Item> a) { return Item::logical(a[0].asInt() < 3); });
  long started = 0;
  Item start = block([&](std::span<const Item> a) {
    started = static_cast<long>(a[0].asInt());
    return Item();
  });
  EXPECT_EQ(call("SDX", {xb::str(path("w.dbf")), xb::num(1), start, step}).asInt(), 4);
  EXPECT_EQ(started, 4);
  // Records 1 and 2 are bits 0x40 | 0x20 = 0x60, and the call still answers the table's 4 records.
  EXPECT_EQ(hex(bitmaps("w2.sdx")[pair('A', 'B')]), "60");  // records 1 and 2
}

// A table of n records written straight into its file: one C field of
// three letters from a small alphabet.
std::string generatedWord(uint32_t r) {
  // The record number in base 7, lowest digit first: 80000 gives "EEB" (digits 4, 4, 1) and 80001
  // gives "FEB".
  const char* letters = "ABCDEFG";
  return {letters[r % 7], letters[(r / 7) % 7], letters[(r / 49) % 7]};
}

TEST_F(SubstringIndex, TablesOfMoreThanOneChunkKeepEveryBitInBounds) {
  constexpr uint32_t kRecords = 80001;
  ASSERT_GT(call("LXDBCREATE", {xb::str(path("big.dbf")), xb::str("W,C,3:")}).asInt(), 0);
  // Records are written straight into the file rather than appended through an area. The trailing
  // 0x1A is dropped, each record is a space deletion byte and three letters, the 0x1A goes back
  // on, and the count at offset 4 is patched little-endian.
  std::string file = readFile("big.dbf");
  file.pop_back();  // the end-of-file byte
  for (uint32_t r = 1; r <= kRecords; ++r) file += " " + generatedWord(r);
  file += '\x1A';
  uint8_t count[4];
  codec::putLe32(count, kRecords);
  file.replace(4, 4, reinterpret_cast<char*>(count), 4);
  writeFile("big.dbf", file);

  ASSERT_EQ(call("SDX", {xb::str(path("big.dbf"))}).asInt(), kRecords);
  std::map<uint32_t, std::string> expected;
  for (uint32_t r = 1; r <= kRecords; ++r) {
    std::string t = " " + generatedWord(r);
    for (size_t i = 0; i < t.size(); ++i) {
      // Pairs form as SDX forms them: a leading space, each letter with the next, and a closing 0.
      // Letters A to G need no folding. Each expected bitmap grows only to its last set byte.
      std::string& bits = expected[pair(t[i], i + 1 < t.size() ? t[i + 1] : 0)];
      if (bits.size() <= r / 8) bits.resize(r / 8 + 1, '\0');
      bits[r / 8] = static_cast<char>(bits[r / 8] | (0x80 >> (r & 7)));
    }
  }
  std::map<uint32_t, std::string> got = bitmaps("big2.sdx");
  ASSERT_EQ(got.size(), expected.size());
  // Stored bitmaps may run on in zero bytes past a pair's last record. An all-zero string gives
  // npos + 1 = 0 and is erased whole.
  auto trimZeros = [](std::string s) {
    s.erase(s.find_last_not_of('\0') + 1);
    return s;
  };
  for (const auto& [rec, bits] : expected) EXPECT_EQ(trimZeros(got[rec]), bits) << "pair record " << rec;
  // Record 80,000 closes the first chunk of 80,000, record 80,001 opens the
  // second: both bits sit in byte 10,000.
  std::string last = " " + generatedWord(80000), next = " " + generatedWord(80001);
  // 80000 / 8 = 10000, and 80000 & 7 = 0 gives bit 0x80; 80001 & 7 = 1 gives bit 0x40.
  EXPECT_EQ(static_cast<uint8_t>(got[pair(last[0], last[1])][10000]) & 0x80, 0x80);
  EXPECT_EQ(static_cast<uint8_t>(got[pair(next[0], next[1])][10000]) & 0x40, 0x40);

  // Two chunks: the index was rewritten, its heap holds live values only.
  uint64_t live = 1;
  {
    ASSERT_TRUE(xb::rdd::useArea(false, "", path("big2.sdx"), "", true, true));
    for (uint32_t r = 1; r <= area().recCount(); ++r) {
      area().goTo(r);
      size_t n = area().getValue(1).asString().size();
      if (n) live += n + 5;
    }
    areas().closeAll();
  }
  EXPECT_EQ(readFile("big2.vdx").size(), live);
}

// Zero runs become 00 and a two-byte little-endian count, the packed form ends in 0A 0D, and input
// that packing would not shorten comes back unchanged. 70000 zeros split into counts 65535 (FF FF)
// and 4465 (71 11).
TEST_F(SubstringIndex, ZeroPackWritesZeroRunsAsCounts) {
  struct Case {
    std::string in, packed;
  } cases[] = {
      {std::string(100, '\0'), std::string("\0\x64\0\x0A\x0D", 5)},
      {"ab", "ab"},                    // two bytes: as they are
      {"abcdef", "abcdef"},            // no shorter when packed
      {"a" + std::string(10, '\0') + "b", std::string("a\0\x0A\0b\x0A\x0D", 7)},
      {std::string(70000, '\0') + "x", std::string("\0\xFF\xFF\0\x71\x11x\x0A\x0D", 9)},
  };
  for (const Case& c : cases) {
    // Each case is checked both ways: packing the input and unpacking the packed form.
    EXPECT_EQ(hex(call("ZEROPACK", {xb::str(c.in)}).asString()), hex(c.packed));
    EXPECT_EQ(call("ZEROUNPACK", {xb::str(c.packed)}).asString(), c.in);
  }
  // zero_pack_always packs even when nothing is gained, adding the end mark to "ab".
  EXPECT_EQ(hex(db::zero_pack_always("ab")), "61620A0D");
  EXPECT_EQ(hex(db::zero_pack_always(std::string(3, '\0'))), "0003000A0D");
  // The end mark alone unpacks to nothing.
  EXPECT_EQ(db::zero_unpack("\x0A\x0D"), "");
  EXPECT_EQ(db::zero_unpack(std::string("x\0\x0A\x0D", 4)), std::string("x\0", 2));  // a count cut off
  // Text without the end mark is taken as unpacked and returned unchanged.
  EXPECT_EQ(db::zero_unpack("plain"), "plain");
  // The second argument caps the output: two counts of 65535 would give 131070 zeros, but only 10
  // come back.
  EXPECT_EQ(db::zero_unpack(std::string("\0\xFF\xFF\0\xFF\xFF\x0A\x0D", 8), 10), std::string(10, '\0'));
}

TEST_F(SubstringIndex, AddRecordSetsTheRecordBitOfEveryPair) {
  std::vector<Item> rows;
  // A 256 by 256 array of empty bitmaps, indexed by the first and second byte of a pair.
  for (int i = 0; i < 256; ++i) rows.push_back(Item::array(std::vector<Item>(256, xb::str(""))));
  Item maps = Item::array(std::move(rows));
  // Record 5 in two-byte slices is bit 0x80 >> 5 = 0x04 in byte 0. The text is used as given, so "
  // AB" gives space-A, AB and B-0.
  call("SDX_ADD_RECORD", {maps, xb::num(5), xb::str(" AB"), xb::num(2)});
  // Bit 16 of a two-byte slice: the slice grows instead of being written past.
  call("SDX_ADD_RECORD", {maps, xb::num(16), xb::str("A"), xb::num(2)});
  auto at = [&](unsigned a, unsigned b) { return hex(maps.elements()[a].elements()[b].asString()); };
  EXPECT_EQ(at(' ', 'A'), "0400");
  EXPECT_EQ(at('A', 'B'), "0400");
  EXPECT_EQ(at('B', 0), "0400");
  // Record 16 is byte 16 >> 3 = 2 under 0x80, so the slice has grown to three bytes. "A" gets no
  // leading space and gives only A-0.
  EXPECT_EQ(at('A', 0), "000080");
  EXPECT_EQ(at('B', 'A'), "");

  // A number where a bitmap string is expected, and maps that are not an array, both raise EG_ARG.
  maps.elements()['Q'].elements()[0] = xb::num(1);
  auto err = errorOf([&] { call("SDX_ADD_RECORD", {maps, xb::num(1), xb::str("Q"), xb::num(2)}); });
  ASSERT_TRUE(err);
  EXPECT_EQ(err->genCode, xb::EG_ARG);
  err = errorOf([&] { call("SDX_ADD_RECORD", {xb::num(1), xb::num(1), xb::str("Q"), xb::num(2)}); });
  ASSERT_TRUE(err);
  EXPECT_EQ(err->genCode, xb::EG_ARG);
}

TEST_F(SubstringIndex, PutBackReplacesTheBitsOfItsChunkOnly) {
  struct Case {
    std::string stored, slice;
    uint32_t k;
    size_t length;
    std::string result;
  } cases[] = {
      {"", std::string("\x40\x01", 2), 1, 2, std::string("\x40\x01", 2)},
      {"", std::string("\x40", 1), 3, 2, std::string("\0\0\0\0\x40\0", 6)},  // extended to the slice
      // Bit 0 of a slice belongs to the chunk before and stays.
      {std::string(6, '\xFF'), std::string("\x00\x00\x00", 3), 2, 2, std::string("\xFF\xFF\x80\0\x7F\xFF", 6)},
      // The chunk's last record has its bit in the byte after the slice.
      {std::string("\x12\x34", 2), std::string("\x00\x00\x80", 3), 1, 2, std::string("\x00\x00\x80", 3)},
  };
  // put_back lays chunk k's slice at byte (k - 1) * length: k = 3 with length 2 puts 0x40 at byte
  // 4 of a value grown to six bytes. In the third case the chunk's bits run from 0x40 of byte 2 to
  // 0x80 of byte 4, giving FF FF 80 00 7F FF.
  for (const Case& c : cases) EXPECT_EQ(hex(db::put_back(c.stored, c.slice, c.k, c.length)), hex(c.result));

  // PUTBACK writes into field 1 of the current record, packed. The unpacked 00 00 40 00 80 (k = 2
  // and length 2, so the slice starts at byte 2) becomes 00 02 00, 40, 00 01 00, 80, 0A 0D.
  makeTable("i.sdx", "STRING,V,6:", {""});
  ASSERT_TRUE(xb::rdd::useArea(false, "", path("i.sdx"), "", false, false));
  EXPECT_TRUE(call("PUTBACK", {xb::str(""), xb::str(std::string("\x40\x00\x80", 3)), xb::num(2), xb::num(2)})
                  .asLogical());
  EXPECT_EQ(hex(area().getValue(1).asString()), "00020040000100800A0D");
}

// VPACK killed at each of its file calls in turn (the index and its heap
// rewritten without the freed slots): the index reads afterwards with
// every value it held.
TEST_F(SubstringIndex, AVPackKilledAtAnyFileCallLeavesTheIndexWhole) {
  std::vector<std::string> values;
  for (int i = 1; i <= 40; ++i) values.push_back("bitmap " + std::to_string(i) + std::string(i % 13, '.'));
  makeTable("i.sdx", "STRING,V,6:", values);
  // Values that grew moved, leaving freed slots for the pack to drop.
  ASSERT_TRUE(xb::rdd::useArea(false, "", path("i.sdx"), "", false, false));
  // Every fourth value grows by 100 bytes, so it no longer fits its old slot.
  for (uint32_t r = 1; r <= values.size(); r += 4) {
    area().goTo(r);
    values[r - 1] += std::string(100, '+');
    ASSERT_TRUE(area().putValue(1, xb::str(values[r - 1])));
  }
  areas().closeAll();
  const std::string table = readFile("i.sdx"), heap = readFile("i.vdx");
  // restore empties the directory and puts back the table and heap as they were before any pack.
  auto restore = [&] {
    areas().closeAll();
    for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path());
    writeFile("i.sdx", table);
    writeFile("i.vdx", heap);
  };
  // whole opens the index in area 0 and reads every value. An open that fails or throws counts as
  // an empty read and fails the check.
  auto whole = [&] {
    std::vector<std::string> read;
    try {
      xb::rdd::AreaSelect sel(0);
      if (xb::rdd::useArea(false, "", path("i.sdx"), "", false, false)) {
        for (uint32_t r = 1; r <= area().recCount(); ++r) {
          area().goTo(r);
          read.push_back(area().getValue(1).asString());
        }
      }
    } catch (...) {
    }
    areas().closeAll();
    EXPECT_EQ(read, values);
    return read == values;
  };
  xb::iotest::killAtEachCall([&] { return call("VPACK", {xb::str(path("i.sdx"))}).asLogical(); }, restore,
                             whole);
}

TEST_F(SubstringIndex, FastAppendAddsBlankRecordsAfterTheExistingOnes) {
  makeTable("f.dbf", "WORD,C,4:TEXT,V,6:", {"one", "two"});
  // Three blank records are added by writing the file: the count at offset 4 becomes 5, and the
  // file still ends in 0x1A.
  EXPECT_TRUE(call("FASTAPBLNK", {xb::str(path("f.dbf")), xb::num(3)}).asLogical());
  std::string file = readFile("f.dbf");
  EXPECT_EQ(codec::le32(reinterpret_cast<const uint8_t*>(file.data()) + 4), 5u);
  EXPECT_EQ(file.back(), '\x1A');
  ASSERT_TRUE(xb::rdd::useArea(false, "", path("f.dbf"), "", true, false));
  ASSERT_EQ(area().recCount(), 5u);
  for (uint32_t r = 1; r <= 5; ++r) {
    area().goTo(r);
    // Blank character fields read as spaces to the field width, and blank V fields read as empty.
    EXPECT_EQ(area().getValue(1).asString(), r == 1 ? "one " : r == 2 ? "two " : "    ");
    EXPECT_EQ(area().getValue(2).asString(), "");
  }
  // Not while the table is open.
  EXPECT_FALSE(call("FASTAPBLNK", {xb::str(path("f.dbf")), xb::num(3)}).asLogical());
  areas().closeAll();
  EXPECT_EQ(readFile("f.dbf"), file);
}

}  // namespace
}  // namespace lexmere::dbtest
