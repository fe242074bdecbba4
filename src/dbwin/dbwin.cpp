#include "dbwin/dbwin.h"

#include "dbwin/display_reads.h"
#include "dbwin/file_info.h"
#include "dbwin/search_state.h"
#include "dbwin/table_filter.h"

namespace lexmere::dbwin {

void registerDbwin() {
  register_display_read_functions();
  register_file_info_functions();
  register_search_state_functions();
  register_table_filter_functions();
}

}  // namespace lexmere::dbwin
