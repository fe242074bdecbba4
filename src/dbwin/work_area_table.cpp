/*
 * Implements a view's table over the script runtime's work areas: each operation calls a named
 * runtime function on the selected area. Before acting, most methods call select_area. It opens
 * the table in work area 1 again, or in the views' own area while they are re-entered, then sets
 * its index, filter and record, so views sharing an area each find their own state. Record changes
 * then call count and return what notify answers. save_area and restore_area bracket a view's
 * work, so the area selected before gets its table, order, filter, record and last number back.
 */
#include "dbwin/work_area_table.h"

#include <algorithm>
#include <cstdlib>

#include "db/lxm_area.h"
#include "db/record_commands.h"
#include "dbwin/progress_blocks.h"
#include "dbwin/script_calls.h"
#include "dbwin/view_reentry.h"
#include "runtime/core/macro.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/workarea.h"
#include "shell/item_text.h"
#include "shell/bridge_wrappers.h"
#include "shell/paths.h"
#include "text/lxm_codec.h"

namespace lexmere::dbwin {

namespace {

// The work area a table opens in outside re-entry, and the one restore_area falls back on when no
// area number was saved.
constexpr int kArea = 1;

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool endsWithNoCase(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && equalsNoCase(s.substr(s.size() - tail.size()), tail);
}

// Cuts a trailing ".ntx" in any case, e.g. "names.NTX" gives "names"; any other name comes back
// unchanged.
std::string withoutNtx(std::string name) {
  if (endsWithNoCase(name, ".ntx")) name.resize(name.size() - 4);
  return name;
}

// Turns column numbers into a script array for the clipboard functions.
xb::Item columnsItem(const std::vector<int>& columns) {
  std::vector<xb::Item> items;
  for (int c : columns) items.push_back(xb::num(c));
  return xb::Item::array(std::move(items));
}

bool used() { return call("USED").asLogical(); }

// Whether the current area holds the table.
bool holds(const std::string& file) {
  // LXDBFNAMEEXT answers in ANSI; it is converted to UTF-8, the form file_name is kept in, before
  // the comparison.
  return shell::path_same_table(shell::ansi_to_utf8(text_of(call("LXDBFNAMEEXT"))), file);
}

// The .inf key "AliasSet" as a number.
int storedAliasSet(DbTable& t) {
  // strtol gives 0 for a missing or non-numeric entry, and field_alias_part treats 0 as no alias
  // set.
  return static_cast<int>(std::strtol(t.inf_read("AliasSet").c_str(), nullptr, 10));
}

// Appends a DbField for every field of the table that the array does not
// list yet; 'C' and 'M' fields of a Unicode type become 0x1A and 0x1C.
void append_new_fields(DbTable& t) {
  // Rows are {name, type, length, decimals, position, alias}. A row with fewer than four cells, a
  // name that is not a string or an empty type is skipped.
  xb::Item rows = shell::prg_lxDbStruct();
  for (const xb::Item& row : rows.elements()) {
    std::span<xb::Item> r = row.elements();
    if (r.size() < 4 || !r[0].isString() || r[1].strLen() == 0) continue;
    std::string name(trim_blanks(r[0].asString()));
    // Fields already listed are matched by trimmed name, so after fields.clear() every field is
    // added, and otherwise only new ones are.
    if (std::any_of(t.fields.begin(), t.fields.end(), [&](const DbField& f) { return f.name == name; })) continue;
    DbField f;
    // Names are cut to 11 bytes, as set_field_name also does.
    f.name = name.substr(0, 11);
    f.type = r[1].asString()[0];
    f.length = static_cast<int>(r[2].asInt());
    f.decimals = static_cast<int>(r[3].asInt());
    // New fields are numbered on from the list, e.g. the first one added after three known fields
    // gets 4.
    f.number = t.field_count() + 1;
    if (r.size() > 5) f.alias = text_of(r[5]);
    // The Unicode test uses the field's position in the table and falls back on its list number
    // when the row gives none.
    long position = r.size() > 4 ? static_cast<long>(r[4].asInt()) : f.number;
    if ((f.type == 'C' || f.type == 'M') &&
        call("DBFIELDINFO", {xb::num(db::DBS_LXM_UNICODE), xb::num(position)}).asLogical())
      f.type = f.type == 'C' ? kUnicodeCharType : kUnicodeMemoType;
    t.fields.push_back(std::move(f));
  }
}

}  // namespace

// ---------------------------------------------------------------- opening --

bool db_table_load(WorkAreaTable& t, const std::string& file, const std::optional<std::string>& field_list,
                   bool hide_numeric) {
  // Re-entered, the table goes to the views' own area and nothing is opened over the interrupted
  // code's area. Otherwise LXDB_SAVE_PREVIOUS runs, then LXUSE opens the table in work area 1.
  if (reentry_active()) {
    if (!reentry_select_table(file)) return false;
  } else {
    call("LXDB_SAVE_PREVIOUS");
    call("LXUSE", {xb::str(shell::utf8_to_ansi(file)), xb::num(kArea)});
  }
  // A failed open returns before any counts, filter or fields of the view are touched.
  if (!used()) return false;
  t.hide_numeric = hide_numeric;
  t.change_count = 0;
  t.filter.reset();
  t.filter_from_file = false;
  std::string stored = text_of(call("INFREAD", {xb::str(""), xb::str("filter")}));
  std::string_view trimmedFilter = trim_blanks(stored);
  // A stored filter of blanks or ".T." in any case means none. Any other is applied through
  // LXFILTER, whose answer (the filter then active) becomes the view's filter, marked as read from
  // the file.
  if (!trimmedFilter.empty() && !equalsNoCase(trimmedFilter, ".T.")) {
    t.filter = text_of(call("LXFILTER", {xb::str(stored)}));
    t.filter_from_file = true;
  }
  t.record_count = call("RECCOUNT").asInt();
  t.clear_selection();
  t.fields.clear();
  append_new_fields(t);
  // An explicit field list is used in place of the one stored under "field_list".
  db_table_parse_field_list(t, field_list ? *field_list : text_of(call("INFREAD", {xb::str(""), xb::str("field_list")})),
                            hide_numeric);
  t.file_name = shell::ansi_to_utf8(text_of(call("LXDBFNAMEEXT")));
  t.directory = shell::path_dirname(t.file_name);
  t.registered = call("DBREG_CONTAINS", {xb::str(t.file_name)}).asLogical();
  // A registered table gets DBREG_BACKUP at each load, besides the backup at close after more than
  // ten changes.
  if (t.registered) call("DBREG_BACKUP", {xb::str(t.file_name), xb::lgc(true)});
  if (call("RECCOUNT").asInt() == 0) {
    // A view never shows an empty file.
    call("APPBLANK", {xb::num(1), xb::lgc(false)});
    t.count();
    t.record_count = call("RECCOUNT").asInt();
  }
  return true;
}

void db_table_close_area(WorkAreaTable& t) {
  // Only this table's area is closed: another view's table may have taken
  // work area 1 since. While the views are re-entered no area is closed:
  // work area 1 stays with the code interrupted, and an area of the views'
  // own may serve that code too, from an outer loop; they close once the
  // loop has ended.
  if (!reentry_active() && holds(t.file_name)) call("LXUSE");
  // Index, filter and field lists are cleared whether or not an area was closed; file_name stays,
  // and close_table clears it.
  t.index_name.reset();
  t.filter.reset();
  t.filter_from_file = false;
  t.fields.clear();
  t.field_list.clear();
}

std::unique_ptr<DbTable> db_table_open(const std::string& file, bool resolve_index, long record,
                                       const std::optional<std::string>& field_list, bool hide_numeric) {
  auto t = std::make_unique<WorkAreaTable>();
  if (!db_table_load(*t, file, field_list, hide_numeric)) return nullptr;
  // The record LXUSE went to (the one the header saved) is taken before
  // anything re-establishes the area at the table's current record.
  t->current_record = record != 0 ? record : t->rec_no();
  // "names.ntx" found as given is stored as "names"; "names" counts only when "names.ntx" exists;
  // a name found in neither form is ignored.
  if (resolve_index) {
    std::string name = t->inf_read("Index");
    if (!name.empty()) {
      if (shell::path_exists(name))
        t->index_name = withoutNtx(name);
      else if (shell::path_exists(name + ".ntx"))
        t->index_name = name;
    }
  }
  t->alias_set = storedAliasSet(*t);
  // A stored filter that rejects the saved record: the view starts on the
  // first record that passes, as after Filter, not on a row it never shows.
  if (record == 0 && t->filter) {
    // select_area sets the filter and goes to current_record before that record is tested.
    t->select_area();
    if (t->filter_rejects_record()) {
      t->go_top();
      // When no record passes, rec_no falls outside 1..record_count, and the rejected record stays
      // current.
      if (long top = t->rec_no(); top >= 1 && top <= t->record_count) t->current_record = top;
    }
  }
  return t;
}

std::unique_ptr<DbTable> db_table_share(const std::string& file, long record) {
  auto t = std::make_unique<WorkAreaTable>();
  // owns_area false keeps close_table from closing the area. With no index or filter set,
  // select_area clears any order and, unless CACHEING answers true, sets the filter to ".T.".
  t->owns_area = false;
  t->file_name = file;
  t->directory = shell::path_dirname(file);
  t->current_record = record;
  t->select_area();
  if (!used()) return nullptr;
  append_new_fields(*t);
  db_table_parse_field_list(*t, std::string(), false);
  return t;
}

// -------------------------------------------------------- the work area --

void WorkAreaTable::establish(const std::string& file, const std::optional<std::string>& order,
                              const std::optional<std::string>& filterText, long record, int area) {
  // Re-entered, a table that cannot be reached is left unsettled. Otherwise the table is opened
  // only when the current area does not hold it already, so repeated select_area calls keep the
  // open area.
  if (reentry_active()) {
    if (!reentry_select_table(file)) return;
  } else if (!holds(file)) {
    call("LXDB_SAVE_PREVIOUS");
    call("LXUSE", {xb::str(shell::utf8_to_ansi(file)), xb::num(area)});
  }
  settle(order, filterText, record);
}

void WorkAreaTable::settle(const std::optional<std::string>& order, const std::optional<std::string>& filterText,
                           long record) {
  if (!used()) return;
  // Another view of the same table may have left its own index in the
  // shared area: a table shown in natural order drops it.
  const std::string current = text_of(call("ORDFNAME"));
  // An index is set only when its name without ".ntx" differs from ORDFNAME's in more than case,
  // so an index already active is not opened again.
  if (order && !order->empty()) {
    std::string name = withoutNtx(*order);
    if (!equalsNoCase(current, name)) call("LXSETINDEX", {xb::str(name)});
  } else if (!current.empty()) {
    call("ORDLISTCLEAR");
  }
  // While CACHEING answers true, LXFILTER would change nothing, so it is not called. A view
  // without a filter sends ".T.", which drops a filter another view left.
  if (!call("CACHEING").asLogical()) call("LXFILTER", {xb::str(filterText ? *filterText : std::string(".T."))});
  // The record is sought last, under the final order and filter.
  go_to(record);
}

void WorkAreaTable::select_area() {
  if (file_name.empty()) {
    // A closed table reaches no table; re-entered, it closes none either.
    if (reentry_active())
      xb::rdd::AreaTable::global().select(0);
    else
      call("LXUSE");
    return;
  }
  establish(file_name, index_name, filter, current_record, kArea);
  // record_count is read again at each selection, not kept from the last operation.
  record_count = call("RECCOUNT").asInt();
}

// Records what the selected area holds before a view takes it over, for restore_area; an empty
// area is saved with no file.
void WorkAreaTable::save_area() {
  saved.area = static_cast<int>(call("SELECT").asInt());
  std::string file = text_of(call("LXDBFNAMEEXT"));
  saved.file = file.empty() ? std::nullopt : std::optional<std::string>(shell::ansi_to_utf8(file));
  saved.order = text_of(call("ORDFNAME"));
  saved.filter = text_of(call("DBFILTER"));
  saved.record = call("RECNO").asInt();
  saved.last_number = text_of(call("LASTNUMGET"));
}

void WorkAreaTable::restore_area() {
  call("LASTNUMSET", {xb::str(saved.last_number)});
  // Leaving this table on the way back must not overwrite the number just
  // restored.
  bool allowSave = call("ALLOW_LASTNUMSAVE").asLogical();
  call("ALLOW_LASTNUMSAVE", {xb::lgc(false)});
  // A saved area number of 0 leaves the selection as it is.
  if (saved.area > 0) call("DBSELECTAREA", {xb::num(saved.area)});
  std::optional<std::string> savedFilter =
      saved.filter.empty() ? std::nullopt : std::optional<std::string>(saved.filter);
  if (reentry_active()) {
    // Re-entered, no area was opened or closed over the saved one: it only
    // gets back what a view changed in it (one that reached its table
    // there, the table being open exclusively).
    if (saved.file && holds(*saved.file) &&
        (text_of(call("ORDFNAME")) != saved.order || text_of(call("DBFILTER")) != saved.filter ||
         call("RECNO").asInt() != saved.record))
      settle(saved.order, savedFilter, saved.record);
  } else if (saved.file) {
    // Outside re-entry the saved table is opened again when the area no longer holds it, then
    // given back its order, filter and record.
    establish(*saved.file, saved.order, savedFilter, saved.record, saved.area > 0 ? saved.area : kArea);
  } else {
    // An area that was empty when saved is emptied again.
    call("LXUSE");
  }
  call("ALLOW_LASTNUMSAVE", {xb::lgc(allowSave)});
  saved = SavedArea{};
}

void WorkAreaTable::close_table(bool backup) {
  // A table that does not own its area (owns_area false) leaves it open; a registered table
  // changed more than ten times is backed up when asked.
  if (!file_name.empty() && owns_area) db_table_close_area(*this);
  if (backup && registered && change_count > 10) call("DBREG_BACKUP", {xb::str(file_name)});
  hints.clear();
  file_name.clear();
  directory.clear();
}

// The name is copied because db_table_load takes it by reference and assigns file_name while
// loading.
void WorkAreaTable::reopen() {
  std::string file = file_name;
  db_table_close_area(*this);
  db_table_load(*this, file, std::nullopt, hide_numeric);
}

void WorkAreaTable::refresh_counts() {
  if (file_name.empty()) return;
  record_count = call("RECCOUNT").asInt();
  // No select_area: the counts come from whichever area is selected. current_record is capped at
  // the count, e.g. rec_no 11 in a 10-record table gives 10.
  current_record = std::min(rec_no(), record_count);
}

// ------------------------------------------------------------ appending --

long WorkAreaTable::append_record() {
  select_area();
  // DBUNLOCK follows the append, so no record lock is held after it.
  call("DBAPPEND");
  call("DBUNLOCK");
  count();
  return notify(0);
}

long WorkAreaTable::append_blanks(long n, bool numbered) {
  select_area();
  call("APPBLANK", {xb::num(n), xb::lgc(numbered)});
  count();
  return notify(0);
}

// Appended file names go to the runtime in ANSI, with a progress block built from a fixed script
// text.
long WorkAreaTable::append_from(const std::string& file, const std::string& condition, const std::string& range) {
  select_area();
  call("SAPPEND", {xb::str(shell::utf8_to_ansi(file)), xb::str(condition), xb::str(range),
                   progress_block(kAppendFromProgress)});
  count();
  return notify(0);
}

long WorkAreaTable::append_delimited(const std::string& file, const std::string& delimiter, const std::string& quote) {
  select_area();
  call("APPDELIM", {xb::str(shell::utf8_to_ansi(file)), xb::str(delimiter), xb::str(quote),
                    progress_block(kAppendDelimitedProgress)});
  count();
  return notify(0);
}

// ------------------------------------------------------------ questions --

bool WorkAreaTable::has_var_file() {
  // The .var path is built even for an empty file name, but only a loaded table can answer true.
  std::string var = file_name;
  shell::path_set_extension(var, ".var");
  return !file_name.empty() && shell::path_exists(var);
}

bool WorkAreaTable::can_move_records(long a, long b) {
  // Records move only in natural order without a filter, and only when both numbers are nonzero
  // and not above record_count, e.g. 3 and 12 in a 10-record table give false.
  if (index_name || filter || a == 0 || b == 0) return false;
  return a <= record_count && b <= record_count;
}

bool WorkAreaTable::eof() { return call("EOF").asLogical(); }
long WorkAreaTable::rec_no() { return static_cast<long>(call("RECNO").asInt()); }
bool WorkAreaTable::is_deleted() { return call("DELETED").asLogical(); }
int WorkAreaTable::field_pos(const std::string& name) {
  return static_cast<int>(call("LXFIELDPOS", {xb::str(name)}).asInt());
}

bool WorkAreaTable::is_valid_expression(const std::string& text) {
  select_area();
  // An empty text counts as valid without asking GOOD.
  return text.empty() || call("GOOD", {xb::str(text)}).asLogical();
}

bool WorkAreaTable::filter_rejects_record() {
  if (!filter) return false;
  // A filter read from the metadata is evaluated with side-effect-free functions only, as LXFILTER
  // compiled it; without a filter nothing is rejected.
  unsigned flags = filter_from_file ? xb::macro::kNoSideEffects : xb::macro::kDefault;
  return !evaluates_true(*filter, flags);
}

std::string WorkAreaTable::inf_read(const std::string& key) {
  // The area is selected first, so INFREAD reads the entry of the table in it.
  select_area();
  return text_of(call("INFREAD", {xb::str(""), xb::str(key)}));
}

// ------------------------------------------------------------- clipboard --

void WorkAreaTable::clipboard_add_rect(long first, long last, const std::vector<int>& columns) {
  select_area();
  call("LX_CLIPBOARD_ADD_RECT", {xb::num(first), xb::num(last), columnsItem(columns)});
}

void WorkAreaTable::clipboard_copy_records() {
  select_area();
  call("LX_CLIPBOARD_CLEAR");
  // A selection spanning two or more records is copied record by record and then cleared, e.g. 5
  // to 7 copies 5, 6 and 7; otherwise only current_record is copied.
  if (select_first < select_last) {
    for (long r = select_first; r <= select_last; ++r) call("LX_CLIPBOARD_ADD_RECORD", {xb::num(r)});
    clear_selection();
  } else {
    call("LX_CLIPBOARD_ADD_RECORD", {xb::num(current_record)});
  }
}

std::string WorkAreaTable::clipboard_text() { return text_of(call("LX_CLIPBOARD_TEXT")); }

long WorkAreaTable::clipboard_paste_insert(const std::vector<int>& columns, long n) {
  select_area();
  call("LX_CLIPBOARD_PASTE_INSERT", {columnsItem(columns), xb::num(n)});
  count();
  return notify(0);
}

long WorkAreaTable::clipboard_paste_record() {
  select_area();
  call("LX_CLIPBOARD_PASTE_RECORD");
  count();
  return notify(0);
}

// ------------------------------------------------------- record marks --

long WorkAreaTable::delete_linked() {
  // No select_area: LXDELETELINKED acts on whichever area is selected.
  call("LXDELETELINKED");
  return notify(0);
}

long WorkAreaTable::toggle_deleted(long record) {
  // Record 0 keeps the area's current record. The mark flips only when RLOCK grants the lock;
  // otherwise nothing changes, but notify still runs.
  if (record != 0) go_to(record);
  bool wasDeleted = is_deleted();
  if (call("RLOCK").asLogical()) {
    call(wasDeleted ? "DBRECALL" : "DBDELETE");
    call("DBUNLOCK");
  }
  return notify(0);
}

long WorkAreaTable::delete_for(const std::string& condition) {
  select_area();
  // The position is saved before SDELETE walks the table and restored after it.
  long here = rec_no();
  call("SDELETE", {xb::str(condition), progress_block(kMarkProgress)});
  go_to(here);
  return notify(0);
}

long WorkAreaTable::recall_for(const std::string& condition) {
  // No select_area here: RECALL acts on the area already selected.
  long here = rec_no();
  call("RECALL", {xb::str(condition), progress_block(kMarkProgress)});
  go_to(here);
  return notify(0);
}

// ------------------------------------------------------------ evaluation --

std::string WorkAreaTable::call_function(const std::string& name, const std::string& condition,
                                         const std::optional<xb::Item>& extra) {
  select_area();
  // Each such function gets the condition and two progress blocks, plus the optional extra
  // argument; its answer is turned to text.
  std::vector<xb::Item> args{xb::str(condition), progress_block(kPercentStart), progress_block(kPercentStep)};
  if (extra) args.push_back(*extra);
  return shell::item_text(call(name, std::move(args)));
}

xb::Item WorkAreaTable::eval_block(const std::string& text) {
  select_area();
  return trapped_eval(text);
}

xb::Item WorkAreaTable::locate(const std::string& condition) {
  select_area();
  // A condition that does not compile to a block gives an empty Item, and __DBLOCATE is not
  // called.
  xb::Item block = trapped_eval(locate_block_text(condition));
  if (!block.isBlock()) return {};
  return call("__DBLOCATE", {block});
}

// ----------------------------------------------------------------- fields --

std::string WorkAreaTable::field_alias_part(int field, bool convert, bool utf8) {
  // Out-of-range fields give "". With alias set 0 the plain name is returned unconverted;
  // otherwise LXFIELDALIASPART picks the part, converted to UTF-8 or, without utf8, to the DOS
  // transcription.
  if (field < 1 || field > field_count()) return {};
  const DbField& f = fields[static_cast<size_t>(field - 1)];
  if (alias_set == 0) return f.name;
  std::string part = text_of(call("LXFIELDALIASPART", {xb::str(f.alias), xb::num(alias_set), xb::str(f.name)}));
  if (convert && utf8) return text::lxm_to_utf8(part);
  if (convert) return shell::prg_transcr_to_dos(part);
  return part;
}

void WorkAreaTable::set_field_name(int field, const std::string& name, const std::string& alias, int set) {
  select_area();
  // f is found before the rename, so an out-of-range field still gets the runtime calls but no
  // local update.
  DbField* f = field >= 1 && field <= field_count() ? &fields[static_cast<size_t>(field - 1)] : nullptr;
  call("LXFIELDSETNAME", {xb::num(field), xb::str(name)});
  if (f) f->name = name.substr(0, 11);
  // The rename carried the alias over; an alias left as it was (for a
  // field without one, its old name) is not written again under the new
  // name.
  if (!f || alias != f->alias) call("LXFIELDSETALIAS", {xb::num(field), xb::str(alias)});
  // The alias is read back from the runtime, so the local copy shows what was stored, not the
  // argument.
  if (f) f->alias = text_of(call("LXFIELDALIAS", {xb::num(field)}));
  // The set is written to the metadata and kept locally, so storedAliasSet agrees with alias_set
  // afterwards.
  call("INFWRITE", {xb::str(""), xb::str("AliasSet"), xb::str(std::to_string(set))});
  alias_set = set;
}

void WorkAreaTable::reread_field_titles() {
  select_area();
  for (DbField& f : fields) {
    // Names and aliases are read again by each field's table number, not by its place in the list.
    f.name = text_of(call("FIELDNAME", {xb::num(f.number)}));
    f.alias = text_of(call("LXFIELDALIAS", {xb::num(f.number)}));
  }
  alias_set = storedAliasSet(*this);
}

std::optional<std::string> WorkAreaTable::field_get_edit(int field, char& type) {
  select_area();
  auto [text, letter] = shell::prg_lxFieldGetEdit_typed(field);
  // Only C, N, D and L answers are editable; any other gives nullopt and leaves type untouched.
  if (letter != 'C' && letter != 'N' && letter != 'D' && letter != 'L') return std::nullopt;
  type = letter;
  // A character field comes padded to its width; in the editor the padding
  // would put End after the blanks, and a word typed there would make the
  // text longer than the field. The field pads the text again when stored.
  if (field >= 1 && field <= field_count() && fields[size_t(field - 1)].type == 'C')
    text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

xb::Item WorkAreaTable::field_get_short(int field) { return call("LXFIELDGETSHORT", {xb::num(field)}); }

bool WorkAreaTable::field_put(long record, int field, const std::string& text) {
  select_area();
  go_to(record);
  if (eof()) {
    // Removed meanwhile: the text has nowhere to go, now or later.
    show_message("Record " + std::to_string(record) +
                     " is no longer in the table: the text typed into it is not stored.",
                 "Error");
    // The edit counts as handled although nothing is stored; false comes only from a refused
    // replace.
    return true;
  }
  if (!shell::prg_lxReplace_text(field, text)) return false;
  // count runs only after a stored write.
  count();
  return true;
}

// ------------------------------------------------------------- movement --

void WorkAreaTable::go_bottom() {
  select_area();
  call("LXGOBOTTOM");
}

// go_to and skip act on the selected area without select_area; the callers select it first.
void WorkAreaTable::go_to(long record) { call("LXGOTO", {xb::num(record)}); }

void WorkAreaTable::go_top() {
  select_area();
  call("LXGOTOP");
}

void WorkAreaTable::skip(long n) { call("DBSKIP", {xb::num(n)}); }

void WorkAreaTable::begin_walk() {
  // A walk already begun is ended first, so this table walks in one area at a time.
  end_walk();
  auto& areas = xb::rdd::AreaTable::global();
  walk_area_ = areas.currentArea();
  walk_area_number_ = areas.current();
  if (walk_area_) walk_area_->beginWalk();
}

void WorkAreaTable::end_walk() {
  // endWalk is called only while that area number still holds the same area object; an area closed
  // or replaced since is left alone.
  if (walk_area_ && xb::rdd::AreaTable::global().at(walk_area_number_) == walk_area_) walk_area_->endWalk();
  walk_area_ = nullptr;
}

// -------------------------------------------------------- filter, order --

long WorkAreaTable::set_filter(const std::string& text) {
  select_area();
  // The old filter is dropped before LXFILTER runs; its answer becomes the filter, an empty answer
  // meaning none. An empty text clears the area's filter with ".T.".
  filter.reset();
  filter_from_file = false;
  if (!text.empty()) {
    filter = text_of(call("LXFILTER", {xb::str(text)}));
    if (filter->empty()) filter.reset();
  } else {
    call("LXFILTER", {xb::str(".T.")});
  }
  go_top();
  // The view goes to the first record that passes (none: it stays).
  if (long top = rec_no(); top >= 1 && top <= record_count) current_record = top;
  return notify(1);
}

long WorkAreaTable::set_index(const std::string& file) {
  select_area();
  index_name.reset();
  call("LXSETINDEX", {xb::str(shell::utf8_to_ansi(file))});
  // index_name is what ORDFNAME answers after LXSETINDEX, not the file asked for; an empty answer
  // leaves none.
  std::string name = shell::ansi_to_utf8(text_of(call("ORDFNAME")));
  if (!name.empty()) index_name = name;
  clear_selection();
  return notify(0);
}

void WorkAreaTable::forget_index() { index_name.reset(); }

bool WorkAreaTable::create_index(const std::string& file, const std::string& key) {
  select_area();
  const xb::Item made = call("INDEX", {xb::str(shell::utf8_to_ansi(file)), xb::str(key)});
  // Only a logical true from INDEX counts as success; any other answer gives false.
  return made.isLogical() && made.asLogical();
}

void WorkAreaTable::create_field_index(const std::string& file, const std::string& field) {
  select_area();
  call("ORDINDEX", {xb::str(shell::utf8_to_ansi(file)), xb::str(field)});
}

bool WorkAreaTable::reindex(const std::string& file) {
  select_area();
  call("LXSETINDEX", {xb::str(shell::utf8_to_ansi(file))});
  return db::rebuild_index(shell::utf8_to_ansi(file));
}

// ------------------------------------------------------ changing records --

long WorkAreaTable::pack_table(bool var_too) {
  // No select_area: PACK acts on the selected area. Afterwards the area goes to current_record by
  // its number from before the pack.
  call("PACK", {xb::lgc(var_too)});
  count();
  go_to(current_record);
  return notify(0);
}

long WorkAreaTable::blank_record(int field) {
  select_area();
  call("LXRECORDEMPTY", {xb::num(field)});
  count();
  return notify(0);
}

long WorkAreaTable::insert_records(long n) {
  select_area();
  call("LXRECORDINSERT_UI", {xb::num(n)});
  count();
  return notify(0);
}

void WorkAreaTable::swap_records(long a, long b) {
  select_area();
  call("LXRECORDSWAP", {xb::num(a), xb::num(b)});
  count();
}

long WorkAreaTable::zap_records(long first, long last) {
  select_area();
  // The area stands on first when LXRECORDZAP_UI runs.
  go_to(first);
  call("LXRECORDZAP_UI", {xb::num(first), xb::num(last)});
  count();
  return notify(0);
}

long WorkAreaTable::replace_for(const std::string& fieldsText, const std::string& scope, const std::string& condition,
                                bool suppress_errors, const std::string& expression) {
  select_area();
  call("REPLACE", {xb::str(fieldsText), xb::str(scope), xb::str(condition), xb::lgc(suppress_errors),
                   xb::str(expression), progress_block(kPercentStartSort), progress_block(kPercentStep)});
  count();
  // After REPLACE has walked the records, the area goes back to current_record.
  go_to(current_record);
  return notify(1);
}

std::string WorkAreaTable::sort_to_file(const std::string& file, bool rewrite_links) {
  // No select_area; the text SORT_UI answers is converted from ANSI to UTF-8.
  xb::Item r = call("SORT_UI", {xb::str(shell::utf8_to_ansi(file)), xb::lgc(rewrite_links), xb::lgc(false),
                                progress_block(kPercentStartSort), progress_block(kPercentStepSort)});
  count();
  return shell::ansi_to_utf8(text_of(r));
}

long WorkAreaTable::sort_records(long first, long last, const std::string& key) {
  select_area();
  call("SORTREC", {xb::num(first), xb::num(last), xb::str(key)});
  count();
  return notify(0);
}

long WorkAreaTable::transpose(long a, long b) {
  select_area();
  call("LXDBTRANSPOSE", {xb::num(a), xb::num(b)});
  count();
  return notify(0);
}

long WorkAreaTable::update_from(const std::string& other_file, const std::string& key, const std::string& scope,
                                const std::string& target_field, const std::string& source_field) {
  select_area();
  // This table's own file name goes first, then other_file, both converted to ANSI.
  call("UPDATE", {xb::str(shell::utf8_to_ansi(file_name)), xb::str(shell::utf8_to_ansi(other_file)), xb::str(key),
                  xb::str(scope), xb::str(target_field), xb::str(source_field), progress_block(kPercentStart),
                  progress_block(kPercentStep)});
  count();
  go_to(current_record);
  return notify(0);
}

}  // namespace lexmere::dbwin
