/*
 * Registers PROCEDURES and CONVERT as script functions and holds the two fixed lists they offer.
 * PROCEDURES records the current work area's table, shows the procedure list, runs the chosen
 * procedure under a guard, then clears the status line and reopens that table in the same area
 * with its index file and record. CONVERT lists the converter descriptions and runs the function
 * of the one chosen. Both lists are function-local statics, built on first use and returned by
 * reference.
 */
#include "procs/procedures_menu.h"

#include "db/table_use.h"
#include "procs/exact_scope.h"
#include "procs/procedure_calls.h"
#include "procs/procedure_form.h"
#include "runtime/core/registry.h"
#include "runtime/core/sets.h"
#include "shell/script_errors.h"

namespace lexmere::procs {
namespace {

using xb::Item;

// The table of the current work area as it was: its file, index file and
// record, and the area itself.
struct OpenTable {
  Item area;
  std::string file;
  std::string index;
  Item record;
};

// Index and record are read only when a table is open; with no file the record stays an empty
// Item, and restore_table stops right after closing the area.
OpenTable remember_table() {
  OpenTable t;
  t.area = xb::callByName("SELECT", {});
  t.file = db::current_table_name();
  if (!t.file.empty()) {
    const Item index = xb::callByName("ORDFNAME", {});
    if (index.isString()) t.index = index.asString();
    t.record = xb::callByName("RECNO", {});
  }
  return t;
}

// Closes what the procedure left in the area and opens the table again
// there, with its index file, on its record.
void restore_table(const OpenTable& t) {
  // The remembered area is selected before closing, so the close and the reopening act on it and
  // not on whichever area the procedure left selected.
  shell::run_guarded([&] {
    const Item area[] = {t.area};
    xb::callByName("DBSELECTAREA", area);
    db::lx_use_close();
    if (t.file.empty()) return Item();
    db::UseRequest request;
    request.file = t.file;
    request.index = t.index;
    db::lx_use(request);
    const Item record[] = {t.record};
    xb::callByName("DBGOTO", record);
    return Item();
  });
}

// PROCEDURES() -> .F. when cancelled, else .T.
Item fnProcedures(xb::Args&) {
  const OpenTable before = remember_table();
  ProcedureForm form("Procedures", "proc.htm");
  // COMPOSE is given as the list's starting choice, as CONVERT gives its first description.
  form.list("Procedures list", "COMPOSE", procedure_names());
  auto v = form.ask();
  // A cancel returns .F. before anything runs, so the table is neither closed nor reopened.
  if (!v) return xb::lgc(false);
  const std::string chosen = v->text(0);
  // An error or a BREAK in the procedure ends it; the table comes back all the same.
  shell::run_guarded([&] {
    // CHECK_VAR runs through its UI procedure instead of its own name; an empty choice runs
    // nothing but still reaches the restore below.
    if (chosen == "CHECK_VAR")
      call_procedure("LXMPROC_CHECK_VAR_UI");
    else if (!chosen.empty())
      call_procedure(chosen);
    return Item();
  });
  // Twenty-three blanks overwrite the status text, and only when a STATUSSTRING function is
  // available.
  call_if_available("STATUSSTRING", {xb::str(std::string(23, ' '))});
  restore_table(before);
  return xb::lgc(true);
}

// CONVERT() -> NIL
Item fnConvert(xb::Args&) {
  std::vector<std::string> descriptions;
  for (const Converter& c : converters()) descriptions.push_back(c.description);
  ProcedureForm form("Converting options", "proc.htm");
  // front() is valid because converters() always holds fifteen entries.
  form.list("List of converters", descriptions.front(), descriptions);
  auto v = form.ask();
  if (!v) return Item();
  ExactScope exact;
  // The choice is matched back by its text, so the first converter with that description runs,
  // with ExactScope alive through the call.
  for (const Converter& c : converters())
    if (c.description == v->text(0)) {
      call_procedure(c.function);
      break;
    }
  return Item();
}

}  // namespace

const std::vector<std::string>& procedure_names() {
  static const std::vector<std::string> names = {
      "ACCENTUATE", "CHECK_VAR", "COLUMNS",  "COMPOSE",   "CONVERT",  "DECOMPOSE", "ITALICIZE", "LANGINDEX",
      "MERGE",      "NOTEFIELD", "RECOVERY", "REFERENCE", "RENUMBER", "REVERT",    "SUBJINDEX", "SUBSTITUTE",
  };
  return names;
}

const std::vector<Converter>& converters() {
  static const std::vector<Converter> list = {
      {"Converting DBF's to text files /SDF", "SDFCOPY"},
      {"Converting DBF files to CSV/TSV (delimited text) files", "DLMCOPY"},
      {"Converting CSV/TSV/delimited text files to DBF files", "TEXT2DBF"},
      {"Converting SQLite databases to DBF files", "SQLITE2DBF"},
      {"Converting Lexmere DBF files to standard DBF files", "DBFCOPY"},
      {"Converting Lexmere DBF files to ODBC databases", "ODBCCOPY"},
      {"Converting Lexmere DBF files to SQL scripts", "EXPORT_SQL"},
      {"Converting Lexmere DBF files to SQLite databases", "EXPORT_SQLITE"},
      {"Converting CCDOS (GB/Big5) files to LEXMERE", "CCREAD"},
      {"Converting LEXICON to LEXMERE files", "LEXIC"},
      {"Direct RTF to Lexmere raw text conversion", "RTF_TO_LXM_DIRECT"},
      {"Converting LEXMERE -> HTML", "TOHTML"},
      {"Converting FOXPRO to LEXMERE files", "CONVFOX"},
      {"Converting using conversion tables", "CONVSTAND"},
      {"Convert GB <-> BIG5", "CONVGBIG5"},
  };
  return list;
}

void register_procedures_menu() {
  static const xb::FuncDef defs[] = {
      {"PROCEDURES", fnProcedures, xb::kSideEffect},
      {"CONVERT", fnConvert, xb::kSideEffect},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::procs
