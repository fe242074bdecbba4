/*
 * Runs the database commands' small modal forms and carries out what the user confirmed on the
 * DbTable: renaming a field, going to a record and field, appending blanks or another file,
 * building an index, and listing records to an RTF file. Each dialog builds a list of dialog items
 * with their validators, calls shell::dialog_run, and does nothing when that returns no values.
 * The table is reselected with select_area before it is moved or read. The view is reached only
 * through ViewSide callbacks, and each one is checked for emptiness before it is called.
 */
#include "dbwin/database_dialogs.h"

#include <glib/gstdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "dbwin/script_calls.h"
#include "dbwin/structure_checks.h"
#include "runtime/core/host.h"
#include "shell/bridge_wrappers.h"
#include "shell/dialog_functions.h"
#include "shell/dialog_model.h"
#include "shell/history.h"
#include "shell/paths.h"
#include "text/rtf_writer.h"

namespace lexmere::dbwin {

namespace {

using shell::dialog_item_new;
using shell::ValueCell;

std::string upper(std::string s) {
  // The cast to unsigned char keeps std::toupper defined for bytes above 127, such as those in
  // UTF-8 names.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return s;
}

ValueCell intCell(long n) {
  ValueCell c;
  // The form's integer cell is 32 bits wide, so a long that is too big is truncated here.
  c.integer = int32_t(n);
  return c;
}

bool notEmptyText(ValueCell& c, shell::Dialog&, size_t) { return !trim_end(c.text).empty(); }

// The condition of the Go to dialog, kept for the process.
std::string& gotoCondition() {
  // A function-local static keeps the last Go to condition across dialogs for the life of the
  // process, and it is built on first use.
  static std::string c;
  return c;
}

// Replaces a file by writing a unique temporary file beside it and renaming.
bool writeReplacing(const std::string& path, const std::string& data) {
  std::string tmpl = shell::path_dirname(path) + "/.lexmere-XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  // mkstemp replaces the XXXXXX in the name buffer, so the buffer must be writable and
  // NUL-terminated; fd < 0 means no temporary file was created.
  int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    // A zero or negative write ends the loop, and the short count then fails the check below.
    if (n <= 0) break;
    done += size_t(n);
  }
  bool ok = done == data.size() && ::close(fd) == 0;
  // The target is replaced only after every byte was written and the file closed; on any failure
  // the temporary file is removed and the target is left untouched.
  if (!ok || g_rename(name.data(), path.c_str()) != 0) {
    g_remove(name.data());
    return false;
  }
  ::chmod(path.c_str(), 0644);
  return true;
}

}  // namespace

ValueCell text_cell(const std::string& text) {
  ValueCell c;
  c.text = text;
  return c;
}

shell::Validator condition_validate(DbTable& t) {
  return [&t](ValueCell& c, shell::Dialog&, size_t) {
    if (t.is_valid_expression(trim_end(c.text))) return true;
    show_error("Not a logical expression:\n  " + c.text);
    return false;
  };
}

shell::Validator scope_validate() {
  return [](ValueCell& c, shell::Dialog&, size_t) {
    // An empty scope is accepted, so the caller decides what no scope means.
    if (trim_end(c.text).empty() || shell::prg_validScope(c.text)) return true;
    show_error("Not a scope (first-last, as 5-10, or ALL):\n  " + c.text);
    return false;
  };
}

bool field_check_length(DbTable& t, int field, const std::string& text) {
  if (field < 1 || field > t.field_count()) return true;
  const DbField& f = t.fields[size_t(field - 1)];
  if (f.type != 'C') return true;
  // Trailing spaces are not counted: with a length of 10, "abc" followed by eight spaces trims to
  // 3 and passes.
  if (long(trim_end(text).size()) <= f.length) return true;
  show_error("The text you have entered is too long.\nPlease consider using Variable length fields:\n"
         "Go to File structure and change C to V.");
  return false;
}

std::optional<std::string> index_name_fault(const std::string& name) {
  std::string n = trim_end(name);
  if (n.empty() || n.find('\\') != std::string::npos || n.find('/') != std::string::npos || n == "." || n == "..")
    return std::string("Invalid index name!");
  return std::nullopt;
}

