// The two random generators of bootstrap resampling, chosen by name in the
// glottochronology settings: GLib's Mersenne Twister (G_RANDOM_DOUBLE,
// G_RANDOM_INT_RANGE) or the run time's own random function.
#include <glib.h>

#include <cmath>

#include "compar/glotto_settings.h"
#include "compar/random_generators.h"
#include "runtime/core/error.h"
#include "runtime/core/registry.h"

namespace lexmere::compar {

namespace {

using xb::Item;

constexpr const char* kMersenne = "Mersenne Twister PRNG";

bool mersenne() { return glotto().generator == kMersenne; }

double runtime_double() { return xb::callByName("HB_RANDOM", {}).asDouble(); }

// An integer in [a, b): a + the integer part of a uniform number in [0, b - a).
long runtime_int_range(long a, long b) {
  long r = a + static_cast<long>(std::floor(runtime_double() * static_cast<double>(b - a)));
  return r < b ? r : b - 1;
}

Item fnGRandomDouble(xb::Args&) { return Item::number(g_random_double(), 10); }

// G_RANDOM_INT_RANGE(nLow, nHigh): nLow <= n < nHigh; an empty or
// non-numeric range is the argument error (GLib would only complain).
Item fnGRandomIntRange(xb::Args& a) {
  if (!a.isNumeric(0) || !a.isNumeric(1) || a.intAt(1) <= a.intAt(0) || a.intAt(0) < G_MININT32 ||
      a.intAt(1) > G_MAXINT32)
    return xb::errorSubst(xb::EG_ARG, 0, a.name(), a.all());
  return Item::integer(g_random_int_range(static_cast<gint32>(a.intAt(0)), static_cast<gint32>(a.intAt(1))));
}

Item fnRandomDouble(xb::Args&) { return Item::number(random_double(), 10); }

Item fnRandomIntRange(xb::Args& a) { return Item::integer(random_int_range(a.intAt(0), a.intAt(1))); }

}  // namespace

void set_random(const std::string& generator) { glotto().generator = generator; }

double random_double() { return mersenne() ? g_random_double() : runtime_double(); }

long random_int_range(long a, long b) {
  if (b <= a) return a;
  return mersenne() ? g_random_int_range(static_cast<gint32>(a), static_cast<gint32>(b)) : runtime_int_range(a, b);
}

void registerRandomFunctions() {
  static constexpr xb::FuncDef kFunctions[] = {
      {"G_RANDOM_DOUBLE", fnGRandomDouble},
      {"G_RANDOM_INT_RANGE", fnGRandomIntRange},
      {"RANDOM_DOUBLE", fnRandomDouble},
      {"RANDOM_INT_RANGE", fnRandomIntRange},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::compar
