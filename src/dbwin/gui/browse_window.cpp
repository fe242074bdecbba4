/*
 * A GTK browse window that draws a DbTable's records as a grid in a drawing area inside an
 * overlay, with scroll bars beside it and an editor widget laid over one cell while a cell is
 * edited. The window is the grid's host. It turns GTK events and frame messages into grid_* calls,
 * and maps keys through kBrowseKeys to command numbers that grid_command runs with hooks()
 * reaching the frame's view hooks. editor_ is the state most paths check, and closeEditor may
 * refuse, which stops scrolling, resizing and commands. The frame is held weakly and looked up on
 * each use.
 */
#include "dbwin/gui/browse_window.h"

#include <algorithm>

#include "dbwin/view_titles.h"
#include "runtime/core/macro.h"
#include "shell/form_layout.h"
#include "dbwin/gui/database_commands.h"
#include "dbwin/gui/field_editing.h"
#include "dbwin/gui/typed_char.h"
#include "shell/gui/frame_commands.h"
#include "shell/gui/frame_utilities.h"
#include "shell/gui/hotkeys.h"
#include "shell/gui/menu_table.h"
#include "shell/gui/script_calls.h"
#include "shell/gui/shell_services.h"
#include "ui/colors.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/message_box.h"

namespace lexmere::dbwin::gui {

using namespace lexmere::gui;

namespace {
using ui::kModCtrl, ui::kModShift, ui::kModAlt, ui::kModNone;
constexpr unsigned NONE = kModNone, SHIFT = kModShift, CTRL = kModCtrl, ALT = kModAlt;

// The browse key table.
constexpr HotkeyEntry kBrowseKeys[] = {
    {NONE, ui::VK_ESCAPE, 1045},     {ALT, ui::vkF(9), 2254},          {SHIFT, ui::VK_DELETE, 2261},
    {CTRL, 'V', 2263},               {CTRL | SHIFT, 'V', 2264},        {SHIFT, ui::VK_INSERT, 2264},
    {NONE, ui::vkF(5), 2273},        {CTRL, 'C', 2277},                {CTRL, 'R', 2280},
    {CTRL, ui::VK_SUBTRACT, 2374},   {CTRL, ui::VK_ADD, 2394},         {NONE, ui::VK_RETURN, 2375},
    {CTRL, ui::VK_RETURN, 2376},     {CTRL, ui::VK_HOME, 2377},        {CTRL | SHIFT, ui::VK_HOME, 2383},
    {CTRL, ui::VK_END, 2378},        {CTRL | SHIFT, ui::VK_END, 2384}, {NONE, ui::VK_RIGHT, 2379},
    {SHIFT, ui::VK_RIGHT, 2385},     {NONE, ui::VK_LEFT, 2381},        {SHIFT, ui::VK_LEFT, 2387},
    {NONE, ui::VK_NEXT, 2380},       {SHIFT, ui::VK_NEXT, 2386},       {NONE, ui::VK_PRIOR, 2382},
    {SHIFT, ui::VK_PRIOR, 2388},     {NONE, ui::VK_UP, 2409},          {SHIFT, ui::VK_UP, 2389},
    {NONE, ui::VK_DOWN, 2410},       {SHIFT, ui::VK_DOWN, 2390},       {CTRL, ui::VK_PRIOR, 2411},
    {CTRL | SHIFT, ui::VK_PRIOR, 2391}, {CTRL, ui::VK_NEXT, 2412},     {CTRL | SHIFT, ui::VK_NEXT, 2392},
    {CTRL, ui::VK_TAB, 2393},        {CTRL, ui::VK_LEFT, 2395},        {CTRL, ui::VK_RIGHT, 2396},
    {CTRL, ui::VK_DOWN, 2397},       {CTRL, ui::VK_UP, 2398},          {NONE, ui::vkF(1), 2416},
};

// Keys that leave an open editor for the grid; all others stay with it.
bool leavesEditor(int command) {
  // These are the commands kBrowseKeys gives for Escape, Enter, Page Down, Page Up, Up, Down,
  // Ctrl+Page Up, Ctrl+Page Down and Ctrl+Tab. Any other command, and 0 for an unmapped key, stays
  // with the editor.
  switch (command) {
    case 1045: case 2375: case 2380: case 2382: case 2409: case 2410: case 2411: case 2412: case 2393: return true;
    default: return false;
  }
}

int cfgInt(int slot, int fallback) {
  xb::Item v = cfgSlot(slot);
  // A slot that is not numeric gives the fallback; for example, cfgInt(32, 20) is 20 then.
  return v.isNumeric() ? int(v.asInt()) : fallback;
}
}  // namespace

// frame_ is a weak reference taken with frame.ref(), while table_ is a plain reference, so the
// table must outlive the window.
BrowseWindow::BrowseWindow(LxFrame& frame, DbTable& table) : ui::Window(kBrowseClass), frame_(frame.ref()), table_(table) {
  box_ = gtk_grid_new();
  attach(box_);
  overlay_ = gtk_overlay_new();
  area_ = gtk_drawing_area_new();
  gtk_widget_set_hexpand(overlay_, TRUE);
  gtk_widget_set_vexpand(overlay_, TRUE);
  gtk_widget_set_can_focus(area_, TRUE);
  gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                   GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK);
  gtk_widget_set_has_tooltip(area_, TRUE);
  gtk_container_add(GTK_CONTAINER(overlay_), area_);
  vbar_ = gtk_scrollbar_new(GTK_ORIENTATION_VERTICAL, nullptr);
  hbar_ = gtk_scrollbar_new(GTK_ORIENTATION_HORIZONTAL, nullptr);
  gtk_grid_attach(GTK_GRID(box_), overlay_, 0, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(box_), vbar_, 1, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(box_), hbar_, 0, 1, 1, 1);
  g_signal_connect(area_, "draw", G_CALLBACK(onDraw), this);
  g_signal_connect(area_, "size-allocate", G_CALLBACK(onSize), this);
  g_signal_connect(area_, "button-press-event", G_CALLBACK(onButton), this);
  g_signal_connect(area_, "button-release-event", G_CALLBACK(onRelease), this);
  g_signal_connect(area_, "motion-notify-event", G_CALLBACK(onMotion), this);
  g_signal_connect(area_, "scroll-event", G_CALLBACK(onScroll), this);
  // Typed characters start an edit only while configuration flag 30 is set. The callback answers
  // whether an editor is now open to take the character.
  connectTypedKeys(area_, this, [this] {
    if (!cfgFlag(30)) return false;
    if (!editor_) grid_begin_edit(grid_);
    return editor_ != nullptr;
  });
  g_signal_connect(area_, "query-tooltip", G_CALLBACK(onTooltip), this);
  g_signal_connect(area_, "realize", G_CALLBACK(onRealize), this);
  g_signal_connect(vbar_, "value-changed", G_CALLBACK(onVScroll), this);
  g_signal_connect(hbar_, "value-changed", G_CALLBACK(onHScroll), this);

