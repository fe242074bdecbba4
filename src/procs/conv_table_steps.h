// The working steps of CONVTABLE, each also a script-level function:
// READBUFF (the next piece of a text, ending after a CR LF), CONVLINE (one
// text converted), CONVTEXT (a text file converted piece by piece) and
// CONVDBF (a table copied with its text values converted).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "procs/conversion_table.h"
#include "procs/legacy_conversions.h"

namespace lexmere::procs {

// A file's bytes by offset (fewer at its end).
using ByteSource = std::function<std::string(long offset, long count)>;
// The piece at pos: about 20,000 bytes, extended in 512-byte steps to just
// after the next CR LF (or to the end of the file); pos moves past it.
std::string read_buff(const ByteSource& read, long size, long& pos);
// The source text converted into args.target; args.status receives
// "Offset %d" before each piece.
bool conv_text(const ConvTableArgs& args, const std::string& source, const Conversion& conversion,
               std::string* error);
// The source table copied into args.target with the source's structure,
// the values of its C, M and V fields (args.field alone when given)
// converted; args.progress (or the percentage display) follows the walk.
bool conv_dbf(const ConvTableArgs& args, const std::string& source, const Conversion& conversion,
              std::string* error);

// The source file CONVTABLE and its steps convert, and whether it is a
// table; nothing (after telling the user) when it is missing or the target
// is the source itself or no file at all.
std::optional<std::string> conv_table_source(const ConvTableArgs& args, bool* table);

// READBUFF, CONVLINE, CONVTEXT, CONVDBF.
void register_conv_table_functions();

}  // namespace lexmere::procs
