// The tree drawing engine on a 2,000-leaf ".lstree" tree made by the
// benchmark: reading it, laying it out with the recording of the drawing,
// and writing the PNG, beside R's phylogenetics package reading the same tree
// and plotting it to a PNG device (a whole Rscript process, when installed),
// and the layout alone, as every zoom step redoes it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "compar/graph_export.h"
#include "compar/graph_layout.h"
#include "compar/tree_files.h"

namespace {

using namespace lexmere::compar;

constexpr int kLeaves = 2000;

struct TreeFiles {
  std::string dir;
  std::string lstree, newick, script;
  TreeFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lxbench-graph-XXXXXX").string();
    dir = mkdtemp(pattern.data()) ? pattern : std::string("/tmp");
    std::mt19937 random(11);
    std::uniform_int_distribution<int> length(1, 999);
    auto branch = [&] { return std::to_string(length(random) / 1000.0).substr(0, 5); };
    std::vector<std::string> parts;
    for (int i = 0; i < kLeaves; ++i) parts.push_back("Language" + std::to_string(i));
    while (parts.size() > 2) {
      size_t i = static_cast<size_t>(random() % (parts.size() - 1));
      parts[i] = "(" + parts[i] + ":" + branch() + "," + parts[i + 1] + ":" + branch() + ")";
      parts.erase(parts.begin() + static_cast<long>(i) + 1);
    }
    std::string text = "(" + parts[0] + ":0.5," + parts[1] + ":0.25)";
    lstree = dir + "/tree.lstree";
    newick = dir + "/tree.nwk";
    script = dir + "/plot.R";
    std::ofstream(lstree) << text;
    std::ofstream(newick) << text << ";\n";
    std::ofstream(script) << "library(ape); t <- read.tree('" << newick << "'); png('" << dir
                          << "/ape.png', width = 1024, height = 20000); plot(t); invisible(dev.off())\n";
  }
  ~TreeFiles() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

TreeFiles& files() {
  static TreeFiles f;
  return f;
}

// The picture is zoomed to the 1024 x 20000 pixels of R's device: a PNG
// cannot be taller than 32,767 pixels.
void BM_ReadLayoutExportPng(benchmark::State& state) {
  for (auto _ : state) {
    auto tree = graph_read_lstree(files().lstree);
    auto view = graph_view_new(tree.get(), "genealogy");
    graph_calc_coordinates(*view);
    view->scale = std::min(1.0, 20000 / tree->extent.height());
    graph_calc_coordinates(*view);
    if (!graph_export_png(*view, files().dir + "/ours.png")) {
      state.SkipWithError("PNG export failed");
      return;
    }
  }
}
BENCHMARK(BM_ReadLayoutExportPng)->Unit(benchmark::kMillisecond);

void BM_LayoutOnly(benchmark::State& state) {
  auto tree = graph_read_lstree(files().lstree);
  auto view = graph_view_new(tree.get(), "genealogy");
  for (auto _ : state) graph_calc_coordinates(*view);
  state.counters["layouts/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LayoutOnly)->Unit(benchmark::kMillisecond);

// The same work by R as a whole process; its time per run beside ours.
void BM_ApeReadAndPlot(benchmark::State& state) {
  if (std::system("Rscript -e 'library(ape)' >/dev/null 2>&1") != 0) {
    state.SkipWithError("Rscript with ape not installed");
    return;
  }
  std::string command = "Rscript " + files().script + " >/dev/null 2>&1";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_ApeReadAndPlot)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
