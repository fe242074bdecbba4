// The characters a field name may have: what the header of a table can
// hold and every expression can name.
#pragma once

#include <optional>
#include <string>

namespace lexmere::db {

// The message a field name (upper case, trimmed) gets for its characters,
// or nothing: it starts with a letter or an underscore and holds Roman
// letters, digits and underscores only.
std::optional<std::string> field_name_fault(const std::string& upper_name);

}  // namespace lexmere::db