  // The grid's settings are filled in before grid_init. measureFont runs before
  // grid_build_columns, so the columns use the measured line height and character width.
  grid_.mode = int(frame.mode);
  grid_.text_mode = frame.textMode;
  grid_.zoom = zoomLevel();
  grid_.memo_width = cfgInt(32, 20);
  grid_.colors = [](int i) { return ui::guiColor(i); };
  // key_number moves to the record to read OrdKeyNo() and then returns to table.current_record, so
  // the table's position is the same afterwards.
  grid_.key_number = [](DbTable& t, long record) {
    t.go_to(record);
    long n = long(xb::macro::eval("OrdKeyNo()").asInt());
    t.go_to(t.current_record);
    return n;
  };
  grid_.renderer_for = [this](DbTable& t, int field) -> CellRenderer {
    // In mode 18, column 2 is drawn by type_name_render; every other cell gets its field's
    // renderer for the current text mode.
    if (grid_.mode == 18 && field == 2) return type_name_render;
    return cell_renderer_for_field(t, field, grid_.text_mode);
  };
  grid_init(grid_, table_, this);
  measureFont();
  grid_build_columns(grid_, false);
  grid_fill_rows(grid_, grid_.first_record);
  // Commands of the mode.
  if (frame.mode == MODE_PRINT_OPTIONS || frame.mode == MODE_STRUCTURE) {
    // The print options and structure modes first disable the whole range 1026..2328 and then
    // enable a few commands again. The later calls win, so this order must be kept.
    for (int id = 1026; id <= 2328; ++id) frameEnableCommand(frame, id, false);
    for (int id : {2284, 2285, 2286, 2287, 2288, 2290, 2291, 1045}) frameEnableCommand(frame, id, true);
    if (frame.mode == MODE_PRINT_OPTIONS) frameEnableCommand(frame, ID_TOGGLE_TEXT_MODE, true);
    if (frame.mode == MODE_STRUCTURE)
      for (int id : {2261, 2262, 2263, 2264, 2265, 2266, 2267, 2268, 2269, 2273, 2274}) frameEnableCommand(frame, id, true);
    for (int id : {ID_TOGGLE_EDIT_BROWSE, ID_HIDE_NUMERIC, ID_DUPLICATE}) frameEnableCommand(frame, id, false);
  } else {
    for (int id : {2273, 2274, 2275}) frameEnableCommand(frame, id, true);
  }
  frameEnableCommand(frame, 2280, true);
  frameEnableCommand(frame, 2297, false);
  frame.menu().enableTop(MENU_FORMAT, false);
}

