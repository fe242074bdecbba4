// The fuzzer's own check: a copy of the file-set splitter with its bound
// check left out, so that a member length past the end reads beyond the
// input. CI runs this target for one slice and fails unless it is caught.
#include "fuzz_target.h"

LEXMERE_FUZZ_TARGET(selftest) {
  const auto* p = reinterpret_cast<const unsigned char*>(input.data());
  size_t pos = 0;
  unsigned sum = 0;
  while (pos + 4 <= input.size()) {
    const size_t n = p[pos] | p[pos + 1] << 8;
    pos += 4;
    for (size_t i = 0; i < n; ++i) sum += p[pos + i];  // the planted fault: n is not checked
    pos += n;
  }
  if (sum == 0x7FFFFFFF) abort();  // keeps the reads from being optimised away
}
