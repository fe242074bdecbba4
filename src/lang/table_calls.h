// The language analysis reaches tables through the run time's table
// functions, as script code does: DBUSEAREA(), DBSEEK(), FIELDGET() ...
#pragma once

#include <initializer_list>
#include <string_view>

#include "runtime/core/item.h"

namespace lang {

// Calls a registered function by name, as the program's own call: not
// refused inside a stored expression (stored_evaluation.h).
xb::Item callTable(std::string_view name, std::initializer_list<xb::Item> args = {});

// Selects the work area that was current when it was made, on leaving the
// scope.
class KeepSelectedArea {
 public:
  KeepSelectedArea();
  ~KeepSelectedArea();
  KeepSelectedArea(const KeepSelectedArea&) = delete;
  KeepSelectedArea& operator=(const KeepSelectedArea&) = delete;

 private:
  xb::Item area_;
};

// Selects the work area that was current when it was made and, when a
// table was open there, goes back to its record, on leaving the scope.
class KeepAreaAndRecord {
 public:
  KeepAreaAndRecord();
  ~KeepAreaAndRecord();
  KeepAreaAndRecord(const KeepAreaAndRecord&) = delete;
  KeepAreaAndRecord& operator=(const KeepAreaAndRecord&) = delete;

 private:
  xb::Item area_, record_;
};

// RESTORESETTINGS: selects the area when it is above 0 and goes to the
// record when one is given.
void restoreAreaAndRecord(const xb::Item& area, const xb::Item& record);

// The trimmed text of field n (1-based) of the current record.
std::string fieldText(int n);

}  // namespace lang