BrowseWindow::~BrowseWindow() = default;

LxFrame* BrowseWindow::frame() const {
  auto f = frame_.lock();
  return f ? static_cast<LxFrame*>(f.get()) : nullptr;
}

void BrowseWindow::onDestroy() {
  // The editor is released without going through closeEditor, so destruction never waits on a
  // refusal. endMoveRun(ID_EXIT) ends any record move while the table is still open.
  editor_.reset();
  endMoveRun(ID_EXIT);  // the frame closes: its table is still open
  if (LxFrame* f = frame()) {
    // The frame may already be going away, so command 2280 is disabled only on a live frame.
    if (!f->destroyed()) frameEnableCommand(*f, 2280, false);
  }
}

void BrowseWindow::measureFont() {
  PangoContext* ctx = gtk_widget_get_pango_context(area_);
  PangoFontMetrics* m = pango_context_get_metrics(ctx, pango_context_get_font_description(ctx), nullptr);
  // Pango metrics are in Pango units; dividing by PANGO_SCALE gives pixels.
  int charHeight = (pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) / PANGO_SCALE;
  int charWidth = pango_font_metrics_get_approximate_char_width(m) / PANGO_SCALE;
  pango_font_metrics_unref(m);
  grid_.line_height = shell::form_line_height(charHeight, cfgInt(12, 12));
  // char_width is twice the approximate character width, at least 2, and the header is 6 pixels
  // taller than a character.
  grid_.char_width = 2 * std::max(1, charWidth);
  grid_.header_height = charHeight + 6;
}

// ------------------------------------------------------------ GridHost --

void BrowseWindow::invalidate(const GridRect& r) {
  // Empty rectangles are widened to 1 pixel, and nothing is queued once the window is destroyed.
  if (area_ && !destroyed()) gtk_widget_queue_draw_area(area_, r.x, r.y, std::max(1, r.width), std::max(1, r.height));
}

void BrowseWindow::invalidateAll() {
  if (area_ && !destroyed()) gtk_widget_queue_draw(area_);
}

// The drawing area is double-buffered: moving its pixels is a repaint of
// the rows area.
void BrowseWindow::scrollPixels(const GridRect& area, int) { invalidate(area); }

void BrowseWindow::setVScroll(long position, long range) {
  // settingScroll_ tells onVScroll and onHScroll that this value change came from the grid, so it
  // is not run again as a user scroll.
  settingScroll_ = true;
  GtkAdjustment* a = gtk_range_get_adjustment(GTK_RANGE(vbar_));
  // Upper range + 1 with page size 1 lets the value reach exactly range; for example, range 50
  // gives 0..50.
  gtk_adjustment_configure(a, double(position), 0, double(range) + 1, 1, 1, 1);
  settingScroll_ = false;
}

void BrowseWindow::setHScroll(int position, int range) {
  settingScroll_ = true;
  GtkAdjustment* a = gtk_range_get_adjustment(GTK_RANGE(hbar_));
  gtk_adjustment_configure(a, double(position), 0, double(range) + 1, 1, 1, 1);
  settingScroll_ = false;
}

bool BrowseWindow::closeEditor() {
  if (!editor_) return true;
  // An editor that does not accept its text stays open, and false tells the caller to stop.
  if (!editor_->accepts()) return false;
  // keep holds a strong reference while the editor is committed and removed; the destroyed() check
  // below relies on the window still existing.
  auto keep = ref().lock();
  // In mode 18, an editor with a validator is closed without a commit here.
  bool structureCheck = grid_.mode == 18 && editor_->hasValidator();
  // A text the table refused (another process holds the record) stays in
  // the open editor, so that the user can try again.
  if (!structureCheck && !editor_->commit(table_)) return false;
  // editor_ is emptied before the widget is removed and destroyed, so anything run meanwhile sees
  // no open editor.
  std::unique_ptr<FieldEditor> gone = std::move(editor_);
  if (GtkWidget* w = gone->widget(); w && gtk_widget_get_parent(w)) gtk_container_remove(GTK_CONTAINER(overlay_), w);
  gone.reset();
  if (destroyed()) return true;
  gtk_widget_grab_focus(area_);
  if (LxFrame* f = frame()) {
    f->menu().enableTop(MENU_FORMAT, false);
    frameEnableCommand(*f, 2297, false);
    frameEnableCommand(*f, ID_ENTER_FOOTNOTE, false);
  }
  invalidateAll();
  return true;
}

