#include "procs/text_lines.h"

#include <random>

#include "export_test_env.h"
#include "procs/conv_table_steps.h"

namespace lexmere::procs::test {
namespace {

using TextLinesTest = ExportTest;

// A text of a few megabytes (more than one buffer), lines of every length
// up to far past a READBUFF piece: reading it in READBUFF's pieces, and
// reading it at random offsets (forward, back, across the buffer's end and
// past the file's), gives the file's own bytes.
TEST_F(TextLinesTest, ReadsGiveTheFilesBytesWhereverTheyFall) {
  std::mt19937 random(5);
  std::string text;
  while (text.size() < (3u << 20) + 12345) {
    const size_t line = random() % 3 == 0 ? random() % 90000 : random() % 300;
    for (size_t i = 0; i < line; ++i) text += static_cast<char>('a' + random() % 26);
    text += "\r\n";
  }
  write_file(path("text.txt"), text);
  const long size = static_cast<long>(text.size());

  TextLines in;
  ASSERT_TRUE(in.open(path("text.txt")));
  ASSERT_EQ(in.size(), size);
  const ByteSource from_file = [&in](long offset, long count) { return in.read(offset, count); };
  const ByteSource from_text = [&text](long offset, long count) { return text.substr(offset, count); };
  for (long pos = 0, expected_pos = 0; pos < size;) {
    const std::string piece = read_buff(from_file, size, pos);
    ASSERT_TRUE(piece == read_buff(from_text, size, expected_pos)) << "piece at " << expected_pos;
    ASSERT_EQ(pos, expected_pos);
  }
  for (int round = 0; round < 3000; ++round) {
    const long offset = static_cast<long>(random() % (text.size() + 100));
    const long count = static_cast<long>(random() % (round % 10 == 0 ? 2'000'000 : 70'000));
    const std::string expected = offset < size ? text.substr(offset, count) : std::string();
    ASSERT_TRUE(in.read(offset, count) == expected) << "read(" << offset << ", " << count << ")";
  }
}

}  // namespace
}  // namespace lexmere::procs::test
