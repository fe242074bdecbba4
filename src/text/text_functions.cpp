/*
 * Registers each text-layer script function group in turn: unicode, string, process, utility and
 * office.
 */
#include "text/text_functions.h"

#include "text/office_convert.h"

namespace lexmere::text {

void registerTextFunctions() {
  register_unicode_functions();
  register_string_functions();
  register_process_functions();
  register_utility_functions();
  register_office_functions();
}

}  // namespace lexmere::text