void BrowseWindow::openEditor(const GridRect& cell, int field, long record) {
  LxFrame* f = frame();
  // The table's area is selected and moved to the record before field_edit_begin reads the field.
  // A record of 0 or less keeps the current record.
  table_.select_area();
  if (record > 0) table_.go_to(record);
  FieldEditorOptions o;
  o.text_mode = grid_.text_mode;
  o.background = ui::guiColor(7);
  auto editor = std::make_unique<FieldEditor>(o);
  // Nothing to edit: nothing may be committed either.
  if (!field_edit_begin(table_, field, editor->control())) return;
  // A structure cell holds one short value (a name, a type, a length): it
  // opens selected, so what is typed replaces it.
  if (grid_.mode == int(MODE_STRUCTURE)) editor->control().setSelection(0, editor->control().length());
  editor->control().setProp("browse", 1);
  editor->control().setProp("recno", record);
  editor_ = std::move(editor);
  // The structure table's checks keep a refused text for the user to
  // mend; a character field's text too long to store gives way to the
  // stored one.
  if (f) editor_->checkForFrame(frame_, grid_.mode != int(MODE_STRUCTURE));
  editor_->setOwner(ref());
  editor_->control().onLink = [this](const textgui::re_link_notice& n) { return field_link_follow(table_, n); };
  GtkWidget* w = editor_->widget();
  gtk_widget_set_halign(w, GTK_ALIGN_START);
  gtk_widget_set_valign(w, GTK_ALIGN_START);
  // The editor's margins and cell are set before the widget joins the overlay. The change handler
  // refits it only when its line count changes.
  putEditorOver(cell);
  editor_->setOnChange([this] {
    if (editor_ && editor_->lineCount() != editorLines_) fitEditor();
  });
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), w);
  gtk_widget_show(w);
  editor_->focus();
  callScript("ALLOW_LASTNUMSAVE", {xb::Item::logical(true)});
  if (f) {
    f->menu().enableTop(MENU_FORMAT, true);
    frameEnableCommand(*f, 2297, true);
    // Enter footnote is enabled only when the control takes new notes.
    frameEnableCommand(*f, ID_ENTER_FOOTNOTE, editor_->control().takesNewNotes());
  }
}

void BrowseWindow::putEditorOver(const GridRect& cell) {
  GtkWidget* w = editor_->widget();
  gtk_widget_set_margin_start(w, cell.x);
  gtk_widget_set_margin_top(w, cell.y);
  editorCell_ = cell;
  // The editor is never narrower than 21 pixels, however narrow the cell is.
  editor_->control().setProp("width", std::max(21, cell.width));
  fitEditor();
}

void BrowseWindow::placeEditor() {
  // Used after a relayout: grid_show_cell gives the editor's cell's rectangle, and the editor is
  // put over it again.
  if (editor_) putEditorOver(grid_show_cell(grid_, editor_->field(), editor_->record()));
}

void BrowseWindow::fitEditor() {
  editorLines_ = editor_->lineCount();
  // The height follows the line count clamped to 1..10. For example, 14 lines at line height 18
  // ask for max(cell height, 180) + 10.
  const int lines = std::clamp(editorLines_, 1, 10);
  GdkRectangle request{editorCell_.x, editorCell_.y, editorCell_.width,
                       std::max(editorCell_.height, lines * grid_.line_height) + 10};
  // The overlay is passed as the bound only once it has been given a height above 1 pixel.
  editor_->control().fitSize(request, gtk_widget_get_allocated_height(overlay_) > 1 ? overlay_ : nullptr);
}

void BrowseWindow::statusField() {
  if (LxFrame* f = frame()) db_status_field(*f);
}

void BrowseWindow::message(const std::string& text, const std::string& title) {
  ui::messageBox(text, title, xb::Buttons::Ok, xb::Icon::Error);
}

