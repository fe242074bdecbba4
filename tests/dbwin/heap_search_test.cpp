// The full-text search over heaps written byte by byte, with the records
// expected stated by hand.
#include <algorithm>
#include <cstring>
#include <fstream>

#include "dbwin/full_text_search.h"
#include "dbwin/search_state.h"
#include "dbwin_test_env.h"

namespace lexmere::dbwin::test {
namespace {

using xb::Item;

std::string le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// A table NAME C 20, TEXT V of blank records whose TEXT references are
// written together with a heap made slot by slot.
class HeapSearchTest : public DbwinTest {
 protected:
  static constexpr size_t kNameWidth = 20;
  static constexpr size_t kRecordLength = 1 + kNameWidth + 6;

  void SetUp() override {
    DbwinTest::SetUp();
    search_engine() = SearchEngine{};
  }

  void makeBlankTable(long records) {
    file_ = path("h.dbf");
    eval("LXDBCREATE('" + file_ + "', 'NAME,C,20:TEXT,V,6:')");
    eval("LXUSE('" + file_ + "', '', 1, .T.)");
    for (long r = 0; r < records; ++r) area().append(true);
    eval("LXUSE()");
    std::string dbf = readFile("h.dbf");
    header_ = static_cast<size_t>(static_cast<unsigned char>(dbf[8]) | static_cast<unsigned char>(dbf[9]) << 8);
    ASSERT_EQ(static_cast<size_t>(static_cast<unsigned char>(dbf[10]) | static_cast<unsigned char>(dbf[11]) << 8),
              kRecordLength);
    heap_ = std::string(1, '\x13');
  }
  // A new-format short slot; the record's reference is set unless freed.
  void slot(long record, const std::string& value, bool freed = false) {
    uint32_t at = static_cast<uint32_t>(heap_.size());
    std::string bytes = value + le32(static_cast<uint32_t>(record)) + "\x12";
    if (freed) bytes[0] = '\xFF';
    heap_ += bytes;
    if (!freed) refs_.push_back({record, at, static_cast<uint16_t>(value.size())});
  }
  // A long slot (its reference's length is 0).
  void longSlot(long record, const std::string& value) {
    uint32_t at = static_cast<uint32_t>(heap_.size());
    heap_ += le32(static_cast<uint32_t>(value.size() + 5)) + value + le32(static_cast<uint32_t>(record)) + "\x12";
    refs_.push_back({record, at, 0});
  }
  void name(long record, const std::string& text) { names_.push_back({record, text}); }
  // Writes heap, references and names, and opens the table in area 1.
  void write(bool oldFormat = false) {
    std::fstream f(file_, std::ios::binary | std::ios::in | std::ios::out);
    for (const Ref& r : refs_) {
      f.seekp(static_cast<std::streamoff>(header_ + (r.record - 1) * kRecordLength + 1 + kNameWidth));
      std::string bytes = le32(r.offset) + std::string(1, static_cast<char>(r.length & 0xFF)) +
                          std::string(1, static_cast<char>(r.length >> 8));
      f.write(bytes.data(), 6);
    }
    for (const auto& [record, text] : names_) {
      f.seekp(static_cast<std::streamoff>(header_ + (record - 1) * kRecordLength + 1));
      f.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    f.close();
    if (oldFormat) heap_[0] = '\0';
    writeFile("h.var", heap_);
    eval("LXUSE('" + file_ + "', '', 1, .T.)");
  }
  // The records a search for text returns in turn, until the end.
  std::vector<long> searchAll(const std::string& text) {
    std::vector<long> out;
    call("LXCONTINUE", {xb::num(1), xb::str(text), xb::num(0), xb::lgc(true), xb::lgc(false), xb::lgc(false), xb::str("")});
    out.push_back(call("RECNO").asInt() <= area().recCount() && !area().eof() ? static_cast<long>(call("RECNO").asInt()) : -1);
    for (int i = 0; i < 20 && !area().eof(); ++i) {
      long r = static_cast<long>(call("LXCONTINUE", {xb::num(1)}).asInt());
      out.push_back(area().eof() ? -1 : r);
    }
    return out;
  }

  struct Ref {
    long record;
    uint32_t offset;
    uint16_t length;
  };
  std::string file_;
  size_t header_ = 0;
  std::string heap_;
  std::vector<Ref> refs_;
  std::vector<std::pair<long, std::string>> names_;
};

TEST_F(HeapSearchTest, NewFormatHeapInFileOrderThenTheRecordArea) {
  makeBlankTable(9500);
  slot(1, "alpha");
  slot(2, "needle old", true);         // freed: never found
  slot(3, "x\x12needle\x12y");         // 0x12 inside a value
  slot(6, std::string(255990 - heap_.size() - 5, 'f'));
  slot(7, "12345678needle straddle");  // crosses the first piece's end
  longSlot(8, std::string(300000, 'l') + "needle at the end");
  slot(4608, "needle 4608");           // its number's bytes are 00 12 00 00
  slot(2, "needle moved");             // grew and moved to the end
  name(9482, "xxxxxxxneedle");         // crosses 256,000 bytes of records
  write();
  ASSERT_EQ(heap_.substr(255998, 6), "needle");
  host.answers = {xb::ID_NO};  // "File fragmented, compact it?"
  EXPECT_EQ(searchAll("needle"), (std::vector<long>{3, 7, 8, 4608, 2, 9482, -1}));
  ASSERT_EQ(host.shown.size(), 2u);
  EXPECT_EQ(host.shown[0].text, "File fragmented, compact it?");
  EXPECT_EQ(host.shown[0].title, "File fragmented");
  EXPECT_EQ(host.shown[1].text, "End of search!");
}

// Yes to compacting a fragmented heap whose pack is refused (a note file
// beside the table): the refusal is the last word, never "File packed".
TEST_F(HeapSearchTest, ARefusedCompactionIsNotReportedAsPacked) {
  makeBlankTable(3);
  slot(2, "needle two");
  slot(1, "needle one");  // grew and moved: the heap is out of record order
  write();
  writeFile("h.stm", "");
  host.answers = {xb::ID_YES};
  searchAll("needle");
  std::vector<std::string> texts;
  for (const auto& m : host.shown) texts.push_back(m.text);
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], "File fragmented, compact it?");
  EXPECT_EQ(texts[1], "STM file detected: please use the NOTEFIELD procedure before packing!");
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "File packed: please search again!"), 0);
}

TEST_F(HeapSearchTest, FreedSlotsAndWildcardsOff) {
  makeBlankTable(4);
  slot(1, "needle old", true);
  slot(1, "plain");
  slot(2, "a@b");
  slot(3, "axxb");
  write();
  EXPECT_EQ(searchAll("needle old"), (std::vector<long>{-1}));
  EXPECT_EQ(searchAll("a@b"), (std::vector<long>{2, -1}));
}

TEST_F(HeapSearchTest, OldFormatHeapIsSearchedRecordByRecord) {
  makeBlankTable(5);
  heap_ = std::string(1, '\0');
  auto plain = [&](long record, const std::string& value) {
    refs_.push_back({record, static_cast<uint32_t>(heap_.size()), static_cast<uint16_t>(value.size())});
    heap_ += value;
  };
  plain(4, "a needle");
  plain(2, "needle");
  plain(3, "x");
  name(5, "needle");
  write(true);
  EXPECT_EQ(searchAll("needle"), (std::vector<long>{2, 4, 5, -1}));
}

}  // namespace
}  // namespace lexmere::dbwin::test
