// Names that old scripts still call, each forwarding its arguments
// unchanged (by-reference ones included) to the function of today.
#pragma once

namespace lexmere::db {
void register_legacy_names();
}
