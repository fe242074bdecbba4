// The random generators of bootstrap resampling.
#pragma once

#include <string>

namespace lexmere::compar {

// SET_RANDOM: chooses "Mersenne Twister PRNG" (GLib's generator) or
// "MSVCRT rand()" (the run time's random function).
void set_random(const std::string& generator);
// A uniform number in [0, 1) and an integer in [a, b) of the chosen one.
double random_double();
long random_int_range(long a, long b);

// Registers G_RANDOM_DOUBLE, G_RANDOM_INT_RANGE, RANDOM_DOUBLE and
// RANDOM_INT_RANGE.
void registerRandomFunctions();

}  // namespace lexmere::compar
