// The database registry: the tables a user has registered, which get
// dated backups and whose link marks are kept consistent when records
// move. It lives in the folder of the configuration key DBREG_PATH (CFG
// slot 6; the program folder when it is not set), as the table
// "bases.dbf" with its heap "bases.var", made on first use:
// | field      | type | alias                     | holds                     |
// |------------|------|---------------------------|---------------------------|
// | TNAME      | V    | File name                 | the table's path without  |
// |            |      |                           | ".dbf", "/" as separator  |
// | RDESCR     | V    | Russian description       |                           |
// | EDESCR     | V    | English description       | default: the file name    |
// | RLONGDESCR | V    | Long Russian description  |                           |
// | ELONGDESCR | V    | Long English description  |                           |
// Names are compared without regard to case, with and without ".dbf";
// deleted registry records count as not registered.
//
// Backups of a table /home/ann/data/words.dbf go to
//   <registry folder>/home/ann/data/backup-YYYYMMDD-HHMM/
// (the table's absolute folder without its leading "/", local time), which
// receives words.dbf and whichever of words.dbt, .fpt, .inf, .prt and .var
// exist, each copied through a temporary file.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lexmere::db {

// DBREG_PATH: the registry's folder, with "/" and without a final "/".
std::string dbreg_path();
// DBREG_OPEN: opens (making it first when missing) the registry in the
// current area, shared, at its first record. false, with a WARNING in the
// log, when it cannot be made or opened.
bool dbreg_open();
// DBREG_CLOSE: closes the current area.
void dbreg_close();

// DBREG_ADD: registers a table given with its folder (a trailing ".dbf" of
// any case is dropped); a record that exists is rewritten only with
// force. The table is backed up. true when a record was written.
bool dbreg_add(std::string_view table, std::string_view english, std::string_view russian, bool force);
// DBREG_REMOVE: removes the table's records from the registry, rewriting
// it through a copy (it must not be open elsewhere). true only when a
// record was removed and the registry file replaced.
bool dbreg_remove(std::string_view table);
// DBREG_CONTAINS: whether the table (with its folder, a DBF table) is
// registered.
bool dbreg_contains(std::string_view table);
// DBREG_BACKUP: copies the table's files into a new dated folder. With
// onceADay, nothing is done (false) when a folder of today already holds
// the table. false when the table's files cannot be copied.
bool dbreg_backup(std::string_view table, bool onceADay);
// DBREG_INVENTORY: the registered tables whose files exist, as file names
// (".dbf" added to names without an extension).
std::vector<std::string> dbreg_inventory();

// The clock backups are dated by (tests move it across days).
void dbreg_set_clock(std::function<std::time_t()> clock);

// Registers DBREG_PATH, DBREG_OPEN, DBREG_CLOSE, DBREG_ADD, DBREG_REMOVE,
// DBREG_CONTAINS, DBREG_BACKUP and DBREG_INVENTORY.
void register_db_registry_functions();

}  // namespace lexmere::db
