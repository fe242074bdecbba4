// The characters a field name may have: what the header of a table can
// hold and every expression can name.
#pragma once

#include <optional>
#include <string>

#include "runtime/rdd/field_names.h"

namespace lexmere::db {

// The longest name a field's header entry holds (its eleventh byte ends it).
constexpr size_t kFieldNameMax = xb::rdd::kFieldNameLength;

// The message a field name (upper case, trimmed) gets for its characters,
// or nothing: it starts with a letter or an underscore, holds Roman
// letters, digits and underscores only, and fits the header.
std::optional<std::string> field_name_fault(const std::string& upper_name);

}  // namespace lexmere::db
