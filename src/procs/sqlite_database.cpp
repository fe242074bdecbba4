/*
 * Wraps SQLite handles in shared objects: open() answers a database only after a probe query
 * succeeds, prepare() answers a statement that holds its database, and sqlite_item and the *_of
 * functions turn both into tagged pointer items and back. Statement methods check for a finalized
 * handle and answer SQLITE_MISUSE, 0, empty text or SQLITE_NULL instead of touching it.
 */
#include "procs/sqlite_database.h"

#include <cstring>

namespace lexmere::procs {
namespace {

constexpr const char* kDatabaseTag = "sqlite3";
constexpr const char* kStatementTag = "sqlite3_stmt";

// A pointer item comes back only when its tag matches exactly, so a statement item read as a
// database gives nullptr.
template <class T>
std::shared_ptr<T> object_of(const xb::Item& item, const char* tag) {
  xb::PointerObj* p = item.asPointer();
  if (!p || std::strcmp(p->value.tag, tag) != 0) return nullptr;
  return std::static_pointer_cast<T>(p->value.ptr);
}

}  // namespace

std::shared_ptr<SqliteDatabase> SqliteDatabase::open(const std::string& path, bool writable, bool create,
                                                     std::string* error) {
  sqlite3* db = nullptr;
  int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
  // CREATE is added only with write access, since SQLite takes it only together with READWRITE.
  if (writable && create) flags |= SQLITE_OPEN_CREATE;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    *error = "Cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed here; closing a
    // null handle does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  // A file that is not a database shows only at the first read.
  if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
    *error = "Cannot open " + path + ": " + sqlite3_errmsg(db);
    sqlite3_close(db);
    return nullptr;
  }
  return std::shared_ptr<SqliteDatabase>(new SqliteDatabase(db));
}

SqliteDatabase::~SqliteDatabase() { sqlite3_close(db_); }

std::string SqliteDatabase::last_error() const { return sqlite3_errmsg(db_); }

std::vector<std::string> SqliteDatabase::table_names() {
  std::vector<std::string> names;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr) != SQLITE_OK)
    return names;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    names.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
  }
  sqlite3_finalize(st);
  return names;
}

std::shared_ptr<SqliteStatement> SqliteStatement::prepare(std::shared_ptr<SqliteDatabase> db, std::string_view sql,
                                                          std::string* error) {
  sqlite3_stmt* st = nullptr;
  // SQL of only blanks or comments compiles to no statement (st null with SQLITE_OK), which is
  // treated as a failure too.
  if (sqlite3_prepare_v2(db->handle(), sql.data(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK ||
      !st) {
    *error = db->last_error();
    sqlite3_finalize(st);
    return nullptr;
  }
  // The statement keeps its database alive, so the handle outlives every statement prepared on it.
  return std::shared_ptr<SqliteStatement>(new SqliteStatement(std::move(db), st));
}

SqliteStatement::~SqliteStatement() { finalize(); }

int SqliteStatement::step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }

int SqliteStatement::finalize() {
  // A second call answers SQLITE_OK without calling SQLite, so a script's SQLITE3_FINALIZE and the
  // later destructor do not free the statement twice.
  if (!stmt_) return SQLITE_OK;
  const int rc = sqlite3_finalize(stmt_);
  stmt_ = nullptr;
  return rc;
}

int SqliteStatement::column_count() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

int SqliteStatement::column_type(int column) const {
  return stmt_ ? sqlite3_column_type(stmt_, column) : SQLITE_NULL;
}

std::string SqliteStatement::column_text(int column) const { return std::string(column_view(column)); }

std::string_view SqliteStatement::column_view(int column) const {
  if (!stmt_) return {};
  const unsigned char* t = sqlite3_column_text(stmt_, column);
  if (!t) return {};
  // The length is read after sqlite3_column_text, so it counts the text form, and NUL bytes inside
  // the value stay in the view.
  return {reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(stmt_, column))};
}

int64_t SqliteStatement::column_int(int column) const { return stmt_ ? sqlite3_column_int64(stmt_, column) : 0; }

double SqliteStatement::column_double(int column) const { return stmt_ ? sqlite3_column_double(stmt_, column) : 0; }

xb::Item sqlite_item(std::shared_ptr<SqliteDatabase> db) {
  // The tag tells the two kinds apart once they are erased to void.
  return xb::Item::pointer(xb::PointerValue{std::static_pointer_cast<void>(std::move(db)), kDatabaseTag});
}

xb::Item sqlite_item(std::shared_ptr<SqliteStatement> statement) {
  return xb::Item::pointer(xb::PointerValue{std::static_pointer_cast<void>(std::move(statement)), kStatementTag});
}

std::shared_ptr<SqliteDatabase> sqlite_database_of(const xb::Item& item) {
  return object_of<SqliteDatabase>(item, kDatabaseTag);
}

std::shared_ptr<SqliteStatement> sqlite_statement_of(const xb::Item& item) {
  return object_of<SqliteStatement>(item, kStatementTag);
}

}  // namespace lexmere::procs
