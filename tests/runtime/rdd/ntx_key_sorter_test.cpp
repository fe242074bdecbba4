// Index keys sorted within a memory budget: keys that do not fit are
// sorted in runs on disk and merged, in the same order as a sort in
// memory, and the index built from them is the same file byte for byte.
#include "runtime/rdd/ntx_key_sorter.h"

#include <algorithm>
#include <random>

#include "rdd_test_env.h"
#include "runtime/rdd/ntx_index.h"

namespace xb::rddtest {
namespace {

using rdd::NtxKeySorter;

constexpr size_t kKeySize = 5;
// Small enough that 5,000 keys make several runs.
constexpr size_t kTinyBudget = 1;

class NtxKeySorting : public TableTest {
 protected:
  // Keys of few letters, so that many are equal.
  std::vector<std::string> keys(int n) {
    std::mt19937 rng(7);
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) {
      std::string k;
      for (size_t b = 0; b < kKeySize; ++b) k += static_cast<char>('a' + rng() % (b < 2 ? 3 : 26));
      v.push_back(k);
    }
    return v;
  }
  void fill(NtxKeySorter& s, const std::vector<std::string>& v, bool unique) {
    for (size_t i = 0; i < v.size(); ++i) ASSERT_TRUE(s.add(v[i].data(), static_cast<uint32_t>(i + 1)));
    ASSERT_TRUE(s.finish(unique)) << s.problem();
  }
  std::vector<std::pair<std::string, uint32_t>> drain(NtxKeySorter& s) {
    std::vector<std::pair<std::string, uint32_t>> out;
    for (uint64_t i = 0; i < s.count(); ++i) {
      const char* k = nullptr;
      uint32_t rec = 0;
      EXPECT_TRUE(s.next(&k, &rec)) << s.problem();
      out.push_back({std::string(k, kKeySize), rec});
    }
    return out;
  }
  std::string fileBytes(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(NtxKeySorting, RunsOnDiskGiveTheOrderOfASortInMemory) {
  std::vector<std::string> v = keys(5000);
  std::vector<std::pair<std::string, uint32_t>> all;
  for (size_t i = 0; i < v.size(); ++i) all.push_back({v[i], static_cast<uint32_t>(i + 1)});
  std::sort(all.begin(), all.end());
  std::vector<std::pair<std::string, uint32_t>> firsts;
  for (auto& e : all)
    if (firsts.empty() || firsts.back().first != e.first) firsts.push_back(e);

  for (bool unique : {false, true}) {
    for (size_t budget : {NtxKeySorter::kDefaultBudget, kTinyBudget}) {
      // More keys than expected: the batch grows as they come.
      for (uint64_t expected : {uint64_t{v.size()}, uint64_t{10}}) {
        NtxKeySorter s(kKeySize, path("t.ntx"), expected, budget);
        fill(s, v, unique);
        EXPECT_EQ(s.runs() > 1, budget == kTinyBudget);
        EXPECT_EQ(drain(s), unique ? firsts : all)
            << "unique " << unique << ", budget " << budget << ", expected " << expected;
        // Given again from the start, as a retried build needs them.
        ASSERT_TRUE(s.rewind());
        EXPECT_EQ(drain(s), unique ? firsts : all);
      }
    }
  }
  // The run files are gone with the sorters.
  for (auto& f : std::filesystem::directory_iterator(dir_)) ADD_FAILURE() << "left behind: " << f.path();
}

TEST_F(NtxKeySorting, IndexFromRunsIsTheSameFile) {
  std::vector<std::string> v = keys(20000);
  rdd::NtxIndex::Header h;
  h.keySize = kKeySize;
  h.keyExpr = "NAME";
  for (size_t budget : {NtxKeySorter::kDefaultBudget, kTinyBudget}) {
    NtxKeySorter s(kKeySize, path("t.ntx"), v.size(), budget);
    fill(s, v, false);
    std::string name = budget == kTinyBudget ? "runs.ntx" : "memory.ntx";
    int os = 0;
    ASSERT_NE(rdd::NtxIndex::build(path(name), h, s, false, &os), nullptr) << os;
  }
  std::string memory = fileBytes(path("memory.ntx"));
  EXPECT_GT(memory.size(), 100u * rdd::NtxIndex::kPageSize);
  EXPECT_EQ(fileBytes(path("runs.ntx")), memory);
}

}  // namespace
}  // namespace xb::rddtest