void BrowseWindow::askAppend() {
  LxFrame* f = frame();
  // A record_append_confirm hook, when set and the frame exists, takes the place of the built-in
  // box.
  if (f && viewHooks().record_append_confirm) {
    viewHooks().record_append_confirm(*f, table_);
    return;
  }
  // OK appends a blank record; Cancel or Esc leaves the table unchanged.
  if (ui::messageBox("Press OK to append a blank record, otherwise - Cancel (Esc)", "Append blank",
                     xb::Buttons::OkCancel, xb::Icon::Question) == xb::ID_OK)
    table_.append_record();
}

// ------------------------------------------------------------ commands --

GridCommandHooks BrowseWindow::hooks() {
  GridCommandHooks h;
  // Hooks that go through withFrame hold a copy of the weak frame reference, so they do nothing
  // once the frame is gone.
  ui::WindowRef fr = frame_;
  auto withFrame = [fr](auto fn) {
    if (auto p = fr.lock()) fn(*static_cast<LxFrame*>(p.get()));
  };
  h.exit_notify = [this] {
    // exit_notify posts the current field and record to the window set by kMsgAppPosted7, which
    // handles them as appMessage(1).
    ui::post(notify_, ui::appMessage(1), ui::WParam(grid_current_field(grid_)), ui::LParam(table_.current_record));
  };
  h.cut = [this, withFrame] {
    withFrame([this](LxFrame& f) {
      if (viewHooks().records_cut) viewHooks().records_cut(f, table_);
    });
  };
  h.paste_cells = [this, withFrame](const std::vector<int>& fields) {
    withFrame([&](LxFrame& f) {
      if (viewHooks().paste_cells) viewHooks().paste_cells(f, table_, fields);
    });
  };
  h.paste_insert = [this, withFrame](const std::vector<int>& fields, int position) {
    withFrame([&](LxFrame& f) {
      if (viewHooks().records_paste) viewHooks().records_paste(f, table_, fields, position);
    });
  };
  h.copy_rect = [this](long first, long last, const std::vector<int>& fields) {
    table_.clipboard_add_rect(first, last, fields);
    records_copy_to_clipboard(table_);
  };
  h.open_file = [](const std::string& path) {
    std::string why;
    if (!open_with_desktop(path, why)) ui::lxErrorMessage("%s", why.c_str());
  };
  h.move_record = [this, withFrame](long a, long b) {
    bool moved = false;
    withFrame([&](LxFrame& f) {
      if (viewHooks().record_move_swap) moved = viewHooks().record_move_swap(f, table_, a, b);
    });
    // Returns false when the frame is gone or no swap hook is set.
    return moved;
  };
  h.help = [](const char* topic) { ui::showHelp(topic, cfgText(SLOT_HELPPATH), ""); };
  return h;
}

ui::Result BrowseWindow::keyDown(int key, unsigned mask) {
  // lastKey_ records every key, whether or not it is handled.
  lastKey_ = key;
  int command = hotkeyLookup(kBrowseKeys, mask, key);
  if (editor_) {
    // Tab is the editor's own key, and the editor types no tab: it must not
    // reach the frame, whose Tab would switch windows in mid-edit.
    if (key == ui::VK_TAB && !(mask & (kModCtrl | kModAlt))) return 1;
    // Ctrl+N, as the Format menu shows it.
    if (key == 'N' && mask == CTRL) {
      editor_->control().enterNote();
      return 1;
    }
    // Within the cell's text, Ctrl+Home and Ctrl+End go to its start and
    // its end, as in the record view's editor.
    if (command == 2377 || command == 2378) {
      textgui::RichEdit& c = editor_->control();
      c.setCaretInView(command == 2377 ? 0 : c.length());
      return 1;
    }
    // With an editor open, only commands that leave it reach the grid; anything else goes back to
    // the editor's own handling.
    if (!leavesEditor(command)) return ui::kNotHandled;
  }
  // Without an editor, a key with no command in kBrowseKeys goes back to the frame.
  if (!command) return ui::kNotHandled;
  auto keep = ref().lock();  // a command may close the frame
  endMoveRun(command);
  long r = grid_command(grid_, command, hooks());
  if (r == ui::kNotHandled) return ui::kNotHandled;
  if (command == 1045 && r == 0) {
    // The frame carries out Exit itself (not when the editor refused to
    // close: its message was shown once).
    if (LxFrame* f = frame()) frameCommand(*f, ID_EXIT, 0, 0);
  }
  return 1;
}

