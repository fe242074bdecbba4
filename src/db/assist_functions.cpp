/*
 * Registers the script functions of every Assist module in one call, from the condition language
 * through the table commands to the script interpreter, which is registered last.
 */
#include "db/assist_functions.h"

#include "db/condition.h"
#include "db/operation_errors.h"
#include "db/record_commands.h"
#include "db/record_search.h"
#include "db/replace_command.h"
#include "db/script_interpreter.h"
#include "db/table_append.h"
#include "db/table_sort.h"
#include "db/table_update.h"
#include "db/text_replace.h"

namespace lexmere::db {

void register_assist_functions() {
  register_condition_functions();
  register_record_search_functions();
  register_operation_error_functions();
  register_replace_command();
  register_text_replace();
  register_record_commands();
  register_table_append();
  register_table_update();
  register_table_sort();
  register_script_interpreter();
}

}  // namespace lexmere::db
