// The script-level search engine's state, one per process: the previous
// table and record (for the similarity searches), where a full-text search
// goes on from, the records found by the current search, the per-window
// search histories, and the message-suppression and link-resolver flags.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lexmere::dbwin {

// Where a full-text search stands: saved into a window's history entry and
// restored from it (DBSEND sets it).
struct SearchPosition {
  uint64_t heap_position = 0;  // heap byte to go on from
  long dbf_start = 0;          // the DBF scan goes on after this record
  bool searching = false;
  std::string text;
  long last_heap_record = 0;   // the record of the last heap hit
};

// One window's search: {window, text, mode, found list, heap position, DBF
// start record, last record, last heap record}.
struct SearchHistoryEntry {
  long window = 0;
  std::string text;
  long mode = 0;  // 0 search, 1 locate, 2 seek, 4 compare
  std::vector<long> found;
  uint64_t heap_position = 0;
  long dbf_start = 0;
  long last_record = 0;
  long last_heap_record = 0;
  // The records the full-text search passes over: the hits returned and
  // those whose heap slot matched but whose whole text did not.
  std::vector<long> passed;
};

struct SearchEngine {
  std::string previous_table;  // LXDB_SAVE_PREVIOUS
  long previous_record = 0;
  SearchPosition position;
  std::vector<long> found;      // records the running full-text search passes over
  bool suppress = false;        // SUPPRESS
  bool resolving_links = false; // the link resolver is searching: no "End of search!"
  long last_field_no = 1;       // GETLASTFNO
  std::string last_text;        // the last text given without a window
  long last_mode = 0;
  bool insensitive = true;
  bool wildcards = false;
  std::vector<SearchHistoryEntry> history;
};

SearchEngine& search_engine();

// While one lives, the link resolver is searching: nothing found is not
// announced.
class LinkResolverSearch {
 public:
  LinkResolverSearch() : was_(search_engine().resolving_links) { search_engine().resolving_links = true; }
  ~LinkResolverSearch() { search_engine().resolving_links = was_; }
  LinkResolverSearch(const LinkResolverSearch&) = delete;
  LinkResolverSearch& operator=(const LinkResolverSearch&) = delete;

 private:
  bool was_;
};

// Registers DBSEND, SUPPRESS, GETLASTFNO, LXDB_SAVE_PREVIOUS, SETPREVREC
// and PREVVALUE.
void register_search_state_functions();

}  // namespace lexmere::dbwin
