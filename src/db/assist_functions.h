// The condition language, the Assist table commands and the script
// interpreter, registered together.
#pragma once

namespace lexmere::db {

// Registers the script-level functions of condition.h, record_search.h,
// operation_errors.h, the Assist table commands and INTER.
void register_assist_functions();

}  // namespace lexmere::db
