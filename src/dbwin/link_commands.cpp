/*
 * Script functions for links and dictionaries, registered by register_link_command_functions. They
 * follow a link mark to its record, look up text in configured dictionaries, find a family table's
 * parent file, and delete a record together with the records its number fields point to. The
 * functions that open another table do so in kLinkArea and select the former area again
 * afterwards. hyperlink and deleteLinked catch script breaks and errors so their remaining steps
 * still run.
 */
#include "dbwin/link_commands.h"

#include <vector>

#include "db/field_access.h"
#include "db/field_ref.h"
#include "db/link_mark.h"
#include "db/locked_replace.h"
#include "db/record_text.h"
#include "db/table_metadata.h"
#include "db/table_use.h"
#include "dbwin/link_resolver.h"
#include "dbwin/script_calls.h"
#include "dbwin/search_state.h"
#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "shell/cfg_slots.h"
#include "shell/log.h"
#include "shell/paths.h"
#include "shell/registered_call.h"
#include "text/lxm_codec.h"
#include "text/string_functions.h"

namespace lexmere::dbwin {

namespace {

using xb::Item;
using xb::rdd::AreaTable;
using xb::rdd::WorkArea;

const char kConsultStrip[] = " .()[]{}';,";
const char kBarsStrip[] = ".\xB1\xDB()[]{}';\"";

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The record text of a dictionary entry for a text.
std::string lookUp(const std::string& table, const std::string& field, const std::string& text) {
  LinkQuery q;
  q.field = field;
  q.lookup = xb::str(text);
  q.table = table;
  q.result_field = "";
  return lx_link(q).text;
}

std::string consultBars(const std::string& text) {
  std::string stripped = strip_for_lookup(text, kBarsStrip);
  // An empty text, or one whose first byte is below 127, uses nbars.dbf and its WORD field. Any
  // other first byte uses rusbars.dbf and RUSSIAN.
  bool latin = stripped.empty() || static_cast<unsigned char>(stripped[0]) < 127;
  std::string folder = shell::cfg_get_string(shell::CFG_DICTIONARY).value_or("");
  folder = shell::path_slashes(folder);
  // The folder gets a trailing slash so the file name can be appended.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::string dictionary = shell::path_find_existing(folder + (latin ? "nbars.dbf" : "rusbars.dbf"));
  // When no dictionary file is found, the answer is empty.
  if (dictionary.empty()) return {};
  return lookUp(dictionary, latin ? "WORD" : "RUSSIAN", stripped);
}

std::string consult(const std::string& text, long n) {
  // A negative n selects the bar dictionaries. From 1 up, n picks that entry of the consult
  // setting, whose first two elements are the table and the field. An n of 0, or past the list,
  // gives an empty answer.
  if (n < 0) return consultBars(text);
  Item entries = shell::cfg_get_item(shell::CFG_CONSULT).value_or(Item());
  if (n < 1 || static_cast<size_t>(n) > entries.arrayLen()) return {};
  std::span<Item> entry = entries.elements()[static_cast<size_t>(n - 1)].elements();
  if (entry.size() < 2) return {};
  return lookUp(shell::path_slashes(trim_blanks(entry[0].str())), std::string(trim_blanks(entry[1].str())),
                strip_for_lookup(text, kConsultStrip));
}

// A value as a link's text is compared: without styles, without trailing
// ".", "," and ";", left-trimmed.
std::string linkComparable(const std::string& value) {
  std::string s = text::destyle(value);
  while (!s.empty() && (s.back() == '.' || s.back() == ',' || s.back() == ';' || s.back() == ' ')) s.pop_back();
  return std::string(trim_blanks(s));
}

// The record whose field reads as the link's text; 0 when none.
long locateLinkText(WorkArea& w, int pos, const std::string& text) {
  long n = 0;
  for (w.goTop(); !w.eof(); w.skip(1)) {
    // Every 1000 records, the running count is passed to the script function UNSAFESTRING.
    if (++n % 1000 == 0) call("UNSAFESTRING", {xb::str(std::to_string(n))});
    // The field is read from the current record of the current area, and the first record whose
    // value matches gives its number.
    if (linkComparable(db::lx_field_get(xb::num(pos)).asString()) == text) return static_cast<long>(w.recNo());
  }
  return 0;
}

void hyperlink(const std::string& mark) {
  db::LinkTarget link = db::resolve_link_mark(mark);
  std::string target = link.table.empty() ? std::string() : shell::path_find_existing(link.table);
  // A mark with no table, or a table not found on disk, is reported as broken and nothing opens.
  if (target.empty()) {
    show_message("Broken link!", "Error");
    return;
  }
  SearchEngine& e = search_engine();
  bool insensitive = e.insensitive;
  e.insensitive = false;  // case counts while a link is followed
  long record = link.record;
  try {
    call("LXUSE");
    // A record number in the mark is used directly; otherwise the target is searched by the link
    // text.
    if (record <= 0) {
      int former = AreaTable::global().current();
      AreaTable::global().select(kLinkArea);
      db::UseRequest use;
      use.file = target;
      use.area = kLinkArea;
      db::lx_use(use);
      if (WorkArea* t = AreaTable::global().currentArea()) {
        // With a named field, the records are compared one by one. Without one, a text search runs
        // from the top, and end of file means not found (0).
        int pos = link.field.empty() ? 0 : db::field_position_of_name(*t, link.field);
        if (pos) {
          record = locateLinkText(*t, pos, link.text);
        } else {
          t->goTop();
          call("LXCONTINUE", {xb::num(0), xb::str(link.text), xb::num(0)});
          record = t->eof() ? 0 : static_cast<long>(t->recNo());
        }
      }
      AreaTable::global().close(kLinkArea);
      AreaTable::global().select(former);
    }
  } catch (const xb::Break&) {
  } catch (const xb::ErrorThrow&) {
  }
  e.insensitive = insensitive;
  shell::call_registered("EDITNEW", {xb::str(target), xb::num(record)});
}

// Deletes the current record of the current area under its lock; false
// (and said) when the record is in use.
bool deleteLocked(const std::string& table, long record) {
  if (db::lx_record_delete()) {
    if (WorkArea* w = AreaTable::global().currentArea()) w->unlock(0);
    return true;
  }
  shell::log_text("WARNING: " + table + ": record " + std::to_string(record) + " is in use and was not deleted");
  // A failed delete is logged, shown to the user and reported as false.
  show_message("Record " + std::to_string(record) + " in " + table + " is in use by another process!", "Error");
  return false;
}

long deleteLinked() {
  WorkArea* w = AreaTable::global().currentArea();
  // With no current area, or at end of file, there is nothing to delete.
  if (!w || w->eof()) return 0;
  int area = AreaTable::global().current();
  std::string table = db::current_table_name();
  long record = static_cast<long>(w->recNo());
  long deleted = 0;
  std::vector<std::string> numFields;
  // Every field ending in NUM, except PRNUM, is taken as a record number in another table.
  for (const auto& f : w->fields())
    if (endsWith(f.name, "NUM") && f.name != "PRNUM") numFields.push_back(f.name);
  for (const std::string& name : numFields) {
    // The area is moved back to the record before each field, because the previous round's lookup
    // and delete may have moved it.
    w->goTo(static_cast<uint32_t>(record));
    Item v = w->getValue(db::field_position_of_name(*w, name));
    long number = v.isNumeric() ? static_cast<long>(v.asInt()) : 0;
    if (number <= 0) continue;
    LinkQuery q;
    q.field = name;
    q.lookup = xb::str("");
    LinkAnswer link = lx_link(q);
    // Only the record the field names: not the saved record that the
    // resolver falls back on when the number is past the end.
    if (link.target.empty() || !link.found) continue;
    // The user sees the linked record's text joined with CRLF, and each deletion is confirmed
    // separately.
    std::string text = text_of(db::lx_record_get(xb::num(link.record), xb::str("\r\n"), xb::str(link.target), Item()));
    std::string title = "Really delete record " + std::to_string(link.record) + " in file " + link.target + "?";
    if (!ask_yes_no(text, title, true)) continue;
    db::UseRequest use;
    use.file = link.target;
    use.area = kLinkArea;
    AreaTable::global().select(kLinkArea);
    try {
      db::lx_use(use);
      if (WorkArea* t = AreaTable::global().currentArea()) {
        t->goTo(static_cast<uint32_t>(link.record));
        if (deleteLocked(link.target, link.record)) ++deleted;
      }
    } catch (const xb::Break&) {
    } catch (const xb::ErrorThrow&) {
    }
    AreaTable::global().close(kLinkArea);
    // After each linked record, the link area is closed and the original area selected again, even
    // after a break or error.
    AreaTable::global().select(area);
  }
  AreaTable::global().select(area);
  if (WorkArea* again = AreaTable::global().currentArea()) {
    again->goTo(static_cast<uint32_t>(record));
    // The record itself is deleted last, and its result is not counted, so the return value is the
    // number of linked records deleted.
    deleteLocked(table, record);
  }
  return deleted;
}

Item fnHyperlink(xb::Args& a) {
  hyperlink(std::string(a.strAt(0)));
  return Item();
}
Item fnConsult(xb::Args& a) { return xb::str(consult(std::string(a.strAt(0)), static_cast<long>(a.intAt(1)))); }
Item fnConsultBars(xb::Args& a) { return xb::str(consultBars(std::string(a.strAt(0)))); }
Item fnParentFile(xb::Args& a) { return xb::str(parent_file(std::string(trim_blanks(a.strAt(0))))); }
Item fnDeleteLinked(xb::Args&) { return xb::num(deleteLinked()); }

}  // namespace

std::string strip_for_lookup(std::string_view text, std::string_view bytes) {
  // A style code is a backslash followed by one of these letters.
  static constexpr std::string_view kStyles = "BbIiUuCc";
  std::string out;
  text::lxm_iter it = text::lxm_iter_new(text, false);
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* pos = it.pos;
  while (pos < it.end) {
    // One character: everything the iterator reads for it, expansion and
    // font bytes included.
    text::lxm_iter_skip_character(it);
    size_t from = static_cast<size_t>(pos - begin), len = static_cast<size_t>(it.pos - pos);
    // An iterator that does not advance would loop forever, so reading stops.
    if (len == 0) break;
    pos = it.pos;
    // A backslash read alone starts a code. Style codes are dropped with their letter, and an
    // escaped backslash is kept as its two-character escape; other codes fall through.
    if (len == 1 && text[from] == '\\' && from + 1 < text.size()) {
      char code = text[from + 1];
      if (kStyles.find(code) != std::string_view::npos || code == '\\') {
        if (code == '\\') out.append("\\\\");
        text::lxm_iter_next(it);
        pos = it.pos;
        continue;
      }
    }
    // Single-byte characters found in bytes are dropped: with kConsultStrip, "(word)." becomes
    // "word".
    if (len == 1 && bytes.find(text[from]) != std::string_view::npos) continue;
    out.append(text.substr(from, len));
  }
  return out;
}

std::string parent_file(const std::string& table) {
  std::string folder = shell::path_dirname(table);
  auto absolute = [&](std::string name) {
    name = shell::path_slashes(trim_blanks(name));
    // Relative names are taken from the table's folder; absolute names and empty ones stay as they
    // are.
    return !name.empty() && name.front() != '/' ? folder + name : name;
  };
  // The PROTO entry recorded for the table is tried first.
  std::string result = absolute(text_of(db::inf_read(table, xb::str("PROTO"))));
  if (result.empty()) {
    std::string base = shell::path_basename(table);
    if (endsWith(base, ".dbf")) base.resize(base.size() - 4);
    // A name ending in et suggests its number-1 sibling: smithet.dbf suggests smith1.dbf in the
    // same folder.
    std::string suggestion = endsWith(base, "et") ? folder + base.substr(0, base.size() - 2) + "1.dbf" : "";
    std::string existing = suggestion.empty() ? std::string() : shell::path_find_existing(suggestion);
    if (existing.empty()) {
      std::string answer(trim_blanks(text_of(call("DLGSTRING", {xb::str("Parent family unknown"),
                                                                 xb::str("Enter the name of the parent family:")}))));
      if (answer.empty()) return {};
      bool point = shell::path_basename(answer).find('.') != std::string::npos;
      // An answer without a dot gets et.dbf, or only .dbf if it already ends in et: jones gives
      // joneset.dbf, and joneset gives joneset.dbf.
      if (!point) answer += endsWith(answer, "et") ? ".dbf" : "et.dbf";
      result = absolute(answer);
    } else {
      db::UseRequest use;
      use.file = existing;
      use.area = 0;
      int former = AreaTable::global().current();
      std::string family;
      try {
        db::lx_use(use);
        if (WorkArea* w = AreaTable::global().currentArea()) {
          w->goTo(1);
          int pos = db::field_position_of_name(*w, "FAMILY");
          // The FAMILY field of the suggested table's first record names the parent: a FAMILY of
          // jones leads to joneset.dbf.
          if (pos && !w->eof()) family = std::string(trim_blanks(w->getValue(pos).str()));
          AreaTable::global().close(AreaTable::global().current());
        }
      } catch (const xb::Break&) {
      } catch (const xb::ErrorThrow&) {
      }
      AreaTable::global().select(former);
      if (family.empty()) return {};
      result = absolute(family + "et.dbf");
    }
  }
  // Only a result that exists on disk is written back as PROTO, so later calls read it first
  // instead of asking.
  if (!shell::path_find_existing(result).empty()) db::inf_write(table, "PROTO", xb::str(result));
  return result;
}

void register_link_command_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"LXHYPERLINK", fnHyperlink, xb::kSideEffect},
      {"LXCONSULT", fnConsult, xb::kSideEffect},
      {"LXCONSULTBARS", fnConsultBars, xb::kSideEffect},
      {"PARENTFILE", fnParentFile, xb::kSideEffect},
      {"LXDELETELINKED", fnDeleteLinked, xb::kSideEffect},
  };
  // All five functions are registered as having side effects.
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::dbwin
