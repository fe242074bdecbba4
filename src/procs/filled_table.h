// A table that a procedure fills: an existing one is opened exclusively
// and changed in place; a missing one is made aside with the structure
// given and moved into place only once it is complete (new_table.h).
#pragma once

#include <optional>
#include <string>

#include "procs/new_table.h"
#include "procs/source_table.h"

namespace lexmere::procs {

class FilledTable {
 public:
  // false with *error set when the table neither opens nor can be made.
  bool open(const std::string& path, const std::string& structure, const std::string& alias, std::string* error);
  xb::rdd::WorkArea& area() { return existing_ ? existing_->work_area() : created_.area(); }
  // The 1-based position of a field; 0 when there is none.
  int field_position(const std::string& name) const;
  // A new table moved into place; an existing one is left open until the
  // object goes.
  bool commit(std::string* error) { return existing_ || created_.commit(error); }

 private:
  NewTable created_;
  std::optional<SourceTable> existing_;
  std::vector<std::string> created_fields_;
};

}  // namespace lexmere::procs
