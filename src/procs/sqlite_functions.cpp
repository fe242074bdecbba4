// The script-level SQLite functions over sqlite_database.h. A database or
// statement is a pointer item; a wrong handle gives NIL, SQLITE_MISUSE or an
// empty value instead of an error. Columns are counted from 1.
#include "procs/sqlite_database.h"
#include "runtime/core/registry.h"

namespace lexmere::procs {
namespace {

// SQLITE3_OPEN(cFile, lCreate) -> the database, NIL when it does not open.
xb::Item fnOpen(xb::Args& a) {
  if (!a.isString(0)) return {};
  std::string error;
  std::shared_ptr<SqliteDatabase> db = SqliteDatabase::open(std::string(a.strAt(0)), true, a.logAt(1), &error);
  return db ? sqlite_item(std::move(db)) : xb::Item();
}

// SQLITE3_PREPARE(hDatabase, cSql) -> the statement, NIL when it does not compile.
xb::Item fnPrepare(xb::Args& a) {
  std::shared_ptr<SqliteDatabase> db = sqlite_database_of(a[0]);
  if (!db || !a.isString(1)) return {};
  std::string error;
  std::shared_ptr<SqliteStatement> st = SqliteStatement::prepare(std::move(db), a.strAt(1), &error);
  return st ? sqlite_item(std::move(st)) : xb::Item();
}

// SQLITE3_EXEC(hDatabase, cSql) -> SQLite's result code of running the
// statements (SQLITE_MISUSE for a wrong handle or no text).
xb::Item fnExec(xb::Args& a) {
  std::shared_ptr<SqliteDatabase> db = sqlite_database_of(a[0]);
  if (!db || !a.isString(1)) return xb::num(SQLITE_MISUSE);
  return xb::num(sqlite3_exec(db->handle(), std::string(a.strAt(1)).c_str(), nullptr, nullptr, nullptr));
}

xb::Item fnStep(xb::Args& a) {
  std::shared_ptr<SqliteStatement> st = sqlite_statement_of(a[0]);
  return xb::num(st ? st->step() : SQLITE_MISUSE);
}

xb::Item fnFinalize(xb::Args& a) {
  std::shared_ptr<SqliteStatement> st = sqlite_statement_of(a[0]);
  return xb::num(st ? st->finalize() : SQLITE_MISUSE);
}

// The statement and the 0-based column of (hStatement, nColumn), or no
// statement when either is wrong.
std::shared_ptr<SqliteStatement> column_of(xb::Args& a, int* column) {
  std::shared_ptr<SqliteStatement> st = sqlite_statement_of(a[0]);
  *column = static_cast<int>(a.intAt(1)) - 1;
  if (!st || *column < 0 || *column >= st->column_count()) return nullptr;
  return st;
}

xb::Item fnColumnText(xb::Args& a) {
  int column = 0;
  std::shared_ptr<SqliteStatement> st = column_of(a, &column);
  return xb::str(st ? st->column_text(column) : std::string());
}

xb::Item fnColumnInt(xb::Args& a) {
  int column = 0;
  std::shared_ptr<SqliteStatement> st = column_of(a, &column);
  return xb::num(st ? st->column_int(column) : 0);
}

xb::Item fnColumnType(xb::Args& a) {
  int column = 0;
  std::shared_ptr<SqliteStatement> st = column_of(a, &column);
  return xb::num(st ? st->column_type(column) : SQLITE_NULL);
}

}  // namespace

void register_sqlite_functions() {
  static const xb::FuncDef defs[] = {
      {"SQLITE3_OPEN", fnOpen, xb::kSideEffect},
      {"SQLITE3_PREPARE", fnPrepare, xb::kSideEffect},
      {"SQLITE3_EXEC", fnExec, xb::kSideEffect},
      {"SQLITE3_STEP", fnStep, xb::kSideEffect},
      {"SQLITE3_COLUMN_TEXT", fnColumnText},
      {"SQLITE3_COLUMN_INT", fnColumnInt},
      {"SQLITE3_COLUMN_TYPE", fnColumnType},
      {"SQLITE3_FINALIZE", fnFinalize},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::procs
