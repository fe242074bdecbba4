// The full-text search of the current table (SEARCH_IT): the search text of
// the engine's state is looked for in the table's heap file in file order,
// then in the record area of the .dbf, each hit confirmed on the whole
// record's text (LXRECORDGET), matched as ALIKE matches (wildcards, case as
// SETCASE says).
//
// The files are read in pieces of about 256,000 bytes; a heap piece ends
// with a whole slot (a longer slot is read whole) and a .dbf piece with a
// whole record, so no hit is lost at a piece boundary. A heap that holds no
// record numbers (the old format) or a table past the numbers its
// separators can end is searched record by record instead.
//
// CHECKVAR adds a record to a found list and, for a heap met out of record
// order, offers to compact the heap.
#pragma once

#include <string>
#include <vector>

namespace lexmere::dbwin {

constexpr size_t kSearchPiece = 256000;

// SEARCH_IT: the next record holding the engine's search text, made
// current; at the end of the table the table stands at its end, "End of
// search!" is shown (not while the link resolver searches) and the
// answer is the record number there.
long search_it(long start, bool wildcards);

// CHECKVAR (list, record, heap flag, question).
void check_var(std::vector<long>& list, long record, bool heap, const std::string& question);

// Whether a record's whole text holds the text.
bool record_matches(const std::string& text, bool wildcards);

void register_full_text_search_functions();

}  // namespace lexmere::dbwin
