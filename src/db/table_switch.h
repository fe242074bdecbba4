// Putting new files in the places of a table's files (table, heap, memo)
// as one switch that a killed process cannot leave half done: a table must
// never be opened beside a heap or memo file that is not its own.
//
// The switch:
//   1. each target is kept under its backup name (a hard link where the
//      file system has them, else a copy);
//   2. a journal naming every move is written in the replacements' folder
//      and, complete and flushed, renamed beside the table
//      (".<table file name>.lxswitch"); it is locked while the switch runs;
//   3. each replacement is renamed over its target;
//   4. the journal goes.
// A process killed before step 2 leaves the old files; after step 4 the
// new ones. In between, the next open of the table finds the journal and
// settles the switch before it reads any file: it finishes the moves still
// to do when their replacements are all there, and otherwise undoes the
// ones made, from their backups. A move counts as made when its target is
// no longer the backup's file (or, where backups are copies, when its
// replacement is gone).
//
// The journal, all names as the switch was given them:
// | bytes              | meaning                                         |
// |--------------------|-------------------------------------------------|
// | "LXSWITCH 1\n"     | the mark and version                            |
// | per move, 3 names  | replacement, target, backup, each ended by NUL  |
#pragma once

#include <string>
#include <vector>

#include "db/file_replace.h"

namespace lexmere::db {

// The journal's name for a table.
std::string switch_journal_path(const std::string& table);

// Runs the switch for `table`; every swap needs a backup name. false with
// *osError set when it could not be made: the targets then hold their old
// files. Refused (EEXIST) while an unsettled switch of the table is
// pending, since its backups may be the only copies of files it needs.
bool switch_table_files(const std::string& table, const std::vector<FileSwap>& swaps, int* osError);

// Settles a switch of the table that a killed process left pending (waits
// while a live one runs). true when none is pending or it was settled;
// false with *problem saying why the table's files cannot be trusted yet.
bool settle_table_switch(const std::string& table, std::string* problem);

}  // namespace lexmere::db
