// Reading a genealogy from a .tree file and building its graph tree, for
// balanced trees of 2^12 to 2^16 leaves, beside reading the same file into
// the genealogy tree array alone. The ratio of the two stays level as the
// tree grows when every member is found among the nodes of its own name.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "compar/tree_files.h"
#include "ratio_reporter.h"
#include "scratch_dir.h"

namespace {

ScratchDir& scratch() {
  static ScratchDir dir("lexmere-bench-tree");
  return dir;
}

// A balanced tree of 2^depth leaves: inner nodes level by level from the
// root, each named after its leftmost leaf and naming its right half; then
// the leaves.
const std::string& tree_file(int depth) {
  static std::map<int, std::string> files;
  std::string& path = files[depth];
  if (!path.empty()) return path;
  path = scratch().path() + "/t" + std::to_string(depth) + ".tree";
  const int leaves = 1 << depth;
  std::ofstream out(path, std::ios::binary);
  for (int level = 0; level < depth; ++level) {
    const int span = leaves >> level;
    for (int first = 0; first < leaves; first += span)
      out << " " << level * 0.05 << " L" << first << " L" << first + span / 2 << "\n";
  }
  for (int leaf = 0; leaf < leaves; ++leaf) out << " 1.95 L" << leaf << "  # leaf\n";
  return path;
}

void BM_ReadTreeArray(benchmark::State& state) {
  const std::string& path = tree_file(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(lexmere::compar::graph_read_tree(path));
  state.SetComplexityN(state.range(0));
}

void BM_ReadAndBuildTree(benchmark::State& state) {
  const std::string& path = tree_file(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto tree = lexmere::compar::graph_tree_from_array(lexmere::compar::graph_read_tree(path));
    if (!tree) state.SkipWithError("the tree was not built");
    benchmark::DoNotOptimize(tree);
  }
}

BENCHMARK(BM_ReadTreeArray)->Arg(12)->Arg(14)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndBuildTree)->Arg(12)->Arg(14)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* depth : {"12", "14", "16"})
    reporter.printRatio((std::string("read and build / read, depth ") + depth).c_str(),
                        std::string("BM_ReadAndBuildTree/") + depth, std::string("BM_ReadTreeArray/") + depth);
  benchmark::Shutdown();
  return 0;
}
