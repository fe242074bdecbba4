/*
 * Keeps, per database, a print layout table (".prt" beside the table, DBFNTX) with one row per
 * database field telling how that field is printed, and the page options in the first row.
 * check_print_layout makes sure such a table exists in its current form. When it is older or no
 * table, it moves the old file aside, creates a new table and either carries the old rows over or
 * builds fresh rows from the database's fields. prt2fs turns the rows into template text, and
 * read_print_options and write_print_options read and write the first row's options. The selected
 * work area is saved and restored around the database and layout opens, and the four functions are
 * also registered for scripts.
 */
#include "dbwin/print_layout.h"

#include <cstdio>
#include <vector>

#include "db/assist_support.h"
#include "db/field_ref.h"
#include "db/table_use.h"
#include "db/temp_names.h"
#include "dbwin/link_resolver.h"
#include "dbwin/script_calls.h"
#include "runtime/core/error.h"
#include "runtime/core/file_ops.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/table_ops.h"
#include "shell/log.h"
#include "shell/paths.h"
#include "text/lxm_codec.h"

namespace lexmere::dbwin {

namespace {

using xb::Item;
using xb::rdd::WorkArea;

// Every layout is created and opened with this driver.
const char kLayoutDriver[] = "DBFNTX";
// A database name equal to this alias (compared upper case) makes write_print_options write into
// the area already open under the alias instead of opening a file.
const char kOpenLayoutAlias[] = "TO_PR";

// NEWFN is as wide as a character field of every DBF reader: it holds a
// field's alias, the first text field's behind the heading that names the
// database, in scripts no font holds (eight bytes a character) too.
const std::vector<xb::rdd::FieldSpec>& layoutStructure() {
  // Built once; its order is the field order of every newly created layout.
  static const std::vector<xb::rdd::FieldSpec> s = {
      {"FIELD_NAME", "C", 15, 0}, {"FIELD_TYPE", "C", 1, 0},  {"PRFD", "L", 1, 0},       {"PRFN", "L", 1, 0},
      {"NEWFN", "C", 254, 0},     {"MINI", "L", 1, 0},        {"ITALIC", "L", 1, 0},     {"SUBSCR", "L", 1, 0},
      {"DOUBLE", "L", 1, 0},      {"OPDELIM", "C", 4, 0},     {"CLDELIM", "C", 4, 0},    {"LNFD", "N", 2, 0},
      {"BLFD", "L", 1, 0},        {"HYPHEN", "L", 1, 0},      {"SUBORD", "C", 50, 0},    {"POLYPRINT", "L", 1, 0},
      {"AFTPRINT", "L", 1, 0},    {"PRINTTYPE", "C", 1, 0},   {"CODE_TABLE", "C", 12, 0}, {"GRAPH_MODE", "L", 1, 0},
      {"DENSITY", "C", 1, 0},     {"CH_SPACE", "N", 2, 0},    {"PRO_PRIN", "L", 1, 0},   {"LEFT_MARG", "N", 2, 0},
      {"MARGIN", "N", 5, 2},      {"RIGHT_MARG", "N", 5, 2},  {"PAGE_LEN", "N", 4, 0},   {"SYM_NUM", "N", 3, 0},
      {"INCHES", "N", 4, 2},      {"INDENTING", "N", 2, 0},   {"START_REC", "N", 10, 0}, {"REC_NUM", "N", 10, 0},
      {"LINE_FEED", "L", 1, 0},   {"PRINTPAGE", "L", 1, 0},   {"STARTPAGE", "N", 10, 0}, {"OUTPUT", "C", 1, 0},
  };
  return s;
}

// The longest start of a marked-up text that fits in `width` bytes and ends
// at a whole character: a cut never splits an escape "{U+XXXX}", a font's
// character (its selector and bytes) or a backslash code.
std::string wholeCharacters(std::string_view text, size_t width) {
  // A text that already fits is returned whole, with no walk.
  if (text.size() <= width) return std::string(text);
  text::lxm_iter it = text::lxm_iter_new(text, false);
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  // Byte offset just past the last whole character that still fits.
  size_t fits = 0;
  while (it.pos < it.end) {
    const auto from = static_cast<size_t>(it.pos - begin);
    // A backslash with a following byte is taken as one two-byte code; a lone trailing backslash
    // goes through the ordinary character skip.
    if (text[from] == '\\' && from + 1 < text.size()) {
      it.pos += 2;
      it.font = 0;  // an ASCII byte ends a font run
    } else {
      text::lxm_iter_skip_character(it);
    }
    const auto to = static_cast<size_t>(it.pos - begin);
    // Stops before the first character that would cross `width`; no progress also stops, so the
    // loop cannot spin. Example: "ab\Ucd" with width 5 keeps a, b, \U and c (offset 5), then d
    // would reach 6, giving "ab\Uc".
    if (to > width || to == from) break;
    fits = to;
  }
  return std::string(text.substr(0, fits));
}

// A field the layout lacks (position 0) reads as an empty Item, and put skips it, so older layouts
// with fewer fields still work.
Item get(WorkArea& w, const char* name) {
  int pos = db::field_position_of_name(w, name);
  return pos ? w.getValue(pos) : Item();
}
std::string text(WorkArea& w, const char* name) { return std::string(trim_blanks(get(w, name).str())); }
bool flag(WorkArea& w, const char* name) { return get(w, name).asLogical(); }
void put(WorkArea& w, const char* name, const Item& v) {
  if (int pos = db::field_position_of_name(w, name)) w.putValue(pos, v);
}
// A caption too long for the layout's NEWFN (older layouts have it
// narrower) ends at its last whole character.
void putCaption(WorkArea& w, const std::string& caption) {
  // The cut uses the width of NEWFN in this table's own structure; positions are one-based,
  // fields() is zero-based.
  if (int pos = db::field_position_of_name(w, "NEWFN"))
    w.putValue(pos, xb::str(wholeCharacters(caption, w.fields()[size_t(pos - 1)].len)));
}

// A layout missing either field is treated as old and rebuilt by check_print_layout.
bool isCurrentForm(WorkArea& w) {
  return db::field_position_of_name(w, "AFTPRINT") > 0 && db::field_position_of_name(w, "PRINTTYPE") > 0;
}

// The old layout's rows, field by field by name.
void carryRows(WorkArea& from, WorkArea& to) {
  // Records are copied in order and fields are matched by name; fields the new structure lacks are
  // dropped. A failing put is trapped so the remaining fields are still copied. A failed append
  // stops silently, and the caller still counts the copy as done.
  for (uint32_t r = 1; r <= from.recCount(); ++r) {
    from.goTo(r);
    if (!to.append(false)) return;
    for (int pos = 1; pos <= from.fieldCount(); ++pos) {
      int target = db::field_position_of_name(to, from.fields()[pos - 1].name);
      if (target) run_trapped([&] { return to.putValue(target, from.getValue(pos)); });
    }
  }
}

// One row per field of the database, the page options in the first; false
// when the database cannot be read (open exclusively elsewhere): a layout
// without its rows would leave every later print empty.
bool newRows(const std::string& database, WorkArea& layout) {
  // Opening the database selects another area, so the layout's area is remembered and reselected
  // before the layout is filled.
  int layoutArea = xb::rdd::AreaTable::global().current();
  db::assist::CommandArea db(database);
  if (!db.ok()) return false;
  WorkArea& w = db.area();
  w.goTop();
  std::string folder = shell::path_dirname(database);
  bool firstText = true;
  struct Row {
    std::string name, type, alias, subord;
  };
  std::vector<Row> rows;
  for (int pos = 1; pos <= w.fieldCount(); ++pos) {
    const auto& f = w.fields()[pos - 1];
    // The caption comes from the ALIASNAME script function and falls back to the field name when
    // that is empty.
    Row row{f.name, std::string(1, f.type), text_of(call("ALIASNAME", {xb::str(f.name)})), ""};
    if (row.alias.empty()) row.alias = f.name;
    // Only character, memo and V fields are asked for a linked table. A link in the database's own
    // folder is stored by its bare file name, others by their full path.
    if (f.type == 'C' || f.type == 'M' || f.type == 'V') {
      LinkQuery q;
      q.field = f.name;
      q.lookup = xb::lgc(false);
      std::string linked = lx_link(q).text;
      if (!linked.empty())
        row.subord = shell::path_dirname(linked) == folder ? shell::path_basename(linked) : linked;
    }
    rows.push_back(row);
  }
  // Read before the database is closed; it becomes REC_NUM.
  long count = static_cast<long>(w.recCount());
  db.close();
  xb::rdd::AreaTable::global().select(layoutArea);
  // Every row is printed with its caption. Text fields are also printed with ": " and two line
  // feeds, and a linked one gets SUBORD and AFTPRINT.
  for (const Row& row : rows) {
    if (!layout.append(false)) return false;
    put(layout, "FIELD_NAME", xb::str(row.name));
    put(layout, "FIELD_TYPE", xb::str(row.type));
    putCaption(layout, row.alias);
    put(layout, "PRFN", xb::lgc(true));
    char type = row.type[0];
    if (type == 'C' || type == 'M' || type == 'V') {
      put(layout, "PRFD", xb::lgc(true));
      put(layout, "OPDELIM", xb::str(": "));
      put(layout, "LNFD", xb::num(2));
      if (!row.subord.empty()) {
        put(layout, "SUBORD", xb::str(row.subord));
        put(layout, "AFTPRINT", xb::lgc(true));
      }
      if (firstText) {
        firstText = false;
        put(layout, "LNFD", xb::num(4));
        // The first text field gets four feeds and a heading naming the database. Example:
        // "books.dbf" and alias "Title" give "\n\n\[books.dbf\]\n\nTitle", cut to NEWFN's width.
        std::string heading = "\n\n\\[" + shell::path_basename(database) + "\\]\n\n";
        putCaption(layout, heading + row.alias);
      }
    }
  }
  layout.goTo(1);
  // A database without fields leaves no first row for the options, which still counts as success.
  if (layout.eof()) return true;
  put(layout, "MARGIN", Item::number(1.0, 2));
  put(layout, "RIGHT_MARG", Item::number(0.5, 2));
  put(layout, "INCHES", Item::number(0.0, 2));
  put(layout, "INDENTING", xb::num(0));
  put(layout, "START_REC", xb::num(1));
  put(layout, "REC_NUM", xb::num(count));
  put(layout, "LINE_FEED", xb::lgc(true));
  return true;
}

// Opens the layout of a database (read-only for reading); ok() false when
// it is missing or no table.
std::unique_ptr<db::assist::CommandArea> openLayout(const std::string& layout, bool readOnly) {
  // The constructor runs trapped so an open error yields null; an area that opened but is not ok
  // is dropped too, so callers only test for null.
  std::unique_ptr<db::assist::CommandArea> a;
  run_trapped([&] {
    a = std::make_unique<db::assist::CommandArea>(layout, kLayoutDriver, "", readOnly);
    return true;
  });
  if (a && !a->ok()) a.reset();
  return a;
}

// Backslashes before brackets keep delimiters from reading as template references.
std::string escapeBrackets(std::string s) {
  std::string out;
  for (char c : s) {
    if (c == '[' || c == ']') out += '\\';
    out += c;
  }
  return out;
}

// Only leading blanks go, so an opening ": " keeps its blank; the closing delimiter is trimmed on
// both sides.
std::string ltrim(std::string s) {
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

// One row of the layout as template text; a linked record's reference goes
// to `after` when it is printed after the record.
std::string rowTemplate(WorkArea& w, std::string& after) {
  std::string name = text(w, "FIELD_NAME");
  bool always = flag(w, "BLFD");
  std::string out;
  // Without BLFD the whole row sits inside a "[?NAME:" ... "]" section; with it the row is emitted
  // bare.
  if (!always) out += "[?" + name + ":";
  long feeds = static_cast<long>(get(w, "LNFD").asInt());
  // LNFD line feeds, capped at 99.
  for (long i = 0; i < feeds && i < 99; ++i) out += "\n";
  if (flag(w, "PRFN")) out += text(w, "NEWFN") + " ";
  // HYPHEN selects the "[-NAME]" reference form.
  std::string ref = flag(w, "HYPHEN") ? "[-" + name + "]" : "[" + name + "]";
  // Wrapping order puts MINI innermost and DOUBLE outermost: MINI and DOUBLE give
  // "\B\C[NAME]\c\b".
  if (flag(w, "MINI")) ref = "\\C" + ref + "\\c";
  if (flag(w, "ITALIC")) ref = "\\I" + ref + "\\i";
  if (flag(w, "SUBSCR")) ref = "\\U" + ref + "\\u";
  if (flag(w, "DOUBLE")) ref = "\\B" + ref + "\\b";
  std::string open = get(w, "OPDELIM").asString(), close = get(w, "CLDELIM").asString();
  // Example: TITLE with caption "Title", LNFD 2 and OPDELIM ": " yields "[?TITLE:\n\nTitle :
  // [TITLE] ]".
  out += escapeBrackets(ltrim(open)) + ref + escapeBrackets(std::string(trim_blanks(close))) + " ";
  // A linked field adds "[?NAME:[/NAME]]", inline or, with AFTPRINT, collected in `after`.
  if (!text(w, "SUBORD").empty()) {
    std::string link = "[?" + name + ":[/" + name + "]]";
    if (flag(w, "AFTPRINT"))
      after += link;
    else
      out += link;
  }
  if (!always) out += "]";
  return out;
}

Item fnChkPrtFile(xb::Args& a) { return xb::lgc(check_print_layout(std::string(trim_blanks(a.strAt(0))))); }
Item fnPrt2fs(xb::Args& a) { return xb::str(prt2fs(std::string(trim_blanks(a.strAt(0))))); }

Item fnGetPrintOptions(xb::Args& a) {
  std::optional<PrintOptions> o = read_print_options(std::string(trim_blanks(a.strAt(0))));
  // Nil when the options cannot be read, else seven values in PrintOptions order.
  if (!o) return Item();
  return xb::makeArray({Item::number(o->margin, 2), Item::number(o->right_margin, 2),
                        Item::number(o->lines_per_inch, 2), xb::num(o->indent), xb::num(o->start_record),
                        xb::num(o->record_count), xb::lgc(o->line_feed)});
}

Item fnUpdatePrt(xb::Args& a) {
  PrintOptions o;
  // Arguments 0 to 6 are the options in GETPRINTOPTIONS order; argument 7 is the database name.
  o.margin = a.numAt(0);
  o.right_margin = a.numAt(1);
  o.lines_per_inch = a.numAt(2);
  o.indent = static_cast<long>(a.intAt(3));
  o.start_record = static_cast<long>(a.intAt(4));
  o.record_count = static_cast<long>(a.intAt(5));
  o.line_feed = a.logAt(6);
  return xb::lgc(write_print_options(o, std::string(trim_blanks(a.strAt(7)))));
}

}  // namespace

std::string print_layout_path(const std::string& database) {
  // The layout sits beside the table file, sharing its stem.
  return xb::rdd::replaceExtension(db::table_file_name(database), ".prt");
}

bool check_print_layout(const std::string& databaseName) {
  std::string database = db::table_file_name(databaseName);
  std::string layout = print_layout_path(database);
  bool exists = xb::rdd::fileExists(layout);
  bool readable = false;
  if (exists) {
    auto old = openLayout(layout, true);
    // A layout already in current form is left untouched.
    if (old && isCurrentForm(old->area())) return true;
    // Whether the old file opened as a table decides below if its rows are carried over and if it
    // is deleted.
    readable = old != nullptr;
  }
  // The old layout waits under a unique name beside the new one until the
  // new one is complete.
  std::string folder = xb::rdd::folderOf(layout);
  std::string kept;
  if (exists) {
    // The reserved name is stem + "_old_" + something unique + ".prt". If reserving or renaming
    // fails, the reservation is removed and nothing else changes.
    kept = db::create_unique_file(folder, xb::rdd::fileStem(layout) + "_old_", ".prt");
    if (kept.empty() || xb::io::ops().rename(layout.c_str(), kept.c_str()) != 0) {
      if (!kept.empty()) std::remove(kept.c_str());
      shell::log_text("ERROR: " + layout + ": the print layout cannot be renewed");
      return false;
    }
  }
  int area = xb::rdd::AreaTable::global().current();
  // Creation errors are trapped and count as failure.
  bool made = run_trapped([&] { return xb::rdd::createTable(layout, layoutStructure(), kLayoutDriver, std::nullopt, ""); });
  if (made) {
    auto fresh = openLayout(layout, false);
    made = fresh != nullptr;
    if (made) {
      WorkArea& w = fresh->area();
      bool granted = false;
      // An exclusive file lock must be granted before the new table is filled; a refused lock
      // counts as failure.
      made = w.lock(xb::rdd::LockKind::File, 0, granted) && granted;
      if (made) {
        // Rows come from the old layout only when it was readable, otherwise fresh from the
        // database.
        std::unique_ptr<db::assist::CommandArea> old = readable ? openLayout(kept, true) : nullptr;
        fresh->select();
        made = run_trapped([&] {
          if (!old) return newRows(database, w);
          carryRows(old->area(), w);
          return true;
        });
        w.flush();
        w.unlock(0);
      }
    }
  }
  xb::rdd::AreaTable::global().select(area);
  if (!made) {
    // On failure the half-made layout is removed and the old file is renamed back.
    std::remove(layout.c_str());
    if (!kept.empty()) std::rename(kept.c_str(), layout.c_str());
    shell::log_text("ERROR: " + layout + ": the print layout cannot be made");
    show_error("The print layout " + layout + " cannot be made: the table or the layout cannot be opened.");
    return false;
  }
  if (!kept.empty()) {
    // A readable old layout is deleted once its rows are copied; an unreadable one stays beside
    // the new one and is logged.
    if (readable) {
      std::remove(kept.c_str());
    } else {
      shell::log_text("WARNING: " + layout + " was no table and has been rebuilt; the old file is kept as " + kept);
    }
  }
  return true;
}

std::string prt2fs(const std::string& databaseName) {
  std::string layout = print_layout_path(databaseName);
  // A missing layout is created first; an existing one of the old form is used as it is.
  if (!xb::rdd::fileExists(layout) && !check_print_layout(databaseName)) return {};
  auto a = openLayout(layout, true);
  if (!a) return {};
  WorkArea& w = a->area();
  std::string tmpl, after;
  for (int pass = 1; pass <= 2; ++pass) {
    for (uint32_t r = 1; r <= w.recCount(); ++r) {
      w.goTo(r);
      if (!flag(w, "PRFD") || text(w, "FIELD_TYPE").empty()) continue;
      bool aft = flag(w, "AFTPRINT"), subord = !text(w, "SUBORD").empty();
      // Pass 1 takes every printed row except those with AFTPRINT but no SUBORD; pass 2 takes only
      // those. Rows without PRFD or with an empty type are skipped in both.
      if (pass == 1 ? (aft && !subord) : !(aft && !subord)) continue;
      tmpl += rowTemplate(w, after);
    }
    // Linked references collected in pass 1 follow a "[.]" separator before pass 2's rows.
    if (pass == 1 && !after.empty()) tmpl += "[.]" + after;
  }
  tmpl += "[.]";
  return tmpl;
}

std::optional<PrintOptions> read_print_options(const std::string& database) {
  // Reading first brings the layout to its current form; the options live in row 1, and an empty
  // layout yields none.
  if (!check_print_layout(database)) return std::nullopt;
  auto a = openLayout(print_layout_path(database), true);
  if (!a) return std::nullopt;
  WorkArea& w = a->area();
  w.goTo(1);
  if (w.eof()) return std::nullopt;
  PrintOptions o;
  o.margin = get(w, "MARGIN").asDouble();
  o.right_margin = get(w, "RIGHT_MARG").asDouble();
  o.lines_per_inch = get(w, "INCHES").asDouble();
  o.indent = static_cast<long>(get(w, "INDENTING").asInt());
  o.start_record = static_cast<long>(get(w, "START_REC").asInt());
  o.record_count = static_cast<long>(get(w, "REC_NUM").asInt());
  o.line_feed = flag(w, "LINE_FEED");
  return o;
}

bool write_print_options(const PrintOptions& o, const std::string& database) {
  xb::rdd::AreaTable& areas = xb::rdd::AreaTable::global();
  // Writes row 1 under an exclusive file lock, then flushes and unlocks; a refused lock or a
  // missing first row fails.
  auto write = [&](WorkArea& w) {
    bool granted = false;
    if (!w.lock(xb::rdd::LockKind::File, 0, granted) || !granted) return false;
    w.goTo(1);
    bool done = !w.eof() && run_trapped([&] {
      put(w, "MARGIN", Item::number(o.margin, 2));
      put(w, "RIGHT_MARG", Item::number(o.right_margin, 2));
      put(w, "INCHES", Item::number(o.lines_per_inch, 2));
      put(w, "INDENTING", xb::num(o.indent));
      put(w, "START_REC", xb::num(o.start_record));
      put(w, "REC_NUM", xb::num(o.record_count));
      put(w, "LINE_FEED", xb::lgc(o.line_feed));
      return true;
    });
    w.flush();
    w.unlock(0);
    return done;
  };
  if (xb::upperAscii(database) == kOpenLayoutAlias) {
    int n = areas.areaOfAlias(kOpenLayoutAlias);
    WorkArea* w = n > 0 ? areas.at(n) : nullptr;
    return w && write(*w);
  }
  if (!check_print_layout(database)) return false;
  auto a = openLayout(print_layout_path(database), false);
  return a && write(a->area());
}

void register_print_layout_functions() {
  // All four are marked as having side effects.
  static const xb::FuncDef kFunctions[] = {
      {"CHKPRTFILE", fnChkPrtFile, xb::kSideEffect},
      {"PRT2FS", fnPrt2fs, xb::kSideEffect},
      {"GETPRINTOPTIONS", fnGetPrintOptions, xb::kSideEffect},
      {"UPDATEPRT", fnUpdatePrt, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::dbwin
