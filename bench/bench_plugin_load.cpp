// Loading a plug-in of 11,000 lines from its saved module (the source is
// compiled again on loading, as every start-up does). The reference xBase
// compiler that makes a portable object of the same source is not
// packaged for this system, so only this side is measured here.
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/core/evalfuncs.h"
#include "runtime/core/module.h"
#include "scratch_dir.h"

namespace {

// About 11,000 lines: 1,000 functions of 11 lines each.
std::string pluginSource() {
  std::string src = "STATIC s_total := 0\n";
  for (int i = 0; i < 1000; ++i) {
    std::string n = std::to_string(i);
    src += "FUNCTION BP_Fn" + n + "( a, b )\n"
           "   LOCAL i, s := 0, t := \"x" + n + "\"\n"
           "   FOR i := 1 TO a\n"
           "      IF i % 2 == 0\n"
           "         s += i * b\n"
           "      ELSE\n"
           "         s -= Len( t ) + " + n + "\n"
           "      ENDIF\n"
           "   NEXT\n"
           "   s_total += s\n"
           "RETURN s\n";
  }
  return src;
}

void BM_LoadSavedPlugin(benchmark::State& state) {
  xb::registerEvalFunctions();
  ScratchDir dir("lexmere-bench-plugin");
  std::string path = dir.path() + "/plugin_big.hrb";
  xb::Module::compile(pluginSource(), "plugin_big")->save(path);
  for (auto _ : state) {
    std::shared_ptr<xb::Module> m = xb::Module::load(path);
    benchmark::DoNotOptimize(m.get());
  }
  state.counters["functions"] = 1000;
}
BENCHMARK(BM_LoadSavedPlugin)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
