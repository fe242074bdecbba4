// Keeping a table to oneself while its files are replaced. Every open of a
// table, in any process or work area, holds a lock on the open-lock byte of
// its file; a command that puts new files in a table's place takes that
// lock exclusively first and keeps it until the switch is done. Another
// open of the table refuses the hold (the command must not go on: that
// open would read and write files that are no longer the table's), and no
// open can begin while the hold lives.
#pragma once

#include <memory>
#include <string>

#include "runtime/rdd/db_file.h"

namespace xb::rdd {

class TableHold {
 public:
  TableHold() = default;
  // Holds the table file at `path` (found without regard to case) when it
  // is there; a missing file needs no hold. A file this process may not
  // write is not held (nothing else is changed for it).
  explicit TableHold(const std::string& path);

  // Whether another open of the table stood in the way.
  bool refused() const { return refused_; }
  // The file that was refused, as it was found.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::unique_ptr<DbFile> file_;
  bool refused_ = false;
};

// What is said when another open of a table stands in the way of a command
// that must have it alone.
std::string tableInUseText(const std::string& table);

}  // namespace xb::rdd
