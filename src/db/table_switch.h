// Putting new files in the places of a table's files (table, heap, memo)
// as one switch that a killed process cannot leave half done: a table must
// never be opened beside a heap or memo file that is not its own.
//
// The switch:
//   1. each replacement is flushed to the disk, so that after a power cut
//      no name of the table points at bytes that never reached it while
//      the former files are gone;
//   2. each target is kept under its backup name (a hard link where the
//      file system has them, else a copy); a target that is not there yet
//      needs none, and one that goes without a replacement keeps its file
//      under that name in step 4;
//   3. a journal naming every move is written in the replacements' folder
//      and, complete and flushed, renamed beside the table
//      (".<table file name>.lxswitch"), and the folders that hold its name
//      and the backups' are flushed; it is locked while the switch runs;
//   4. each replacement is renamed over its target (or the target that goes
//      to its backup's name), the table last;
//   5. the journal goes.
// A process killed before step 3 leaves the old files; after step 5 the new
// ones. In between, the next open of the table finds the journal and settles
// the switch before it reads any file: it finishes the moves still to do
// when their replacements are all there, and otherwise undoes the ones made,
// from their backups (a file the switch added goes). Where the table itself
// is not there yet there are no former files to keep: steps 1 and 3 are left
// out, since until the table's file is in place there is no table to read.
// The journal keeps the identity of each target and replacement as they were
// before any move (device, inode, size, modification time): a move was made
// when its target is the replacement, not made when it is still its old
// file. A target that is neither, or was written since, was changed by
// another program: then nothing is moved, since either way an older file
// would go over that work, and the open is refused with a message naming the
// changed files, the backups and the journal.
//
// The journal, all names as the switch was given them:
// | bytes              | meaning                                         |
// |--------------------|-------------------------------------------------|
// | "LXSWITCH 3\n"     | the mark and version                            |
// | per move, 5 fields | replacement, target, backup, the target's and   |
// |                    | the replacement's identity ("dev inode size     |
// |                    | seconds nanoseconds" in decimal), each ended by |
// |                    | NUL; a file that is not there has size -1 (the  |
// |                    | target of a move that adds a file, the          |
// |                    | replacement, named "", of one that removes it)  |
// Version 2 journals are version 3 without moves that add or remove.
// Version 1 journals (3 names a move, no identities) are still settled:
// a move was made when its target is no longer the backup's file (or,
// where backups are copies, when its replacement is gone), and a target
// modified after the journal was written counts as changed.
#pragma once

#include <string>
#include <vector>

#include "db/file_replace.h"

namespace lexmere::db {

// The journal's name for a table.
std::string switch_journal_path(const std::string& table);

// Runs the switch for `table`, whose own swap comes last; every swap needs a
// backup name, and one with an empty replacement removes its target. false
// with *osError set when it could not be made, or its moves could not be
// flushed to the folder (they are then undone): the targets then hold
// their old files. Refused (EEXIST) while an unsettled switch of the table is
// pending, since its backups may be the only copies of files it needs.
bool switch_table_files(const std::string& table, const std::vector<FileSwap>& swaps, int* osError);

// Puts a table built elsewhere in the same file system (`builtDbf`, with
// those of `companions`, extensions such as ".var", it has beside it) in
// the place of `targetDbf` through the switch: a companion the target
// lacks is added, and one it has that the built table lacks goes, except
// those named in `keep`. false with *osError set when the target could not
// be replaced (it is then as before).
bool put_table_in_place(const std::string& builtDbf, const std::string& targetDbf,
                        const std::vector<std::string>& companions, const std::vector<std::string>& keep,
                        int* osError);

// Whether a pending switch of a table in the folder of `workFolder` (a
// ".lxwork-*" folder) names a file in it, its replacement or its backup,
// which its settling needs. A journal there that cannot be read counts as
// naming every work folder.
bool needed_by_pending_switch(const std::string& workFolder);

// Settles a switch of the table that a killed process left pending (waits
// while a live one runs). true when none is pending or it was settled;
// false with *problem saying why the table's files cannot be trusted yet
// (among them: another program changed them since; or the journal of a
// switch cut short after it moved the heap or memo file and before it
// moved the table was removed, which the backups show: the table's backup
// is still the table while the heap's or memo's is not the heap or memo).
bool settle_table_switch(const std::string& table, std::string* problem);

}  // namespace lexmere::db
