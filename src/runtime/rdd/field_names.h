// Field names as a table stores them: at most 10 bytes, letter case not
// told apart. Two fields whose names are one after that cut cannot both be
// reached by name, so no table is made with them.
#pragma once

#include <string>
#include <vector>

namespace xb::rdd {

inline constexpr size_t kFieldNameLength = 10;

// The first name (trimmed, cut, upper case) that two of the names share;
// "" when every name is its own.
std::string repeatedFieldName(const std::vector<std::string>& names);

}  // namespace xb::rdd
