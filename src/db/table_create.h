// LXDBCREATE: a new table written byte by byte (the header of
// dbf_header.h and the byte 0x1A), with its companion files:
// | file        | when                     | content                              |
// |-------------|--------------------------|--------------------------------------|
// | .dbt        | version 0x83             | 512 bytes: 32-bit LE 1, 508 blanks   |
// | .fpt        | version 0xF5             | 512 bytes: 32-bit BE first free block|
// |             |                          | (1024 + b - 1) / b, 32-bit BE block  |
// |             |                          | size b, "SIxMemo", 497 zero bytes    |
// | .var / .vdx | the structure has V      | the byte 0x13 (an empty heap,        |
// |             | fields                   | var_heap.h)                          |
// b is the memo block size in force (SET MBLOCKSIZE, else the default
// driver's), 64 when none is set. Every file is written under a temporary
// name and renamed into place once all of them are complete, so a table
// that exists is never left half replaced.
#pragma once

#include <span>

#include "runtime/core/item.h"

namespace lexmere::db {

// LXDBCREATE(file, fields, types or create flag, lengths, decimals, create
// flag). Creating answers a positive number (the descriptor the table was
// written through, closed) or -1 when the files cannot be written; with a
// false create flag it answers the header text and writes nothing. A
// structure that cannot be written raises an argument error and writes
// nothing.
xb::Item lx_db_create(std::span<const xb::Item> args);

}  // namespace lexmere::db
