// Speed of the evaluator: compiled expressions, code blocks and module
// loops, in evaluations per second (items_per_second).
#include <benchmark/benchmark.h>

#include "runtime/core/evalfuncs.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"
#include "runtime/core/module.h"
#include "runtime/core/stored_evaluation.h"

namespace {

const char* kCondition = "x * 2 + 1 > 100 .AND. \"na\" $ \"banana\"";

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  xb::registerEvalFunctions();
}

// The condition compiled once, x a memory variable.
void BM_CompiledCondition(benchmark::State& state) {
  setUp();
  xb::memvar::put("X", xb::Item::integer(70));
  xb::Ref<xb::BlockObj> cond = xb::macro::compile(kCondition);
  for (auto _ : state) benchmark::DoNotOptimize(cond->call({}));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompiledCondition);

// The condition as read from a file (an index key, a stored filter): every
// evaluation is a restricted one.
void BM_StoredCondition(benchmark::State& state) {
  setUp();
  xb::memvar::put("X", xb::Item::integer(70));
  xb::Ref<xb::BlockObj> cond = xb::storedBlock(xb::macro::compile(kCondition, xb::macro::kNoSideEffects), "bench.ntx");
  for (auto _ : state) benchmark::DoNotOptimize(cond->call({}));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoredCondition);

// The same condition as a code block of one parameter.
void BM_ConditionBlock(benchmark::State& state) {
  setUp();
  xb::Item block = xb::macro::eval(std::string("{|x| ") + kCondition + "}");
  xb::Item arg = xb::Item::integer(70);
  for (auto _ : state) benchmark::DoNotOptimize(xb::evalBlock(block, std::span<const xb::Item>(&arg, 1)));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConditionBlock);

// compile() of a text it has seen: the cache lookup.
void BM_CompileCached(benchmark::State& state) {
  setUp();
  for (auto _ : state) benchmark::DoNotOptimize(xb::macro::compile(kCondition));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompileCached);

const char* kLoops = R"(
FUNCTION BE_SumTo( n )
   LOCAL i, s := 0
   FOR i := 1 TO n
      s += i
   NEXT
RETURN s

FUNCTION BE_AppendText( n )
   LOCAL i, s := ""
   FOR i := 1 TO n
      s += "abcdefgh"
   NEXT
RETURN s

FUNCTION BE_AppendAssign( n )
   LOCAL i, s := ""
   FOR i := 1 TO n
      s := s + "abcdefgh"
   NEXT
RETURN s

FUNCTION BE_SumByBlock( n )
   LOCAL i, s := 0, b := {|k| s += k }
   FOR i := 1 TO n
      EVAL( b, i )
   NEXT
RETURN s
)";

xb::Module& loops() {
  static std::shared_ptr<xb::Module> m = [] {
    setUp();
    std::shared_ptr<xb::Module> mod = xb::Module::compile(kLoops, "bench");
    mod->activate();
    return mod;
  }();
  return *m;
}

// A code block that adds to a sum, called from a loop: one block call per
// round.
void BM_BlockSumLoop(benchmark::State& state) {
  loops();
  const int64_t n = 100000;
  xb::Item arg = xb::Item::integer(n);
  for (auto _ : state) benchmark::DoNotOptimize(loops().call("BE_SumByBlock", std::span<const xb::Item>(&arg, 1)));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BlockSumLoop);

// The same sum in the loop itself: one FOR round and one += per item.
void BM_ModuleSumLoop(benchmark::State& state) {
  loops();
  const int64_t n = 100000;
  xb::Item arg = xb::Item::integer(n);
  for (auto _ : state) benchmark::DoNotOptimize(loops().call("BE_SumTo", std::span<const xb::Item>(&arg, 1)));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ModuleSumLoop);

// A text built piece by piece, as scripts build export texts: 400,000
// appends of 8 bytes by "s += x" (Arg 0) and by "s := s + x" (Arg 1). The
// dialect's reference run time does the first in 0.03 s.
void BM_AppendText(benchmark::State& state) {
  loops();
  const int64_t n = 400000;
  xb::Item arg = xb::Item::integer(n);
  const char* fn = state.range(0) == 0 ? "BE_AppendText" : "BE_AppendAssign";
  for (auto _ : state) benchmark::DoNotOptimize(loops().call(fn, std::span<const xb::Item>(&arg, 1)));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AppendText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
