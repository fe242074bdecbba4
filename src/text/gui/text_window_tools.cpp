// The text tools of the Format menu on the text view's selection (smart
// italic, spelling, tables, code-page conversion: script-level functions
// whose result replaces the selection), the view's context menu and its
// horizontal scrolling.
#include <algorithm>

#include "shell/bridge.h"
#include "shell/bridge_wrappers.h"
#include "shell/gui/frame_utilities.h"
#include "shell/gui/menu_table.h"
#include "shell/gui/script_calls.h"
#include "text/gui/rich_edit_impl.h"
#include "text/gui/text_window.h"
#include "ui/message_box.h"
#include "ui/popup_menu.h"

namespace lexmere::textgui {

using gui::LxFrame;

namespace {

// The command id that the context menu's check item posts to the frame for the horizontal
// scrollbar.
constexpr int kHorizontalScrollbar = 2407;

// A Format-menu command, the script function that does its work, and whether it may only run on
// whole tables, which is checked by selectionEndsInTableRow.
struct TextTool {
  int command;
  const char* function;
  bool wholeTablesOnly;
};
// Commands 2327 and 2328 share one function, and runTool tells them apart by the number it passes,
// 1 or 2.
constexpr TextTool kTextTools[] = {
    {2320, "LXITALIC", false},  {2321, "LXSPELL", false},  {2322, "TABULATE", true},
    {2323, "UNTABULATE", true}, {2327, "TRANSCR", false},  {2328, "TRANSCR", false},
};

// The function's answer for the text; nothing when it failed (the error
// was shown) or gave no text.
std::optional<std::string> runTool(const TextTool& tool, const std::string& text) {
  // The arguments follow the type string: 2321 passes the text and a line counter block, 2327 and
  // 2328 pass the text and 1 or 2, and every other tool passes the text alone.
  shell::BridgeResult r;
  switch (tool.command) {
    case 2321: r = shell::prg_call(tool.function, "CB", text, shell::kLineCounterBlock); break;
    case 2327: r = shell::prg_call(tool.function, "CN", text, 1); break;
    case 2328: r = shell::prg_call(tool.function, "CN", text, 2); break;
    default: r = shell::prg_call(tool.function, "C", text); break;
  }
  // textTool treats r.text as the tool's answer, and an empty optional leaves the selection
  // untouched.
  return r.text;
}

}  // namespace

// Walks from the selection's end up to the end of its line; any character there with a table row
// format (row >= 0) means the selection stops inside a table row rather than after a whole table.
bool TextWindow::selectionEndsInTableRow() {
  RichEdit::Impl& d = control_->impl();
  GtkTextIter it = d.iterAt(control_->selection().second);
  for (; !gtk_text_iter_is_end(&it) && !gtk_text_iter_ends_line(&it); gtk_text_iter_forward_char(&it))
    if (d.formats.format_at(it).row >= 0) return true;
  return false;
}

// Finds the tool by its command number, checks that it may run, hands the control's markup with CR
// LF line ends to the script function, and puts the answer converted to RTF in place of the
// selection.
bool TextWindow::textTool(int command) {
  const TextTool* tool = nullptr;
  for (const auto& t : kTextTools)
    if (t.command == command) tool = &t;
  LxFrame* f = frame();
  auto [start, end] = control_->selection();
  // An unknown command, a lost frame, raw text mode or an empty selection changes nothing.
  if (!tool || !f || f->textMode || start == end) return false;
  if (tool->wholeTablesOnly && selectionEndsInTableRow()) {
    ui::messageBox("Only whole tables can be processed.", "Error", xb::Buttons::Ok, xb::Icon::Error);
    return false;
  }
  // A script function that does not exist is reported instead of being called.
  if (!gui::scriptFunctionExists(tool->function)) {
    ui::messageBox(gui::kNotAvailableText, "Error", xb::Buttons::Ok, xb::Icon::Information);
    return false;
  }
  gui::waitCursor(true);
  // The wait cursor is shown only for the duration of the script call.
  std::optional<std::string> result = runTool(*tool, control_->markup(0, "\r\n", true));
  gui::waitCursor(false);
  // A tool that failed leaves the selection as it was.
  if (!result) return false;
  // The answer is wrapped in a small RTF document: a header, justified paragraphs (\qj), the
  // markup converted in UTF-8 flavour, and the closing brace of the group the header opens.
  text::rtf_out ctx(f->textMode, true);
  ctx.buffer = text::rtf_header_new(f->textMode, nullptr, true) + "\\qj\n";
  text::lxm_to_rtf(*result, ctx, text::kRtfUtf8Flavour | (f->textMode ? unsigned(text::kRtfRaw) : 0u));
  ctx.buffer += "}";
  // The range read at the start is selected again, so that setRtf with true replaces exactly that
  // range.
  control_->setSelection(start, end);
  control_->setRtf(ctx.buffer, true);
  return true;
}

// Builds a fresh popup on each call, from copies of the frame's Search and Format menus plus a
// check item for the horizontal scrollbar.
void TextWindow::contextMenu(const GdkEvent* event) {
  LxFrame* f = frame();
  if (!f) return;
  GtkWidget* menu = gtk_menu_new();
  ui::WindowRef target = f->ref();
  // Items post their command to the frame through a weak reference, so an item chosen after the
  // frame is gone does nothing.
  auto issue = [target](int id) {
    if (auto frame = std::static_pointer_cast<LxFrame>(target.lock())) frame->postCommand(id);
  };
  for (int pos : {int(gui::MENU_SEARCH), int(gui::MENU_FORMAT)}) f->menu().appendPopupCopy(GTK_MENU_SHELL(menu), pos, issue);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
  GtkWidget* scrollbar = gtk_check_menu_item_new_with_label("Horizontal scrollbar");
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(scrollbar), hScroll_);
  // The item does not flip hScroll_ itself; it posts kHorizontalScrollbar to the frame, and
  // hScroll_ is only read above to show the tick.
  g_signal_connect(scrollbar, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer self) {
                     auto* w = static_cast<TextWindow*>(self);
                     if (LxFrame* frame = w->frame()) frame->postCommand(kHorizontalScrollbar);
                   }),
                   this);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), scrollbar);
  ui::prepareTransientMenu(menu, GTK_WIDGET(control_->view()));
  // A mouse event opens the menu at the pointer; without one (from the keyboard) the menu opens at
  // the caret.
  if (event) {
    gtk_menu_popup_at_pointer(GTK_MENU(menu), event);
  } else {
    // From the keyboard: at the caret.
    GdkRectangle at;
    GtkTextIter caret;
    gtk_text_buffer_get_iter_at_mark(control_->buffer(), &caret, gtk_text_buffer_get_insert(control_->buffer()));
    gtk_text_view_get_iter_location(control_->view(), &caret, &at);
    // The caret's buffer rectangle is turned into widget coordinates, and the menu's top-left
    // corner is placed at the rectangle's bottom-left.
    gtk_text_view_buffer_to_window_coords(control_->view(), GTK_TEXT_WINDOW_WIDGET, at.x, at.y, &at.x, &at.y);
    gtk_menu_popup_at_rect(GTK_MENU(menu), gtk_widget_get_window(GTK_WIDGET(control_->view())), &at,
                           GDK_GRAVITY_SOUTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
  }
}

