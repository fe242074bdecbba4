// The Assist commands that walk the records of the current table: delete
// and recall by condition, sum, average and count, and index creation.
//
// Conditions are written as users type them (any() and ";;" included) and
// rewritten before they are compiled; expressions and keys are rewritten by
// PROCESSCONDITION. Each command keeps the record it started on.
#pragma once

#include <string>

#include "runtime/core/item.h"

namespace lexmere::db {

// INDEX(file, key, process): an NTX order over every record of the current
// table, the key rewritten in key mode unless process is false; the index
// list is cleared again afterwards. false when no table is open or the
// order cannot be made.
bool create_index(const std::string& file, const std::string& key, bool process);
// The controlling order of the current table made anew into file from its
// own key. That key was read from the index file, so it is compiled as
// stored content: rebuilding a received index runs nothing its key would.
bool rebuild_index(const std::string& file);

// Registers SDELETE, RECALL, SUM, AVERAGE, COUNT, INDEX, ORDINDEX, APPFROM
// and LX_LIST.
void register_record_commands();

}  // namespace lexmere::db
