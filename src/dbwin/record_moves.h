// The record operations of the database views that move records of the
// current table, each followed by the renumbering of the link marks that
// point at them (relink.h): insert and remove, empty, and the in-place
// sort of a range.
#pragma once

#include <cstdint>
#include <string>

namespace lexmere::dbwin {

// LXRECORDINSERT_UI(position, count): count blank records inserted before
// the position (a negative count removes -count records from it); marks to
// the records from the position on move by count, marks to removed records
// are removed. true when the table changed.
bool record_insert_ui(int64_t position, int64_t count);

// LXRECORDEMPTY(first field): the fields from the first one on blanked by
// type, and the marks to the record removed.
bool record_empty(int first_field);

// SORTREC(first, last, key): the records first..last sorted in place by the
// key expression, then the marks to every record that moved renumbered.
// false, with nothing moved, when the key does not compile or evaluate.
bool sort_records_in_place(int64_t first, int64_t last, const std::string& key);

// Registers LXRECORDINSERT_UI, LXRECORDZAP_UI, LXRECORDEMPTY and SORTREC.
void register_record_move_functions();

}  // namespace lexmere::dbwin
