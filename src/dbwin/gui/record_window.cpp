/*
 * Shows one record of a table as rows, one per shown field, with the field titles in a label
 * column on the left and each value drawn by its field's renderer into a cached cairo image that
 * the draw handler copies to the screen. At most one FieldEditor is open, laid over the current
 * row in the overlay. closeEditor commits its text to the table, and a refused commit keeps the
 * editor open and stops whatever asked for the close (row moves, scrolling, record moves). Row
 * heights are cached, with 0 meaning "measure again": layout() measures only the rows in view, and
 * zoom, resize and refresh reset them. Keys go through kRecordKeys to command(), and handleMessage
 * routes commands and the application's messages to the same steps.
 */
#include "dbwin/gui/record_window.h"

#include <algorithm>

#include "dbwin/record_layout.h"
#include "dbwin/gui/field_editing.h"
#include "dbwin/gui/typed_char.h"
#include "shell/gui/frame_commands.h"
#include "shell/gui/frame_utilities.h"
#include "shell/gui/hotkeys.h"
#include "shell/gui/menu_table.h"
#include "shell/gui/script_calls.h"
#include "shell/gui/shell_services.h"
#include "dbwin/gui/browse_window.h"
#include "ui/colors.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/message_box.h"

namespace lexmere::dbwin::gui {

using namespace lexmere::gui;

namespace {
constexpr unsigned NONE = ui::kModNone, CTRL = ui::kModCtrl;
// The open editor's height is capped at this many lines; layout counts up to one line more, so
// that an 11-line text gets the editor's own scroll bar.
constexpr int kMaxLines = 10;

// The record view's key table.
constexpr HotkeyEntry kRecordKeys[] = {
    {CTRL, ui::VK_HOME, 2399}, {CTRL, ui::VK_END, 2400},  {NONE, ui::VK_UP, 2401},     {NONE, ui::VK_DOWN, 2402},
    {CTRL, ui::VK_UP, 2403},   {CTRL, ui::VK_DOWN, 2404}, {NONE, ui::VK_RETURN, 2406}, {NONE, ui::VK_PRIOR, 2409},
    {CTRL, ui::VK_PRIOR, 2411}, {NONE, ui::VK_NEXT, 2410}, {CTRL, ui::VK_NEXT, 2412},  {NONE, ui::vkF(1), 2416},
};
}  // namespace

// inFrame_ records whether a frame was given, and frame_ holds it only weakly. The grid holds the
// overlay (the drawing area, with the editor added later as an overlay child) and the vertical
// scroll bar, whose value is the index of the top row.
RecordWindow::RecordWindow(LxFrame* frame, DbTable& table)
    : ui::Window(kRecordClass), inFrame_(frame != nullptr), table_(table) {
  if (frame) frame_ = frame->ref();
  box_ = gtk_grid_new();
  attach(box_);
  overlay_ = gtk_overlay_new();
  area_ = gtk_drawing_area_new();
  gtk_widget_set_hexpand(overlay_, TRUE);
  gtk_widget_set_vexpand(overlay_, TRUE);
  gtk_widget_set_can_focus(area_, TRUE);
  gtk_widget_set_has_tooltip(area_, TRUE);
  gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK | GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK);
  gtk_container_add(GTK_CONTAINER(overlay_), area_);
  vbar_ = gtk_scrollbar_new(GTK_ORIENTATION_VERTICAL, nullptr);
  gtk_grid_attach(GTK_GRID(box_), overlay_, 0, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(box_), vbar_, 1, 0, 1, 1);
  g_signal_connect(area_, "draw", G_CALLBACK(onDraw), this);
  g_signal_connect(area_, "size-allocate", G_CALLBACK(onSize), this);
  g_signal_connect(area_, "button-press-event", G_CALLBACK(onButton), this);
  g_signal_connect(area_, "scroll-event", G_CALLBACK(onScroll), this);
  // A typed character opens the editor only when configuration flag 30 is set; the callback
  // returns true only when an editor is open afterwards.
  connectTypedKeys(area_, this, [this] {
    if (!cfgFlag(30)) return false;
    openEditor();
    return editor_ != nullptr;
  });
  g_signal_connect(area_, "query-tooltip", G_CALLBACK(onTooltip), this);
  g_signal_connect(area_, "popup-menu", G_CALLBACK(onPopupMenu), this);
  g_signal_connect(vbar_, "value-changed", G_CALLBACK(onVScroll), this);

  textMode_ = frame && frame->textMode;
  zoom_ = zoomLevel();
  PangoContext* ctx = gtk_widget_get_pango_context(area_);
  PangoFontMetrics* m = pango_context_get_metrics(ctx, pango_context_get_font_description(ctx), nullptr);
  // The label width is derived from twice the font's approximate character width in pixels, never
  // less than 2.
  labelWidth_ = recview_label_width(2 * std::max(1, pango_font_metrics_get_approximate_char_width(m) / PANGO_SCALE));
  pango_font_metrics_unref(m);
  measureLine();
  buildRows();
  if (frame) {
    frame->menu().enableTop(MENU_FORMAT, true);
    for (int id : {2273, 2274, 2275, 2280}) frameEnableCommand(*frame, id, false);
  }
}

