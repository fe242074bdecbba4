/*
 * Gathers the registration of the database windows' script-level functions. registerDbwin calls
 * each module's register function once, in a fixed order. The modules cover display reads, file
 * information, search state and continuation, filtering, full-text search, locate, record
 * comparison, relinking, record moves, sorting, packing, the record clipboard, links and print
 * layout.
 */
#include "dbwin/dbwin.h"

#include "dbwin/display_reads.h"
#include "dbwin/file_info.h"
#include "dbwin/full_text_search.h"
#include "dbwin/link_commands.h"
#include "dbwin/link_resolver.h"
#include "dbwin/locate.h"
#include "dbwin/record_moves.h"
#include "dbwin/print_layout.h"
#include "dbwin/record_clipboard.h"
#include "dbwin/record_compare.h"
#include "dbwin/relink.h"
#include "dbwin/search_continue.h"
#include "dbwin/search_state.h"
#include "dbwin/sort_to_file.h"
#include "dbwin/table_filter.h"
#include "dbwin/table_pack.h"

namespace lexmere::dbwin {

void registerDbwin() {
  register_display_read_functions();
  register_file_info_functions();
  register_search_state_functions();
  register_table_filter_functions();
  register_full_text_search_functions();
  register_locate_functions();
  register_record_compare_functions();
  register_search_continue_functions();
  register_relink_functions();
  register_record_move_functions();
  register_sort_to_file_functions();
  register_table_pack_functions();
  register_record_clipboard_functions();
  register_link_resolver_functions();
  register_link_command_functions();
  register_print_layout_functions();
}

}  // namespace lexmere::dbwin
