#include "runtime/rdd/rdd.h"

namespace xb {

void registerRdd() {}

}  // namespace xb
