/*
 * Holds the one process-wide field resolver, which stays null until setFieldResolver installs one.
 */
#include "runtime/core/fields.h"

namespace xb {

namespace detail {
FieldResolver* g_fieldResolver = nullptr;
}

void setFieldResolver(FieldResolver* r) { detail::g_fieldResolver = r; }

}  // namespace xb
