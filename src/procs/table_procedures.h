// The procedures that build a new table from an existing one. Each tells
// the user what went wrong (user_message.h) and creates nothing when it
// fails.
#pragma once

#include <string>

namespace lexmere::procs {

// COMPOSE: runs of consecutive records whose key fields are equal become
// one record of a new table: numbers summed, logicals OR-ed, texts joined
// with the delimiter (an empty one taking the other's value). The key
// fields keep the run's values.
bool compose(const std::string& file, const std::string& target, const std::string& key_fields,
             const std::string& delimiter);

// DECOMPOSE: every record of a table becomes as many records of a new table
// as its most divided listed field has parts; each listed (text) field gets
// its parts one per record, the other fields are repeated. With report set,
// a record whose listed fields hold different numbers of delimiters is
// told to the user.
bool decompose(const std::string& file, const std::string& target, const std::string& field_list,
               const std::string& delimiter, bool report);

}  // namespace lexmere::procs
