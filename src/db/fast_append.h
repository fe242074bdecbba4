// FASTAPBLNK: appends blank records to a table by writing the file
// directly, far faster than appending them one by one through the driver
// (the substring index starts as 65,536 blank records).
#pragma once

#include <cstdint>
#include <string>

namespace lexmere::db {

// Appends `count` records of blanks after the table's records (in pieces
// of at most 256,000 bytes), ends the file with 0x1A and adds count to the
// record count at offset 4. The table is locked against every other open
// for the write: false, with nothing written, when it is open elsewhere,
// cannot be read as a table or a write fails (the count is written only
// once every record is).
bool fast_append_blank(const std::string& table, uint32_t count);

// Registers FASTAPBLNK.
void register_fast_append_functions();

}  // namespace lexmere::db
