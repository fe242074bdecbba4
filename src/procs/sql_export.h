// The walk that the SQL script export and the SQLite export share: the
// source opened under the alias "_SYSEXPORTSQL", the CREATE statement, bInit
// with the record count, the transaction, one INSERT per record that passes
// the condition (bStep after every record whose number is a multiple of
// 1,000), and the end of the transaction. What happens to each statement is
// the sink's business.
#pragma once

#include <string>
#include <vector>

#include "procs/export_run.h"
#include "procs/export_values.h"
#include "procs/source_table.h"

namespace lexmere::procs {

class SqlSink {
 public:
  virtual ~SqlSink() = default;
  // Each answers false with *error set to stop the export.
  virtual bool create(const std::string& table, const std::vector<SourceField>& fields, std::string* error) = 0;
  virtual bool begin(std::string* error) = 0;
  virtual bool insert(SourceTable& source, std::string* error) = 0;
  virtual bool commit(std::string* error) = 0;
};

struct SqlExportRequest {
  std::string source;     // the table file, found
  std::string condition;  // "" lets every record through
  Progress progress;
};

// false with *error set when a step failed (nothing more is written then).
bool run_sql_export(const SqlExportRequest& request, SqlSink& sink, std::string* error);

}  // namespace lexmere::procs
