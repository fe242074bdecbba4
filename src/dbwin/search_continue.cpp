/*
 * Carries out LXCONTINUE and LXSEARCHINREC over the one process-wide search engine. Each window
 * has a history entry, which LXCONTINUE finds, adopts or creates, and resets when a new text
 * arrives. It then answers by walking the entry's found list backward or forward, and runs a fresh
 * search by mode only when that list has nothing further. Full-text searches swap the entry's
 * saved position and passed records into the shared engine and back out again, so windows that
 * search in turn keep their own progress. LXSEARCHINREC answers which field of the current record
 * matches the entry's text.
 */
#include "dbwin/search_continue.h"

#include <algorithm>
#include <string>

#include "db/condition.h"
#include "dbwin/full_text_search.h"
#include "dbwin/locate.h"
#include "dbwin/progress_blocks.h"
#include "dbwin/record_compare.h"
#include "dbwin/script_calls.h"
#include "dbwin/search_state.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "text/like_match.h"

namespace lexmere::dbwin {

namespace {

using xb::Args;
using xb::Item;
using xb::rdd::WorkArea;

// Compared against at most the first 12 characters of the text, upper-cased. A shorter text can
// never match.
const char kComparePrefix[] = "!RECORDEQUAL";

WorkArea* current() { return xb::rdd::AreaTable::global().currentArea(); }
// Answers 0 when no work area is current. goTo below does nothing in that case.
long recNo() { return current() ? static_cast<long>(current()->recNo()) : 0; }
void goTo(long record) {
  if (WorkArea* w = current()) w->goTo(static_cast<uint32_t>(record));
}

bool isEmptyItem(const Item& v) { return v.isNil() || (v.isLogical() && !v.asLogical()); }

// The pointer points into the history vector, so it is only good until the next push_back on that
// vector.
SearchHistoryEntry* entryOf(long window) {
  auto& h = search_engine().history;
  auto it = std::find_if(h.begin(), h.end(), [&](const SearchHistoryEntry& e) { return e.window == window; });
  return it == h.end() ? nullptr : &*it;
}

// The window-less entry (one at most), made when missing.
SearchHistoryEntry& windowlessEntry() {
  auto& h = search_engine().history;
  auto it = std::find_if(h.begin(), h.end(), [](const SearchHistoryEntry& e) { return e.window <= 0; });
  if (it != h.end()) return *it;
  h.push_back({});
  return h.back();
}

bool isComparison(const std::string& text) {
  return xb::upperAscii(text.substr(0, sizeof kComparePrefix - 1)) == kComparePrefix;
}

// The table a comparison condition names (its double-quoted literal).
std::string comparedTable(const std::string& text) {
  // Answers the text between the first two double quotes, or "" when there are fewer than two. For
  // example, !RECORDEQUAL("CUST.DBF") gives CUST.DBF.
  size_t open = text.find('"');
  size_t close = open == std::string::npos ? open : text.find('"', open + 1);
  return close == std::string::npos ? std::string() : text.substr(open + 1, close - open - 1);
}

// Runs the engine with the entry's state and keeps the state in the entry.
template <class Fn>
long withEngineState(SearchHistoryEntry& entry, Fn run) {
  SearchEngine& e = search_engine();
  // The engine's state is shared by every window. The entry's saved heap position, scan start,
  // text and passed records are loaded before the run, with searching set true, and copied back
  // afterwards, so the next window starts from its own state.
  e.position = {entry.heap_position, entry.dbf_start, true, entry.text, entry.last_heap_record};
  e.found = entry.passed;
  long rec = run();
  entry.heap_position = e.position.heap_position;
  entry.dbf_start = e.position.dbf_start;
  entry.last_heap_record = e.position.last_heap_record;
  entry.passed = e.found;
  return rec;
}

long runSearch(SearchHistoryEntry& entry, bool continuing, const std::string& field) {
  SearchEngine& e = search_engine();
  // SETCASE is passed the opposite of the engine's insensitive flag.
  call("SETCASE", {xb::lgc(!e.insensitive)});  // SETCASE takes case-sensitivity
  // Wildcards count only when they are switched on and the text actually contains one.
  const bool wild = e.wildcards && text::has_wild(entry.text);
  switch (entry.mode) {
    case 0:
      return withEngineState(entry, [&] { return search_it(recNo(), wild); });
    case 1:
    case 4: {
      // When continuing, the search first steps past the current record so that locate does not
      // find it again.
      if (continuing) call("DBSKIP", {xb::num(1)});
      // Only a quoted literal is run with the entry's engine state and without progress blocks.
      // Any other condition is located with progress shown and does not touch the engine state.
      if (quoted_literal_of(entry.text))
        return withEngineState(entry, [&] { return loc_it(entry.text, std::nullopt, wild, Item(), Item()); });
      return loc_it(entry.text, std::nullopt, wild, progress_block(kPercentStart), progress_block(kPercentStep));
    }
    case 2:
      return static_cast<long>(call("SEEK_IT", {xb::str(entry.text), xb::str(field)}).asInt());
    default:
      // Any other mode runs no search and stays where it is. The caller reads the area afterwards
      // and ignores this return value.
      return recNo();
  }
}

// LXCONTINUE(window, text or query, mode, insensitive, backward, wildcards,
// field).
Item fnLxContinue(Args& a) {
  SearchEngine& e = search_engine();
  // Called without arguments, it only reports the last text given without a window.
  if (a.size() == 0) return xb::str(e.last_text);
  const long window = static_cast<long>(a.intAt(0));
  const bool textGiven = a.isString(1) && !a.strAt(1).empty();
  const long mode = a.isNumeric(2) ? static_cast<long>(a.intAt(2)) : 0;
  SearchHistoryEntry* entry = nullptr;
  if (window > 0) {
    entry = entryOf(window);
    if (!entry) {
      auto& h = e.history;
      // A window with no entry of its own takes over a window-less entry that holds the same last
      // text. A search started before the window had a number is then continued, not restarted.
      auto adopt = std::find_if(h.begin(), h.end(), [&](const SearchHistoryEntry& x) {
        return x.window <= 0 && !x.text.empty() && x.text == e.last_text;
      });
      if (adopt != h.end()) {
        adopt->window = window;
        entry = &*adopt;
      } else {
        SearchHistoryEntry fresh;
        fresh.window = window;
        fresh.text = textGiven ? std::string(a.strAt(1)) : e.last_text;
        fresh.mode = mode;
        // A fresh entry's found list starts with the current record.
        fresh.found = {recNo()};
        h.push_back(std::move(fresh));
        entry = &h.back();
      }
      if (entry->text.empty()) return xb::str("");
    } else if (a.isLogical(1)) {
      return xb::str(entry->text);
    } else if (a.isNumeric(1)) {
      SearchHistoryEntry copy = *entry;
      copy.window = static_cast<long>(a.intAt(1));
      if (SearchHistoryEntry* other = entryOf(copy.window))
        *other = copy;
      else
        e.history.push_back(copy);
      return xb::num(copy.mode);
    }
  } else {
    // Window-less calls share a single entry, which takes the given window number (0 or negative).
    entry = &windowlessEntry();
    entry->window = window;
    if (textGiven) {
      e.last_text = std::string(a.strAt(1));
      e.last_mode = mode;
    }
  }
  if (a.isLogical(1)) return xb::str(entry->text);

  // A call is a new search unless the backward flag is set.
  const bool newSearch = a.size() >= 2 && isEmptyItem(a[4]);
  if (newSearch) {
    if (textGiven) {
      *entry = SearchHistoryEntry{window, std::string(a.strAt(1)), mode, {}, 0, 0, 0, 0, {}};
      e.position = SearchPosition{};
      e.found.clear();
    }
    if (a.isLogical(3)) e.insensitive = a.logAt(3);
    if (a.isLogical(5)) e.wildcards = a.logAt(5);
  }
  const bool continuing = !(newSearch && textGiven);

  // Walks back one place in the found list from the last record. If already at the first entry it
  // stays there. For example, with found {5, 9, 12}, a last record of 9 gives 5, and 5 gives 5
  // again. If the last record is not in the list, the call answers the current record.
  if (a.logAt(4)) {  // backward
    auto it = std::find(entry->found.begin(), entry->found.end(), entry->last_record);
    if (it == entry->found.end()) return xb::num(recNo());
    long rec = it == entry->found.begin() ? *it : *(it - 1);
    goTo(rec);
    entry->last_record = rec;
    return xb::num(rec);
  }
  if (continuing) {
    if (entry->text.empty()) return xb::num(0);
    auto& found = entry->found;
    auto it = std::find(found.begin(), found.end(), entry->last_record);
    // A last record missing from the list is appended, so it can serve as the starting point of
    // the walk.
    if (it == found.end() && entry->last_record > 0) {
      found.push_back(entry->last_record);
      it = found.end() - 1;
    }
    // After a walk backward, continuing moves forward through the records already found before it
    // searches again. With found {5, 9, 12} and last record 5, it answers 9.
    if (it != found.end() && it + 1 != found.end()) {
      entry->last_record = *(it + 1);
      goTo(entry->last_record);
      return xb::num(entry->last_record);
    }
    // If the user has moved away from the last hit, continuing first goes back to that hit instead
    // of searching from the new position.
    if (entry->last_record > 0 && entry->last_record != recNo()) {
      goTo(entry->last_record);
      return xb::num(entry->last_record);
    }
  }

  runSearch(*entry, continuing, a.isString(6) ? std::string(a.strAt(6)) : std::string());
  WorkArea* w = current();
  if (!w) return xb::num(0);
  // At end of file the answer is the record count, and that record is not added to the found list.
  // Otherwise a newly reached record is appended. For example, found {5, 9} and a hit on 14 give
  // {5, 9, 14}.
  long rec = w->eof() ? static_cast<long>(w->recCount()) : static_cast<long>(w->recNo());
  if (!w->eof() && std::find(entry->found.begin(), entry->found.end(), rec) == entry->found.end())
    entry->found.push_back(rec);
  entry->last_record = rec;
  return xb::num(rec);
}

// LXSEARCHINREC(window, first field, wildcards)
Item fnLxSearchInRec(Args& a) {
  SearchEngine& e = search_engine();
  WorkArea* w = current();
  if (!w) return xb::num(0);
  SearchHistoryEntry* entry = entryOf(static_cast<long>(a.intAt(0)));
  std::string text = entry ? entry->text : e.last_text;
  // The first field to test defaults to 1 and never goes below 1.
  int first = static_cast<int>(std::max<int64_t>(1, a.intAt(1, 1)));
  if (text.empty()) return xb::num(0);
  // A comparison text and one holding "any()" are each answered by their own field finder, not by
  // text matching.
  if (isComparison(text)) return xb::num(first_differing_field(comparedTable(text), first));
  if (text.find("any()") != std::string::npos) return xb::num(db::find_field(text, "any()", first));
  bool wild = (a.isLogical(2) ? a.logAt(2) : e.wildcards) && text::has_wild(text);
  for (int f = first; f <= w->fieldCount(); ++f) {
    char type = w->fields()[static_cast<size_t>(f - 1)].type;
    // Only fields of these listed type codes are matched. The loop answers the first one, from the
    // given field onward, whose value contains the text, or 0 when none does.
    bool textual = type == 'C' || type == 'M' || type == 'V' || type == 0x1A || type == 0x1C;
    if (textual && text::alike(text, w->getValue(f).str(), wild).start > 0) return xb::num(f);
  }
  return xb::num(0);
}

}  // namespace

void register_search_continue_functions() {
  static const xb::FuncDef defs[] = {
      {"LXCONTINUE", fnLxContinue},
      {"LXSEARCHINREC", fnLxSearchInRec},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::dbwin
