// The fixture of the table procedure tests: reading a table back as rows
// of texts, and the message last told to the user.
#pragma once

#include <optional>

#include "export_test_env.h"
#include "procs/source_table.h"

namespace lexmere::procs::test {

class TableProceduresTest : public ExportTest {
 protected:
  std::string last_message() const { return shown().empty() ? std::string() : shown().back().text; }

  // Every record of a table, each value as text (numbers through STR-like
  // plain text, logicals T/F).
  Rows table_rows(const std::string& file, std::vector<SourceField>* fields = nullptr) {
    std::string error;
    std::optional<SourceTable> t = SourceTable::open(file, "_TESTREAD", &error);
    EXPECT_TRUE(t) << error;
    Rows rows;
    if (!t) return rows;
    if (fields) *fields = t->fields();
    for (bool more = t->go_top(); more; more = t->skip()) {
      Row row;
      for (size_t i = 0; i < t->fields().size(); ++i) {
        const xb::Item v = t->value(static_cast<int>(i + 1));
        row.push_back(v.isString()    ? v.asString()
                      : v.isLogical() ? std::string(v.asLogical() ? "T" : "F")
                                      : std::to_string(v.asDouble()));
      }
      rows.push_back(row);
    }
    return rows;
  }

  std::string make_runs() {
    return make_table("runs.dbf",
                      {{xb::str("KEY"), xb::str("C"), xb::num(4), xb::num(0)},
                       {xb::str("N"), xb::str("N"), xb::num(5), xb::num(1)},
                       {xb::str("T"), xb::str("C"), xb::num(5), xb::num(0)},
                       {xb::str("FLAG"), xb::str("L"), xb::num(1), xb::num(0)},
                       {xb::str("G"), xb::str("V"), xb::num(6), xb::num(0)}},
                      {{xb::str("a"), xb::Item::number(1, 5, 1), xb::str("a"), xb::lgc(false), xb::str("x")},
                       {xb::str("a"), xb::Item::number(2, 5, 1), xb::str(""), xb::lgc(true), xb::str("")},
                       {xb::str("a"), xb::Item::number(3, 5, 1), xb::str("b"), xb::lgc(false), xb::str("y")},
                       {xb::str("b"), xb::Item::number(4, 5, 1), xb::str("c"), xb::lgc(false), xb::str("")},
                       {xb::str("a"), xb::Item::number(5, 5, 1), xb::str(""), xb::lgc(false), xb::str("z")}});
  }
};

}  // namespace lexmere::procs::test
