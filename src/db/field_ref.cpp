/*
 * Resolves a field given by 1-based number or by name against the descriptors of a work area, with
 * 0 meaning no such field; field_at then reads the descriptor at a position already checked.
 */
#include "db/field_ref.h"

#include "runtime/core/registry.h"

namespace lexmere::db {

int field_position_of_name(xb::rdd::WorkArea& area, std::string_view name) {
  // Only spaces are trimmed, and the first field bearing the name wins.
  size_t b = name.find_first_not_of(' ');
  if (b == std::string_view::npos) return 0;
  name = name.substr(b, name.find_last_not_of(' ') - b + 1);
  std::string upper = xb::upperAscii(name);
  const auto& fields = area.fields();
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == upper) return static_cast<int>(i) + 1;
  return 0;
}

int field_position(xb::rdd::WorkArea& area, const xb::Item& field) {
  if (field.isNumeric()) {
    int64_t n = field.asInt();
    return n >= 1 && n <= area.fieldCount() ? static_cast<int>(n) : 0;
  }
  if (field.isString()) return field_position_of_name(area, field.str());
  return 0;
}

const xb::rdd::FieldDesc& field_at(xb::rdd::WorkArea& area, int pos) {
  return area.fields()[static_cast<size_t>(pos - 1)];
}

}  // namespace lexmere::db
