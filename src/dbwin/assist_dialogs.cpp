/*
 * Runs the assist dialogs of a table view. Each dialog gathers its values through
 * shell::dialog_run, whose result holds one cell per item in the order the items were added, and
 * hands them to the DbTable method that does the work. Replace, Sort, Delete, Recall, Update and
 * Pack first check refuse_while_busy and do nothing while background processing runs. Count, Sum,
 * Average and Filter do not check it. The Replace dialog's suppress-errors choice is kept in a
 * process-wide static and offered again the next time.
 */
#include "dbwin/assist_dialogs.h"

#include <cstdio>

#include "dbwin/script_calls.h"
#include "runtime/core/host.h"
#include "shell/bridge_wrappers.h"
#include "shell/dialog_model.h"
#include "shell/paths.h"

namespace lexmere::dbwin {

namespace {

constexpr int kOtherArea = 11;  // the work area of a second table

using shell::dialog_item_new;
using shell::ValueCell;

shell::DialogItem conditionItem(DbTable& t, const char* prompt) {
  // The condition field starts with the table's current filter, or empty when the table has none.
  return dialog_item_new(shell::DI_TEXT, prompt, text_cell(t.filter.value_or("")), {}, condition_validate(t));
}

// The expression of Sum and Average: one that gives a number in the
// table's current record; otherwise "Not a numeric expression:" and the
// text, before the command would fail on it record by record.
shell::DialogItem numericItem(DbTable& t, const char* prompt) {
  // The validator holds t by reference, so the dialog must run while the table lives. It selects
  // the table's area first, so the expression is checked against that table's fields and current
  // record.
  return dialog_item_new(shell::DI_TEXT, prompt, {}, {}, [&t](ValueCell& c, shell::Dialog&, size_t) {
    t.select_area();
    const std::string expression = call("PROCESSCONDITION", {xb::Item::string(trim_end(c.text))}).asString();
    // Text that trims to empty is refused with the same message as a non-numeric one.
    if (!trim_end(c.text).empty() && call("ADVTYPE", {xb::Item::string(expression)}).asString() == "N") return true;
    show_error("Not a numeric expression:\n  " + c.text);
    return false;
  });
}

void resultBox(const std::string& text, const char* title) {
  xb::host().messageBox(text, title, xb::Buttons::Ok, xb::Icon::Information);
}

// The flag lives as long as the process, so the check box keeps its last state from one Replace
// dialog to the next.
bool& suppressErrors() {
  static bool on = false;
  return on;
}

// Runs a one-condition form: the condition, or nothing on Cancel.
std::optional<std::string> askCondition(DbTable& t, const char* title, const char* help, const char* prompt) {
  auto v = shell::dialog_run(title, help, {conditionItem(t, prompt)});
  if (!v) return std::nullopt;
  // Trailing blanks are dropped; OK with an empty field gives an empty condition, not nullopt.
  return trim_end((*v)[0].text);
}

}  // namespace

bool refuse_while_busy() {
  // true means the message has been shown and the caller must stop.
  if (!shell::prg_busy()) return false;
  xb::host().messageBox("You can't perform this action while background database processing is in progress.\nPress OK.",
                        "Please wait", xb::Buttons::Ok, xb::Icon::Information);
  return true;
}

std::string sort_index_path(const std::string& target) {
  std::string stem = target;
  size_t slash = stem.rfind('/');
  size_t dot = stem.rfind('.');
  // The dot counts only after the last '/', so a dot in a folder name is kept: "data/out.dbf"
  // gives "data/out.ntx", and "my.dir/out" gives "my.dir/out.ntx".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem.resize(dot);
  return stem + ".ntx";
}

void assist_replace(DbTable& t) {
  if (refuse_while_busy()) return;
  ValueCell suppress;
  suppress.integer = suppressErrors() ? 1 : 0;
  std::vector<shell::DialogItem> items;
  items.push_back(dialog_item_new(shell::DI_TEXT, "_Field(s) to replace", {}));
  items.push_back(dialog_item_new(shell::DI_TEXT, "_Scope [current record]", {}, {}, scope_validate()));
  // The condition defaults to the filter, or to ".T." when there is none.
  items.push_back(dialog_item_new(shell::DI_TEXT, "_Condition", text_cell(t.filter.value_or(".T.")), {}, condition_validate(t)));
  items.push_back(dialog_item_new(shell::DI_CHECK, "S_uppress errors", suppress));
  items.push_back(dialog_item_new(shell::DI_TEXT, "_Expression", {}));
  auto v = shell::dialog_run("Replace field contents", "replace.htm", std::move(items));
  if (!v) return;
  // Item 3 is the check box; it is stored before the replace runs, so the next dialog shows it.
  suppressErrors() = (*v)[3].integer != 0;
  t.replace_for((*v)[0].text, (*v)[1].text, (*v)[2].text, suppressErrors(), (*v)[4].text);
}

void assist_sort(DbTable& t, const std::function<void(const std::string&)>& open_browse, const ViewSide& v) {
  if (refuse_while_busy()) return;
  shell::ItemExtra dbf;
  dbf.filter = "*.dbf;*";
  std::vector<shell::DialogItem> items;
  items.push_back(dialog_item_new(shell::DI_OUTPUT_FILE, "_Target file name...", {}, dbf));
  items.push_back(dialog_item_new(shell::DI_TEXT, "_Key expression", {}));
  items.push_back(dialog_item_new(shell::DI_CHECK, "_Rewrite references in registered files", {}));
  auto values = shell::dialog_run("Sort", "sort.htm", std::move(items));
  if (!values) return;
  std::string target = trim_end((*values)[0].text);
  // A blank target name ends the sort with nothing done.
  if (target.empty()) return;
  // A name without an extension gets ".dbf" before the existence check, so the question, the index
  // path and sort_to_file all use the same name.
  if (!shell::path_has_extension(target)) target += ".dbf";
  if (shell::path_exists(target)) {
    char question[600];
    std::snprintf(question, sizeof question, "File %s exists, overwrite?", target.c_str());
    // Any answer but Yes leaves the existing file alone.
    if (xb::host().messageBox(question, "Sort", xb::Buttons::YesNo, xb::Icon::Question) != xb::ID_YES) return;
  }
  // Each status callback is optional and checked before use; the status is cleared when indexing
  // fails and after the sort.
  if (v.status) v.status("Indexing...");
  // SORT reads (and erases) the index beside the target: without it
  // (a key that does not compile, its error shown) there is nothing to sort by.
  if (!t.create_index(sort_index_path(target), (*values)[1].text)) {
    if (v.status) v.status("");
    return;
  }
  if (v.status) v.status("Sorting...");
  // Item 2, the check box, asks sort_to_file to rewrite references in registered files; an empty
  // path back means there is nothing to browse.
  std::string sorted = t.sort_to_file(target, (*values)[2].integer != 0);
  if (v.status) v.status("");
  if (sorted.empty()) return;
  // The sort moved the view's records: an index made before it names them
  // by their old numbers. The view shows them in natural order, the
  // sort's order now.
  if (shell::path_same_table(sorted, t.file_name)) {
    t.forget_index();
    if (v.set_index) v.set_index("");
  }
  // The browse, when a callback is given, opens on the path sort_to_file returned.
  if (open_browse) open_browse(sorted);
}

void assist_sum(DbTable& t) {
  std::vector<shell::DialogItem> items;
  items.push_back(conditionItem(t, "_Condition"));
  items.push_back(numericItem(t, "_Sum expression"));
  auto v = shell::dialog_run("Sum", "sum.htm", std::move(items));
  if (!v) return;
  // SUM takes the expression first, the condition after the progress blocks.
  resultBox(t.call_function("SUM", (*v)[1].text, xb::Item::string(trim_end((*v)[0].text))), "Sum result");
}

void assist_average(DbTable& t) {
  std::vector<shell::DialogItem> items;
  items.push_back(conditionItem(t, "_Condition"));
  items.push_back(numericItem(t, "_Average expression"));
  auto v = shell::dialog_run("Average", "average.htm", std::move(items));
  if (!v) return;
  resultBox(t.call_function("AVERAGE", (*v)[1].text, xb::Item::string(trim_end((*v)[0].text))), "Average result");
}

void assist_count(DbTable& t) {
  // COUNT gets the condition where SUM and AVERAGE get the expression, and no third argument.
  if (auto c = askCondition(t, "Count", "count.htm", "_Condition to count for"))
    resultBox(t.call_function("COUNT", *c, std::nullopt), "Count result");
}

void assist_delete_for(DbTable& t) {
  if (refuse_while_busy()) return;
  if (auto c = askCondition(t, "Delete for a condition", "delete.htm", "_Condition to delete for")) t.delete_for(*c);
}

void assist_recall(DbTable& t) {
  if (refuse_while_busy()) return;
  if (auto c = askCondition(t, "Recall deleted records", "recall.htm", "_Condition to recall for")) t.recall_for(*c);
}

void assist_filter(DbTable& t) {
  if (auto c = askCondition(t, "Filter records", "datop.htm", "_Condition to filter for")) t.set_filter(*c);
}

void assist_update(DbTable& t, const ViewSide& v) {
  if (refuse_while_busy()) return;
  xb::FileDialogRequest req;
  req.title = "Update from database...";
  req.filter = "*.dbf;*";
  req.initialDir = t.directory;
  auto other = xb::host().fileDialog(req);
  // A cancelled or empty file choice ends the update.
  if (!other || other->empty()) return;
  // The other table's fields, read with it open beside this one.
  std::vector<std::string> theirs;
  // The other table is opened in area 11, with its path converted for LXUSE, then its structure is
  // read and the area closed. select_area then makes the view's table current again. update_from
  // is given the path as it was chosen.
  call("LXUSE", {xb::Item::string(shell::utf8_to_ansi(*other)), xb::Item::integer(kOtherArea)});
  xb::Item st = call("DBSTRUCT");
  call("DBCLOSEAREA");
  t.select_area();
  // The first element of each DBSTRUCT row is taken as a field name; rows that are not non-empty
  // arrays are skipped, and a non-array result leaves theirs empty.
  if (st.isArray())
    for (const xb::Item& row : st.asArray()->items)
      if (row.isArray() && !row.asArray()->items.empty()) theirs.push_back(text_of(row.asArray()->items[0]));
  // The key choices are RecNo() and each of this table's fields whose name also appears, exactly,
  // among the other table's. The source choices are "*" followed by every field of the other
  // table.
  std::vector<std::string> keys{"RecNo()"}, mine, from{"*"};
  for (const DbField& f : t.fields) {
    mine.push_back(f.name);
    for (const std::string& n : theirs)
      if (n == f.name) keys.push_back(f.name);
  }
  from.insert(from.end(), theirs.begin(), theirs.end());
  auto choice = [](std::vector<std::string> c) {
    shell::ItemExtra e;
    e.choices = std::move(c);
    return e;
  };
  std::vector<shell::DialogItem> items;
  items.push_back(dialog_item_new(shell::DI_CHOICE, "_On key (field)", text_cell("RecNo()"), choice(keys)));
  items.push_back(dialog_item_new(shell::DI_TEXT, "_Scope [all records]", {}));
  items.push_back(dialog_item_new(shell::DI_CHOICE, "Field to be _updated (ignored if * is chosen below)",
                                  text_cell(mine.empty() ? "" : mine[0]), choice(mine)));
  items.push_back(dialog_item_new(shell::DI_CHOICE, "_Field to update from (choose * to update all common fields)",
                                  text_cell("*"), choice(from)));
  auto values = shell::dialog_run("Update database", "update.htm", std::move(items));
  if (!values) return;
  // The values go in item order: key, scope, field to update, field to update from.
  t.update_from(*other, (*values)[0].text, (*values)[1].text, (*values)[2].text, (*values)[3].text);
  if (v.status) v.status("Update done.");
}

void assist_pack(DbTable& t, const ViewSide& v) {
  if (refuse_while_busy()) return;
  bool heap = false;
  // A table with a variable-field file asks whether to pack the heap too, with the box checked at
  // first. A table without one asks a plain Yes/No question and packs its records only.
  if (t.has_var_file()) {
    ValueCell on;
    on.integer = 1;
    auto values = shell::dialog_run("Pack", "pack.htm", {dialog_item_new(shell::DI_CHECK, "Pack variable fields", on)});
    if (!values) return;
    heap = (*values)[0].integer != 0;
  } else if (xb::host().messageBox("Pack deleted records?", "Pack records", xb::Buttons::YesNo, xb::Icon::Question) !=
             xb::ID_YES) {
    return;
  }
  if (v.status) v.status("Packing...");
  t.pack_table(heap);
  if (v.status) v.status("Packing... Done.");
}

void assist_append_blank(DbTable& t) {
  // A first field named exactly "NUMBER" makes the blank append a numbered one; a table with no
  // fields is never numbered.
  bool numbered = t.field_count() > 0 && t.fields[0].name == "NUMBER";
  append_blank_dialog(t, numbered);
}

}  // namespace lexmere::dbwin