// Ctrl+Down and Ctrl+Up (2397, 2398) continue a record move run; every other command ends it
// first, through the finish hook when set.
void BrowseWindow::endMoveRun(int command) {
  if (command != 2397 && command != 2398 && viewHooks().record_move_finish) viewHooks().record_move_finish();
}

void BrowseWindow::refreshCurrent() {
  // The current record shown without moving the rows when it is among
  // them.
  grid_show_current(grid_);
  invalidateAll();
  statusField();
}

ui::Result BrowseWindow::handleMessage(unsigned msg, ui::WParam w, ui::LParam l) {
  // keep holds the window while a handler may close it.
  auto keep = ref().lock();
  switch (msg) {
    case kMsgKeyDown: return keyDown(int(w), unsigned(l));
    case ui::kMsgCommand: {
      int id = int(ui::commandId(w));
      // Commands 1, 2261 and 2264 are left to the frame unhandled.
      if (id == 1 || id == 2261 || id == 2264) return ui::kNotHandled;
      // ID_VALIDATE answers 1 only when an open editor refuses to close.
      if (id == ID_VALIDATE) return editor_ && !closeEditor() ? 1 : 0;
      // Enter footnote is the open editor's; the grid would close it.
      if (id == ID_ENTER_FOOTNOTE) {
        if (editor_) editor_->control().enterNote();
        return 1;
      }
      endMoveRun(id);
      long r = grid_command(grid_, id, hooks());
      // The grid's paste is the whole paste: the frame's would paste again.
      return id == 2263 && r == 0 ? 1 : r;
    }
    case ui::kMsgChar:
    case ui::kMsgApp:
      // Typed characters are used only while flag 30 is set. Control codes below 32 and DEL are
      // dropped, and the first printable character opens an editor on the current cell.
      if (!cfgFlag(30) || w < 32 || w == 0x7F) return 0;
      if (!editor_) grid_begin_edit(grid_);
      if (editor_) editor_->typeChar(gunichar(w));
      return 0;
    case ui::appMessage(1): {
      int field = int(w);
      if (!field) return 0;
      // A record number outside 1..record_count leaves the current record as it is.
      if (l > 0 && l <= table_.record_count) table_.current_record = long(l);
      grid_goto_field(grid_, field);
      refreshCurrent();
      return 0;
    }
    case ui::kMsgAppZoom: {
      // When closeForRefresh returns false, kept is true, and the editor is placed again over its
      // moved cell after the rows are refilled.
      const bool kept = !closeForRefresh();
      grid_.zoom = int(w);
      int old = grid_.row_height;
      measureFont();
      // The message also follows a changed default column width (MEMOWIDTH).
      const int memoWidth = cfgInt(32, 20);
      const bool widthChanged = memoWidth != grid_.memo_width;
      grid_.memo_width = memoWidth;
      // Columns are rebuilt only when the memo width or the row height at the new zoom changes;
      // otherwise a layout pass is enough.
      if (widthChanged || grid_row_height(grid_.line_height, grid_.zoom) != old)
        grid_build_columns(grid_, true);
      else
        grid_layout(grid_);
      grid_fill_rows(grid_, grid_.first_record);
      if (kept) placeEditor();
      invalidateAll();
      return 0;
    }
    case ui::kMsgAppTableChanged:
      if (LxFrame* f = frame()) db_view_set_title(*f);
      // The title is updated in every case, but the counts and the current row are refreshed only
      // when closeForRefresh succeeds.
      if (!closeForRefresh()) return 0;
      table_.refresh_counts();
      refreshCurrent();
      return 0;
    // A null pointer in l clears notify_.
    case ui::kMsgAppPosted7:
      // The window told of the chosen cell on Exit (a chooser browse).
      if (auto* w = reinterpret_cast<ui::Window*>(l))
        notify_ = w->ref();
      else
        notify_.reset();
      return 0;
    case ui::kMsgAppRefresh:
      if (LxFrame* f = frame()) {
        // A changed text mode rebuilds the columns, whose renderers are chosen by text mode.
        if (f->textMode != grid_.text_mode) {
          grid_.text_mode = f->textMode;
          grid_build_columns(grid_, true);
        }
      }
      refreshCurrent();
      return 0;
    case ui::kMsgSysColorChange: invalidateAll(); return 0;
    // A positive wheel value scrolls with 1, the value onScroll uses for an upward scroll; any
    // other value scrolls with 2.
    case ui::kMsgMouseWheel: grid_scroll_rows(grid_, int(l) > 0 ? 1 : 2); return 0;
    default: return ui::kNotHandled;
  }
}

