// The settings of the Find dialog, one set per process: what to search for
// and replace with, the options, and the kind of search. Made on first use
// by the Find command, a similarity search, the Consult command or the
// related-database command, and kept to the end of the process.
#pragma once

#include <string>

#include "runtime/core/item.h"

namespace lexmere::dbwin {

enum SearchMode : int {
  SEARCH_TEXT = 0,
  SEARCH_LOCATE = 1,
  SEARCH_SEEK = 2,
  SEARCH_COMPARE = 4,
};

struct SearchState {
  std::string text;         // marked-up text searched for (or the condition)
  std::string replacement;  // kept apart from text: a long search text cannot reach it
  std::string last_text;    // what the dialog's search field is prefilled with
  int insensitive = 1;      // case and diacritics insensitive
  int wildcards = 0;
  int backward = 0;         // text views only
  int word_search = 0;
  int ignore_hidden = 0;    // do not offer to show a hidden field holding the match
  int mode = SEARCH_TEXT;
};

// The state, made when missing; the Consult command makes it with
// wildcards on.
SearchState& search_state(bool for_consult = false);
// The state when it was made, else nullptr.
SearchState* search_state_if_made();

// The prompt above the search field for a mode.
const char* find_prompt(int mode);

// The replacement pair REFORM takes for Replace and Replace All: an array
// holding {search text, replacement}; a replacement that switches fonts
// (bytes 0x01-0x07) gets a switch back to font 0 (0x7F) at its end.
xb::Item replacement_pairs(const std::string& text, const std::string& replacement);

}  // namespace lexmere::dbwin
