// The substring index of a table (SDX): for every pair of adjacent bytes
// that occurs in the records' text, the bitmap of the records that hold it
// (bigram_slices.h), so that a substring search intersects the bitmaps of
// its pairs instead of reading every record.
//
// The index is a table of the system's own kind beside the table: the
// first 6 characters of the table's stem, the table's field count plus 1,
// ".sdx" (words.dbf with 5 fields: words6.sdx), with its heap in ".vdx".
// Structure "STRING,V,6:"; exactly 65,536 records; record c1 * 256 + c2
// holds the bitmap of the pair (c1, c2), packed (bitmap_pack.h); records
// 1-255 and 65,536 stay blank.
//
// The text indexed for a record: a blank, then the record's text
// (LXRECORDGET: the values separated by blanks), upper-cased by LXUPPER,
// with the items "-", 0xB1, 0xDB, 0xDF, 0xC4, 0xDC, 0xBB, 0xB3, "'" and the
// double quote removed (EXTRACT).
//
// Chunks: C is the record count raised to the next multiple of 8 strictly
// above it, at most 80,000 (so the bitmaps in memory stay at most 10,001
// bytes per pair); there are INT(count / C) + 1 chunks.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/item.h"

namespace lexmere::db {

// The index file of a table path (".dbf" or none) with that many fields.
std::string sdx_file_name(const std::string& table, int fieldCount);
// The chunk size for a record count.
uint32_t sdx_chunk_size(uint32_t recordCount);

// SDX(table, first record, progress start, progress step): builds the index
// from the chunk of the first record on (an existing index is replaced
// only when building from record 1 and the user agrees; otherwise it is
// extended). The start block gets the record count for each chunk, the
// step block each record number and cancels the build by answering .F.
// (the index then covers the records up to that one); without blocks the
// host's progress is shown. Answers the table's record count; 0 for an
// empty table name.
uint32_t sdx_build(const std::string& table, uint32_t first, const xb::Item& start, const xb::Item& step);

// VPACK(index, start, step): rewrites an index through a fresh copy to
// drop the freed slots of its heap.
bool sdx_vpack(const std::string& index, const xb::Item& start, const xb::Item& step);

// Registers SDX, SDX_ADD_RECORD, ZEROPACK, ZEROUNPACK, PUTBACK, VPACK and
// FASTAPBLNK.
void register_substring_index_functions();

}  // namespace lexmere::db
