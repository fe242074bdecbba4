/*
 * Registers the whole run-time library by calling each family's registration function in a fixed
 * order: arrays, regular expressions, strings, numbers and the rest.
 */
#include "runtime/rtl/rtl.h"

#include "runtime/rtl/basic_functions.h"

namespace xb {

void registerRtl() {
  registerArrayFunctions();
  registerHashFunctions();
  registerFileFunctions();
  registerDirectoryFunctions();
  registerFileNameFunctions();
  registerRegexFunctions();
  registerCompressionFunctions();
  registerEnvironmentFunctions();
  registerStringFunctions();
  registerNumberFunctions();
  registerDateFunctions();
  registerConversionFunctions();
}

}  // namespace xb
