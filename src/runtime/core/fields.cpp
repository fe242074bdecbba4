#include "runtime/core/fields.h"

namespace xb {

namespace {
FieldResolver* g_resolver = nullptr;
}

FieldResolver* fieldResolver() { return g_resolver; }
void setFieldResolver(FieldResolver* r) { g_resolver = r; }

}  // namespace xb
