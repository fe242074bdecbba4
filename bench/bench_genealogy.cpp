// "All languages in one family" with bootstrap support on a 20-language
// wordlist made by the benchmark: the family matrix, the tree and 100
// resampled matrices and trees, run by lxrun as a whole process, beside
// R's phylogenetics package building a neighbour-joining tree of the same
// cognate classes with 100 bootstrap replicates (a whole Rscript process).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compar/comparative_files.h"
#include "compar/table_access.h"
#include "ratio_reporter.h"
#include "runtime/core/item.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/workarea.h"
#include "scratch_dir.h"

namespace lexmere {
void registerCoreModules();
}

namespace {

constexpr int kLanguages = 20;
constexpr int kMeanings = 110;
constexpr int kIterations = 100;
// Matrices per run: the family's and one per resample; pairs per matrix.
constexpr double kPairsPerRun = (kIterations + 1) * kLanguages * (kLanguages - 1) / 2.0;

std::string g_dir, g_lxrun;

// The cognate class of a meaning in a language: four groups of five
// languages; some meanings replaced in one language, some in a whole group,
// the rest kept from the common ancestor.
int cognateClass(int meaning, int language) {
  int group = language / 5;
  if ((meaning * 7 + language * 13) % 11 < 2) return 4000 + meaning * 20 + language;
  if ((meaning * 3 + group * 5) % 7 < 2) return 3000 + meaning * 4 + group;
  return meaning;
}

std::string languageName(int l) { return std::string("l") + char('a' + l / 26) + char('a' + l % 26); }

void makeData() {
  using namespace lexmere::compar;
  std::vector<std::string> languages;
  for (int l = 0; l < kLanguages; ++l) languages.push_back(languageName(l));
  if (!createWordlist(g_dir + "/fam", languages)) std::abort();
  int area = openTable(g_dir + "/fam.dbf", "", false, false);
  if (!area) std::abort();
  xb::rdd::WorkArea& a = *areaAt(area);
  for (int n = 0; n <= kMeanings; ++n) {
    a.goTo(static_cast<uint32_t>(n + 1));
    for (int l = 0; l < kLanguages; ++l) {
      a.putValue(3 + 2 * l, xb::Item::string(n == 0 ? "20" : languageName(l) + std::to_string(n)));
      if (n > 0) a.putValue(4 + 2 * l, xb::Item::integer(cognateClass(n, l)));
    }
  }
  a.flush();
  closeArea(area);
  // The same classes for R: one row per language.
  std::ofstream csv(g_dir + "/classes.csv");
  for (int l = 0; l < kLanguages; ++l) {
    csv << languageName(l);
    for (int n = 1; n <= kMeanings; ++n) csv << "," << cognateClass(n, l);
    csv << "\n";
  }
  std::ofstream(g_dir + "/boot.R")
      << "library(ape)\n"
      << "x <- as.matrix(read.csv('" << g_dir << "/classes.csv', header = FALSE, row.names = 1))\n"
      << "f <- function(m) nj(dist.gene(m))\n"
      << "b <- boot.phylo(f(x), x, f, B = " << kIterations << ", quiet = TRUE)\n";
}

void BM_AllLanguagesWithBootstrap(benchmark::State& state) {
  std::string command = "cd '" + g_dir + "' && '" + g_lxrun +
                        "' -e \"GLOTTOCHRONOLOGY_METHOD('Standard', 5, 110, 110, 110)\" -e \"ONECOUNT('fam')\""
                        " -e \"T := PERC2TREE(CALC2ARRAY('fam'))\" -e \"G := TREE_LEAFGROUPS(T)\""
                        " -e \"AEVAL(ARRAY(" +
                        std::to_string(kIterations) +
                        "), {|x, i| BOOTSTRAP_ITERATION('fam', 110, G, i, .F.)})\" >/dev/null 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("lxrun failed");
  state.counters["pairs/s"] =
      benchmark::Counter(kPairsPerRun * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AllLanguagesWithBootstrap)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ApeNjBootstrap(benchmark::State& state) {
  if (std::system("Rscript -e 'library(ape)' >/dev/null 2>&1") != 0) {
    state.SkipWithError("Rscript with ape not installed");
    return;
  }
  std::string command = "Rscript '" + g_dir + "/boot.R' >/dev/null 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("Rscript failed");
}
BENCHMARK(BM_ApeNjBootstrap)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  ScratchDir dir("lexmere-bench-genealogy");
  g_dir = dir.path();
  g_lxrun = std::filesystem::absolute(std::filesystem::path(argv[0]).parent_path() / ".." / "lxrun").string();
  lexmere::registerCoreModules();
  makeData();
  xb::rdd::AreaTable::global().closeAll();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double ours = reporter.times["BM_AllLanguagesWithBootstrap/iterations:1/real_time"];
  double ape = reporter.times["BM_ApeNjBootstrap/iterations:1/real_time"];
  if (ours > 0 && ape > 0) std::printf("\nlxrun / ape: %.2f\n", ours / ape);
  return 0;
}
