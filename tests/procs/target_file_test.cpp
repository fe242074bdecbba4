#include "procs/target_file.h"

#include "export_test_env.h"

namespace lexmere::procs::test {
namespace {

using TargetFileTest = ExportTest;

// Pieces smaller than the write buffer, one that overflows what it holds,
// one of its size and larger ones (which bypass it): the file holds them
// all, in the order written.
TEST_F(TargetFileTest, PiecesOfEverySizeArriveInOrder) {
  constexpr size_t kBuffer = 1 << 20;
  const size_t sizes[] = {1, kBuffer - 1, 2, kBuffer, 5, 2 * kBuffer + 3, kBuffer - 5, 3, 0, 7};
  TargetFile out;
  std::string error;
  ASSERT_TRUE(out.create(path("out.bin"), &error)) << error;
  std::string expected;
  for (size_t i = 0; i < std::size(sizes); ++i) {
    std::string piece(sizes[i], '\0');
    for (size_t k = 0; k < piece.size(); ++k) piece[k] = static_cast<char>('a' + (i * 7 + k / 4096) % 26);
    ASSERT_TRUE(out.write(piece, &error)) << error;
    expected += piece;
  }
  ASSERT_TRUE(out.commit(&error)) << error;
  const std::string written = read_file(path("out.bin"));
  ASSERT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected);
}

}  // namespace
}  // namespace lexmere::procs::test
