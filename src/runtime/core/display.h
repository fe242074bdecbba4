// How the run time turns a value into the text the `?` command prints.
// The run-time library installs the dialect's formatting (numbers as STR()
// gives them, dates under SET DATEFORMAT) at start-up; the core itself only
// knows a plain fallback.
#pragma once

#include <string>

#include "runtime/core/item.h"

namespace xb {

using DisplayFn = std::string (*)(const Item&);

void setDisplayFormatter(DisplayFn fn);
// The value as `?` prints it.
std::string display(const Item& v);

}  // namespace xb
