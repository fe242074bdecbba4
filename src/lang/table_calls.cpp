#include "lang/table_calls.h"

#include <vector>

#include "runtime/core/registry.h"
#include "runtime/core/stored_evaluation.h"

namespace lang {

xb::Item callTable(std::string_view name, std::initializer_list<xb::Item> args) {
  std::vector<xb::Item> v(args);
  // The analysis's own work on its tables, with its own arguments: a stored
  // expression that asks for an analysis (SIMILAR in a table's filter) is
  // not refused the areas it selects and the tables it opens.
  xb::StoredEvaluation::Suspend programsOwn;
  return xb::callByName(name, v);
}

KeepSelectedArea::KeepSelectedArea() : area_(callTable("SELECT")) {}

KeepSelectedArea::~KeepSelectedArea() {
  try {
    callTable("DBSELECTAREA", {area_});
  } catch (...) {
    // Leaving the scope by an error: that error is what the caller sees.
  }
}

KeepAreaAndRecord::KeepAreaAndRecord() : area_(callTable("SELECT")) {
  if (callTable("USED").asLogical()) record_ = callTable("RECNO");
}

KeepAreaAndRecord::~KeepAreaAndRecord() {
  try {
    restoreAreaAndRecord(area_, record_);
  } catch (...) {
    // Leaving the scope by an error: that error is what the caller sees.
  }
}

void restoreAreaAndRecord(const xb::Item& area, const xb::Item& record) {
  if (area.isNumeric() && area.asInt() > 0) callTable("DBSELECTAREA", {area});
  if (record.isNumeric() && callTable("USED").asLogical()) callTable("DBGOTO", {record});
}

std::string fieldText(int n) {
  xb::Item v = callTable("FIELDGET", {xb::num(n)});
  std::string s(v.str());
  size_t end = s.find_last_not_of(' ');
  s.erase(end == std::string::npos ? 0 : end + 1);
  return s;
}

}  // namespace lang