// ------------------------------------------------------------ events --
// GTK events stand for the window messages: draw = paint, size-allocate =
// size, button press/release/motion = mouse buttons and moves (a double
// click is GDK_2BUTTON_PRESS), scroll = wheel, the scroll bars' value
// changes = scroll messages, query-tooltip = the header tips, and keys come
// from the frame (kMsgKeyDown) or, for typed characters, the area itself.

gboolean BrowseWindow::onDraw(GtkWidget*, cairo_t* cr, gpointer self) {
  auto* b = static_cast<BrowseWindow*>(self);
  GdkRectangle clip;
  // With no clip rectangle there is nothing to paint.
  if (!gdk_cairo_get_clip_rectangle(cr, &clip)) return TRUE;
  // The clip is filled with color 11 first, so cells the grid leaves unpainted show the
  // background.
  set_source_colorref(cr, ui::guiColor(11));
  cairo_paint(cr);
  grid_paint(b->grid_, cr, GridRect{clip.x, clip.y, clip.width, clip.height});
  return TRUE;
}

void BrowseWindow::onSize(GtkWidget*, GdkRectangle* a, gpointer self) {
  auto* b = static_cast<BrowseWindow*>(self);
  // An unchanged size skips the relayout, because size-allocate can fire without a change.
  if (a->width == b->grid_.client_width && a->height == b->grid_.client_height) return;
  b->grid_.client_width = a->width;
  b->grid_.client_height = a->height;
  b->relayout();
}

void BrowseWindow::relayout() {
  grid_layout(grid_);
  grid_fill_rows(grid_, grid_.first_record);
  invalidateAll();
}

void BrowseWindow::onRealize(GtkWidget* w, gpointer) {
  GdkCursor* c = gdk_cursor_new_for_display(gtk_widget_get_display(w), GDK_CROSSHAIR);
  gdk_window_set_cursor(gtk_widget_get_window(w), c);
  g_object_unref(c);
  // The area takes focus when realized, so keys reach the grid at once.
  gtk_widget_grab_focus(w);
}

void BrowseWindow::headerClick(int x, bool right) {
  HeaderHit hit;
  // In mode 10, header clicks do nothing.
  if (!grid_header_hit(grid_, x, hit) || grid_.mode == 10) return;
  LxFrame* f = frame();
  if (!f) return;
  const GridColumnSet& s = hit.frozen ? grid_.frozen : grid_.scrolling;
  int field = s.columns[size_t(hit.column)].field;
  // A left click while an index is set clears the index. Otherwise the field's header index is
  // set, with right telling whether it was a right click.
  if (!right && table_.index_name) {
    db_view_set_index(*f, "", false, 0);
    return;
  }
  db_view_set_index(*f, header_index_name(table_.file_name, field), right, field);
}

gboolean BrowseWindow::onButton(GtkWidget* w, GdkEventButton* e, gpointer self) {
  auto* b = static_cast<BrowseWindow*>(self);
  auto keep = b->ref().lock();
  gtk_widget_grab_focus(w);
  int x = int(e->x), y = int(e->y);
  if (y < b->grid_.header_height) {
    // Double clicks on the header are ignored.
    if (e->type != GDK_BUTTON_PRESS) return TRUE;
    HeaderHit hit;
    if (e->button == 1 && grid_header_hit(b->grid_, x, hit) && hit.edge) {
      // An editor that refuses to close stops the resize before it starts.
      if (!b->closeEditor()) return TRUE;
      b->resizing_ = true;
      b->resizeHit_ = hit;
      b->resizeStartX_ = x;
      const GridColumnSet& s = hit.frozen ? b->grid_.frozen : b->grid_.scrolling;
      // The start x and width are kept; onRelease sets the new width from the distance dragged.
      b->resizeStartWidth_ = s.columns[size_t(hit.column)].width;
      return TRUE;
    }
    b->headerClick(x, e->button == 3);
    return TRUE;
  }
  if (e->type == GDK_2BUTTON_PRESS && e->button == 1) {
    // A double click opens the editor only once any open editor has closed.
    if (b->closeEditor()) grid_begin_edit(b->grid_);
    return TRUE;
  }
  if (e->type != GDK_BUTTON_PRESS || (e->button != 1 && e->button != 3)) return TRUE;
  // Shift extends the selection, and only buttons 1 and 3 reach grid_click.
  bool extend = e->state & GDK_SHIFT_MASK;
  bool clicked = grid_click(b->grid_, x, y, extend, e->button == 1);
  if (clicked && e->button == 3) {
    if (LxFrame* f = b->frame()) {
      const ContextEntry related = ContextEntry::command(2296, "Related database call");
      const ContextEntry rename = ContextEntry::command(2283, "Change field name");
      // With an editor open, the context menu also offers the Format menu.
      if (b->editor_)
        popupFrameMenus(*f, {related, ContextEntry::separator(), MENU_FORMAT, MENU_SEARCH, MENU_RECORD, MENU_FIELD,
                             MENU_ASSIST, ContextEntry::separator(), rename}, (GdkEvent*)e);
      else
        popupFrameMenus(*f, {related, ContextEntry::separator(), MENU_SEARCH, MENU_RECORD, MENU_FIELD, MENU_ASSIST,
                             ContextEntry::separator(), rename}, (GdkEvent*)e);
    }
  }
  return TRUE;
}

