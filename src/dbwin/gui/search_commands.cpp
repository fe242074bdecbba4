/*
 * Runs the Search menu of a database frame through script calls (LXCONTINUE, LXSEARCHINREC,
 * LXPREVIOUS, REFORM, GETLASTFNO) on the frame's table, then moves the record view to the record
 * and field found. search_run starts a search and passes it to search_continue with firstField
 * set. search_continue tries the open field editor's text first, then the current record's later
 * fields, and only then asks the script for another record. The settings are shared through
 * search_state(), which the dialog fills and search_continue refreshes from the window's history.
 * The search entry points keep the frame referenced and check destroyed() after their script
 * calls, since the frame can go away while those run.
 */
#include "dbwin/gui/search_commands.h"

#include <algorithm>

#include "dbwin/find_state.h"
#include "dbwin/gui/database_views.h"
#include "dbwin/gui/find_dialog.h"
#include "dbwin/gui/record_window.h"
#include "dbwin/script_calls.h"
#include "shell/gui/form_window.h"
#include "shell/gui/frame_table.h"
#include "shell/gui/frame_utilities.h"
#include "shell/gui/results_console.h"
#include "shell/gui/view_links.h"
#include "shell/dialog_model.h"
#include "shell/macro_eval.h"
#include "text/lxm_codec.h"
#include "ui/event_loop.h"
#include "ui/message_box.h"

