// What the Assist table commands share: the table they announce as busy,
// tables opened for a command in a free work area, rewritten expressions
// compiled into blocks, and the field lists and scopes of the database
// layer.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/item.h"
#include "runtime/rdd/workarea.h"

namespace lexmere::db::assist {

xb::rdd::WorkArea* current_area();
std::string trim(std::string_view s);
std::string upper(std::string_view s);
// The path of the table open in an area ("" when none).
std::string table_path(xb::rdd::WorkArea& area);

// Names the table a command works on (DBFINFORM) for a C++ scope.
class BusyTable {
 public:
  explicit BusyTable(const std::string& table);
  ~BusyTable();
  BusyTable(const BusyTable&) = delete;
  BusyTable& operator=(const BusyTable&) = delete;
};

// A table opened for a command in the lowest free work area, which stays
// selected while the object lives; closed at the end and the former area
// selected again. A table that does not open leaves ok() false (the error
// went through the error handler).
class CommandArea {
 public:
  // driver: "" for the default driver. alias: "" for none. exclusive:
  // opened so that no other open of the table (here or in another
  // process) is possible while it lives.
  explicit CommandArea(const std::string& path, const std::string& driver = "", const std::string& alias = "",
                       bool readOnly = false, bool exclusive = false);
  ~CommandArea();
  CommandArea(const CommandArea&) = delete;
  CommandArea& operator=(const CommandArea&) = delete;

  bool ok() const { return area_ != nullptr; }
  xb::rdd::WorkArea& area() const { return *area_; }
  int number() const { return number_; }
  // Selects this area (again).
  void select() const;
  // Closes the table now.
  void close();

 private:
  int previous_;
  int number_ = 0;
  xb::rdd::WorkArea* area_ = nullptr;
};

// A text rewritten by PROCESSCONDITION, compiled into a block.
xb::Item compile(const std::string& expression);
// A condition of a record command: ANYPROC's form compiled, NIL for an
// empty text.
xb::Item condition_block(std::string_view condition);
// Whether a condition block holds for the current record (NIL holds).
bool holds(const xb::Item& condition);

// Calls a script-level function by name.
xb::Item call(std::string_view name, std::initializer_list<xb::Item> args = {});
// FIELDRANGE of the current area.
std::vector<int> field_range(std::string_view text, bool all);
// VALIDSCOPE of the current area.
bool valid_scope(std::string_view scope, long& first, long& last);
// LXREPLACE in the current area: the locked write of one field.
bool replace_field(int field, const xb::Item& value);

// A message box titled "Error" with the error icon.
void error_box(const std::string& text);

}  // namespace lexmere::db::assist
