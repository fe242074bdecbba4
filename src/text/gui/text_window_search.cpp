// Searching the text view with the frame's Find dialog and its settings:
// Continue forward and backward, Replace and Replace All, and keeping the
// dialog off the hit.
#include "dbwin/find_state.h"
#include "text/gui/text_window.h"
#include "ui/message_box.h"

namespace lexmere::textgui {

using gui::LxFrame;

namespace {

constexpr int kSearchCommand = 2284;

// A window's top-left corner and height on the screen.
struct ScreenBox {
  int top = 0, height = 0;
};

ScreenBox screenBoxOf(GtkWidget* w) {
  ScreenBox box;
  GdkWindow* window = gtk_widget_get_window(w);
  if (!window) return box;
  int x = 0;
  GtkAllocation a;
  gtk_widget_get_allocation(w, &a);
  gdk_window_get_origin(window, &x, &box.top);
  if (!gtk_widget_get_has_window(w)) box.top += a.y;
  box.height = a.height;
  return box;
}

}  // namespace

bool TextWindow::search(bool continuing, bool backward) {
  LxFrame* f = frame();
  if (!f) return false;
  dbwin::SearchState* s = dbwin::search_state_if_made();
  if (!continuing || !s || s->text.empty()) {
    // The frame opens its Find dialog (the Search command's own handler).
    if (!f->findDialog.lock()) f->postCommand(kSearchCommand);
    return false;
  }
  auto dialog = f->findDialog.lock();
  if (dialog) backward = s->backward != 0;
  auto [start, end] = control_->selection();
  bool hit;
  if (backward)
    hit = control_->search(s->text, s->wildcards != 0, s->insensitive == 0, true, 0, start);
  else
    hit = control_->search(s->text, s->wildcards != 0, s->insensitive == 0, false, start != end ? start + 1 : end, -1);
  if (!hit) {
    ui::messageBox("End of search.", "Search", xb::Buttons::Ok, xb::Icon::Information);
    return false;
  }
  if (dialog && !dialog->destroyed()) keepDialogOffHit(dialog->widget());
  return true;
}

void TextWindow::keepDialogOffHit(GtkWidget* dialog) {
  GtkWidget* view = GTK_WIDGET(control_->view());
  if (!GTK_IS_WINDOW(dialog) || !gtk_widget_get_window(view)) return;
  auto [start, end] = control_->selection();
  GtkTextIter a, b;
  gtk_text_buffer_get_iter_at_offset(control_->buffer(), &a, int(start));
  gtk_text_buffer_get_iter_at_offset(control_->buffer(), &b, int(end));
  GdkRectangle first, last;
  gtk_text_view_get_iter_location(control_->view(), &a, &first);
  gtk_text_view_get_iter_location(control_->view(), &b, &last);
  int x, hitTop, hitBottom;
  gtk_text_view_buffer_to_window_coords(control_->view(), GTK_TEXT_WINDOW_WIDGET, first.x, first.y, &x, &hitTop);
  gtk_text_view_buffer_to_window_coords(control_->view(), GTK_TEXT_WINDOW_WIDGET, last.x, last.y + last.height, &x,
                                        &hitBottom);
  const ScreenBox editor = screenBoxOf(view);
  const int middle = editor.top + editor.height / 2;
  hitTop += editor.top;
  hitBottom += editor.top;
  int dx, dy, dw, dh;
  gtk_window_get_position(GTK_WINDOW(dialog), &dx, &dy);
  gtk_window_get_size(GTK_WINDOW(dialog), &dw, &dh);
  if (hitBottom <= middle && dy < middle)
    gtk_window_move(GTK_WINDOW(dialog), dx, middle);
  else if (hitTop >= middle && dy + dh > middle)
    gtk_window_move(GTK_WINDOW(dialog), dx, editor.top);
}

bool TextWindow::selectionMatchesSearch() {
  dbwin::SearchState* s = dbwin::search_state_if_made();
  auto [start, end] = control_->selection();
  if (!s || start == end) return false;
  if (!control_->search(s->text, s->wildcards != 0, s->insensitive == 0, false, start, end)) {
    control_->setSelection(start, end);
    return false;
  }
  if (control_->selection() == std::make_pair(start, end)) return true;
  control_->setSelection(start, end);
  return false;
}

void TextWindow::replace(bool all) {
  dbwin::SearchState* s = dbwin::search_state_if_made();
  if (all) {
    replaceAll();
    return;
  }
  if (!s || !selectionMatchesSearch()) {
    gdk_display_beep(gdk_display_get_default());
    return;
  }
  control_->setMarkup(s->replacement, false, true);
  search(true, false);
}

// Every match of the text, from its start: no Find needs to come first.
void TextWindow::replaceAll() {
  dbwin::SearchState* s = dbwin::search_state_if_made();
  const bool wildcards = s && s->wildcards != 0, matchCase = s && s->insensitive == 0;
  if (!s || s->text.empty() || !control_->search(s->text, wildcards, matchCase, false, 0, -1)) {
    ui::messageBox("Search text not found.", "Search", xb::Buttons::Ok, xb::Icon::Information);
    return;
  }
  // Each search goes on after what was put in, so a replacement that holds
  // the search text is not replaced again.
  do {
    control_->setMarkup(s->replacement, false, true);
  } while (control_->search(s->text, wildcards, matchCase, false, control_->selection().second, -1));
  ui::messageBox("End of search.", "Search", xb::Buttons::Ok, xb::Icon::Information);
}

}  // namespace lexmere::textgui
