// EXPORT_SQLITE: one table into a SQLite database (created when absent).
// The table is created with the same CREATE statement as the SQL script, in
// one transaction with its rows, which go through one prepared INSERT whose
// values are bound (text as UTF-8, dates as 'yyyy-mm-dd', logicals as 1 and
// 0). A statement SQLite rejects, a table that exists already, or any other
// failure rolls everything back, is reported, and the export answers .F.; a
// database file the export created is removed again.
#include <sqlite3.h>
#include <unistd.h>

#include "procs/export_functions.h"
#include "procs/export_report.h"
#include "procs/sql_export.h"
#include "procs/sql_statements.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/target_apart.h"

namespace lexmere::procs {
namespace {

class SqliteSink final : public SqlSink {
 public:
  SqliteSink(sqlite3* db, TextOptions options) : db_(db), options_(options) {}
  ~SqliteSink() override {
    if (insert_) sqlite3_finalize(insert_);
    if (in_transaction_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }

  // The transaction starts before the CREATE statement, so a failure
  // leaves the database as it was.
  bool create(const std::string& table, const std::vector<SourceField>& fields, std::string* error) override {
    if (!exec("BEGIN", error)) return false;
    in_transaction_ = true;
    if (!exec(sql_create_statement(table, fields), error)) return false;
    fields_ = fields;
    row_.assign(fields.size(), xb::Item());
    texts_.assign(fields.size(), std::string());
    std::string sql = sql_insert_head(table, fields);
    for (size_t i = 0; i < fields.size(); ++i) sql += i ? ",?" : "?";
    sql += ")";
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &insert_, nullptr) != SQLITE_OK)
      return failed(error);
    return true;
  }
  bool begin(std::string*) override { return true; }
  bool insert(SourceTable& source, std::string* error) override {
    for (size_t i = 0; i < fields_.size(); ++i) {
      row_[i] = source.value(static_cast<int>(i + 1));
      if (bind(static_cast<int>(i + 1), row_[i], texts_[i]) != SQLITE_OK) return failed(error);
    }
    const int rc = sqlite3_step(insert_);
    sqlite3_reset(insert_);
    if (rc != SQLITE_DONE) return failed(error);
    return true;
  }
  bool commit(std::string* error) override {
    if (!exec("COMMIT", error)) return false;
    in_transaction_ = false;
    return true;
  }

 private:
  // Texts are bound without a copy: they live in the row's values or in
  // the column's buffer until the next row binds that column again.
  int bind(int n, const xb::Item& v, std::string& buffer) {
    switch (v.type()) {
      case xb::Type::String: {
        std::string_view text = utf8_value(v.str(), options_, buffer);
        return sqlite3_bind_text(insert_, n, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      }
      case xb::Type::Numeric:
        if (v.isInteger()) return sqlite3_bind_int64(insert_, n, v.asInt());
        return sqlite3_bind_double(insert_, n, v.asDouble());
      case xb::Type::Logical: return sqlite3_bind_int(insert_, n, v.asLogical() ? 1 : 0);
      case xb::Type::Date: {
        buffer = iso_date(v.asDate());
        if (buffer.empty()) return sqlite3_bind_null(insert_, n);
        return sqlite3_bind_text(insert_, n, buffer.data(), static_cast<int>(buffer.size()), SQLITE_STATIC);
      }
      default: return sqlite3_bind_null(insert_, n);
    }
  }
  bool exec(const std::string& sql, std::string* error) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    return failed(error);
  }
  bool failed(std::string* error) {
    *error = sqlite3_errmsg(db_);
    return false;
  }

  sqlite3* db_;
  TextOptions options_;
  std::vector<SourceField> fields_;
  sqlite3_stmt* insert_ = nullptr;
  bool in_transaction_ = false;
  // The current row's values and the texts converted from them, bound as
  // they are (SQLITE_STATIC) until the row is stepped.
  std::vector<xb::Item> row_;
  std::vector<std::string> texts_;
};

struct Database {
  sqlite3* db = nullptr;
  ~Database() { sqlite3_close(db); }
};

// A database file the export created goes again unless the export succeeded
// (also when a BREAK of the caller's progress block ends it).
struct CreatedFile {
  std::string path;
  bool keep = false;
  ~CreatedFile() {
    if (!keep && !path.empty()) ::unlink(path.c_str());
  }
};

}  // namespace

bool export_sqlite(const ExportSqliteArgs& args) {
  std::optional<std::string> source = find_source_file(args.source);
  if (!source) return false;
  if (args.database.empty()) {
    report_failure("EXPORT_SQLITE", "no target database");
    return false;
  }
  const std::string path = xb::rdd::normalisePath(args.database);
  const std::string clash =
      xb::rdd::targetClash(*source, xb::rdd::FileKind::Table, path, xb::rdd::FileKind::File);
  if (!clash.empty()) {
    report_failure("EXPORT_SQLITE", clash);
    return false;
  }
  CreatedFile created{::access(path.c_str(), F_OK) == 0 ? std::string() : path};
  std::string error;
  bool ok = false;
  {
    Database database;
    if (sqlite3_open_v2(path.c_str(), &database.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      error = "Cannot open " + path + ": " + (database.db ? sqlite3_errmsg(database.db) : "out of memory");
    } else {
      SqliteSink sink(database.db, args.text);
      SqlExportRequest request{*source, args.condition, args.progress};
      ok = run_sql_export(request, sink, &error);
    }
  }
  created.keep = ok;
  if (!ok) report_failure("EXPORT_SQLITE", error);
  return ok;
}

}  // namespace lexmere::procs
