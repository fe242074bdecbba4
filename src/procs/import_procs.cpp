// The script-level import functions: their arguments read into the C++
// calls of import_functions.h. Called with an empty source while the window
// layer is present, each runs its dialog instead.
#include "procs/html_conversion.h"
#include "procs/import_functions.h"
#include "procs/import_procs.h"
#include "procs/legacy_conversions.h"
#include "procs/sqlite_database.h"
#include "runtime/core/registry.h"

namespace lexmere::procs {
namespace {

// TEXT2DBF(cSource, cTarget, lUTF8, cDelimiter, cQuote, lNames, bStatus)
xb::Item fnText2Dbf(xb::Args& a) {
  if (text_arg(a, 0).empty()) return dialog_or_false("LXMPROC_TEXT2DBF_UI");
  Text2DbfArgs args;
  args.source = text_arg(a, 0);
  args.target = text_arg(a, 1);
  args.utf8 = a.logAt(2);
  args.delimiter = text_arg(a, 3);
  args.quote = text_arg(a, 4);
  args.names = a.logAt(5);
  args.status = a[6];
  return xb::lgc(text_to_dbf(args));
}

// SQLITE2DBF(cDatabase, cTable, cTarget, lNumeric, bInit, bStep, cWhere)
xb::Item fnSqlite2Dbf(xb::Args& a) {
  if (text_arg(a, 0).empty()) return dialog_or_false("LXMPROC_SQLITE2DBF_UI");
  Sqlite2DbfArgs args;
  args.database = text_arg(a, 0);
  args.table = text_arg(a, 1);
  args.target = text_arg(a, 2);
  args.numeric = a.logAt(3);
  args.progress = Progress{a[4], a[5]};
  args.where = text_arg(a, 6);
  return xb::lgc(sqlite_to_dbf(args));
}

// SQLITE_DBSTRUCT(hDatabase, cTable, lNumeric)
xb::Item fnSqliteDbStruct(xb::Args& a) {
  std::shared_ptr<SqliteDatabase> db = sqlite_database_of(a[0]);
  if (!db) return {};
  return sqlite_table_structure(db, text_arg(a, 1), a.logAt(2));
}

}  // namespace

void register_import_functions() {
  static const xb::FuncDef defs[] = {
      {"TEXT2DBF", fnText2Dbf, xb::kSideEffect},
      {"SQLITE2DBF", fnSqlite2Dbf, xb::kSideEffect},
      {"SQLITE_DBSTRUCT", fnSqliteDbStruct},
  };
  xb::Registry::global().add(defs);
  register_sqlite_functions();
  register_html_functions();
  register_legacy_functions();
}

}  // namespace lexmere::procs
