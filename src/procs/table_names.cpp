#include "procs/table_names.h"

#include <cctype>

namespace lexmere::procs {

std::string without_extension(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? name.substr(0, dot) : name;
}

bool has_extension(const std::string& name) { return without_extension(name) != name; }

std::vector<std::string> field_name_list(const std::string& list) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t comma = std::min(list.find(',', start), list.size());
    std::string name;
    for (char c : list.substr(start, comma - start))
      if (c != ' ') name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!name.empty()) names.push_back(name);
    start = comma + 1;
  }
  return names;
}

}  // namespace lexmere::procs
