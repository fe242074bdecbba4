// The run-time library: the dialect's standard functions.
#pragma once

namespace xb {
// Registers every function of the run-time library.
void registerRtl();
}  // namespace xb
