// Work areas and table drivers.
#pragma once

namespace xb {
// Registers the table functions and the built-in drivers.
void registerRdd();
}  // namespace xb
