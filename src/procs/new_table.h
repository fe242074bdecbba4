// A table that a converter makes. It is created (LXDBCREATE) in a work
// folder beside the target under the target's own file name, filled there
// through the system's driver, and switched into place with its companion
// files (.var, .dbt, .fpt, .inf) only once it is complete, so a failed or
// killed conversion leaves an existing target as it was. Companion files of an
// older target that the new table does not have are removed, so a stale
// heap or metadata file never pairs with the new table.
#pragma once

#include <optional>
#include <string>

#include "db/file_replace.h"
#include "runtime/core/item.h"

namespace xb::rdd {
class WorkArea;
}

namespace lexmere::procs {

class NewTable {
 public:
  NewTable() = default;
  NewTable(const NewTable&) = delete;
  NewTable& operator=(const NewTable&) = delete;
  // Closes the table; the work folder goes with what is left in it.
  ~NewTable();

  // target as the user named it: ".dbf" is added to a name without
  // extension and the file-name part lower-cased, as LXDBCREATE does.
  bool prepare(const std::string& target, std::string* error);
  // The target's path, known after prepare().
  const std::string& target() const { return target_; }

  // Creates the table from LXDBCREATE's structure argument (a field list
  // text or an array of FIELD_STRUCT_ROW); memo_block_size > 0 is the memo
  // block size in force for the creation only.
  bool create(const xb::Item& structure, int memo_block_size, std::string* error);
  // Opens it exclusively in a new work area under the alias; the work area
  // selected before stays selected.
  bool open(const std::string& alias, std::string* error);
  xb::rdd::WorkArea& area();
  // Closes the table and moves its files into place.
  bool commit(std::string* error);
  // Closes the table and leaves its files in the private folder, for a
  // caller that moves them into place itself (built() is the table file).
  bool close_aside(std::string* error) { return close(error); }
  const std::string& built() const { return built_; }

 private:
  bool close(std::string* error);

  std::optional<db::SideFolder> folder_;
  std::string target_;
  std::string built_;  // the table in the private folder
  int area_ = 0;
};

}  // namespace lexmere::procs
