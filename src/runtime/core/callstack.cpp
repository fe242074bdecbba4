#include "runtime/core/callstack.h"

namespace xb {

constinit CallStack g_callStack;

}  // namespace xb