// The Enter command is posted rather than run, so the editor opens from the message loop after
// construction; with no rows nothing is posted.
void RecordWindow::postEnter() {
  if (!rows_.empty()) ui::post(ref(), ui::kMsgCommand, ui::commandParam(2406, 0), 0);
}

RecordWindow::~RecordWindow() {
  if (image_) cairo_surface_destroy(image_);
}

// On destruction the editor is dropped without a commit.
void RecordWindow::onDestroy() { editor_.reset(); }

// Null when the view was made without a frame or the frame has gone.
LxFrame* RecordWindow::frame() const {
  auto f = frame_.lock();
  return f ? static_cast<LxFrame*>(f.get()) : nullptr;
}

// Field numbers are 1-based, so field n is fields[n-1]. A field with a field_renderer entry in the
// table's .inf is drawn as a file reference unless the view is in text mode.
CellRenderer RecordWindow::pickRenderer(int field) {
  if (textMode_) return cell_renderer_for_field(table_, field, true);
  const std::string& name = table_.fields[size_t(field - 1)].name;
  if (!table_.inf_read("field_renderer[" + name + "]").empty()) return file_reference_renderer(table_);
  return cell_renderer_for_field(table_, field, false);
}

// Measures on a throwaway 1x1 surface; the result is at least 1, since the page size in command()
// divides by it.
void RecordWindow::measureLine() {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* cr = cairo_create(s);
  MarkupDevice dev{cr};
  lineHeight_ = std::max(1, recview_line_height(dev, zoom_, textMode_));
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

// Rebuilds the rows from field_list, skipping numbers outside 1..field_count. Each row's tooltip
// label is the field name plus its type letter, with the Unicode types shown as C and M, e.g.
// "NAME (C)".
void RecordWindow::buildRows() {
  // An edit the table refused stays open, in its field's new row (in the
  // first row when its field is no longer shown: it is stored in its own
  // field all the same).
  const bool kept = !closeForRefresh();
  rows_.clear();
  for (int field : table_.field_list) {
    if (field < 1 || field > table_.field_count()) continue;
    Row r;
    r.field = field;
    r.title = table_.field_alias_part(field, true, true);
    const DbField& f = table_.fields[size_t(field - 1)];
    if (r.title.empty()) r.title = f.name;
    char type = f.type == kUnicodeCharType ? 'C' : f.type == kUnicodeMemoType ? 'M' : f.type;
    r.label = f.name + " (" + type + ")";
    r.renderer = pickRenderer(field);
    rows_.push_back(std::move(r));
  }
  top_ = current_ = 0;
  // When the kept editor's field is not among the new rows, current_ and top_ stay 0.
  if (kept) {
    const int field = editor_->field();
    auto row = std::find_if(rows_.begin(), rows_.end(), [field](const Row& r) { return r.field == field; });
    if (row != rows_.end()) current_ = top_ = int(row - rows_.begin());
  }
  // settingScroll_ tells onVScroll this change is not the user's, so it does not close the editor.
  // The range runs over row indices, with upper bound max(1, rows) and a page of 1.
  settingScroll_ = true;
  GtkAdjustment* a = gtk_range_get_adjustment(GTK_RANGE(vbar_));
  gtk_adjustment_configure(a, top_, 0, std::max<double>(1, double(rows_.size())), 1, 1, 1);
  settingScroll_ = false;
  layout();
}

// Returns 0 when the current index is past the rows, e.g. when there are none.
int RecordWindow::currentField() const {
  return size_t(current_) < rows_.size() ? rows_[size_t(current_)].field : 0;
}

// Sums the cached heights from top_ up to the row. A row above top_ gets 0, and unmeasured rows
// add nothing.
int RecordWindow::rowTop(int index) const {
  int y = 0;
  for (int i = top_; i < index && i < int(rows_.size()); ++i) y += rows_[size_t(i)].height;
  return y;
}

// E.g. with visible heights 20 and 30, y = 25 falls in the second row. Below the last row it
// returns -1.
int RecordWindow::rowAt(int y) const {
  int top = 0;
  for (int i = top_; i < int(rows_.size()); ++i) {
    top += rows_[size_t(i)].height;
    if (y < top) return i;
  }
  return -1;
}

// Walks from top_ until the area's height is filled, so rows out of view keep height 0 until
// scrolled to. editorPlaced_ ends up true only when the current row lies in that walk, and
// scrollTo relies on this.
void RecordWindow::layout() {
  int y = 0;
  DbTable& t = table_;
  bool saved = false;
  editorPlaced_ = false;
  for (int i = top_; i < int(rows_.size()) && y < std::max(height_, 1); ++i) {
    Row& r = rows_[size_t(i)];
    if (i == current_ && editor_) {
      editorPlaced_ = true;
      editor_->showScrollBar(editor_->shownLineCount(kMaxLines + 1) > kMaxLines);
      GtkWidget* w = editor_->widget();
      gtk_widget_set_margin_start(w, labelWidth_);
      gtk_widget_set_margin_top(w, y);
      const int editorWidth = std::max(20, width_ - labelWidth_);
      gtk_widget_set_size_request(w, editorWidth, editorHeight_);
      // The editor is laid out at its natural height for its width (its
      // frame and scroll bar may ask for more than its lines): the row is
      // as high. The natural height holds the margin that places the
      // editor at its row, which is not part of the row.
      int minimum = 0, natural = 0;
      gtk_widget_get_preferred_height_for_width(w, labelWidth_ + editorWidth, &minimum, &natural);
      // E.g. editorHeight_ 60, a natural height of 90 and a margin y of 20 give max(60, 70) + 1 =
      // 71. The extra pixel is the separator line paintImage draws at the bottom of each row.
      r.height = std::max(editorHeight_, natural - y) + 1;
    } else if (r.height == 0) {
      // The work area is saved once for the whole walk and restored after it, not once per row.
      if (!saved) {
        t.save_area();
        saved = true;
      }
      t.select_area();
      t.go_to(t.current_record);
      MarkupDevice dev{nullptr};
      // Measures the value's wrapped height for the value column's width in a 10000-pixel-tall
      // box, without drawing; a row without a renderer gets one line.
      int measured = r.renderer ? r.renderer(t.field_get_short(r.field), dev,
                                             MarkupRect{0, 0, std::max(1, width_ - labelWidth_), 10000},
                                             MARKUP_MEASURE | MARKUP_WRAP, zoom_)
                                : lineHeight_;
      r.height = recview_row_height(measured, lineHeight_);
    }
    y += r.height;
  }
  if (saved) t.restore_area();
  invalidate();
}

// Only marks the image stale; onDraw repaints it at the next draw.
void RecordWindow::invalidate() {
  dirty_ = true;
  if (area_ && !destroyed()) gtk_widget_queue_draw(area_);
}

// Repaints the whole cached image: the background, the label column, then each visible row's
// title, its value (unless the editor covers it, with the current row highlighted) and a one-pixel
// separator. Rows not yet measured are drawn one line plus one pixel high.
void RecordWindow::paintImage() {
  if (!image_) return;
  cairo_t* cr = cairo_create(image_);
  set_source_colorref(cr, ui::guiColor(2));
  cairo_paint(cr);
  set_source_colorref(cr, ui::guiColor(13));
  cairo_rectangle(cr, 0, 0, labelWidth_, height_);
  cairo_fill(cr);
  DbTable& t = table_;
  t.save_area();
  MarkupDevice dev{cr};
  int y = 0;
  for (int i = top_; i < int(rows_.size()) && y < height_; ++i) {
    Row& r = rows_[size_t(i)];
    int h = r.height > 0 ? r.height : lineHeight_ + 1;
    dev.text_color = ui::guiColor(12);
    dev.background = ui::guiColor(13);
    markup_draw_text(dev, r.title, MarkupRect{4, y + 1, labelWidth_ - 8, h - 2},
                     MARKUP_PLAIN | MARKUP_UTF8 | MARKUP_NO_BACKGROUND, 10);
    if (!(i == current_ && editor_)) {
      MarkupRect value{labelWidth_ + 2, y, std::max(0, width_ - labelWidth_ - 4), h - 1};
      if (i == current_) {
        set_source_colorref(cr, ui::guiColor(7));
        cairo_rectangle(cr, labelWidth_, y, width_ - labelWidth_, h - 1);
        cairo_fill(cr);
      }
      dev.text_color = ui::guiColor(1);
      dev.background = ui::guiColor(i == current_ ? 7 : 2);
      t.select_area();
      if (t.record_count > 0 || t.field_count() > 0) {
        t.go_to(t.current_record);
        if (r.renderer) r.renderer(t.field_get_short(r.field), dev, value, MARKUP_NO_BACKGROUND | MARKUP_WRAP, zoom_);
      }
    }
    set_source_colorref(cr, ui::guiColor(11));
    cairo_rectangle(cr, 0, y + h - 1, width_, 1);
    cairo_fill(cr);
    y += h;
  }
  t.restore_area();
  cairo_destroy(cr);
  dirty_ = false;
}

// Returns false when the editor does not accept its text or the table refuses the commit, leaving
// the editor open. The window is held alive through the commit, and if it has been destroyed by
// the end, the widgets are left alone.
bool RecordWindow::closeEditor(bool commit) {
  if (!editor_) return true;
  if (commit && !editor_->accepts()) return false;
  auto keep = ref().lock();
  // A text the table refused (another process holds the record) stays in
  // the open editor, so that the user can try again.
  if (commit && !editor_->commit(table_)) return false;
  // editor_ is emptied before the editor is removed and destroyed, so any call made meanwhile sees
  // no open editor.
  std::unique_ptr<FieldEditor> gone = std::move(editor_);
  if (GtkWidget* w = gone->widget(); w && gtk_widget_get_parent(w)) gtk_container_remove(GTK_CONTAINER(overlay_), w);
  gone.reset();
  if (destroyed()) return true;
  if (LxFrame* f = frame()) frameEnableCommand(*f, ID_ENTER_FOOTNOTE, false);
  // The current row is measured again as a drawn value, since the editor's height no longer
  // applies.
  if (size_t(current_) < rows_.size()) rows_[size_t(current_)].height = 0;
  gtk_widget_grab_focus(area_);
  layout();
  return true;
}

void RecordWindow::openEditor() {
  if (editor_ || rows_.empty() || size_t(current_) >= rows_.size()) return;
  // The editor opens on its own row, in view: whatever opens it (a letter
  // typed, Enter, a refresh) after the rows were scrolled away from it.
  revealCurrentRow();
  Row& r = rows_[size_t(current_)];
  table_.select_area();
  // Inside a frame an empty table gets no editor; a view without a frame goes on.
  if (table_.record_count <= 0 && inFrame_) return;
  table_.go_to(table_.current_record);
  FieldEditorOptions o;
  o.text_mode = textMode_ || !table_.inf_read("field_renderer[" + table_.fields[size_t(r.field - 1)].name + "]").empty();
  o.background = ui::guiColor(7);
  auto editor = std::make_unique<FieldEditor>(o);
  // When field_edit_begin fails, no editor is kept and the row stays drawn.
  if (!field_edit_begin(table_, r.field, editor->control())) return;
  editor->control().setProp("recno", table_.current_record);
  editor_ = std::move(editor);
  if (LxFrame* f = frame()) {
    editor_->checkForFrame(frame_, true);
    f->menu().enableTop(MENU_FORMAT, true);
    frameEnableCommand(*f, 2297, true);
    frameEnableCommand(*f, ID_ENTER_FOOTNOTE, editor_->control().takesNewNotes());
  }
  editorHeight_ = editorHeightForLines();
  // Zeroing the counted width makes the editor's first allocation trigger a line recount.
  countedWidth_ = 0;
  GtkWidget* w = editor_->widget();
  gtk_widget_set_halign(w, GTK_ALIGN_START);
  gtk_widget_set_valign(w, GTK_ALIGN_START);
  editor_->setOwner(ref());
  editor_->control().onLink = [this](const textgui::re_link_notice& n) { return field_link_follow(table_, n); };
  editor_->setOnChange([this] { recountEditorLater(); });
  g_signal_connect(editor_->control().view(), "popup-menu", G_CALLBACK(onPopupMenu), this);
  g_signal_connect(editor_->control().view(), "size-allocate", G_CALLBACK(onEditorAllocated), this);
  // The editor is added and laid out (given its margins and size) before it is shown and focused,
  // so it first appears at its row.
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), w);
  layout();
  gtk_widget_show(w);
  editor_->focus();
}

