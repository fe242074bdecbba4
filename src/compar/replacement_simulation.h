// A small simulation of lexical replacement over the stability list: each
// meaning starts with the value rank / 100 and, at every step, is replaced
// when value / s > u + threshold / s (u uniform in [0, 1) from the chosen
// random generator, s the steps per thousand years); a kept meaning's
// value grows to min(v + v / s, 1), a replaced one starts again.
#pragma once

#include "runtime/core/item.h"

namespace lexmere::compar {

// Registers SIMUL1, SIMUL2 and SIMULATE.
void registerSimulationFunctions();

}  // namespace lexmere::compar
