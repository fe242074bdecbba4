// SORT: the current table copied in the order of an index into a target
// table; BUILDTMPFILE: the sort map that tells where each record went.
//
// The copy is made by the plain DBFNTX driver, so a V field travels as its
// 6-byte reference: the sorted table keeps using the heap of the original
// (copied beside the target when the target is another table), and the
// descriptors of the V fields get their marks back from the original
// header (the copy writes them as plain character fields of width 6):
// | descriptor byte | size | meaning                                       |
// |-----------------|------|-----------------------------------------------|
// | 11              | 1    | 'C', as the copy wrote it                      |
// | 12              | 1    | 'V', taken from the original                   |
// | 13              | 3    | the displacement bytes, taken from the original|
//
// The sorted copy is written in a work folder beside the target; only when
// it is complete (not cancelled, written, readable, made by an index whose
// keys come in the order of the records' values, and holding every record
// the table shows where the whole table is sorted by an index that lists
// every record, or where the target is the table itself) do its files take
// the target's names, so a cancelled or failed sort leaves the target, even
// when it is the table itself, as it was. With the rest flag the copy
// begins at the current record, in index order. Over a table that exists they are switched in as one step that a
// killed sort cannot leave half done (table_switch.h).
//
// A target that exists is replaced only while no other open of it lives,
// in this program or in another: it is held against every other open from
// before the copy until its files are replaced, and a target open elsewhere
// is refused at once.
//
// The sort map is a table of the structure-description structure
// (FIELD_NAME C 10, FIELD_TYPE C 1, FIELD_LEN N 4, FIELD_DEC N 3) with one
// record per record of the table: record r holds in FIELD_NAME the new
// position of old record r as text.
#pragma once

#include <string>

#include "runtime/core/item.h"

namespace lexmere::db {

// SORT(target, rest, start, step): the sorted table's path, "" when the
// sort was cancelled, failed or refused (a target open elsewhere, an index
// out of date with the table, a copy onto the table itself that would lack
// records: each told in an error box). The index
// is the target's name + ".ntx" (made by INDEX on the table); it is erased
// afterwards. The target is left open in the current area.
std::string sort_table(const std::string& target, bool rest, const xb::Item& start, const xb::Item& step);

// BUILDTMPFILE(table, index): the sort map, made under a unique name in the
// table's folder; its path ("" when it cannot be made, *why saying why,
// and no map left behind).
std::string build_sort_map(const std::string& table, const std::string& index, std::string* why);

// Registers SORT and BUILDTMPFILE.
void register_table_sort();

}  // namespace lexmere::db