// E.g. a text of 0 lines gets 1 line and one of 25 lines gets 10, times lineHeight_.
int RecordWindow::editorHeightForLines() {
  return std::clamp(editor_->shownLineCount(kMaxLines), 1, kMaxLines) * lineHeight_;
}

void RecordWindow::onEditorAllocated(GtkWidget*, GdkRectangle* a, gpointer self) {
  auto* v = static_cast<RecordWindow*>(self);
  // Only a change of width matters here, since the width decides how the text wraps.
  if (!v->editor_ || a->width == v->countedWidth_) return;
  v->countedWidth_ = a->width;
  // A new height lays the view out again, which must not happen inside
  // the allocation.
  v->recountEditorLater();
}

// Calls made while a recount is pending are merged into that one. The idle source holds a heap
// copy of the weak reference, freed by its destroy notify, so a view destroyed meanwhile is
// skipped.
void RecordWindow::recountEditorLater() {
  if (recountPending_) return;
  recountPending_ = true;
  // At idle priority, after GTK has laid the changed text out: its display
  // lines cannot be walked from inside the signal that tells of a change.
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer p) -> gboolean {
        auto view = static_cast<ui::WindowRef*>(p)->lock();
        if (!view || view->destroyed()) return G_SOURCE_REMOVE;
        auto* v = static_cast<RecordWindow*>(view.get());
        v->recountPending_ = false;
        v->editorChanged();
        return G_SOURCE_REMOVE;
      },
      new ui::WindowRef(ref()), [](gpointer p) { delete static_cast<ui::WindowRef*>(p); });
}

