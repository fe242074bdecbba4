/*
 * Runs the lexical replacement model on the stability list in use and offers it to scripts as
 * SIMUL1, SIMUL2 and SIMULATE. simulateOnce produces one descendant list. keptCounts runs it twice
 * as two independent descendants and counts the meanings each one kept. SIMULATE averages those
 * counts over several runs. Every draw goes through uniform(), which reads the generator setting
 * on each call, so a SET_RANDOM between calls takes effect at once.
 */
#include "compar/replacement_simulation.h"

#include <glib.h>

#include <algorithm>
#include <vector>

#include "compar/glotto_settings.h"
#include "compar/stability_list.h"
#include "runtime/core/registry.h"

namespace lexmere::compar {

namespace {

// A uniform number in [0, 1) from the generator of the settings: GLib's
// Mersenne Twister, or the run time's own random function.
double uniform() {
  if (glotto().generator == "Mersenne Twister PRNG") return g_random_double();
  xb::Item v = xb::callByName("HB_RANDOM", {});
  double u = v.asDouble();
  // A value of 1 or more from the run time's function is turned into 0, so every draw stays in [0,
  // 1).
  return u < 1 ? u : 0;
}

// value starts at base and falls back to it on replacement; replaced stays true once set, so it
// marks a meaning replaced at any step.
struct Meaning {
  std::string word;
  double base = 0;  // rank / 100
  double value = 0;
  bool replaced = false;
};

std::vector<Meaning> simulateOnce(double millennia, double threshold, double stepYears) {
  std::vector<Meaning> list;
  for (const StabilityEntry& e : listInUse()) list.push_back({e.word, e.rank / 100.0, e.rank / 100.0, false});
  // s is the number of steps per thousand years: a step of 50 years gives s = 20. A zero or
  // negative step gives no steps, and the list comes back unchanged.
  double s = stepYears > 0 ? 1000 / stepYears : 0;
  // The count is truncated: 1 millennium with s = 20 gives 20 steps, and 0.52 millennia gives 10
  // (0.52 * 20 = 10.4).
  long steps = s > 0 ? static_cast<long>(millennia * s) : 0;
  for (long i = 0; i < steps; ++i)
    for (Meaning& m : list) {
      double u = uniform();
      // The test is the same as (value - threshold) / s > u, so only values above the threshold
      // can be replaced. With threshold 0.84 and s = 20, a value of 1.0 is replaced with a chance
      // of 0.008 per step, and "blood" at 0.17 never is.
      if (m.value / s > u + threshold / s) {
        m.replaced = true;
        m.value = m.base;
      } else {
        // A kept value grows by 1/s of itself, capped at 1: with s = 20, 0.17 becomes 0.1785.
        m.value = std::min(m.value + m.value / s, 1.0);
      }
    }
  return list;
}

struct Arguments {
  double millennia = 1, threshold = 0.84, steps = 50;
};

Arguments arguments(xb::Args& a, size_t first) {
  Arguments r;
  r.millennia = a.numAt(first, 1);
  r.threshold = a.numAt(first + 1, 0.84);
  r.steps = a.numAt(first + 2, 50);
  return r;
}

// {kept in the first list, kept in the second, kept in both}
std::vector<double> keptCounts(const Arguments& r) {
  // Both runs walk the same list in the same order, so index i is the same meaning in one and two.
  std::vector<Meaning> one = simulateOnce(r.millennia, r.threshold, r.steps);
  std::vector<Meaning> two = simulateOnce(r.millennia, r.threshold, r.steps);
  std::vector<double> kept(3, 0);
  for (size_t i = 0; i < one.size(); ++i) {
    kept[0] += !one[i].replaced;
    kept[1] += !two[i].replaced;
    kept[2] += !one[i].replaced && !two[i].replaced;
  }
  return kept;
}

xb::Item countsItem(const std::vector<double>& v, int decimals) {
  std::vector<xb::Item> items;
  for (double d : v)
    items.push_back(decimals ? xb::Item::number(d, decimals) : xb::Item::integer(static_cast<int64_t>(d)));
  return xb::Item::array(std::move(items));
}

// SIMUL1(millennia, threshold, steps): one descendant list of {word,
// value}; replaced meanings carry a leading "*".
xb::Item fnSimul1(xb::Args& a) {
  std::vector<xb::Item> rows;
  for (const Meaning& m : simulateOnce(a.numAt(0, 1), a.numAt(1, 0.84), a.numAt(2, 50)))
    rows.push_back(xb::makeArray({xb::Item::string(m.replaced ? "*" + m.word : m.word), xb::Item::number(m.value, 2)}));
  return xb::Item::array(std::move(rows));
}

xb::Item fnSimul2(xb::Args& a) { return countsItem(keptCounts(arguments(a, 0)), 0); }

// SIMULATE([millennia][, runs][, threshold][, steps]): SIMUL2 averaged.
xb::Item fnSimulate(xb::Args& a) {
  Arguments r;
  r.millennia = a.numAt(0, 1);
  // The run count is kept at 1 or more, so the division below always has a positive divisor.
  long runs = std::max<long>(1, static_cast<long>(a.numAt(1, 1)));
  r.threshold = a.numAt(2, 0.84);
  r.steps = a.numAt(3, 50);
  std::vector<double> sum(3, 0);
  for (long i = 0; i < runs; ++i) {
    std::vector<double> k = keptCounts(r);
    for (size_t j = 0; j < 3; ++j) sum[j] += k[j];
  }
  for (double& d : sum) d /= static_cast<double>(runs);
  return countsItem(sum, 2);
}

}  // namespace

void registerSimulationFunctions() {
  static const xb::FuncDef defs[] = {
      {"SIMUL1", fnSimul1},
      {"SIMUL2", fnSimul2},
      {"SIMULATE", fnSimulate},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::compar
