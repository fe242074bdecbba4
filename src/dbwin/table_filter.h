// The table's filter as users set it (LXFILTER) and the note-record test
// (ISNOTE).
//
// LXFILTER(condition) sets the current table's filter from the user's text
// (rewritten by ANYPROC; ".T." means none) and keeps that text under the
// metadata key "filter", so the table opens filtered again. It does nothing
// while the change log is on. A text that is what the metadata file holds
// came from the file, which may have been received from anyone: it is
// compiled with side-effect-free functions only.
#pragma once

#include <string>

namespace lexmere::dbwin {

// LXFILTER: the filter text active afterwards ("" without one). Without a
// condition only answers it.
std::string lx_filter(const std::string* condition);

void register_table_filter_functions();

}  // namespace lexmere::dbwin