std::optional<std::string> rename_fault(DbTable& t, int field, const std::string& name) {
  for (const DbField& f : t.fields)
    if (f.number != field && upper(f.name) == name) return std::string("Field already defined!");
  return field_name_fault(name);
}

void field_rename_dialog(DbTable& t, const ViewSide& v, int field) {
  if (field < 1 || field > t.field_count()) return;
  const DbField& f = t.fields[size_t(field - 1)];
  auto nameCheck = [&t, field](ValueCell& c, shell::Dialog&, size_t) {
    // The validator writes the trimmed, upper-cased name back into the cell, so the value returned
    // by the form is already in that form.
    c.text = upper(trim_end(c.text));
    if (auto fault = rename_fault(t, field, c.text)) {
      show_error(*fault);
      return false;
    }
    return true;
  };
  shell::ItemExtra eleven;
  eleven.number = 11;
  std::vector<shell::DialogItem> items;
  items.push_back(dialog_item_new(shell::DI_TEXT, "Field &name", text_cell(f.name), eleven, nameCheck));
  // The whole alias, with the part of every alias set: a part alone
  // stored back would lose the others.
  items.push_back(dialog_item_new(shell::DI_TEXT, "Field &alias", text_cell(f.alias)));
  items.push_back(dialog_item_new(shell::DI_INTEGER, "Active alias &set", intCell(t.alias_set)));
  auto values = shell::dialog_run("Change field name or alias", "", std::move(items));
  if (!values) return;
  t.set_field_name(field, upper(trim_end((*values)[0].text)), (*values)[1].text, (*values)[2].integer);
  if (v.fields_changed) v.fields_changed();
}

void goto_dialog(DbTable& t, const ViewSide& v) {
  std::vector<std::string> names;
  for (const DbField& f : t.fields) names.push_back(f.name);
  int current = v.current_field ? v.current_field() : 0;
  long records = t.record_count;
  // The bound is the record count when the dialog opens; with an empty table no number passes.
  auto inRange = [records](ValueCell& c, shell::Dialog&, size_t) { return c.integer >= 1 && c.integer <= records; };
  shell::ItemExtra choice;
  choice.choices = names;
  std::vector<shell::DialogItem> items;
  items.push_back(dialog_item_new(shell::DI_INTEGER, "&Record number to go to:", intCell(t.current_record), {}, inRange));
  items.push_back(dialog_item_new(shell::DI_LIST, "&Field name to go to:",
                                  text_cell(current >= 1 && current <= t.field_count() ? names[size_t(current - 1)] : ""),
                                  choice));
  items.push_back(dialog_item_new(shell::DI_TEXT,
                                  "&Find a field in this record using a condition. Use any() for field name, e. g. x $ any()",
                                  text_cell(gotoCondition()), {}, condition_validate(t)));
  auto values = shell::dialog_run("Go to a specific position in database file", "", std::move(items));
  if (!values) return;
  long record = (*values)[0].integer;
  t.select_area();
  t.go_to(record);
  t.current_record = record;
  // on_change with 0 tells listeners that the position moved; the structure append below passes 1.
  if (t.on_change) t.on_change(t, 0);
  std::string name = trim_end((*values)[1].text);
  if (!name.empty()) {
    int field = t.field_pos(name);
    if (field > 0 && v.goto_field) v.goto_field(field);
  }
  gotoCondition() = (*values)[2].text;
  std::string condition = trim_end(gotoCondition());
  if (!condition.empty()) {
    // The search starts at the field after the current one, which may have just been set by the
    // Field name entry.
    int from = (v.current_field ? v.current_field() : 0) + 1;
    t.select_area();
    // The table is put back on the chosen record so that FINDFIELD tests the condition on that
    // record.
    t.go_to(record);
    xb::Item found = call("FINDFIELD", {xb::Item::string(condition), xb::Item::string("any()"), xb::Item::integer(from)});
    if (found.isNumeric() && found.asInt() > 0 && v.goto_field) v.goto_field(int(found.asInt()));
  }
}

