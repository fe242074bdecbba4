// The DBF header as the database layer writes it for a new table, the
// record number it keeps in bytes 12-31, and the quick test of whether a
// file is a DBF table.
//
// The header of a new table (numbers little-endian):
// | offset  | size | meaning                                                 |
// |---------|------|---------------------------------------------------------|
// | 0       | 1    | version: 0x03 without memo fields; 0x83 when the memo   |
// |         |      | fields are 10 wide (.dbt), 0xF5 when 4 wide (.fpt); the |
// |         |      | last memo field of the structure decides                |
// | 1       | 3    | date of creation: year % 100, month, day                |
// | 4       | 4    | record count, 0                                         |
// | 8       | 2    | header length: 32 * fields + 34                         |
// | 10      | 4    | record length: 1 (deleted flag) + the field widths      |
// | 14      | 18   | zeros                                                   |
// | 32      | 32*n | one field descriptor per field                          |
// | 32+32n  | 2    | 0x0D, 0x00                                              |
// The file has one more byte after the header, 0x1A.
//
// A field descriptor:
// | offset | size | meaning                                                  |
// |--------|------|----------------------------------------------------------|
// | 0      | 11   | name, trimmed, at most 10 bytes, padded with NUL bytes   |
// | 11     | 1    | type letter; 'C' for a variable field                    |
// | 12     | 4    | displacement in the record, counted from 1 (the deleted  |
// |        |      | flag is byte 0); one more when its low byte would be     |
// |        |      | 0x56 ('V'). A variable field has 'V' in byte 12 and the  |
// |        |      | low three bytes of its displacement in bytes 13-15       |
// | 16     | 2    | width: 16 bits, or width in byte 16 and decimals in      |
// |        |      | byte 17 for numbers with decimals (below)                |
// | 18     | 14   | zeros                                                    |
// Widths: M and 0x1C (Unicode memo) 4 when the structure holds a 0x1C
// field, else 10 (a given 4 is kept); V 6; D 8; L 1; 0x1A (Unicode
// character) twice its length; others as given (a C field wider than 255
// keeps its high byte in byte 17). Decimals are kept for N, F and I only.
//
// The saved record number, bytes 12-31 of an existing table:
// | offset | size | meaning                                                  |
// |--------|------|----------------------------------------------------------|
// | 12     | 10   | the record number right-aligned in 10 characters, every  |
// |        |      | blank written as NUL                                     |
// | 22     | 2    | NUL bytes                                                |
// | 24     | 4    | the table's change count, which the driver keeps         |
// |        |      | (runtime/rdd/dbf_area.h): never written with the number  |
// | 28     | 3    | NUL bytes                                                |
// | 31     | 1    | 0x01                                                     |
// A new table holds zeros there. Only tables whose bytes 12-31 hold zeros
// or a saved number, the change count aside (and a version byte 0x03, 0x83
// or 0xF5), get the number written: other programs keep their own data in
// bytes 28-29.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lexmere::db {

// One field of a structure to create.
struct FieldDef {
  std::string name;
  char type = 'C';  // C N F D L M I V, 0x1A, 0x1C
  int len = 0;
  int dec = 0;
};

inline constexpr char kUnicodeCharType = 0x1A;
inline constexpr char kUnicodeMemoType = 0x1C;

// The field types a table of this system may have.
bool is_known_field_type(char type);

// The header of a new table (without the 0x1A that ends the file). On a
// structure that cannot be written (no fields, an unknown type, a zero
// width, a header over 65,535 bytes or a record over 65,535 bytes) answers
// false with the reason in *why.
bool build_header(const std::vector<FieldDef>& fields, std::string& header, std::string* why);

// The version byte a structure gets (0x03, 0x83 or 0xF5).
uint8_t header_version(const std::vector<FieldDef>& fields);

// Bytes 12-31 for a saved record number, and the number read back from
// them (bytes 12-21 with their NUL bytes dropped, the leading digits
// taken; 0 when there are none).
std::string saved_record_bytes(uint32_t recNo);
uint32_t saved_record_number(std::string_view bytes20);
// Whether bytes 0-31 of a header are those of a table this system writes
// its record number into.
bool keeps_saved_record(std::string_view header32);

// TRUEDBF / DBFOK: at least 8 bytes, a first byte of a DBF version ("0",
// "1", 0x03, 0x83, 0xE5, 0xF5, 0x06, 0x86, 0xE6, 0xF6) and a record count
// that, read as a signed number, is at most 1,000,000,000.
bool looks_like_dbf(std::string_view first8);

}  // namespace lexmere::db
