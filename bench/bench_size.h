// How large a benchmark's data is: the number in an environment variable
// when it is set and positive, else the benchmark's own default.
#pragma once

#include <cstdlib>

inline long sizeFromEnvironment(const char* variable, long fallback) {
  const char* v = std::getenv(variable);
  long n = v ? std::atol(v) : 0;
  return n > 0 ? n : fallback;
}
