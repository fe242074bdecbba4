// A table opened for the length of one call in the lowest free work area
// (shared, read-only, no alias), closed again with the area that was
// selected before selected again.
#pragma once

#include <string_view>

namespace lexmere::db {

class TableVisit {
 public:
  // ".dbf" is added to a file-name part without "."; a name that does not
  // exist as written is found without regard to case.
  explicit TableVisit(std::string_view table);
  ~TableVisit();
  TableVisit(const TableVisit&) = delete;
  TableVisit& operator=(const TableVisit&) = delete;

  bool opened() const { return opened_; }

 private:
  int previous_;
  int area_;
  bool opened_ = false;
};

}  // namespace lexmere::db
