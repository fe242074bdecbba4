// EXPORT_SQL: one table as an SQL script for PostgreSQL or SQLite, with LF
// line ends: CREATE TABLE, "BEGIN;", one INSERT per record that passes the
// condition, "COMMIT;". The target is a file (replaced only when the whole
// script was written) or a code block that receives each statement.
#include "procs/export_functions.h"
#include "procs/export_report.h"
#include "procs/sql_export.h"
#include "procs/sql_statements.h"
#include "procs/target_file.h"
#include "runtime/core/macro.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/target_apart.h"

namespace lexmere::procs {
namespace {

class ScriptSink final : public SqlSink {
 public:
  ScriptSink(TargetFile* file, xb::Item block, TextOptions options)
      : file_(file), block_(std::move(block)), options_(options) {}

  bool create(const std::string& table, const std::vector<SourceField>& fields, std::string* error) override {
    head_ = sql_insert_head(table, fields);
    count_ = fields.size();
    return emit(sql_create_statement(table, fields), error);
  }
  bool begin(std::string* error) override { return emit("BEGIN;\n", error); }
  bool insert(SourceTable& source, std::string* error) override {
    std::string s = head_;
    for (size_t i = 0; i < count_; ++i) {
      if (i) s += ",";
      s += sql_literal(source.value(static_cast<int>(i + 1)), options_);
    }
    s += ");\n";
    return emit(s, error);
  }
  bool commit(std::string* error) override { return emit("COMMIT;\n", error); }

 private:
  bool emit(const std::string& statement, std::string* error) {
    if (file_) return file_->write(statement, error);
    xb::evalBlock(block_, std::vector<xb::Item>{xb::str(statement)});
    return true;
  }

  TargetFile* file_;
  xb::Item block_;
  TextOptions options_;
  std::string head_;
  size_t count_ = 0;
};

}  // namespace

bool export_sql(const ExportSqlArgs& args) {
  std::optional<std::string> source = find_source_file(args.source);
  if (!source) return false;
  std::string error;
  TargetFile file;
  const bool to_file = !args.target.isBlock();
  if (to_file) {
    if (!args.target.isString() || args.target.str().empty()) {
      report_failure("EXPORT_SQL", "no target file");
      return false;
    }
    error =
        xb::rdd::targetClash(*source, xb::rdd::FileKind::Table, args.target.str(), xb::rdd::FileKind::File);
    if (!error.empty() || !file.create(xb::rdd::normalisePath(args.target.str()), &error)) {
      report_failure("EXPORT_SQL", error);
      return false;
    }
  }
  ScriptSink sink(to_file ? &file : nullptr, args.target, args.text);
  SqlExportRequest request{*source, args.condition, args.progress};
  if (!run_sql_export(request, sink, &error) || (to_file && !file.commit(&error))) {
    report_failure("EXPORT_SQL", error);
    return false;
  }
  return true;
}

}  // namespace lexmere::procs
