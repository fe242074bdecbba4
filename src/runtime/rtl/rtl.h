// The run-time library: the dialect's standard functions.
#pragma once

namespace xb {
// Registers every function of the run-time library.
void registerRtl();

// The parts of it, each registering one family of functions.
void registerArrayFunctions();
void registerHashFunctions();
void registerFileFunctions();
void registerDirectoryFunctions();
void registerFileNameFunctions();
void registerRegexFunctions();
void registerCompressionFunctions();
void registerEnvironmentFunctions();
}  // namespace xb