// Lays the view out again only when the editor's line count gives a new height.
void RecordWindow::editorChanged() {
  if (!editor_) return;
  int h = editorHeightForLines();
  if (h != editorHeight_) {
    editorHeight_ = h;
    layout();
  }
  // A new height, or the scroll bar that comes with it, wraps the text
  // anew: the caret is kept in view (once the editor has its new size).
  editor_->control().scrollToCaret();
}

void RecordWindow::scrollTo(int top) {
  const int was = top_;
  // E.g. with 5 rows, a request for row 7 gives top_ 4 and one for -2 gives 0.
  top_ = std::clamp(top, 0, std::max(0, int(rows_.size()) - 1));
  layout();
  // The editor sits on its own row: when that row scrolls out of view, its
  // text is stored and the editor closes, so that nothing typed goes into
  // a field the user does not see. A text the table refuses keeps the
  // view where it was.
  if (editor_ && !editorPlaced_ && !closeEditor(true)) {
    // The refused commit leaves the editor open on its row, so the old top is restored to keep
    // that row in view.
    top_ = was;
    layout();
  }
  settingScroll_ = true;
  gtk_range_set_value(GTK_RANGE(vbar_), top_);
  settingScroll_ = false;
}

// Clamps the index to the rows. Re-selecting the current row with an editor open does nothing, and
// a refused commit leaves the current row unchanged; otherwise the new row opens its editor and
// the frame's status shows its field.
void RecordWindow::setCurrentRow(int index) {
  if (rows_.empty()) return;
  index = std::clamp(index, 0, int(rows_.size()) - 1);
  if (index == current_ && editor_) return;
  if (!closeEditor(true)) return;
  current_ = index;
  openEditor();
  if (LxFrame* f = frame()) db_status_field(*f);
}

