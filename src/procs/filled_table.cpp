/*
 * Opens a table for filling: an existing one for writing, otherwise a new one built from a
 * structure text, with field lookup served by whichever is in use.
 */
#include "procs/filled_table.h"

#include <algorithm>

#include "procs/table_names.h"
#include "runtime/core/registry.h"

namespace lexmere::procs {

bool FilledTable::open(const std::string& path, const std::string& structure, const std::string& alias,
                       std::string* error) {
  if (const std::optional<std::string> found = find_source_file(path)) {
    std::optional<SourceTable> t = SourceTable::open_to_write(*found, alias, false, error);
    if (!t) return false;
    existing_.emplace(std::move(*t));
    return true;
  }
  // The field names of a structure "NAME,T,len:NAME,T,len:".
  for (size_t from = 0; from < structure.size();) {
    const size_t end = std::min(structure.find(':', from), structure.size());
    // Each entry ends at ':' or the text's end and its name at the first ','; "NAME,C,10:AGE,N,3:"
    // yields NAME and AGE.
    created_fields_.push_back(structure.substr(from, structure.find(',', from) - from));
    from = end + 1;
  }
  // Stops at the first failing step: prepare, create from the structure, then open under the
  // alias.
  return created_.prepare(path, error) && created_.create(xb::str(structure), 0, error) &&
         created_.open(alias, error);
}

int FilledTable::field_position(const std::string& name) const {
  if (existing_) return existing_->field_position(name);
  for (size_t i = 0; i < created_fields_.size(); ++i)
    if (xb::upperAscii(created_fields_[i]) == xb::upperAscii(name)) return static_cast<int>(i + 1);
  return 0;
}

}  // namespace lexmere::procs
