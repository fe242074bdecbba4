// A small C++ layer over libsqlite3 for the imports: a database opened
// read-only (never created) and its prepared statements, each freed when its
// last holder lets go. The script-level SQLITE3_* functions hand the same
// objects to script code as pointer items, so SQLITE2DBF, the SQLite import
// form's table list and user scripts read databases one way.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::procs {

class SqliteDatabase {
 public:
  // Opens an existing database file. Read-only unless writable is set;
  // create also makes a missing file (only the script-level SQLITE3_OPEN
  // asks for that). Nothing, with the reason in *error, on failure.
  static std::shared_ptr<SqliteDatabase> open(const std::string& path, bool writable, bool create,
                                              std::string* error);
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  sqlite3* handle() const { return db_; }
  std::string last_error() const;
  // The names of the tables, in the order sqlite_master lists them.
  std::vector<std::string> table_names();

 private:
  explicit SqliteDatabase(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

class SqliteStatement {
 public:
  // Prepares one statement; nothing, with SQLite's message in *error, when
  // it does not compile.
  static std::shared_ptr<SqliteStatement> prepare(std::shared_ptr<SqliteDatabase> db, std::string_view sql,
                                                  std::string* error);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step();
  int finalize();
  int column_count() const;
  // Columns counted from 0; the storage class of the current row's value
  // (SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL).
  int column_type(int column) const;
  std::string column_text(int column) const;
  // The same text without a copy, good until the next step() or the next
  // read of this column as another type.
  std::string_view column_view(int column) const;
  int64_t column_int(int column) const;
  double column_double(int column) const;

 private:
  SqliteStatement(std::shared_ptr<SqliteDatabase> db, sqlite3_stmt* stmt) : db_(std::move(db)), stmt_(stmt) {}
  std::shared_ptr<SqliteDatabase> db_;  // outlives its statements
  sqlite3_stmt* stmt_;
};

// Pointer items of the objects, and back (nullptr for any other item).
xb::Item sqlite_item(std::shared_ptr<SqliteDatabase> db);
xb::Item sqlite_item(std::shared_ptr<SqliteStatement> statement);
std::shared_ptr<SqliteDatabase> sqlite_database_of(const xb::Item& item);
std::shared_ptr<SqliteStatement> sqlite_statement_of(const xb::Item& item);

// SQLITE3_OPEN, SQLITE3_PREPARE, SQLITE3_STEP, SQLITE3_COLUMN_TEXT,
// SQLITE3_COLUMN_INT, SQLITE3_COLUMN_TYPE, SQLITE3_FINALIZE.
void register_sqlite_functions();

}  // namespace lexmere::procs
