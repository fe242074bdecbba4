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
// field directly; anything else goes to the macro compiler.
// A field block reads through the area: it must not outlive it.
Item compileExpression(WorkArea& area, std::string_view text);
// The same for a text read from file (an index header, a table's
// description): the block evaluates it as stored content, where nothing
// with side effects runs, and a refused call names the file.
Item compileStoredExpression(WorkArea& area, std::string_view text, const std::string& file);
// The field position a text names as above, 0 when it is no plain field.
int plainFieldOf(WorkArea& area, std::string_view text);

}  // namespace xb::rdd