// The new top is worked out on top_ and then top_ is restored, so that scrollTo makes the move and
// closes an editor that leaves the view. Unmeasured rows count as one line in the loop.
void RecordWindow::revealCurrentRow() {
  const int was = top_;
  if (current_ < top_) {
    top_ = current_;
  } else {
    // Scroll until the row is wholly visible.
    while (current_ > top_ && rowTop(current_) + std::max(rows_[size_t(current_)].height, lineHeight_) > height_)
      ++top_;
  }
  const int top = top_;
  top_ = was;
  scrollTo(top);
}

// Returns false, changing nothing, when the field is not among the shown rows.
bool RecordWindow::gotoField(int field) {
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].field == field) {
      setCurrentRow(int(i));
      return true;
    }
  }
  return false;
}

// Stores the editor's text but leaves the editor open; a refused store is not reported.
void RecordWindow::storePending() {
  if (editor_) editor_->commit(table_);
}

// Returns false while an editor stays open, either because it is kept across refreshes or because
// its commit was refused; callers then skip their refresh.
bool RecordWindow::closeForRefresh() { return !(editor_ && editor_->keptByRefresh()) && closeEditor(true); }

void RecordWindow::reload() {
  closeForRefresh();
  for (Row& r : rows_) r.height = 0;
  layout();
  openEditor();
}

// 2409 and 2410 step one record back or forward, 2411 and 2412 go to the first or last record.
// Moving past the end inside a frame offers a blank record, through the frame's hook when there is
// one and otherwise by a message box.
void RecordWindow::moveRecord(int id) {
  if (!closeEditor(true)) return;
  DbTable& t = table_;
  t.select_area();
  t.go_to(t.current_record);
  switch (id) {
    case 2409: t.skip(-1); break;
    case 2410: t.skip(1); break;
    case 2411: t.go_top(); break;
    case 2412: t.go_bottom(); break;
  }
  if (t.eof() && inFrame_) {
    if (LxFrame* f = frame(); f && viewHooks().record_append_confirm) {
      viewHooks().record_append_confirm(*f, t);
    } else if (ui::messageBox("Press OK to append a blank record, otherwise - Cancel (Esc)", "Append blank",
                              xb::Buttons::OkCancel, xb::Icon::Question) == xb::ID_OK) {
      t.append_record();
    }
    t.refresh_counts();
    t.select_area();
    t.go_bottom();
  }
  long now = t.rec_no();
  // Only a real change to a record number within 1..max(record_count, 1) resets the rows and
  // scrolls to the top; otherwise the rows and scroll position stay as they were.
  if (now != t.current_record && now > 0 && now <= std::max(t.record_count, 1L)) {
    t.current_record = now;
    current_ = 0;
    top_ = 0;
    for (Row& r : rows_) r.height = 0;
    scrollTo(0);
  }
  openEditor();
  if (LxFrame* f = frame()) {
    db_status_field(*f);
    frameShowPosition(*f, "", 0);
  }
}