// Flips hScroll_, replaces control_ with one made afresh with or without the bar, and ties the new
// bar's adjustment to 10-pixel line steps and 100-pixel page steps.
void TextWindow::toggleHorizontalScrollbar() {
  hScroll_ = !hScroll_;
  control_ = control_->recreateWithHScroll(hScroll_);
  // The bar's own arrows and page clicks go in the same steps; the text
  // view sets its own increments again whenever it is laid out.
  GtkAdjustment* a = gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(control_->widget()));
  auto keepSteps = +[](GtkAdjustment* adj, gpointer) {
    gtk_adjustment_set_step_increment(adj, kHScrollStepPixels);
    gtk_adjustment_set_page_increment(adj, 10 * kHScrollStepPixels);
  };
  // The flag stored on the adjustment stops the "changed" handler from being connected to the same
  // adjustment twice.
  if (!g_object_get_data(G_OBJECT(a), "lx-ten-pixel-steps")) {
    g_object_set_data(G_OBJECT(a), "lx-ten-pixel-steps", GINT_TO_POINTER(1));
    g_signal_connect(a, "changed", G_CALLBACK(keepSteps), nullptr);
  }
  // The steps are applied at once as well as on every later "changed" signal.
  keepSteps(a, nullptr);
}

void TextWindow::hScroll(int request, int thumb) {
  GtkAdjustment* a = gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(control_->widget()));
  // Where the view stands, however it got there.
  int step = int(gtk_adjustment_get_value(a) / kHScrollStepPixels + 0.5);
  switch (request) {
    case kScrollLineLeft: --step; break;
    case kScrollLineRight: ++step; break;
    case kScrollPageLeft: step -= 10; break;
    case kScrollPageRight: step += 10; break;
    case kScrollThumbTrack: step = thumb; break;
    case kScrollLeft: step = 0; break;
    case kScrollRight: step = kHScrollSteps; break;
    default: return;  // the final thumb position and the end of scrolling
  }
  gtk_adjustment_set_value(a, std::clamp(step, 0, kHScrollSteps) * kHScrollStepPixels);
}

}  // namespace lexmere::textgui
