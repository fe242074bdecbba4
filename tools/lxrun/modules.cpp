#include "modules.h"

#include "runtime/rdd/rdd.h"
#include "runtime/rtl/rtl.h"

namespace lexmere {

void registerCoreModules() {
  xb::registerRtl();
  xb::registerRdd();
}

}  // namespace lexmere