// 2399 and 2400 go to the first or last row, 2401 and 2402 one row up or down, 2403 and 2404 a
// page up or down, and 2406 opens the editor.
void RecordWindow::command(int id) {
  int n = int(rows_.size());
  switch (id) {
    case 2399: setCurrentRow(0); break;
    case 2400: setCurrentRow(n - 1); break;
    case 2401: if (current_ > 0) setCurrentRow(current_ - 1); break;
    case 2402: if (current_ + 1 < n) setCurrentRow(current_ + 1); break;
    case 2403: case 2404: {
      if (!closeEditor(true)) return;
      // A page is the number of one-line rows that fit, e.g. height 300 with lineHeight_ 19 gives
      // 300/20 = 15 rows. The current row moves with the new top.
      int rowsPerPage = std::max(1, height_ / std::max(1, lineHeight_ + 1));
      top_ = std::clamp(top_ + (id == 2403 ? -rowsPerPage : rowsPerPage), 0, std::max(0, n - 1));
      current_ = top_;
      scrollTo(top_);
      openEditor();
      break;
    }
    case 2406: openEditor(); break;
    case 2409: case 2410: case 2411: case 2412: moveRecord(id); break;
    case 2416: ui::showHelp("edit.htm", cfgText(SLOT_HELPPATH), ""); break;
    default: break;
  }
}

ui::Result RecordWindow::keyDown(int key, unsigned mask) {
  // Tab is the editor's own key, and the editor types no tab: it must not
  // reach the frame, whose Tab would switch windows in mid-edit and send
  // what is typed next to another table.
  if (editor_ && key == ui::VK_TAB && !(mask & (ui::kModCtrl | ui::kModAlt))) return 1;
  // Ctrl+N, as the Format menu shows it.
  if (editor_ && key == 'N' && mask == ui::kModCtrl) {
    editor_->control().enterNote();
    return 1;
  }
  int id = hotkeyLookup(kRecordKeys, mask, key);
  // Keys the table does not map are left to others.
  if (!id) return ui::kNotHandled;
  // Enter inside the editor is a line break; Up and Down move the caret
  // there, and move between rows from the first and the last line.
  if (editor_ && id == 2406) return ui::kNotHandled;
  // Ctrl+Home and Ctrl+End go to the first and the last row; within the
  // row they would go to, they take the caret to the start and the end of
  // the editor's text, as in any text.
  if (editor_ && (id == 2399 || id == 2400) && current_ == (id == 2399 ? 0 : int(rows_.size()) - 1)) {
    textgui::RichEdit& c = editor_->control();
    c.setCaretInView(id == 2399 ? 0 : c.length());
    return 1;
  }
  // The window is held alive while the command may close the editor and reopen it.
  auto keep = ref().lock();
  command(id);
  return 1;
}

ui::Result RecordWindow::handleMessage(unsigned msg, ui::WParam w, ui::LParam l) {
  auto keep = ref().lock();
  switch (msg) {
    case kMsgKeyDown: return keyDown(int(w), unsigned(l));
    case ui::kMsgCommand: {
      int id = int(ui::commandId(w));
      // ID_VALIDATE answers 1 when the open editor does not accept its text, and 0 otherwise.
      if (id == ID_VALIDATE) return editor_ && !editor_->accepts(false) ? 1 : 0;
      if (id == ID_ENTER_FOOTNOTE) {
        if (editor_) editor_->control().enterNote();
        return 0;
      }
      // Every other command except 2414, help (2416) and 1 first stores the editor's text; a
      // refused text answers 1 and the command is dropped.
      if (id != 2414 && id != 2416 && id != 1 && editor_) {
        if (!editor_->accepts()) return 1;
        if (!editor_->commit(table_)) return 1;
      }
      if ((id >= 2399 && id <= 2406) || (id >= 2409 && id <= 2412) || id == 2416) {
        command(id);
        return 0;
      }
      return ui::kNotHandled;
    }
    case ui::kMsgChar:
    case ui::kMsgApp:
      // Needs configuration flag 30; control characters below 32 are dropped.
      if (!cfgFlag(30) || w < 32) return 0;
      // Typing goes to the current row's field, brought into view first.
      setCurrentRow(current_);
      if (editor_) editor_->typeChar(gunichar(w));
      return 0;
    case ui::appMessage(1):
      // w is a field number and l a record number. A different, valid record is taken only after
      // the editor closes, and its rows are measured again since the values change; a zero w only
      // gives the drawing area the focus.
      if (w) {
        if (l > 0 && l <= table_.record_count && l != table_.current_record) {
          if (!closeForRefresh()) return 0;
          table_.current_record = long(l);
          for (Row& r : rows_) r.height = 0;
        }
        gotoField(int(w));
      } else {
        gtk_widget_grab_focus(area_);
      }
      return 0;
    case ui::kMsgAppZoom:
      // The new zoom changes the line height and every row's height, so all of them are measured
      // again.
      zoom_ = int(w);
      measureLine();
      for (Row& r : rows_) r.height = 0;
      if (editor_) {
        editor_->control().setZoom(zoom_);  // the open editor follows the view
        editorHeight_ = editorHeightForLines();
      }
      layout();
      return 0;
    case ui::kMsgAppTableChanged:
      if (LxFrame* f = frame()) db_view_set_title(*f);
      if (!closeForRefresh()) return 0;
      // When another row is current, moving to the first row reopens the editor there; otherwise
      // reload reopens it on the first row.
      if (!rows_.empty() && currentField() != rows_[0].field) {
        setCurrentRow(0);
      } else {
        reload();
      }
      return 0;
    case ui::kMsgAppRefresh:
      if (!closeForRefresh()) return 0;
      // A frame that has switched text mode needs new renderers and a new line height for every
      // row.
      if (LxFrame* f = frame(); f && f->textMode != textMode_) {
        textMode_ = f->textMode;
        measureLine();
        for (Row& r : rows_) r.renderer = pickRenderer(r.field);
      }
      for (Row& r : rows_) r.height = 0;
      current_ = 0;
      top_ = 0;
      scrollTo(0);
      openEditor();
      return 0;
    case ui::kMsgSysColorChange: invalidate(); return 0;
    // A positive l scrolls one row up and anything else one row down.
    case ui::kMsgMouseWheel: scrollTo(top_ + (l > 0 ? -1 : 1)); return 0;
    default: return ui::kNotHandled;
  }
}

