// Every fuzz target fed each file of its seed corpus once, in the ordinary
// build: the corpora hold the valid files, the damaged ones that found
// faults before, and hand-made edge cases, so a fault come back fails here
// without a fuzzer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz_target.h"

namespace lexmere::fuzz {
namespace {

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class Replay : public ::testing::TestWithParam<std::string> {};

TEST_P(Replay, EverySeedIsReadWithoutHarm) {
  setUpOnce();
  const std::filesystem::path dir = std::filesystem::path(LEXMERE_FUZZ_CORPUS) / GetParam();
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << "no corpus for the target: " << dir;
  size_t seeds = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(e.path().string());
    targets().at(GetParam())(readFile(e.path()));
    ++seeds;
  }
  EXPECT_GT(seeds, 0u);
}

std::vector<std::string> targetNames() {
  std::vector<std::string> names;
  for (const auto& [name, fn] : targets()) names.push_back(name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Targets, Replay, ::testing::ValuesIn(targetNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace lexmere::fuzz
