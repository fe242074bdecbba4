// LXMRDD_VARPACK: compacts the heap of the table in the current work area.
// Freed slots (var_heap.h) are only reclaimed here: the table is copied
// through the driver into a private folder beside it, which writes every
// live value anew into the copy's heap (and every memo into the copy's
// memo file), and the copy's files then take the places of the table's in
// one switch (table_switch.h) that the table's next open finishes or undoes
// when the packing process was killed during it. Work files that killed
// packs left beside the table are removed when a pack starts.
//
// Files after packing, for a table words.dbf with words.var and words.dbt:
// | file          | holds                                          |
// |---------------|------------------------------------------------|
// | words.dbf     | the copy: same records, references into ...    |
// | words.var     | the copy's heap, only live values              |
// | words.dbt     | the copy's memo file (memo pointers of the     |
// |               | copy point into it, so it is swapped as well)  |
// | words.dbf.bak | the table as it was                            |
// | words.var.bak | the heap as it was                             |
// | words.dbt.bak | the memo file as it was                        |
#pragma once

#include "runtime/core/item.h"

namespace lexmere::db {

// Packs the heap; the while and for blocks limit the copy as COPY TO's
// clauses do. The table is file-locked for the copy; every record is
// copied (deleted ones with their mark, whatever SET DELETED says), so the
// copy must have the table's record count or it is thrown away. The files
// are swapped only when no other process has the table open (it would go
// on writing into the old files) and nothing was written meanwhile. Nothing
// happens when the current table has no heap; a table open read-only
// raises the read-only error and keeps its files. A failure is logged
// ("ERROR: <table>: An error occured while packing"), leaves the table's
// files as they were and breaks off with BREAK. Afterwards the table is
// open again in the area, under its alias, in its former mode and with
// its filter; its index list is left closed.
void lxmrdd_var_pack(const xb::Item& whileBlock, const xb::Item& forBlock);

// Registers LXMRDD_VARPACK.
void register_heap_pack_functions();

}  // namespace lexmere::db
