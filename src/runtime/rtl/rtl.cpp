#include "runtime/rtl/rtl.h"

#include "runtime/rtl/basic_functions.h"

namespace xb {

void registerRtl() {
  registerStringFunctions();
  registerNumberFunctions();
  registerDateFunctions();
  registerConversionFunctions();
}

}  // namespace xb
