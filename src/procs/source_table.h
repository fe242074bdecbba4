// The table an export reads: opened read-only in a new work area (alone
// when no one else has it open, else shared)
// under the export's own alias, walked record by record, closed again with
// the former work area selected. Every export reads its table through this
// one class, so the values of variable-length (V) fields come from whichever
// driver opens the table: the system's own driver when it is registered
// (its V fields read from the heap), else the run time's default driver.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/item.h"

namespace xb::rdd {
class WorkArea;
}

namespace lexmere::procs {

// One field of the source, as the export sees it.
struct SourceField {
  std::string name;  // upper case, as stored
  char type = 'C';   // C N D L M I F V, 0x1A / 0x1C the Unicode types
  int len = 0;
  int dec = 0;
};

// Text fields: C, M, V and the two Unicode types.
bool is_text_type(char type);
// Fields whose values have no fixed width (memo and variable fields).
bool is_long_text_type(char type);

// The value of field pos (1-based) of the area's current record; text of
// the Unicode field types comes as internal marked-up text like any other.
xb::Item field_value(xb::rdd::WorkArea& area, int pos);

// The file a source name means: the name as given (found without regard to
// case), else with ".dbf" added when its file-name part has no extension;
// nothing when no such file exists.
std::optional<std::string> find_source_file(std::string_view name);

class SourceTable {
 public:
  // Opens the table in the lowest free work area under the alias. On
  // failure answers nothing with the reason in *error; the former work area
  // stays selected.
  static std::optional<SourceTable> open(const std::string& path, const std::string& alias, std::string* error);
  // The table opened for writing, shared or exclusive, by the procedures
  // that change a table in place.
  static std::optional<SourceTable> open_to_write(const std::string& path, const std::string& alias, bool shared,
                                                  std::string* error);

  SourceTable(SourceTable&& other) noexcept;
  SourceTable& operator=(SourceTable&&) = delete;
  ~SourceTable();

  const std::vector<SourceField>& fields() const { return fields_; }
  // The 1-based position of the field of that name (case ignored); 0 when
  // there is none.
  int field_position(std::string_view name) const;
  uint32_t record_count();
  // Record n (1-based), without regard to SET DELETED.
  bool go_to(uint32_t recno);
  // The first record SET DELETED lets through; false when none.
  bool go_top();
  // The next such record; false at the end.
  bool skip();
  uint32_t recno();
  bool deleted();
  // field_value() of the current record.
  xb::Item value(int pos);
  // Selects the table's work area (conditions are evaluated there).
  void select();
  xb::rdd::WorkArea& work_area();

 private:
  SourceTable(int area, int previous);

  int area_ = 0;      // 0 once moved from
  int previous_ = 0;  // the area selected before the open
  std::vector<SourceField> fields_;
};

}  // namespace lexmere::procs
