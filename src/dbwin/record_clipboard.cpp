/*
 * Keeps one clipboard array for the whole program holding copied records, rectangles of cells or
 * lines of text, and gives the script functions that fill it from the current work area, write its
 * rows back and turn it to and from text. Element 0 is the kind tag and every later element is a
 * row, so each reader skips index 0. The copy functions move the record pointer and put it back.
 * The paste functions convert values to field types and write them through the locked replace,
 * lock and append paths. The text form and the document form both walk the rows through
 * clipboardText, and record_clipboard_set_cells parses text back into cells or text rows.
 */
#include "dbwin/record_clipboard.h"

#include "db/field_access.h"
#include "db/field_ref.h"
#include "db/locked_replace.h"
#include "dbwin/field_blank.h"
#include "dbwin/record_moves.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "text/lxm_notes.h"
#include "text/value_text.h"

namespace lexmere::dbwin {

namespace {

using xb::Item;
using xb::rdd::WorkArea;

// The kind tags stored as element 0, compared as strings through kind().
const char kRecords[] = "records";
const char kCells[] = "cells";
const char kText[] = "text";

WorkArea* currentArea() { return xb::rdd::AreaTable::global().currentArea(); }

// The live row vector; clearAs replaces the whole array, so references taken from it before a
// clearAs must not be used after it.
std::vector<Item>& items() { return record_clipboard().asArray()->items; }

// The empty array reads as kind "", which matches no tag, so every paste of an empty clipboard is
// refused.
std::string kind() { return items().empty() ? std::string() : items()[0].asString(); }

// With a null kind the clipboard is left as the empty array, which is what LX_CLIPBOARD_CLEAR
// produces.
void clearAs(const char* k) {
  record_clipboard() = Item::array();
  if (k) items().push_back(xb::str(k));
}

std::string asText(const Item& v) { return text::to_text(v).asString(); }

// A value converted to a field's type; what cannot be converted becomes the
// type's empty value.
Item convertedFor(WorkArea& w, int pos, const Item& value) {
  // pos is 1-based and has already been range-checked by putConverted.
  char type = w.fields()[pos - 1].type;
  Item v = text::to_type(value, type);
  // When to_type gives nil, the type's blank value from blank_value is written instead, so the
  // field is still overwritten rather than kept.
  return v.isNil() ? blank_value(type) : v;
}

void putConverted(WorkArea& w, int pos, const Item& value) {
  // Position 0 (a name not found, or a column past the list) and positions over fieldCount are
  // dropped silently; lx_replace gets the field number as a numeric item.
  if (pos >= 1 && pos <= w.fieldCount()) db::lx_replace(xb::num(pos), convertedFor(w, pos, value), Item());
}

// Writes a records row into the current record: each pair into the field of
// its name, when the table has one.
void putPairs(WorkArea& w, const Item& row) {
  for (const Item& pair : row.elements()) {
    std::span<Item> p = pair.elements();
    // Pairs shorter than two elements are skipped; a name whose position falls outside
    // 1..fieldCount is dropped by putConverted.
    if (p.size() >= 2) putConverted(w, db::field_position_of_name(w, p[0].str()), p[1]);
  }
}

// The field numbers of a script-level list.
std::vector<int> fieldList(const Item& list) {
  std::vector<int> fields;
  // Non-numeric entries are skipped, so the columns after one of them shift left in the list.
  for (const Item& f : list.elements())
    if (f.isNumeric()) fields.push_back(static_cast<int>(f.asInt()));
  return fields;
}

// The field at a 1-based column of a list; 0 past its end.
int fieldAt(const std::vector<int>& fields, int64_t column) {
  // With fields {3, 5}, column 2 gives 5 and column 3 gives 0.
  return column >= 1 && static_cast<size_t>(column) <= fields.size() ? fields[static_cast<size_t>(column - 1)] : 0;
}

Item fnClipboard(xb::Args&) { return record_clipboard(); }

Item fnClear(xb::Args&) {
  clearAs(nullptr);
  return Item();
}

Item fnAddRecord(xb::Args& a) {
  WorkArea* w = currentArea();
  // Only an empty clipboard gets the records tag; a non-empty one keeps its tag, so successive
  // calls add rows to it.
  if (items().empty()) clearAs(kRecords);
  int64_t r = a.intAt(0);
  // The tag is set even when the record number is refused.
  if (!w || r < 1 || r > w->recCount()) return Item();
  // The record pointer is saved and restored, so the caller's position does not change.
  uint32_t current = w->recNo();
  w->goTo(static_cast<uint32_t>(r));
  Item row = Item::array();
  for (int pos = 1; pos <= w->fieldCount(); ++pos)
    row.asArray()->items.push_back(xb::makeArray({xb::str(w->fields()[pos - 1].name), w->getValue(pos)}));
  items().push_back(row);
  w->goTo(current);
  return Item();
}

Item fnAddRect(xb::Args& a) {
  // Always starts a fresh cells clipboard, even when the arguments are refused below.
  clearAs(kCells);
  WorkArea* w = currentArea();
  if (!w || a.intAt(0) < 1) return Item();
  std::vector<int> fields = fieldList(a[2]);
  uint32_t current = w->recNo();
  // Copying stops after record `last` or at end of file; if the walk never reaches `last` it runs
  // to end of file.
  auto last = static_cast<uint32_t>(a.intAt(1));
  for (w->goTo(static_cast<uint32_t>(a.intAt(0))); !w->eof(); w->skip(1)) {
    Item row = Item::array();
    // A field number that is not in the table gives a nil cell, so the columns stay aligned.
    for (int f : fields) row.asArray()->items.push_back(f >= 1 && f <= w->fieldCount() ? w->getValue(f) : Item());
    items().push_back(row);
    if (w->recNo() == last) break;
  }
  w->goTo(current);
  return Item();
}

Item fnText(xb::Args&) { return xb::str(record_clipboard_text()); }

Item fnSetCells(xb::Args& a) {
  record_clipboard_set_cells(std::string(a.strAt(0)));
  return Item();
}

Item fnPasteRecord(xb::Args&) {
  WorkArea* w = currentArea();
  // Pastes only the first records row into the current record, and nothing at end of file.
  if (!w || kind() != kRecords || items().size() < 2 || w->eof()) return xb::lgc(false);
  putPairs(*w, items()[1]);
  return xb::lgc(true);
}

Item fnPasteInsert(xb::Args& a) {
  WorkArea* w = currentArea();
  // At least two elements are needed: the kind tag plus one row.
  if (!w || items().size() < 2) return xb::lgc(false);
  std::vector<int> fields = fieldList(a[0]);
  // The column defaults to 1.
  int64_t column = a.intAt(1, 1);
  uint32_t r = w->recNo();
  std::string k = kind();
  // Text kind: all lines are joined with CR LF into one value for the single field at `column`,
  // and no records are inserted.
  if (k == kText) {
    std::string joined;
    for (size_t i = 1; i < items().size(); ++i) joined += (i > 1 ? "\r\n" : "") + items()[i].asString();
    putConverted(*w, fieldAt(fields, column), xb::str(joined));
    return xb::lgc(true);
  }
  // The row count leaves out the tag.
  auto rows = static_cast<int64_t>(items().size() - 1);
  // Inserts that many blank records before the current one; record_insert_ui also renumbers the
  // link marks.
  if (!record_insert_ui(r, rows)) return xb::lgc(false);
  w = currentArea();
  std::vector<Item> copy = items();  // the rows stay whatever the writes call
  for (int64_t i = 0; i < rows; ++i) {
    // The inserted blanks start at r, so pasted row i lands in record r + i.
    w->goTo(static_cast<uint32_t>(r + i));
    const Item& row = copy[static_cast<size_t>(i + 1)];
    if (k == kRecords) {
      putPairs(*w, row);
    } else {
      std::span<Item> values = row.elements();
      // Cell j goes to the field at column + j in the list, so a paste at column 2 shifts each row
      // right by one; values past the list's end map to 0 and are dropped.
      for (size_t j = 0; j < values.size(); ++j)
        putConverted(*w, fieldAt(fields, column + static_cast<int64_t>(j)), values[j]);
    }
  }
  w->goTo(r);
  return xb::lgc(true);
}

Item fnPasteCells(xb::Args& a) {
  WorkArea* w = currentArea();
  if (!w || kind() != kCells) return xb::lgc(false);
  std::vector<int> fields = fieldList(a[0]);
  uint32_t current = w->recNo();
  // At end of file every row appends a new record. Otherwise rows overwrite records from the
  // current one forward and switch to appending once skip reaches end of file.
  bool appending = w->eof();
  std::vector<Item> copy = items();
  for (size_t i = 1; i < copy.size(); ++i) {
    // The first row goes to the current record, each later row to the next one.
    if (i > 1 && !appending) {
      w->skip(1);
      appending = w->eof();
    }
    bool granted = false;
    // When appending, a failed append ends the paste; when overwriting, a record whose lock is
    // refused is skipped.
    if (appending ? !w->append(true) : !(w->lock(xb::rdd::LockKind::Record, w->recNo(), granted) && granted)) {
      if (appending) break;
      continue;  // a record in use keeps its values
    }
    std::span<Item> values = copy[i].elements();
    // Values map to the fields by position from the first list entry, with no column offset; extra
    // values or extra fields are left out.
    for (size_t j = 0; j < values.size() && j < fields.size(); ++j) {
      int pos = fields[j];
      if (pos >= 1 && pos <= w->fieldCount()) db::lx_field_put_cast(xb::num(pos), values[j]);
    }
    // Each record is unlocked by number after its row.
    w->unlock(w->recNo());
  }
  // The pointer returns to where it started, and the result is true even when rows were skipped.
  w->goTo(current);
  return xb::lgc(true);
}

}  // namespace

Item& record_clipboard() {
  // A function-local static: created on first use, one array for the whole program.
  static Item clipboard = Item::array();
  return clipboard;
}

namespace {

// The text form, each value written by valueText.
template <class ValueText>
std::string clipboardText(ValueText valueText) {
  // The kind is read once; an unknown or empty kind falls into the text branch.
  std::string k = kind(), out;
  for (size_t i = 1; i < items().size(); ++i) {
    if (i > 1) out += "\r\n";
    const Item& row = items()[i];
    if (k == kRecords) {
      for (const Item& pair : row.elements()) {
        std::span<Item> p = pair.elements();
        // The pair {"NAME", "Ann"} gives "NAME Ann  ".
        if (p.size() >= 2) out += asText(p[0]) + " " + valueText(p[1]) + "  ";
      }
    } else if (k == kCells) {
      // The 0x14 marker lets record_clipboard_set_cells recognise a cells line; it strips the
      // trailing blank again.
      for (const Item& v : row.elements()) out += "\x14" + valueText(v) + " ";
    } else {
      out += row.asString();
    }
  }
  return out;
}

}  // namespace

std::string record_clipboard_text() { return clipboardText(asText); }

std::string record_clipboard_document() {
  // A single cell is returned as its own text, with no marker, and its line ends and notes kept.
  if (kind() == kCells && items().size() == 2 && items()[1].elements().size() == 1)
    return asText(items()[1].elements()[0]);
  std::vector<std::string> notes;
  // A value's line ends go as blanks, so that each row stays one line, its
  // cells in one row of the table the text makes.
  auto oneLine = [](std::string s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
      // A CR LF counts as one line end, so it becomes one blank, not two.
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      out += s[i] == '\r' || s[i] == '\n' ? ' ' : s[i];
    }
    return out;
  };
  std::string out = clipboardText([&notes, &oneLine](const Item& v) {
    std::string s = asText(v);
    const text::lxm_notes split = text::lxm_split_notes(s, false);
    if (split.bodies.empty()) return oneLine(std::move(s));
    // The main text is cut before the notes, and its trailing line ends are removed.
    std::string_view main = std::string_view(s).substr(0, split.start);
    while (!main.empty() && (main.back() == '\n' || main.back() == '\r')) main.remove_suffix(1);
    // The offset notes.size() makes the numbering continue after the notes already gathered from
    // earlier values.
    std::string shown = text::lxm_renumber_footnotes(main, split.bodies.size(), notes.size());
    notes.insert(notes.end(), split.bodies.begin(), split.bodies.end());
    return oneLine(std::move(shown));
  });
  // The gathered notes follow all the rows, after a CR LF.
  return notes.empty() ? out : out + "\r\n" + text::lxm_join_notes(notes, "\r\n");
}

