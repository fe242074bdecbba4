// Work areas and table drivers.
#pragma once

namespace xb {
// Registers the built-in drivers (DBF, DBFFPT, DBFNTX, DELIM, SDF), the
// table functions, and the evaluator's access to fields; tables still open
// when the program ends are closed (and their changes written) at exit.
void registerRdd();
}  // namespace xb
