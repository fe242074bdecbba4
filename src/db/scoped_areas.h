// Work areas that a native command opens for its own use: each table is
// opened in a free area, and every one of them is closed again, with the
// area that was selected before selected again, however the command ends.
#pragma once

#include <string>
#include <vector>

#include "runtime/rdd/workarea.h"

namespace lexmere::db {

class ScopedAreas {
 public:
  ScopedAreas();
  ~ScopedAreas();
  ScopedAreas(const ScopedAreas&) = delete;
  ScopedAreas& operator=(const ScopedAreas&) = delete;

  // Opens a table with the default driver in a free area (which stays
  // selected); nullptr when it does not open.
  xb::rdd::WorkArea* open(const std::string& path, bool shared, bool readOnly);
  // Closes the areas opened so far.
  void closeAll();

 private:
  int prev_;
  std::vector<int> areas_;
};

}  // namespace lexmere::db