void append_blank_dialog(DbTable& t, bool numbered) {
  auto atLeastOne = [](ValueCell& c, shell::Dialog&, size_t) {
    if (c.integer >= 1) return true;
    show_error("The number of blanks to append must be 1 or more.");
    return false;
  };
  std::vector<shell::DialogItem> items;
  items.push_back(dialog_item_new(shell::DI_INTEGER, "&Number of blanks to append", intCell(1), {}, atLeastOne));
  if (numbered) items.push_back(dialog_item_new(shell::DI_CHECK, "&Enumerate new records", intCell(1)));
  auto values = shell::dialog_run("Append blank records to file bottom", "appblank.htm", std::move(items));
  if (!values) return;
  // The second value exists only when the check box was added, so numbered guards the index.
  bool enumerate = numbered && (*values)[1].integer != 0;
  t.append_blanks((*values)[0].integer, enumerate);
}

void append_from_dialog(DbTable& t, const ViewSide& v) {
  xb::FileDialogRequest req;
  req.title = "Choose a file to append from";
  // The structure view offers only .dbf files, while the data view also lists any file.
  req.filter = v.mode == 18 ? "*.dbf" : "*.dbf;*";
  req.initialDir = t.directory;
  auto chosen = xb::host().fileDialog(req);
  if (!chosen || !shell::path_exists(*chosen)) return;
  std::string file = *chosen;
  shell::history_add_path(file);
  if (v.mode == 18) {
    t.select_area();
    shell::prg_lxAppendStruct(file);
    ++t.change_count;
    if (t.on_change) t.on_change(t, 1);
    return;
  }
  // A real DBF is appended with a scope and a condition; any other file is read as delimited text,
  // with a comma and a double quote as the defaults.
  if (shell::prg_trueDBF(file)) {
    std::vector<shell::DialogItem> items;
    items.push_back(dialog_item_new(shell::DI_TEXT, "&Scope", {}, {}, scope_validate()));
    items.push_back(dialog_item_new(shell::DI_TEXT, "&Condition [.T.]", text_cell(".T.")));
    auto values = shell::dialog_run("Append from a database", "appfrom.htm", std::move(items));
    if (!values) return;
    std::string condition = trim_end((*values)[1].text);
    // A blank condition becomes .T., which appends every record within the scope.
    t.append_from(file, condition.empty() ? ".T." : condition, (*values)[0].text);
  } else {
    std::vector<shell::DialogItem> items;
    items.push_back(dialog_item_new(shell::DI_TEXT, "&Delimiter", text_cell(",")));
    items.push_back(dialog_item_new(shell::DI_TEXT, "&Parentheses", text_cell("\"")));
    auto values = shell::dialog_run("Append from a delimited text", "appfrom.htm", std::move(items));
    if (!values) return;
    t.append_delimited(file, (*values)[0].text, (*values)[1].text);
  }
}

void index_dialog(DbTable& t, const ViewSide& v) {
  auto nameCheck = [](ValueCell& c, shell::Dialog&, size_t) {
    if (trim_end(c.text).empty()) return false;
    if (auto fault = index_name_fault(c.text)) {
      show_error(*fault);
      return false;
    }
    return true;
  };
  shell::ItemExtra ntx;
  ntx.filter = "*.ntx";
  std::vector<shell::DialogItem> items;
  items.push_back(dialog_item_new(shell::DI_TEXT, "&Index file name...", {}, ntx, nameCheck));
  items.push_back(dialog_item_new(shell::DI_TEXT, "&Key expression", {}, {}, notEmptyText));
  auto values = shell::dialog_run("Index", "index.htm", std::move(items));
  if (!values) return;
  std::string path = t.directory + trim_end((*values)[0].text);
  // A name given without an extension gets .ntx, so "cust" becomes "cust.ntx" in the table's
  // directory.
  if (!shell::path_has_extension(path)) path += ".ntx";
  if (v.status) v.status("Indexing...");
  t.create_index(path, (*values)[1].text);
  if (v.set_index) v.set_index(path);
  if (v.status) v.status("");
}

