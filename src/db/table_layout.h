// The layout of a table file as the tools that work on the files directly
// read it (the heap check, the structure change, the fast blank append):
// the counts of the header and where each field lies in a record.
//
// The first 32 bytes of the header (numbers little-endian):
// | offset | size | meaning                                                 |
// |--------|------|---------------------------------------------------------|
// | 0      | 1    | version                                                 |
// | 4      | 4    | record count                                            |
// | 8      | 2    | header length                                           |
// | 10     | 2    | record length (the deleted flag and every field)        |
// Then one 32-byte descriptor per field, up to the byte 0x0D, and never
// more than (header length - 33) / 32 of them:
// | offset | size | meaning                                                 |
// |--------|------|---------------------------------------------------------|
// | 0      | 11   | name, NUL-padded                                        |
// | 11     | 1    | type letter; "C" with "V" in byte 12 is a variable field|
// | 16     | 2    | C, M, 0x1C, 0x1A and variable fields: the width as 16   |
// |        |      | bits (0x1A: twice its characters); other types: width   |
// |        |      | in byte 16, decimals in byte 17                         |
// Records follow the header, record length bytes each, byte 0 the deleted
// flag; field offsets count from 1, as the table driver counts them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/rdd/db_file.h"

namespace lexmere::db {

struct LayoutField {
  std::string name;
  char type = 'C';      // 'V' for a variable field
  uint32_t offset = 0;  // in the record, from 1
  uint32_t width = 0;   // bytes in the record
  uint16_t len = 0;     // what FIELDLEN() answers (characters for 0x1A)
  uint16_t dec = 0;
};

struct TableLayout {
  uint8_t version = 0;
  uint32_t recCount = 0;
  uint16_t headerLen = 0;
  uint16_t recordLen = 0;
  std::vector<LayoutField> fields;

  bool hasType(char t) const;
  // Records that the file really holds (at most the header's count).
  uint32_t recordsInFile(uint64_t fileSize) const;
};

// Reads the header of a table file; false with the reason in *why when
// the file is not one (too short, lengths that cannot be, no fields, or
// fields that do not fit the record).
bool read_table_layout(xb::rdd::DbFile& file, TableLayout& out, std::string* why);

// Opens a table file for reading and writing and locks it against every
// other open (the lock every open of a table holds, taken exclusively);
// nullptr when it is missing, cannot be written or is open elsewhere.
std::unique_ptr<xb::rdd::DbFile> open_table_exclusively(const std::string& path);

// TRUEDBF of a file name (found without regard to case): whether its first
// bytes are those of a DBF table (dbf_header.h).
bool file_looks_like_dbf(const std::string& path);

}  // namespace lexmere::db