namespace lexmere::dbwin::gui {

using namespace lexmere::gui;

namespace {

// The same id that Continue is bound to below; a text frame's view gets it when the Find button is
// pressed.
constexpr int kContinue = 2287;

// The line a text item shows, as UTF-8: in text mode its text as it
// stands (codes are typed as text there); otherwise its marked-up text
// without style codes, an escaped backslash as one.
std::string shownLine(std::string_view markup) {
  if (formsTextMode()) return text::lxm_to_utf8(markup);
  // A backslash followed by one of these letters is a style code, and both characters are dropped;
  // "\Bbold" becomes "bold".
  static constexpr std::string_view kStyleLetters = "BbCcHhIiKkLlUuZz";
  std::string plain;
  for (size_t i = 0; i < markup.size(); ++i) {
    // This is checked before the style letters, so "\\B" keeps one backslash and then a literal B:
    // the pair is consumed and the next pass appends 'B'.
    if (markup[i] == '\\' && i + 1 < markup.size() && markup[i + 1] == '\\') {
      plain += '\\';
      ++i;
    } else if (markup[i] == '\\' && i + 1 < markup.size() && kStyleLetters.find(markup[i + 1]) != std::string_view::npos) {
      ++i;
    } else {
      plain += markup[i];
    }
  }
  return text::lxm_to_utf8(plain);
}

// Script results that are not numbers give `otherwise`, so callers keep their current record or
// mode.
long numberOf(const xb::Item& v, long otherwise) { return v.isNumeric() ? long(v.asInt()) : otherwise; }

std::string fieldName(DbTable& t, int field) {
  // Field numbers are 1-based; 0 or anything past field_count gives an empty name.
  return field >= 1 && field <= t.field_count() ? t.fields[size_t(field - 1)].name : std::string();
}

// The view shows the record (the table's current one from now on).
void showRecord(LxFrame& frame, DbTable& t, long record) {
  // A record of 0 or less leaves the table where it is and only refreshes the frame and view.
  if (record > 0) {
    t.go_to(record);
    t.current_record = record;
  }
  ui::send(&frame, ui::kMsgAppRefresh, 0, 0);
  ui::send(frame.view, ui::kMsgAppTableChanged, 0, 0);
}

RecordWindow* recordViewOf(LxFrame& frame) {
  auto v = frame.view.lock();
  // Only a view whose class is kRecordClass is cast; any other view, or none, gives null.
  return v && v->className() == kRecordClass ? static_cast<RecordWindow*>(v.get()) : nullptr;
}

// search_text_view: the record view's field editor (opened first when none
// is) searched for the text from one place after the selection's start.
bool searchTextView(LxFrame& frame, int direction, bool fromStart) {
  RecordWindow* r = recordViewOf(frame);
  if (!r) return false;
  // A view without an editor is sent command 2406 to open one; if it still has none, the search
  // fails.
  if (!r->editor()) ui::send(frame.view, ui::kMsgCommand, ui::commandParam(2406, 0), 0);
  if (!r->editor()) return false;
  lexmere::textgui::RichEdit* c = &r->editor()->control();
  const SearchState& s = search_state();
  auto [start, end] = c->selection();
  // Starting one past a non-empty selection's start keeps a repeat from finding the same match:
  // selection 5..9 searches from 6, a bare caret at 5 from 5, and fromStart from 0.
  long from = fromStart ? 0 : (start != end ? start + 1 : start);
  // Wildcards on when set, case-sensitive when insensitive is 0, backwards when direction is
  // non-zero.
  return c->search(s.text, s.wildcards != 0, s.insensitive == 0, direction != 0, from, -1);
}

// Goes to the fields of the current record that hold the search, from
// `first` on: a visible one becomes current; a hidden one is offered to be
// shown. True when the view went to a field.
bool gotoMatchingField(LxFrame& frame, DbTable& t, int first) {
  const SearchState& s = search_state();
  long window = frameWindowNumber(frame);
  // Each declined hidden match moves the start past it (a match in hidden field 3 resumes at 4);
  // the loop also ends once the start passes the last field.
  for (int from = first; from <= t.field_count();) {
    int f = int(numberOf(call("LXSEARCHINREC", {xb::Item::integer(window), xb::Item::integer(from),
                                                 xb::Item::logical(s.wildcards != 0)}),
                         0));
    // A result outside 1..field_count, a non-number included, means no further match in this
    // record.
    if (f < 1 || f > t.field_count()) return false;
    if (db_table_field_listed(t, f)) {
      db_view_goto_field(frame, f);
      // In text mode the new field's editor is then searched from its start.
      if (s.mode == SEARCH_TEXT) searchTextView(frame, 0, true);
      return true;
    }
    // With ignore_hidden set, hidden matches are skipped without asking.
    if (!s.ignore_hidden) {
      char question[400];
      std::snprintf(question, sizeof question,
                    "The search succeeded, but the field %s containing the match is hidden.\n"
                    "Would you like to show it now?",
                    fieldName(t, f).c_str());
      if (ui::messageBox(question, "Search", xb::Buttons::YesNo, xb::Icon::Question) == xb::ID_YES) {
        db_view_insert_field(frame, f, true);
        db_view_goto_field(frame, f);
        return true;
      }
    }
    from = f + 1;
  }
  return false;
}

void closeFindDialog(LxFrame& frame) {
  // Destroys the dialog if it still exists and drops the reference either way.
  if (auto d = frame.findDialog.lock()) d->destroy();
  frame.findDialog.reset();
}

}  // namespace

void find_dialog_open(LxFrame& frame, int mode) {
  search_state().mode = mode;
  find_dialog_create(frame, mode, frame.isText());
}

void search_run(LxFrame& frame) {
  // Holds the frame while the dialog closes and the script runs; destroyed() is checked after
  // both.
  auto keep = frame.ref().lock();
  closeFindDialog(frame);
  // Repaints wait no longer: a locate lets them run between records.
  ui::dispatchPending();
  DbTable* t = tableOf(frame);
  if (!t || frame.destroyed()) return;
  SearchState& s = search_state();
  t->select_area();
  call("DBSEND");
  t->refresh_counts();
  long window = frameWindowNumber(frame);
  // The fifth argument is the direction, false here, in the place where search_continue passes
  // direction != 0.
  xb::Item r = call("LXCONTINUE", {xb::Item::integer(window), xb::Item::string(s.text), xb::Item::integer(s.mode),
                                   xb::Item::logical(s.insensitive != 0), xb::Item::logical(false),
                                   xb::Item::logical(s.wildcards != 0),
                                   xb::Item::string(fieldName(*t, db_view_current_field(frame)))});
  if (frame.destroyed()) return;
  // A non-numeric result keeps the current record.
  showRecord(frame, *t, numberOf(r, t->current_record));
  // Seek stops at the record; other modes look through its fields from field 1 and stop there.
  if (s.mode != SEARCH_SEEK) search_continue(frame, 0, true);
}

void search_continue(LxFrame& frame, int direction, bool firstField) {
  auto keep = frame.ref().lock();
  DbTable* t = tableOf(frame);
  if (!t) return;
  SearchState& s = search_state();
  t->select_area();
  // The table is put back on the view's record before any search.
  t->go_to(t->current_record);
  // Continue in text mode first tries the open editor's text; after a fresh search this is
  // skipped.
  if (!firstField && s.mode == SEARCH_TEXT && searchTextView(frame, direction, false)) return;
  // Only forward Continue scans the same record's later fields; after a fresh search a miss there
  // ends it, since search_run has already moved to the record.
  if (direction == 0) {
    int first = firstField ? 1 : db_view_current_field(frame) + 1;
    if (gotoMatchingField(frame, *t, first)) return;
    if (firstField) return;
  }
  // The window's search goes on: its mode and text from the history.
  long window = frameWindowNumber(frame);
  xb::Item w = xb::Item::integer(window);
  // Two history queries: (w, w) gives the mode and (w, true) the text; the text slot of the search
  // call below is left empty.
  s.mode = int(numberOf(call("LXCONTINUE", {w, w}), s.mode));
  s.text = text_of(call("LXCONTINUE", {w, xb::Item::logical(true)}));
  long before = t->current_record;
  xb::Item r = call("LXCONTINUE", {w, xb::Item(), xb::Item::integer(s.mode), xb::Item::logical(s.insensitive != 0),
                                   xb::Item::logical(direction != 0), xb::Item::logical(s.wildcards != 0),
                                   xb::Item::string(fieldName(*t, db_view_current_field(frame)))});
  if (frame.destroyed()) return;
  // `before` lets a search that did not move be told apart.
  long record = numberOf(r, before);
  showRecord(frame, *t, record);
  if (s.mode == SEARCH_COMPARE) {
    // Clamped into 1..field_count: 0 becomes 1, a number past the last field becomes the last;
    // with no fields the max gives 1.
    long f = std::min<long>(numberOf(call("GETLASTFNO"), 1), t->field_count());
    db_view_goto_field(frame, int(std::max(1L, f)));
    return;
  }
  // A locate condition without "any()" lands on the current field, at least 1, instead of scanning
  // the fields.
  if (s.mode == SEARCH_LOCATE && s.text.find("any()") == std::string::npos) {
    db_view_goto_field(frame, std::max(1, db_view_current_field(frame)));
    return;
  }
  // Backwards, or when the record did not change, no field scan follows; otherwise fields are
  // scanned from 1.
  if (direction != 0 || record == before) return;
  gotoMatchingField(frame, *t, 1);
}

void search_similar(LxFrame& frame, int kind) {
  auto keep = frame.ref().lock();
  DbTable* t = tableOf(frame);
  if (!t) return;
  t->select_area();
  std::string condition = text_of(call("LXPREVIOUS", {xb::Item::integer(kind)}));
  t->select_area();
  SearchState& s = search_state();
  // Only kind 3 compares databases; kinds 0 to 2 run as a locate with the condition LXPREVIOUS
  // gave.
  s.mode = kind == 3 ? SEARCH_COMPARE : SEARCH_LOCATE;
  call("DBSEND");
  s.text = condition;
  s.last_text = condition;
  xb::Item r = call("LXCONTINUE", {xb::Item::integer(frameWindowNumber(frame)), xb::Item::string(condition),
                                   xb::Item::integer(s.mode), xb::Item::logical(s.insensitive != 0),
                                   xb::Item::logical(false), xb::Item::logical(s.wildcards != 0), xb::Item::string("")});
  if (frame.destroyed()) return;
  showRecord(frame, *t, numberOf(r, t->current_record));
  int field = 1;
  // Compare lands on the field GETLASTFNO reports, clamped to 1..max(1, field_count); the other
  // kinds land on field 1.
  if (kind == 3) field = int(std::clamp<long>(numberOf(call("GETLASTFNO"), 1), 1, std::max(1, t->field_count())));
  db_view_goto_field(frame, field);
}

void search_replace_all(LxFrame& frame) {
  auto keep = frame.ref().lock();
  closeFindDialog(frame);
  DbTable* t = tableOf(frame);
  if (!t) return;
  const SearchState& s = search_state();
  // An empty search text does nothing, though the dialog has already closed.
  if (s.text.empty()) return;
  t->select_area();
  call("REFORM", {xb::Item::string(t->file_name), replacement_pairs(s.text, s.replacement), xb::Item::string(""),
                  xb::Item::integer(0)});
  if (frame.destroyed()) return;
  // Raised once after REFORM returns, and only if the frame still exists.
  ++t->change_count;
  t->select_area();
  showRecord(frame, *t, t->current_record);
}

void macro_eval_prompt(const std::string& line) {
  // The wait cursor shows only while evaluating; an empty answer opens no box.
  waitCursor(true);
  std::string answer = shell::macro_eval(line);
  waitCursor(false);
  if (!answer.empty()) richTextBox(answer, line);
}

void installSearchCommands() {
  // Wraps a function taking the frame and a fixed argument as a command handler that ignores the
  // command's two numbers and returns 0.
  auto handler = [](void (*run)(LxFrame&, int), int arg) {
    return [run, arg](LxFrame& f, int, int) -> ui::Result {
      run(f, arg);
      return 0;
    };
  };
  setCommandHandler(2284, handler(find_dialog_open, SEARCH_TEXT));
  setCommandHandler(2285, handler(find_dialog_open, SEARCH_LOCATE));
  setCommandHandler(2286, handler(find_dialog_open, SEARCH_SEEK));
  auto cont = [](LxFrame& f, int direction) {
    if (tableOf(f)) search_continue(f, direction);
  };
  setCommandHandler(2287, handler(cont, 0));
  setCommandHandler(2288, handler(cont, 1));
  // Ids 2292 to 2295 map to kinds 0 to 3 in order.
  for (int kind = 0; kind < 4; ++kind) setCommandHandler(2292 + kind, handler(search_similar, kind));
  setCommandHandler(2349, [](LxFrame&, int, int) -> ui::Result {
    // One window: F10 while it is open brings it forward.
    static int64_t open = 0;
    if (shell::Dialog* shown = shell::Dialog::fromHandle(open); shown && shown->window) {
      gtk_window_present(GTK_WINDOW(shown->window));
      if (shown->view()) shown->view()->focus(0, true);
      return 0;
    }
    // Only the first value's text is used; an empty line evaluates nothing.
    auto d = shell::dialog_new("Evaluate macro expression", "question.htm",
                               [](shell::Dialog&, const std::vector<shell::ValueCell>& v) {
                                 // The line is evaluated as typed, as a literal
                                 // of a script would be.
                                 if (!v.empty() && !v[0].text.empty()) macro_eval_prompt(shownLine(v[0].text));
                               });
    shell::dialog_add_item(*d, shell::dialog_item_new(shell::DI_TEXT, "Macro &expression:", {}));
    open = d->handle();
    shell::dialog_run_modeless(std::move(d));
    return 0;
  });
  // Button 1 is Find; the two replace ids replace; any other id closes the dialog. Text frames get
  // these as commands to their view, database frames run them here.
  viewOpeners().findDialogCommand = [](LxFrame& frame, int id) {
    switch (id) {
      case 1:
        frames::setCurrent(&frame);
        if (frame.isText())
          ui::send(frame.view, ui::kMsgCommand, ui::commandParam(kContinue, 0), 0);
        else
          search_run(frame);
        break;
      case kFindReplace:
      case kFindReplaceAll:
        if (frame.isText())
          ui::send(frame.view, ui::kMsgCommand, ui::commandParam(unsigned(id), kFindNotifyCode), 0);
        else
          search_replace_all(frame);
        break;
      default: closeFindDialog(frame); break;
    }
  };
}

}  // namespace lexmere::dbwin::gui
