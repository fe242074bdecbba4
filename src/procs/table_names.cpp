/*
 * Checks and splits the names that procedures are given. Extensions are dropped or added, and a
 * comma list becomes upper-cased field names. source_and_target runs the checks a procedure making
 * a new table needs, and tells the user of the first check that fails.
 */
#include "procs/table_names.h"

#include <cctype>

#include "procs/source_table.h"
#include "procs/user_message.h"
#include "runtime/rdd/target_apart.h"

namespace lexmere::procs {

std::string without_extension(const std::string& name) {
  // A dot counts only after the last slash or backslash, so "old.d/name" stays whole, while
  // "a.b.dbf" gives "a.b".
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? name.substr(0, dot) : name;
}

bool has_extension(const std::string& name) { return without_extension(name) != name; }

std::vector<std::string> field_name_list(const std::string& list) {
  std::vector<std::string> names;
  size_t start = 0;
  // The loop runs once past the last comma, so "a, b,,c," gives A, B and C; an empty list makes
  // one empty pass and gives nothing.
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

std::optional<SourceAndTarget> source_and_target(
    const std::string& file, const std::string& target,
    const std::function<std::string(const std::string&, const std::string&)>& exists_message) {
  const std::string named = without_extension(file) + ".dbf";
  const std::optional<std::string> source = file.empty() ? std::nullopt : find_source_file(named);
  if (!source) {
    tell_user("File " + named + " doesn't exist!");
    return std::nullopt;
  }
  if (target.empty()) {
    tell_user("No target file specified!");
    return std::nullopt;
  }
  const std::string new_file = has_extension(target) ? target : target + ".dbf";
  // The target is refused if it exists either as given or with ".dbf" added.
  if (find_source_file(target) || find_source_file(new_file)) {
    tell_user(exists_message(target, new_file));
    return std::nullopt;
  }
  // Any non-empty clash text is told to the user as it stands.
  if (const std::string clash =
          xb::rdd::targetClash(*source, xb::rdd::FileKind::Table, new_file, xb::rdd::FileKind::Table);
      !clash.empty()) {
    tell_user(clash);
    return std::nullopt;
  }
  return SourceAndTarget{*source, new_file};
}

}  // namespace lexmere::procs
