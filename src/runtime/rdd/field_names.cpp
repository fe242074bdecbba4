/*
 * Finds the first name that repeats once names are trimmed, cut to 10 bytes and upper-cased in
 * ASCII.
 */
#include "runtime/rdd/field_names.h"

#include <unordered_set>

namespace xb::rdd {

std::string repeatedFieldName(const std::vector<std::string>& names) {
  std::unordered_set<std::string> seen;
  for (const std::string& given : names) {
    size_t b = given.find_first_not_of(' ');
    size_t e = given.find_last_not_of(' ');
    std::string name = b == std::string::npos ? std::string() : given.substr(b, e - b + 1);
    if (name.size() > kFieldNameLength) name.resize(kFieldNameLength);
    for (char& c : name)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    // Blank names are never recorded, so they never count as repeats.
    if (!name.empty() && !seen.insert(name).second) return name;
  }
  return {};
}

}  // namespace xb::rdd
