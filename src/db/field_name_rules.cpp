/*
 * Checks a field name in fixed order and returns only the first fault found: its first character,
 * then every character, then its length.
 */
#include "db/field_name_rules.h"

#include <cctype>

namespace lexmere::db {

std::optional<std::string> field_name_fault(const std::string& name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
    return "A field name must start with a letter or an underscore";
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      return "A field name can contain only Roman letters, digits and underscores";
  if (name.size() > kFieldNameMax) return "A field name has at most 10 characters";
  return std::nullopt;
}

}  // namespace lexmere::db
