// PACK: the current table's heap compacted and its deleted records removed,
// with the link marks of registered tables renumbered and the edits that
// views made meanwhile written again into the packed table.
#pragma once

#include <vector>

#include "dbwin/link_renumber.h"
#include "runtime/core/item.h"

namespace lexmere::dbwin {

// The renumbering of a pack: each run of deleted records gives
// {first, last, 0}, each run of kept records after a deleted one
// {first, last, -(deleted so far)}. deleted[r - 1] tells record r.
std::vector<RenumberRange> pack_ranges(const std::vector<bool>& deleted);

// Writes logged edits ({record, field, value, extra}, the change log of
// LXREPLACE) into the current table, each record number carried through the
// ranges; an edit of a removed record is dropped with a "WARNING: " line.
void replay_change_log(const xb::Item& entries, const RenumberRanges& ranges);

// PACK(heap, heap only): with heap, the heap is compacted first; with heap
// only, deleted records stay. false when the pack was refused or a step
// failed; the table is open again in every case.
bool pack_table(bool heap, bool heap_only);

// Registers PACK.
void register_table_pack_functions();

}  // namespace lexmere::dbwin
