// REPLACE: field values replaced over a scope of records where a condition
// holds, the command behind the Assist menu's Replace.
#pragma once

#include "runtime/core/item.h"

namespace lexmere::db {

struct ReplaceRequest {
  std::string fields;     // a field range ("2-3", "WORD,MEAN")
  std::string scope;      // a record scope; "" is the current record
  std::string condition;  // "" holds everywhere
  bool suppressErrors = false;
  std::string value;      // the value expression
  xb::Item start, step;   // progress blocks (or their texts)
};

// Replaces in the table of the current area. A condition that names ANY(),
// GETFIELD( or FIELDNO( is tested for each field with that field as the
// field being replaced; any other once per record. The table is closed and
// opened again in a free area for the work (every index file it had open
// kept up to date there too), then reopened in its own area with the same
// index files and controlling order at the record it was on. An evaluation
// error ends the command unless errors are suppressed, in which case that
// record is skipped. false when no table is open or the scope is not valid.
bool replace_values(const ReplaceRequest& request);

// Registers REPLACE.
void register_replace_command();

}  // namespace lexmere::db