gboolean BrowseWindow::onRelease(GtkWidget*, GdkEventButton* e, gpointer self) {
  auto* b = static_cast<BrowseWindow*>(self);
  if (b->resizing_) {
    b->resizing_ = false;
    // For example, start width 80 and a release 30 pixels to the left gives 50; the width never
    // falls below 4.
    grid_set_column_width(b->grid_, b->resizeHit_.frozen, b->resizeHit_.column,
                          std::max(4, b->resizeStartWidth_ + int(e->x) - b->resizeStartX_));
    return TRUE;
  }
  b->grid_.dragging = false;
  return TRUE;
}

gboolean BrowseWindow::onMotion(GtkWidget*, GdkEventMotion* e, gpointer self) {
  auto* b = static_cast<BrowseWindow*>(self);
  // Dragging follows the pointer only while the grid is dragging and button 1 is held.
  if (b->grid_.dragging && (e->state & GDK_BUTTON1_MASK)) grid_drag_to(b->grid_, int(e->x), int(e->y));
  return TRUE;
}

gboolean BrowseWindow::onScroll(GtkWidget*, GdkEventScroll* e, gpointer self) {
  auto* b = static_cast<BrowseWindow*>(self);
  auto keep = b->ref().lock();
  // A scroll that closeForRefresh refuses is consumed without moving.
  if (!b->closeForRefresh()) return TRUE;
  double dy = 0;
  if (e->direction == GDK_SCROLL_UP) dy = -1;
  if (e->direction == GDK_SCROLL_DOWN) dy = 1;
  if (e->direction == GDK_SCROLL_SMOOTH) gdk_event_get_scroll_deltas((GdkEvent*)e, nullptr, &dy);
  // Smooth deltas are rounded to whole rows: dy 1.6 scrolls 2 rows down, and a delta under 0.5
  // scrolls none.
  for (int i = 0; i < int(std::abs(dy) + 0.5); ++i) grid_scroll_rows(b->grid_, dy < 0 ? 1 : 2);
  return TRUE;
}

gboolean BrowseWindow::onTooltip(GtkWidget*, int x, int y, gboolean, GtkTooltip* tip, gpointer self) {
  auto* b = static_cast<BrowseWindow*>(self);
  HeaderHit hit;
  // Returning FALSE below the header or off any column shows no tooltip.
  if (y >= b->grid_.header_height || !grid_header_hit(b->grid_, x, hit)) return FALSE;
  const GridColumnSet& s = hit.frozen ? b->grid_.frozen : b->grid_.scrolling;
  gtk_tooltip_set_text(tip, s.columns[size_t(hit.column)].tip.c_str());
  return TRUE;
}

void BrowseWindow::onVScroll(GtkRange* r, gpointer self) {
  auto* b = static_cast<BrowseWindow*>(self);
  // Values set by setVScroll are skipped, so they are not run again as a scroll.
  if (b->settingScroll_) return;
  auto keep = b->ref().lock();
  // An editor that refuses to close blocks the thumb move, and the bar is not set back.
  if (b->editor_ && !b->closeEditor()) return;
  grid_thumb(b->grid_, long(gtk_range_get_value(r)));
  b->invalidateAll();
}

void BrowseWindow::onHScroll(GtkRange* r, gpointer self) {
  auto* b = static_cast<BrowseWindow*>(self);
  if (b->settingScroll_) return;
  if (b->editor_ && !b->closeEditor()) return;
  // The horizontal bar gives scrolling-column positions, with the same editor rule as the vertical
  // bar.
  grid_hscroll_to(b->grid_, false, int(gtk_range_get_value(r)), false);
}

}  // namespace lexmere::dbwin::gui
