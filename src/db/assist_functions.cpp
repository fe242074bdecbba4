#include "db/assist_functions.h"

#include "db/condition.h"
#include "db/operation_errors.h"
#include "db/record_search.h"
#include "db/script_interpreter.h"

namespace lexmere::db {

void register_assist_functions() {
  register_condition_functions();
  register_record_search_functions();
  register_operation_error_functions();
  register_script_interpreter();
}

}  // namespace lexmere::db
