// How the evaluator reaches the fields of work areas. The table side of the
// run time (rdd/) installs the resolver; until then no name is a field.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/core/item.h"

namespace xb {

class FieldResolver {
 public:
  virtual ~FieldResolver() = default;
  // The selected work area (1-based; 0 when none is selected).
  virtual int currentArea() = 0;
  // Selects an area; answers the one selected before.
  virtual int selectArea(int area) = 0;
  // The area an alias names (case-insensitive); 0 when no area has it.
  // A number in text ("3") names that area.
  virtual int areaOfAlias(std::string_view alias) = 0;
  // The 1-based position of a field in an area, 0 when the area is not in
  // use or has no such field. Names are upper case.
  virtual int fieldPos(int area, std::string_view upperName) = 0;
  virtual Item getField(int area, int pos) = 0;
  virtual void putField(int area, int pos, const Item& value) = 0;
  // A number that changes whenever a table is opened or closed in any area,
  // or the fields of an open table change. Compiled expressions cache the
  // positions fieldPos() gave (and the areas of alias names) until it
  // changes. 0, the default, means "not tracked": fieldPos() and
  // areaOfAlias() are asked on every evaluation.
  virtual uint64_t layoutGeneration() { return 0; }
};

namespace detail {
extern FieldResolver* g_fieldResolver;
}
inline FieldResolver* fieldResolver() { return detail::g_fieldResolver; }
void setFieldResolver(FieldResolver* r);

}  // namespace xb