void record_clipboard_set_cells(const std::string& text) {
  std::vector<std::string> lines;
  // Because start may equal size, the segment after a final LF is visited too; empty lines are
  // dropped.
  for (size_t start = 0; start <= text.size();) {
    size_t lf = text.find('\n', start);
    std::string line = text.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
    // A CR is removed only when an LF follows it, so a last line without an LF keeps a trailing
    // CR.
    if (lf != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  // Cells, unless a line is of neither kind: then the whole text is text.
  bool cells = true;
  for (const std::string& line : lines)
    if (line[0] != '\x14' && line.find('\t') == std::string::npos) cells = false;
  clearAs(cells ? kCells : kText);
  for (const std::string& line : lines) {
    if (!cells) {
      items().push_back(xb::str(line));
      continue;
    }
    Item row = Item::array();
    if (line[0] == '\x14') {
      // Because p may reach size, a line ending in 0x14 yields an empty last cell.
      for (size_t p = 1; p <= line.size();) {
        size_t next = line.find('\x14', p);
        std::string cell = line.substr(p, next == std::string::npos ? std::string::npos : next - p);
        if (!cell.empty() && cell.back() == ' ') cell.pop_back();  // the blank the text form adds
        row.asArray()->items.push_back(xb::str(cell));
        if (next == std::string::npos) break;
        p = next + 1;
      }
    } else {
      for (size_t p = 0;;) {
        size_t tab = line.find('\t', p);
        // "a\tb\t" gives the cells "a", "b" and "".
        row.asArray()->items.push_back(xb::str(line.substr(p, tab == std::string::npos ? std::string::npos : tab - p)));
        if (tab == std::string::npos) break;
        p = tab + 1;
      }
    }
    items().push_back(row);
  }
}

void register_record_clipboard_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"LX_CLIPBOARD", fnClipboard},
      {"LX_CLIPBOARD_CLEAR", fnClear, xb::kSideEffect},
      {"LX_CLIPBOARD_ADD_RECORD", fnAddRecord, xb::kSideEffect},
      {"LX_CLIPBOARD_ADD_RECT", fnAddRect, xb::kSideEffect},
      {"LX_CLIPBOARD_TEXT", fnText},
      {"LX_CLIPBOARD_SET_CELLS", fnSetCells, xb::kSideEffect},
      {"LX_CLIPBOARD_PASTE_RECORD", fnPasteRecord, xb::kSideEffect},
      {"LX_CLIPBOARD_PASTE_INSERT", fnPasteInsert, xb::kSideEffect},
      {"LX_CLIPBOARD_PASTE_CELLS", fnPasteCells, xb::kSideEffect},
  };
  // All functions are added as one table; those marked kSideEffect change the clipboard or the
  // table.
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::dbwin
