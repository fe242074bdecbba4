// Expression texts that the drivers keep: index keys and FOR conditions
// (stored inside index files), filters and relations.
#pragma once

#include <string>
#include <string_view>

#include "runtime/core/item.h"
#include "runtime/rdd/workarea.h"

namespace xb::rdd {

// Compiles an expression for an area. A text that only names a field of
// the area (NAME, FIELD->NAME, ALIAS->NAME) gives a block that reads the
// field directly; anything else goes to the macro compiler. fromFile: the
// text came from a data file, so functions with side effects are refused.
// A field block reads through the area: it must not outlive it.
Item compileExpression(WorkArea& area, std::string_view text, bool fromFile);
// The field position a text names as above, 0 when it is no plain field.
int plainFieldOf(WorkArea& area, std::string_view text);

}  // namespace xb::rdd
