#include "runtime/rtl/rtl.h"

namespace xb {

void registerRtl() {}

}  // namespace xb
