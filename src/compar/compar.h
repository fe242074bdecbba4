// The comparative-studies subsystem's script-level functions.
#pragma once

namespace lexmere::compar {

// Registers every script-level function of the comparative computations.
void registerCompar();

}  // namespace lexmere::compar
