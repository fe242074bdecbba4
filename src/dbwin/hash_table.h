// The hash-backed table: one record made of the entries of a hash value
// (key = field title, value = field value), used by the dialog service for
// its record-editor item. Field i is named "F0001", "F0002", ...; writing a
// field stores the value back into the hash, which stays the caller's.
#pragma once

#include <memory>

#include "dbwin/db_table.h"

namespace lexmere::dbwin {

std::unique_ptr<DbTable> db_table_from_array(const xb::Item& hash);

}  // namespace lexmere::dbwin
