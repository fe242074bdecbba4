// The forms of the exports: SDF, delimited text, plain DBF, SQL script,
// SQLite and ODBC.
#include <strings.h>

#include "procs/current_file.h"
#include "procs/procedure_calls.h"
#include "procs/procedure_form.h"
#include "procs/procedure_forms.h"
#include "procs/user_message.h"
#include "db/table_layout.h"
#include "runtime/core/registry.h"

namespace lexmere::procs {
namespace {

using xb::Item;

// Shared by the CSV, SQL and SQLite forms; each turns the chosen text into a logical value that is
// .T. only for "Basic Latin".
const std::string kMarksPrompt = "Convert ^, ~, __ to Unicode as";
const std::vector<std::string> kMarkChoices = {"Basic Latin", "Combining Diacritical Marks"};


// LXMPROC_SDFCOPY_UI
Item fnSdfCopyUi(xb::Args&) {
  if (!available_or_told("SDFCOPY")) return xb::lgc(false);
  ProcedureForm form("SDF copy");
  form.source(current_dbf(), current_mask()).target("*.txt;*").check("Include field names");
  auto v = form.ask_checked();
  if (!v) return xb::lgc(false);
  auto r = call_procedure("SDFCOPY", {v->str(0), v->str(1), v->lgc(2), percent_init_block(), percent_step_block()});
  // Resets the progress display after every run, whatever SDFCOPY answered.
  call_if_available("PERCENTSTRING", {xb::num(0)});
  if (worth_showing(r)) show_text(v->text(1));
  return succeeded(r);
}

// LXMPROC_DLMCOPY_UI
Item fnDlmCopyUi(xb::Args&) {
  if (!available_or_told("DLMCOPY")) return xb::lgc(false);
  // Read once so that the source and the suggested target come from the same name: "books.dbf"
  // suggests "books.csv".
  const std::string dbf = current_dbf();
  ProcedureForm form("CSV export");
  form.source(dbf, current_mask())
      .target("*.csv;*", with_extension(dbf, ".csv"))
      .text("Delimiter string (or enter 'TAB' for Tab character)", ",")
      .text("Parentheses", "\"")
      .list("Encoding", "UTF-8", {"Legacy Lexmere", "UTF-8", "UCS-2"})
      .list(kMarksPrompt, "Combining Diacritical Marks", kMarkChoices)
      .check("Replace newline characters in data by spaces", true)
      .check("Show the result after completion", true);
  auto v = form.ask_checked();
  if (!v) return xb::lgc(false);
  // Trailing blanks go first, so "TAB " also matches.
  std::string delimiter = v->trimmed(2);
  // The comparison ignores case: "tab" or "Tab" becomes a tab character.
  if (strcasecmp(delimiter.c_str(), "TAB") == 0) delimiter = "\t";
  // Passed as the chosen list text, and also used to choose how the result is opened.
  const std::string encoding = v->text(4);
  auto r = call_procedure("DLMCOPY", {v->str(0), v->str(1), xb::str(delimiter), xb::str(v->trimmed(3)),
                                      xb::str(encoding), percent_init_block(), percent_step_block(),
                                      xb::lgc(v->text(5) == "Basic Latin"), v->lgc(6)});
  // A UTF-8 file is opened as UTF-8 text; the others as the system's own.
  if (v->flag(7) && worth_showing(r)) show_text(v->text(1), encoding == "UTF-8" ? 5 : 0);
  return succeeded(r);
}

// LXMPROC_DBFCOPY_UI
Item fnDbfCopyUi(xb::Args&) {
  if (!available_or_told("DBFCOPY")) return xb::lgc(false);
  ProcedureForm form("Convert to standard DBF");
  form.source(current_dbf(), current_mask())
      .target("*.dbf;*")
      .integer("Maximum character field length (255 for Excel, max 65519)", 255,
               [](shell::ValueCell& cell, shell::Dialog&, size_t) { return cell.integer > 0 && cell.integer <= 65519; });
  auto v = form.ask_checked();
  if (!v) return xb::lgc(false);
  // The result is ignored, so the function answers NIL after any run.
  call_procedure("DBFCOPY", {v->str(0), v->str(1), v->num(2), percent_init_block(), percent_step_block()});
  return Item();
}

// LXMPROC_EXPORT_SQL_UI
Item fnExportSqlUi(xb::Args&) {
  if (!available_or_told("EXPORT_SQL")) return xb::lgc(false);
  ProcedureForm form("Export SQL");
  form.source(current_dbf(), current_mask())
      .target("*.sql;*")
      .list("SQL dialect", "PostgreSQL/SQLite", {"PostgreSQL/SQLite"})
      .text("Condition", ".T.")
      .check("Remove Lexmere style tags", true)
      .list(kMarksPrompt, "Combining Diacritical Marks", kMarkChoices);
  auto v = form.ask_checked();
  if (!v) return xb::lgc(false);
  return succeeded(call_procedure("EXPORT_SQL", {v->str(0), v->str(1), v->str(2), v->str(3), v->lgc(4),
                                                 percent_init_block(), percent_step_block(),
                                                 xb::lgc(v->text(5) == "Basic Latin")}));
}

// LXMPROC_EXPORT_SQLITE_UI
Item fnExportSqliteUi(xb::Args&) {
  if (!available_or_told("EXPORT_SQLITE")) return xb::lgc(false);
  ProcedureForm form("Export to SQLite3 database");
  form.source(current_dbf(), current_mask(),
              [](shell::ValueCell& cell, shell::Dialog&, size_t) { return db::file_looks_like_dbf(cell.text); })
      .output_file("Target SQLite3 database", "", "*.db;*")
      .text("Condition", ".T.")
      .check("Remove Lexmere style tags", true)
      .list(kMarksPrompt, "Combining Diacritical Marks", kMarkChoices);
  // Plain ask: the target database is not checked before the export.
  auto v = form.ask();
  if (!v) return xb::lgc(false);
  auto r = call_procedure("EXPORT_SQLITE", {v->str(0), v->str(1), v->str(2), v->lgc(3), percent_init_block(),
                                            percent_step_block(), xb::lgc(v->text(4) == "Basic Latin")});
  // No message when the procedure did not run; any answer other than .T. is reported as an error.
  if (r && !succeeded(r).asLogical()) tell_user("Error during export");
  return succeeded(r);
}

// The ODBC drivers the system knows (ODBC_INIT, ODBC_DRIVERS, ODBC_DEINIT).
std::vector<std::string> odbc_drivers() {
  std::vector<std::string> names;
  // With no environment the list stays empty, and the caller reports that no drivers were found.
  std::optional<Item> env = call_if_available("ODBC_INIT");
  if (!env) return names;
  // An answer that is not an array is ignored, and so is any element that is not a string.
  if (std::optional<Item> list = call_if_available("ODBC_DRIVERS", {*env}); list && list->isArray())
    for (const Item& d : list->elements())
      if (d.isString()) names.push_back(d.asString());
  // Called whenever ODBC_INIT answered, even when the driver list could not be read.
  call_if_available("ODBC_DEINIT", {*env});
  return names;
}

// LXMPROC_ODBCCOPY_UI
Item fnOdbcCopyUi(xb::Args&) {
  if (!available_or_told("ODBCCOPY")) return xb::lgc(false);
  const std::vector<std::string> drivers = odbc_drivers();
  if (drivers.empty()) {
    tell_user("No ODBC drivers found.");
    return xb::lgc(false);
  }
  // Preselects the first driver whose name contains the searched text, matched with case; without
  // a match, the first driver.
  std::string preset = drivers.front();
  for (const std::string& d : drivers)
    if (d.find("Excel") != std::string::npos) {
      preset = d;
      break;
    }
  ProcedureForm form("Convert to ODBC");
  form.source(current_dbf(), current_mask())
      .target("*.xls;*")
      .list("ODBC driver", preset, drivers)
      .text("Condition", ".T.")
      .check("Remove Lexmere style tags", true);
  auto v = form.ask_checked();
  if (!v) return xb::lgc(false);
  // Answers .T. only when ODBCCOPY answered .T.; nothing is shown afterwards.
  return succeeded(call_procedure("ODBCCOPY", {v->str(0), v->str(1), v->str(2), v->str(3), v->lgc(4),
                                               percent_init_block(), percent_step_block()}));
}

}  // namespace

void register_export_forms() {
  // Static, so the table lives for as long as the registry may refer to it.
  static const xb::FuncDef defs[] = {
      {"LXMPROC_SDFCOPY_UI", fnSdfCopyUi, xb::kSideEffect},
      {"LXMPROC_DLMCOPY_UI", fnDlmCopyUi, xb::kSideEffect},
      {"LXMPROC_DBFCOPY_UI", fnDbfCopyUi, xb::kSideEffect},
      {"LXMPROC_EXPORT_SQL_UI", fnExportSqlUi, xb::kSideEffect},
      {"LXMPROC_EXPORT_SQLITE_UI", fnExportSqliteUi, xb::kSideEffect},
      {"LXMPROC_ODBCCOPY_UI", fnOdbcCopyUi, xb::kSideEffect},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::procs
