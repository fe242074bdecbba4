// The forms of the imports and conversions: text and SQLite to DBF, the
// legacy text conversions, RTF to marked-up text, HTML, the conversion
// tables and the GB/Big5 conversion.
#include <unistd.h>

#include "db/table_layout.h"
#include "procs/check_existence.h"
#include "procs/current_file.h"
#include "procs/procedure_calls.h"
#include "procs/procedure_form.h"
#include "procs/procedure_forms.h"
#include "procs/sqlite_database.h"
#include "procs/user_message.h"
#include "runtime/core/registry.h"
#include "shell/paths.h"

namespace lexmere::procs {
namespace {

using xb::Item;

const std::vector<std::string> kChineseEncodings = {"GB", "Big5"};

// The forms of a source text converted into a target text (C), shown after.
Item text_to_text(const char* procedure, const std::string& title, const std::string& encoding_prompt = {}) {
  if (!available_or_told(procedure)) return xb::lgc(false);
  ProcedureForm form(title);
  form.source(current_text(), current_non_dbf_mask()).target(current_non_dbf_mask());
  if (!encoding_prompt.empty()) form.list(encoding_prompt, "Big5", kChineseEncodings);
  auto v = form.ask_checked();
  if (!v) return xb::lgc(false);
  std::vector<Item> args{v->str(0), v->str(1)};
  if (!encoding_prompt.empty()) args.push_back(v->str(2));
  auto r = call_procedure(procedure, std::move(args));
  if (worth_showing(r)) show_text(v->text(1));
  return succeeded(r);
}

// LXMPROC_CCREAD_UI
Item fnCcReadUi(xb::Args&) { return text_to_text("CCREAD", "Chinese to Lexmere encoding", "Encoding"); }
// LXMPROC_LEXIC_UI
Item fnLexicUi(xb::Args&) { return text_to_text("LEXIC", "Converting Lexicon -> Lexmere"); }
// LXMPROC_RTF_TO_LXM_DIRECT_UI
Item fnRtfToLxmDirectUi(xb::Args&) {
  return text_to_text("RTF_TO_LXM_DIRECT", "Direct RTF -> Lexmere Raw text file conversion");
}

// LXMPROC_TEXT2DBF_UI
Item fnText2DbfUi(xb::Args&) {
  if (!available_or_told("TEXT2DBF")) return xb::lgc(false);
  ProcedureForm form("Text to DBF");
  form.source(current_text(), current_non_dbf_mask())
      .target("*.dbf")
      // The defaults are the CSV export's, so its files come back as they went.
      .list("Source encoding", "UTF-8", {"Legacy Lexmere", "UTF-8", "RTF"})
      .text("Delimiter string (or enter 'TAB' for Tab character)", ",")
      .text("Parentheses", "\"")
      .check("First row contains field names", true);
  auto v = form.ask_checked();
  if (!v) return xb::lgc(false);
  std::string source = v->text(0);
  // An RTF source is read as the marked-up text it converts to, kept in a
  // private temporary file for the time of the import.
  std::string converted;
  if (v->text(2) == "RTF") {
    converted = shell::path_temp_with_extension(source, ".txt");
    auto r = call_procedure("RTF_TO_LXM_DIRECT", {xb::str(source), xb::str(converted)});
    if (!r || !succeeded(r).asLogical()) {
      ::unlink(converted.c_str());
      return xb::lgc(false);
    }
    source = converted;
  }
  auto r = call_procedure("TEXT2DBF", {xb::str(source), v->str(1), xb::lgc(v->text(2) == "UTF-8"), v->str(3),
                                       v->str(4), v->lgc(5), pass_block("STATUSSTRING")});
  if (!converted.empty()) ::unlink(converted.c_str());
  if (succeeded(r).asLogical()) show_table(v->text(1));
  return succeeded(r);
}

// The tables of a SQLite database; nothing (after telling the user) when
// the file is not one.
std::optional<std::vector<std::string>> sqlite_tables(const std::string& file) {
  std::string error;
  std::shared_ptr<SqliteDatabase> db = SqliteDatabase::open(existing_file(file), false, false, &error);
  std::shared_ptr<SqliteStatement> st;
  if (db) st = SqliteStatement::prepare(db, "SELECT name FROM sqlite_master WHERE type = 'table'", &error);
  if (!st) {
    tell_user("Cannot read the SQLite database " + file + ": " + error);
    return std::nullopt;
  }
  std::vector<std::string> names;
  while (st->step() == SQLITE_ROW) names.push_back(st->column_text(0));
  return names;
}

// LXMPROC_SQLITE2DBF_UI: the database first, then the table and the target.
Item fnSqlite2DbfUi(xb::Args&) {
  if (!available_or_told("SQLITE2DBF")) return xb::lgc(false);
  ProcedureForm first("Convert from SQLite");
  first.file("SQLite file", "", "*.db;*.sqlite3;*");
  auto file = first.ask_checked();
  if (!file) return xb::lgc(false);
  const std::string database = file->text(0);
  std::optional<std::vector<std::string>> tables = sqlite_tables(database);
  if (!tables) return xb::lgc(false);
  if (tables->empty()) {
    tell_user("No tables in database");
    return xb::lgc(false);
  }
  ProcedureForm second("SQLite import");
  second.list("Table to import", tables->front(), *tables)
      .text("SQL WHERE condition")
      .output_file("Target DBF file", "", "*.dbf;*")
      .check("Use Numeric fields instead of Integer")
      .check("Open .dbf after importing", true);
  auto v = second.ask();
  if (!v || !target_checks(database, v->text(2))) return xb::lgc(false);
  auto r = call_procedure("SQLITE2DBF", {xb::str(database), v->str(0), v->str(2), v->lgc(3), percent_init_block(),
                                         percent_step_block(), v->str(1)});
  if (v->flag(4) && succeeded(r).asLogical()) show_table(v->text(2));
  return succeeded(r);
}

// LXMPROC_TOHTML_UI
Item fnToHtmlUi(xb::Args&) {
  if (!available_or_told("TOHTML")) return xb::lgc(false);
  ProcedureForm form("Convert to HTML", "proc.htm");
  form.file("Text to convert", current_text(), current_non_dbf_mask());
  auto v = form.ask();
  if (!v) return xb::lgc(false);
  call_procedure("TOHTML", {v->str(0), format_block("STATUSSTRING", "Line: %d")});
  return Item();
}

constexpr const char* kFieldPrompt =
    "Field (do not edit if source is not a DBF or if all fields should be processed)";

// LXMPROC_CONVTABLE_UI (the entry CONVSTAND): the form asks for the
// delimiters before the conversion fields, CONVTABLE takes them after.
Item fnConvTableUi(xb::Args&) {
  if (!available_or_told("CONVTABLE")) return xb::lgc(false);
  ProcedureForm form("Convert using conversion tables");
  form.source(current_file(), current_mask())
      .target(current_mask())
      .text(kFieldPrompt)
      .file("Conversion table", "", "*.dbf")
      .text("Source conversion field")
      .text("Target conversion field")
      .text("Target opening delimiter")
      .text("Target closing delimiter");
  auto v = form.ask_checked();
  if (!v) return xb::lgc(false);
  auto r = call_procedure("CONVTABLE", {v->str(0), v->str(1), v->str(2), v->str(3), v->str(6), v->str(7), v->str(4),
                                        v->str(5), pass_block("STATUSSTRING")});
  // A table is converted into a table, a text into a text.
  if (worth_showing(r)) {
    if (db::file_looks_like_dbf(existing_file(v->text(0))))
      show_table(v->text(1));
    else
      show_text(v->text(1));
  }
  return succeeded(r);
}

// CONVGBIG5
Item fnConvGbBig5(xb::Args&) {
  if (!available_or_told("CONVTABLE")) return xb::lgc(false);
  ProcedureForm form("Convert GB <-> BIG5");
  form.source(current_file(), current_mask())
      .target(current_mask())
      .text(kFieldPrompt)
      .list("Source encoding", "GB", kChineseEncodings);
  auto v = form.ask_checked();
  if (!v) return xb::lgc(false);
  return succeeded(call_procedure("CONVTABLE", {v->str(0), v->str(1), v->str(2), v->str(3)}));
}

// CONVFOX
Item fnConvFox(xb::Args&) {
  tell_user("Just modify the table structure");
  return Item();
}

}  // namespace

void register_conversion_forms() {
  static const xb::FuncDef defs[] = {
      {"LXMPROC_CCREAD_UI", fnCcReadUi, xb::kSideEffect},
      {"LXMPROC_LEXIC_UI", fnLexicUi, xb::kSideEffect},
      {"LXMPROC_RTF_TO_LXM_DIRECT_UI", fnRtfToLxmDirectUi, xb::kSideEffect},
      {"LXMPROC_TEXT2DBF_UI", fnText2DbfUi, xb::kSideEffect},
      {"LXMPROC_SQLITE2DBF_UI", fnSqlite2DbfUi, xb::kSideEffect},
      {"LXMPROC_TOHTML_UI", fnToHtmlUi, xb::kSideEffect},
      {"LXMPROC_CONVTABLE_UI", fnConvTableUi, xb::kSideEffect},
      {"CONVSTAND", fnConvTableUi, xb::kSideEffect},
      {"CONVGBIG5", fnConvGbBig5, xb::kSideEffect},
      {"CONVFOX", fnConvFox, xb::kSideEffect},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::procs
