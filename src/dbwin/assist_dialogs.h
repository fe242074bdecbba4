// The Assist menu of a database view: each command collects its
// arguments in a described form, checks conditions as they are typed
// ("Not a logical expression:"), and runs the table's operation; Sum,
// Average and Count show their result in a box. Cancel changes nothing;
// while a long table command runs every command is refused.
#pragma once

#include <functional>
#include <string>

#include "dbwin/database_dialogs.h"
#include "dbwin/db_table.h"

namespace lexmere::dbwin {

// The refusal while a long table command runs; true when refused.
bool refuse_while_busy();

void assist_replace(DbTable& t);
// Sort into a file; open_browse shows the sorted file (in natural order:
// its records have moved, so no index made before the sort fits it). A
// view whose own table was sorted goes to natural order as well.
void assist_sort(DbTable& t, const std::function<void(const std::string& table)>& open_browse,
                 const ViewSide& v);
void assist_sum(DbTable& t);
void assist_average(DbTable& t);
void assist_count(DbTable& t);
void assist_delete_for(DbTable& t);
void assist_recall(DbTable& t);
void assist_filter(DbTable& t);
void assist_update(DbTable& t, const ViewSide& v);
void assist_pack(DbTable& t, const ViewSide& v);
void assist_append_blank(DbTable& t);

// The index Sort reads: the target's stem with ".ntx".
std::string sort_index_path(const std::string& target);

}  // namespace lexmere::dbwin
