/*
 * Implements the shared result helpers of the dialog functions and the one call that installs
 * every group of them.
 */
#include "procs/procedure_forms.h"

#include "procs/check_existence.h"
#include "procs/current_file.h"
#include "procs/procedure_calls.h"
#include "procs/procedures_menu.h"

namespace lexmere::procs {

xb::Item succeeded(const std::optional<xb::Item>& result) {
  // A missing result, or one that is not a logical value, counts as failure.
  return xb::lgc(result && result->isLogical() && result->asLogical());
}

bool worth_showing(const std::optional<xb::Item>& result) {
  // A number or string still counts as worth showing.
  return result && !(result->isLogical() && !result->asLogical());
}

bool available_or_told(const char* procedure) {
  if (procedure_available(procedure)) return true;
  tell_not_available();
  return false;
}

void register_procedure_forms() {
  register_current_file_functions();
  register_check_existence();
  register_export_forms();
  register_conversion_forms();
  register_batch_forms();
  register_procedures_menu();
}

}  // namespace lexmere::procs
