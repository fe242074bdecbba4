// UPDATE: one table updated from another, record by record ("RECNO()") or
// through a key field both tables have.
#pragma once

#include <string>

#include "runtime/core/item.h"

namespace lexmere::db {

struct UpdateRequest {
  std::string target, source;
  std::string key;          // "RECNO()" or a field of both tables
  std::string scope;        // records of the source
  std::string targetField;  // the field updated (not with sourceField "*")
  std::string sourceField;  // "*": every field both have, other than the key; "RECNO()": the record number
  xb::Item start, step;
};

// Before anything is written the target is copied to its ".bak" and its
// heap to ".vbk". By record number, target record n (from the first) takes
// the values of the n-th source record of the scope, the target growing as
// needed. By key, each non-empty source value goes to the first target
// record with that key whose field is empty, unless one already holds it;
// without such a record one is appended with the key and the value. false
// when a table does not open, the scope or the key is not valid, or the
// backup cannot be written.
bool update_table(const UpdateRequest& request);

// Registers UPDATE.
void register_table_update();

}  // namespace lexmere::db
