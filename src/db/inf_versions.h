// Which table metadata files (.inf) changed since a cache read them. Every
// work area keeps its own cache of its table's .inf lines (db_param_record.h)
// and the field aliases keep one more (field_alias.h); a write of a file
// makes every cache of that file out of date, in every area, and
// FORCEREREAD(.T.) (the user edited a file by hand) makes every cache out
// of date.
#pragma once

#include <cstdint>
#include <string_view>

namespace lexmere::db {

using InfStamp = uint64_t;

// The stamp a cache takes when it reads a file.
InfStamp inf_stamp_now();
// A metadata file was written or removed.
void inf_file_changed(std::string_view infPath);
// Every cache must read its file again.
void inf_force_reread();
// Whether a cache of the file that was read at `readAt` is out of date.
bool inf_cache_stale(std::string_view infPath, InfStamp readAt);

}  // namespace lexmere::db