// ------------------------------------------------------------ events --

gboolean RecordWindow::onDraw(GtkWidget*, cairo_t* cr, gpointer self) {
  auto* v = static_cast<RecordWindow*>(self);
  // The image is created lazily at the current size, at least 1x1, and repainted only when marked
  // dirty.
  if (!v->image_) {
    v->image_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(1, v->width_), std::max(1, v->height_));
    v->dirty_ = true;
  }
  if (v->dirty_) v->paintImage();
  cairo_set_source_surface(cr, v->image_, 0, 0);
  cairo_paint(cr);
  return TRUE;
}

void RecordWindow::onSize(GtkWidget*, GdkRectangle* a, gpointer self) {
  auto* v = static_cast<RecordWindow*>(self);
  // Allocations of the same size are ignored. A new width rewraps every value, so the image is
  // dropped and all heights are measured again.
  if (a->width == v->width_ && a->height == v->height_) return;
  v->width_ = a->width;
  v->height_ = a->height;
  if (v->image_) cairo_surface_destroy(v->image_);
  v->image_ = nullptr;
  for (Row& r : v->rows_) r.height = 0;
  v->layout();
}

gboolean RecordWindow::onButton(GtkWidget*, GdkEventButton* e, gpointer self) {
  auto* v = static_cast<RecordWindow*>(self);
  auto keep = v->ref().lock();
  // A double click commits and reopens the editor on the current row. Other event types, such as
  // triple clicks, are swallowed.
  if (e->type == GDK_2BUTTON_PRESS) {
    if (v->closeEditor(true)) v->openEditor();
    return TRUE;
  }
  if (e->type != GDK_BUTTON_PRESS) return TRUE;
  int row = v->rowAt(int(e->y));
  const bool otherRow = row >= 0 && row != v->current_;
  if (row >= 0) v->setCurrentRow(row);
  // A left click on another row goes on into the editor opened there, so
  // the caret lands where the user clicked and a link there is followed
  // at once, not at a second click.
  const bool plain = !(e->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK));
  // current_ == row fails when setCurrentRow was stopped by a refused commit, so no click is
  // passed on then.
  if (otherRow && e->button == 1 && plain && v->editor_ && v->current_ == row) v->passClickToEditor(e->x, e->y);
  if (e->button == 3) v->contextMenu(reinterpret_cast<GdkEvent*>(e), row >= 0);
  return TRUE;
}