bool list_records_rtf(DbTable& t, const std::string& path, const std::string& condition, bool numbers,
                      const std::function<void(const std::string&)>& status) {
  std::vector<int> fields;
  for (int f : t.field_list)
    if (f >= 1 && f <= t.field_count()) fields.push_back(f);
  // One column per valid field in the field list, plus one when numbers are listed: three fields
  // and numbers give 4. The max below keeps at least one cell even when the list is empty.
  const int columns = int(fields.size()) + (numbers ? 1 : 0);
  std::string rtf;
  text::rtf_write_header(rtf, false, nullptr, false);
  // The header row, repeated on every page.
  text::rtf_table_row(rtf, std::max(1, columns));
  // \trhdr is inserted just before the row's closing \intbl, which marks the row as a table header
  // that RTF repeats at the top of every page.
  rtf.insert(rtf.size() - std::string("\\intbl").size(), "\\trhdr");
  rtf += ' ';  // ends the control word before the first cell's text
  if (numbers) rtf += "RecNo()\\cell ";
  for (int f : fields) rtf += text::lxm_to_rtf(t.field_alias_part(f, true, true), text::kRtfUtf8Input) + "\\cell ";
  rtf += "\\row\n";
  std::string cond = trim_end(condition);
  if (cond.empty()) cond = ".T.";
  t.select_area();
  long keep = t.current_record;
  // current_record is moved along with the walk and restored to keep afterwards, so the view
  // returns to its record once listing ends.
  t.go_top();
  // select_area() brings the table back to its current record: the walk
  // moves that record and puts the view's back at the end.
  while (!t.eof()) {
    long r = t.rec_no();
    t.current_record = r;
    if (status) {
      char line[64];
      std::snprintf(line, sizeof line, "Listing record %lu...", static_cast<unsigned long>(r));
      status(line);
    }
    t.select_area();
    // The condition's value as text: "Y" when it holds.
    std::string holds = shell::prg_processCondition(cond);
    // Either form of a true result selects the record.
    if (holds == "Y" || holds == ".T.") {
      text::rtf_table_row(rtf, std::max(1, columns));
      rtf += ' ';
      if (numbers) {
        char cell[32];
        std::snprintf(cell, sizeof cell, "{%lu}\\cell ", static_cast<unsigned long>(r));
        rtf += cell;
      }
      for (int f : fields) {
        char type = 'C';
        std::string value = trim_end(t.field_get_edit(f, type).value_or(""));
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        rtf += text::lxm_to_rtf(value, 0) + "\\cell ";
      }
      rtf += "\\row\n";
    }
    // The break check is read before the skip, so Esc stops the walk only after the current record
    // has been written and passed.
    bool stop = shell::break_requested();
    t.select_area();
    t.skip(1);
    if (stop) break;
  }
  t.current_record = keep;
  rtf += "\\pard\\par}";
  t.select_area();
  t.go_to(keep);
  if (status) status("");
  return writeReplacing(path, rtf);
}

void list_dialog(DbTable& t, const ViewSide& v) {
  shell::ItemExtra rtfFilter;
  rtfFilter.filter = "*.rtf";
  std::string proposed = t.file_name;
  // The extension is cut only when the last dot comes after the last slash: "data/cust.dbf" gives
  // "data/cust.rtf", and "my.dir/cust" gives "my.dir/cust.rtf".
  if (auto dot = proposed.rfind('.'); dot != std::string::npos && proposed.find('/', dot) == std::string::npos)
    proposed.resize(dot);
  proposed += ".rtf";
  std::vector<shell::DialogItem> items;
  items.push_back(dialog_item_new(shell::DI_OUTPUT_FILE, "&Output file name...", text_cell(proposed), rtfFilter, notEmptyText));
  // The condition starts out as the table's filter, when one is set.
  items.push_back(dialog_item_new(shell::DI_TEXT, "&Condition", text_cell(t.filter.value_or("")), {}, condition_validate(t)));
  items.push_back(dialog_item_new(shell::DI_CHECK, "&List record numbers", intCell(0)));
  auto values = shell::dialog_run("List", "list.htm", std::move(items));
  if (!values) return;
  std::string path = trim_end((*values)[0].text);
  if (!shell::path_has_extension(path)) path += ".rtf";
  if (!list_records_rtf(t, path, (*values)[1].text, (*values)[2].integer != 0, v.status)) {
    show_error("Cannot write file " + path);
    return;
  }
  // The written file is opened only after a successful write; a failed write shows an error
  // instead.
  if (v.open_text) v.open_text(path);
}

}  // namespace lexmere::dbwin
