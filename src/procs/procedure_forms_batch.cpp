// The forms of the batch procedures of the Procedures menu: text
// procedures, table restructuring, recovery, renumbering, references, the
// heap check, and the dialog entries MERGE and REVERT.
#include "procs/check_existence.h"
#include "procs/current_file.h"
#include "procs/procedure_calls.h"
#include "procs/procedure_form.h"
#include "procs/procedure_forms.h"
#include "procs/table_procedures.h"
#include "runtime/core/registry.h"
#include "shell/native_block.h"
#include "shell/paths.h"

namespace lexmere::procs {
namespace {

using xb::Item;

// The help page of most forms here; a form built without it gets the default empty help.
const char* const kProcHelp = "proc.htm";

// A text procedure that writes the source's stem + extension (C-).
Item text_procedure(const char* procedure, ProcedureForm& form, const std::string& ext,
                    const std::function<std::vector<Item>(const FormAnswers&)>& args) {
  // Checked without a target, because these procedures name their output themselves, so only the
  // source is verified.
  auto v = form.ask_checked(false);
  // Cancel or a refused check answers .F. and the procedure is never called.
  if (!v) return xb::lgc(false);
  auto r = call_procedure(procedure, args(*v));
  // The shown file is answer 0 with its extension replaced: for example "book.lxm" with ".acc"
  // gives "book.acc".
  if (worth_showing(r)) show_text(with_extension(v->text(0), ext));
  return succeeded(r);
}

// LXMPROC_ACCENTUATE_UI
Item fnAccentuateUi(xb::Args&) {
  // Checked before the form is built, so a missing procedure never shows a form.
  if (!available_or_told("ACCENTUATE")) return xb::lgc(false);
  ProcedureForm form("Accentuate text file");
  form.source(current_text(), current_non_dbf_mask());
  return text_procedure("ACCENTUATE", form, ".acc", [](const FormAnswers& v) {
    return std::vector<Item>{v.str(0), format_block("SAFESTRING", "Line %d")};
  });
}

// An empty delimiter leaves ITALICIZE its default.
Item delimiter_or_default(const FormAnswers& v, size_t i) { return v.text(i).empty() ? Item() : v.str(i); }

// LXMPROC_ITALICIZE_UI
Item fnItalicizeUi(xb::Args&) {
  if (!available_or_told("ITALICIZE")) return xb::lgc(false);
  ProcedureForm form("Insert styles into text file");
  form.source(current_text(), current_non_dbf_mask())
      .text("Opening delimiter (default: \\I)")
      .text("Closing delimiter (default: \\i)");
  return text_procedure("ITALICIZE", form, ".itc", [](const FormAnswers& v) {
    // Each value SAFESTRING gets is passed through unchanged.
    return std::vector<Item>{v.str(0), delimiter_or_default(v, 1), delimiter_or_default(v, 2),
                             pass_block("SAFESTRING")};
  });
}

// LXMPROC_COLUMNS_UI
Item fnColumnsUi(xb::Args&) {
  if (!available_or_told("COLUMNS")) return xb::lgc(false);
  ProcedureForm form("Columnate:", kProcHelp);
  // Answers by position: 0 source, 1 target, 2 to 4 the three integers, each 0 unless typed.
  form.file("Source file: ", current_text(), current_non_dbf_mask())
      .output_file("Target file: ", "", current_non_dbf_mask())
      .integer("Number of columns: ")
      .integer("Page width (in characters): ")
      .integer("Page length (in lines): ");
  // Plain ask: CHECKEXISTENCE does not run, so neither file is checked before COLUMNS.
  auto v = form.ask();
  if (!v) return xb::lgc(false);
  auto r = call_procedure("COLUMNS", {v->str(0), v->str(1), v->num(2), v->num(3), v->num(4)});
  if (worth_showing(r)) show_text(v->text(1));
  // Answers NIL whatever COLUMNS returned; only Cancel or a missing procedure gives .F.
  return Item();
}

// LXMPROC_COMPOSE_UI
Item fnComposeUi(xb::Args&) {
  if (!available_or_told("COMPOSE")) return xb::lgc(false);
  ProcedureForm form("COMPOSE", kProcHelp);
  // existing_source refuses a source name that finds no file while the form is still open.
  form.file("Database file name", current_dbf(), current_mask(), existing_source())
      .output_file("New file name", "", current_mask())
      .text("Basic field name(s, comma-delimited)")
      .text("Delimiter");
  auto v = form.ask();
  if (!v) return xb::lgc(false);
  // Only the delimiter loses trailing blanks; the file and field names go as typed.
  auto r = call_procedure("COMPOSE", {v->str(0), v->str(1), v->str(2), xb::str(v->trimmed(3))});
  if (worth_showing(r)) show_table(v->text(1));
  return Item();
}

// LXMPROC_DECOMPOSE_UI
Item fnDecomposeUi(xb::Args&) {
  if (!available_or_told("DECOMPOSE")) return xb::lgc(false);
  ProcedureForm form("Decompose", kProcHelp);
  form.file("Database file name:", current_dbf(), current_mask(), existing_source())
      .output_file("New file name:", "", current_mask())
      // A name the table lacks is refused while the form is open, so
      // nothing typed is lost.
      .text("Field name(s delimited by commas):", "",
            [](shell::ValueCell& cell, shell::Dialog& d, size_t) {
              // Reads item 0 as currently typed, so the check follows a file name changed in the
              // same form.
              std::string file = d.readItem(0).text;
              // Drops trailing blanks; for an all-blank name find_last_not_of gives npos, npos + 1
              // wraps to 0, and the whole string is erased.
              file.erase(file.find_last_not_of(' ') + 1);
              return decompose_fields_valid(file, cell.text);
            })
      .text("Delimiter:")
      .check("Report records with invalid delimiter count");
  auto v = form.ask();
  if (!v) return xb::lgc(false);
  // The file name is trimmed as it was for the field check, so DECOMPOSE gets the name that check
  // looked at.
  auto r = call_procedure("DECOMPOSE", {xb::str(v->trimmed(0)), v->str(1), v->str(2), v->str(3), v->lgc(4)});
  if (worth_showing(r)) show_table(v->text(1));
  return succeeded(r);
}

// LXMPROC_LANGINDEX_UI: LANGINDEX takes the form's answers as one array.
Item fnLangIndexUi(xb::Args&) {
  if (!available_or_told("LANGINDEX")) return xb::lgc(false);
  ProcedureForm form("Language index", kProcHelp);
  form.file("Text file: ", current_text(), current_non_dbf_mask())
      .text("Opening delimiter")
      .text("Closing delimiter (optional)")
      .integer("Count first page as :", 1)
      .file("DBF reference file:", "", "*.dbf");
  auto v = form.ask();
  if (!v) return xb::lgc(false);
  // The five answers go in form order as one array; the second argument is NIL.
  Item items = xb::makeArray({v->str(0), v->str(1), v->str(2), v->num(3), v->str(4)});
  auto r = call_procedure("LANGINDEX", {items, Item(), pass_block("STATUSSTRING")});
  // Shows the DBF reference file (answer 4), not the text file.
  if (worth_showing(r)) show_table(v->text(4));
  return succeeded(r);
}

// LXMPROC_NOTEFIELD_UI
Item fnNoteFieldUi(xb::Args&) {
  if (!available_or_told("NOTEFIELD")) return xb::lgc(false);
  ProcedureForm form("Notefield", kProcHelp);
  form.file("Database file name: ", current_dbf(), current_mask()).text("Name of the field to store notes: ");
  auto v = form.ask();
  if (!v) return xb::lgc(false);
  auto r = call_procedure("NOTEFIELD", {v->str(0), v->str(1), pass_block("STATUSSTRING")});
  if (worth_showing(r)) show_table(v->text(0));
  return succeeded(r);
}

// LXMPROC_RECOVERY_UI: the recovered values go into "temp.dbf" beside the
// heap, replacing an older one only when the user says so.
Item fnRecoveryUi(xb::Args&) {
  if (!available_or_told("RECOVERY")) return xb::lgc(false);
  ProcedureForm form("Recover", kProcHelp);
  // Only an existing heap is accepted; an empty name is refused too, since the check is not
  // optional.
  form.file(".VAR file name: ", "", "*.var", existing_source());
  auto v = form.ask();
  if (!v) return xb::lgc(false);
  // The target is fixed rather than asked for; it is the directory part given by path_dirname with
  // "temp.dbf" appended.
  const std::string target = shell::path_dirname(v->text(0)) + "temp.dbf";
  // A refusal returns .F. before RECOVERY runs, so an existing temp.dbf stays as it was.
  if (!target_checks(v->text(0), target)) return xb::lgc(false);
  auto r = call_procedure("RECOVERY", {v->str(0), xb::str(target), format_block("STATUSSTRING", "Record %d")});
  if (worth_showing(r)) show_table(target);
  return Item();
}

// LXMPROC_REFERENCE_UI
Item fnReferenceUi(xb::Args&) {
  if (!available_or_told("REFERENCE")) return xb::lgc(false);
  ProcedureForm form("Reference", kProcHelp);
  form.file("Database file: ", current_dbf(), current_mask(), existing_source())
      .file("Reference file name: ", "", "*.dbf")
      .text("Field in source file: ")
      .text("Reference field: ")
      .text("Marker: ", std::string(1, '\x10'));
  auto v = form.ask();
  if (!v) return xb::lgc(false);
  // The marker loses only trailing blanks, so its one-character default goes through unchanged.
  auto r = call_procedure("REFERENCE", {v->str(0), v->str(1), v->str(2), v->str(3), xb::str(v->trimmed(4)),
                                        percent_init_block(), percent_step_block()});
  if (worth_showing(r)) show_table(v->text(1));
  return succeeded(r);
}

// LXMPROC_RENUMBER_UI: the steps are reported in the results console. The
// name goes as typed (a name changed in case would be another file).
Item fnRenumberUi(xb::Args&) {
  if (!available_or_told("RENUMBER")) return xb::lgc(false);
  ProcedureForm form("Renumber", kProcHelp);
  form.file("Renumbered file: ", current_dbf(), current_mask(), existing_source());
  auto v = form.ask();
  if (!v) return xb::lgc(false);
  // Turned on before RENUMBER runs so its reports appear in the rich console.
  call_if_available("RICH_TERMINAL_MODE", {xb::lgc(true)});
  // A native block shaped like {|s| OUT(s, .T.)}: it forwards its first argument (NIL when called
  // without one) and answers OUT's result, or NIL when OUT is missing.
  Item out = shell::make_native_block(
      [](std::span<const Item> args) {
        return call_if_available("OUT", {args.empty() ? Item() : args[0], xb::lgc(true)}).value_or(Item());
      },
      "{|s| OUT(s, .T.)}");
  // Trimmed of trailing blanks only; the case stays as typed.
  auto r = call_procedure("RENUMBER", {xb::str(v->trimmed(0)), out});
  // Only a run answering .T. prints "Done." and turns rich mode off again; otherwise rich mode
  // stays on.
  if (succeeded(r).asLogical()) {
    call_if_available("OUT", {xb::str("Done.")});
    call_if_available("RICH_TERMINAL_MODE", {xb::lgc(false)});
  }
  return Item();
}

// LXMPROC_SUBJINDEX_UI
Item fnSubjIndexUi(xb::Args&) {
  if (!available_or_told("SUBJINDEX")) return xb::lgc(false);
  ProcedureForm form("Subjindex", kProcHelp);
  form.file("List file:", "", "*")
      .file("Search file:", current_text(), current_non_dbf_mask())
      .integer("Initial page number:", 1)
      .check("Uppercase search");
  auto v = form.ask();
  if (!v) return xb::lgc(false);
  auto r = call_procedure("SUBJINDEX", {v->str(0), v->str(1), v->num(2), v->lgc(3), pass_block("STATUSSTRING")});
  if (worth_showing(r)) show_text(v->text(0));
  return succeeded(r);
}

// LXMPROC_SUBSTITUTE_UI
Item fnSubstituteUi(xb::Args&) {
  if (!available_or_told("SUBSTITUTE")) return xb::lgc(false);
  ProcedureForm form("Substitute", kProcHelp);
  form.file("Database to modify", current_dbf(), current_mask(), existing_source()).text("Field name").text("Replica");
  auto v = form.ask();
  if (!v) return xb::lgc(false);
  // The result is not looked at; the function answers NIL after any run.
  call_procedure("SUBSTITUTE", {v->str(0), v->str(1), xb::str(v->trimmed(2)), percent_init_block(),
                                percent_step_block()});
  return Item();
}

// LXMPROC_CHECK_VAR_UI: the heap is the one the table's driver uses
// (".var" or ".vdx"), found by the check itself.
Item fnCheckVarUi(xb::Args&) {
  if (!available_or_told("LXMRDD_CHECK_VAR")) return xb::lgc(false);
  ProcedureForm form("Check Variable fields consistency");
  form.file("DBF file:", current_dbf(), "*.dbf");
  auto v = form.ask();
  if (!v) return xb::lgc(false);
  // The heap name is left empty, so LXMRDD_CHECK_VAR finds the heap itself.
  auto r = call_procedure("LXMRDD_CHECK_VAR", {v->str(0), xb::str("")});
  // No result means the check did not run; nothing is printed.
  if (!r) return Item();
  // A non-array or an empty array means no problems were found.
  if (!r->isArray() || r->arrayLen() == 0) {
    call_if_available("OUT", {xb::str("The file either is OK or has no variable fields.")});
    return Item();
  }
  // Each problem found is printed by OUT, one call per element, in array order.
  for (const Item& m : r->elements()) call_if_available("OUT", {m});
  return Item();
}

// MERGE: two to six tables into a new one.
Item fnMerge(xb::Args&) {
  if (!available_or_told("MERGE_MANY")) return xb::lgc(false);
  ProcedureForm form("Merge", kProcHelp);
  // Every table item is optional, so the form may close with some left blank.
  form.file("Database file 1:", current_dbf(), current_mask(), existing_source(true));
  // The loop adds items 2 to 6, so the answers are 0 to 5 for tables and 6 for the output.
  for (int i = 2; i <= 6; ++i) form.file("Database file " + std::to_string(i) + ":", "", current_mask(), existing_source(true));
  form.output_file("Merged file name (must not exist): ", "", current_mask(),
                   [](shell::ValueCell& cell, shell::Dialog&, size_t) {
                     // The name must be non-empty and must find no file through existing_file;
                     // otherwise the form stays open.
                     return !cell.text.empty() && existing_file(cell.text).empty();
                   });
  auto v = form.ask();
  if (!v) return xb::lgc(false);
  std::vector<Item> files;
  // Blank entries are skipped, so gaps are allowed: tables typed in items 1 and 4 give a
  // two-element array.
  for (size_t i = 0; i < 6; ++i)
    if (!v->text(i).empty()) files.push_back(v->str(i));
  // Fewer than two tables answers .F. without calling MERGE_MANY and without a message.
  if (files.size() < 2) return xb::lgc(false);
  auto r = call_procedure("MERGE_MANY", {xb::Item::array(std::move(files)), v->str(6),
                                         format_block("STATUSSTRING", "Record %d")});
  if (worth_showing(r)) show_table(v->text(6));
  return succeeded(r);
}

// REVERT: a table transposed into a new one.
Item fnRevert(xb::Args&) {
  // The procedure is named REVER, while the entry is registered as REVERT.
  if (!available_or_told("REVER")) return xb::lgc(false);
  ProcedureForm form("Transpose a table");
  form.source(current_dbf(), current_mask()).target("*.dbf;*");
  // Checked with a target, so CHECKEXISTENCE looks at both the source and the target.
  auto v = form.ask_checked();
  if (!v) return xb::lgc(false);
  auto r = call_procedure("REVER", {v->str(0), v->str(1), percent_init_block(), percent_step_block()});
  if (worth_showing(r)) show_table(v->text(1));
  return succeeded(r);
}

}  // namespace

void register_batch_forms() {
  // Static, so the table lives for as long as the registry may refer to it.
  static const xb::FuncDef defs[] = {
      {"LXMPROC_ACCENTUATE_UI", fnAccentuateUi, xb::kSideEffect},
      {"LXMPROC_ITALICIZE_UI", fnItalicizeUi, xb::kSideEffect},
      {"LXMPROC_COLUMNS_UI", fnColumnsUi, xb::kSideEffect},
      {"LXMPROC_COMPOSE_UI", fnComposeUi, xb::kSideEffect},
      {"LXMPROC_DECOMPOSE_UI", fnDecomposeUi, xb::kSideEffect},
      {"LXMPROC_LANGINDEX_UI", fnLangIndexUi, xb::kSideEffect},
      {"LXMPROC_NOTEFIELD_UI", fnNoteFieldUi, xb::kSideEffect},
      {"LXMPROC_RECOVERY_UI", fnRecoveryUi, xb::kSideEffect},
      {"LXMPROC_REFERENCE_UI", fnReferenceUi, xb::kSideEffect},
      {"LXMPROC_RENUMBER_UI", fnRenumberUi, xb::kSideEffect},
      {"LXMPROC_SUBJINDEX_UI", fnSubjIndexUi, xb::kSideEffect},
      {"LXMPROC_SUBSTITUTE_UI", fnSubstituteUi, xb::kSideEffect},
      {"LXMPROC_CHECK_VAR_UI", fnCheckVarUi, xb::kSideEffect},
      {"MERGE", fnMerge, xb::kSideEffect},
      {"REVERT", fnRevert, xb::kSideEffect},
  };
  // Adds all fifteen entries at once; MERGE and REVERT are registered under their dialog names,
  // not LXMPROC_*_UI.
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::procs