namespace {

// Weak references let the delayed replay skip a view or editor destroyed before it runs.
struct PassedClick {
  ui::WindowRef view, control;
  GtkWidget* area;  // the view's drawing area, where the click was made
  double x, y;
};

gboolean replayClick(gpointer p) {
  const PassedClick& c = *static_cast<PassedClick*>(p);
  auto view = c.view.lock();
  auto control = c.control.lock();
  if (!view || view->destroyed() || !control || control->destroyed()) return G_SOURCE_REMOVE;
  auto& editor = static_cast<textgui::RichEdit&>(*control);
  int ex = 0, ey = 0;
  // The click's area coordinates are converted into the editor's text view; when they cannot be
  // converted, nothing is clicked.
  if (gtk_widget_translate_coordinates(c.area, GTK_WIDGET(editor.view()), int(c.x), int(c.y), &ex, &ey))
    editor.clickAt(ex, ey);
  return G_SOURCE_REMOVE;
}

void onEditorPlaced(GtkWidget* w, GdkRectangle*, gpointer p) {
  // The data is copied first because disconnecting the handler runs its destroy notify, which
  // deletes p.
  auto* next = new PassedClick(*static_cast<PassedClick*>(p));
  g_signal_handlers_disconnect_by_func(w, reinterpret_cast<gpointer>(onEditorPlaced), p);
  // After the text is laid out in its new place (idle calls of a higher
  // priority).
  g_idle_add_full(G_PRIORITY_LOW, replayClick, next, [](gpointer q) { delete static_cast<PassedClick*>(q); });
}

}  // namespace

// The click waits for the editor view's next size-allocate, the moment the editor is placed at its
// row, and then runs from onEditorPlaced.
void RecordWindow::passClickToEditor(double x, double y) {
  auto* click = new PassedClick{ref(), editor_->control().ref(), area_, x, y};
  g_signal_connect_data(editor_->control().view(), "size-allocate", G_CALLBACK(onEditorPlaced), click,
                        [](gpointer p, GClosure*) { delete static_cast<PassedClick*>(p); }, GConnectFlags(0));
}

void RecordWindow::contextMenu(const GdkEvent* event, bool onRow) {
  LxFrame* f = frame();
  if (!f) return;
  const ContextEntry related = ContextEntry::command(2296, "Related database call");
  if (event) {
    // A click on a row adds the Field and Format menus; a click below the rows gets only Search
    // and View.
    if (onRow)
      popupFrameMenus(*f, {related, MENU_FIELD, MENU_FORMAT, MENU_SEARCH, MENU_VIEW}, event);
    else
      popupFrameMenus(*f, {related, MENU_SEARCH, MENU_VIEW}, event);
    return;
  }
  // From the keyboard: below the editor's caret, or below the current row.
  GtkWidget* widget = area_;
  // With no editor, the menu opens at the left edge of the value column at the current row's top.
  GdkRectangle at{labelWidth_, rowTop(current_), 1, lineHeight_};
  if (editor_) {
    textgui::RichEdit& c = editor_->control();
    auto [x, y] = c.posFromChar(c.selection().second);
    widget = GTK_WIDGET(c.view());
    at = {x, y, 1, lineHeight_};
  }
  popupFrameMenus(*f, {related, MENU_FIELD, MENU_FORMAT, MENU_SEARCH, MENU_VIEW}, widget, at);
}

gboolean RecordWindow::onPopupMenu(GtkWidget*, gpointer self) {
  auto* v = static_cast<RecordWindow*>(self);
  auto keep = v->ref().lock();
  // With no rows, FALSE leaves the menu key to the widget's default handling.
  if (v->rows_.empty()) return FALSE;
  v->contextMenu(nullptr, true);
  return TRUE;
}

gboolean RecordWindow::onScroll(GtkWidget*, GdkEventScroll* e, gpointer self) {
  auto* v = static_cast<RecordWindow*>(self);
  // Each event scrolls exactly one row: smooth deltas count only by their sign, and horizontal
  // scrolling does nothing.
  double dy = e->direction == GDK_SCROLL_UP ? -1 : e->direction == GDK_SCROLL_DOWN ? 1 : 0;
  if (e->direction == GDK_SCROLL_SMOOTH) gdk_event_get_scroll_deltas((GdkEvent*)e, nullptr, &dy);
  if (dy != 0) v->scrollTo(v->top_ + (dy < 0 ? -1 : 1));
  return TRUE;
}

gboolean RecordWindow::onTooltip(GtkWidget*, int x, int y, gboolean, GtkTooltip* tip, gpointer self) {
  auto* v = static_cast<RecordWindow*>(self);
  int row = v->rowAt(y);
  // Shows the field name and type only over the label column, e.g. "NAME (C)".
  if (x >= v->labelWidth_ || row < 0) return FALSE;
  gtk_tooltip_set_text(tip, v->rows_[size_t(row)].label.c_str());
  return TRUE;
}

void RecordWindow::onVScroll(GtkRange* r, gpointer self) {
  auto* v = static_cast<RecordWindow*>(self);
  // Only the user's drags get this far. The editor's text is stored first, and a refused text
  // leaves the rows unmoved; otherwise the top row becomes current and opens its editor.
  if (v->settingScroll_) return;
  auto keep = v->ref().lock();
  if (!v->closeEditor(true)) return;
  int row = int(gtk_range_get_value(r));
  v->top_ = std::clamp(row, 0, std::max(0, int(v->rows_.size()) - 1));
  v->current_ = v->top_;
  v->layout();
  v->openEditor();
}

}  // namespace lexmere::dbwin::gui
