/*
 * Builds the syntax box, a top-level window sized from the screen's work area with a graph canvas
 * above a centred row made of Prev, the reading number and Next. The buttons send kPrev and kNext
 * as commands, Page Up and Page Down arrive as kMsgKeyDown through forward_window_keys, and both
 * paths end in step. step asks syntbox_step to move the record to another reading and redraw the
 * canvas's view, and the number label is refreshed only when that call reports a change.
 */
#include "compar/gui/syntax_box_window.h"

#include <cstdio>

#include "compar/gui/tree_box_window.h"
#include "ui/keys.h"

namespace lexmere::compar::gui {

namespace {
constexpr const char* kSyntaxBoxClass = "lexmere_syntbox_canvas";
constexpr int kButtonGap = 20;     // from the middle to each button
constexpr int kBottomMargin = 10;  // below the buttons

// A button as large as 1.5 times its text.
GtkWidget* step_button(const char* text, int id, ui::Window* box) {
  GtkWidget* b = command_button_new(text, id, box);
  PangoLayout* layout = gtk_widget_create_pango_layout(b, text);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  g_object_unref(layout);
  // For example, a text measuring 28×14 pixels gives a button request of 42×21.
  gtk_widget_set_size_request(b, w * 3 / 2, h * 3 / 2);
  return b;
}
}  // namespace

SyntaxBoxWindow::SyntaxBoxWindow(std::unique_ptr<SyntaxBox> record)
    : ui::Window(kSyntaxBoxClass), record_(std::move(record)) {
  GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  attach(w);
  set_colour_background(w, 10);
  gtk_window_set_title(GTK_WINDOW(w), record_->title.c_str());
  GdkRectangle area = screen_work_area();
  // The window leaves 20 pixels at the left and top, and is at least 100 pixels each way; the
  // extra 40 subtracted from the height leaves room below the window.
  int width = std::max(100, area.width - 40), height = std::max(100, area.height - 80);
  gtk_window_move(GTK_WINDOW(w), area.x + 20, area.y + 20);
  gtk_window_set_default_size(GTK_WINDOW(w), width, height);
  // Connected after the default handler, so the focused widget sees each key first and only the
  // keys it leaves reach handleMessage as kMsgKeyDown.
  g_signal_connect_after(w, "key-press-event", G_CALLBACK(forward_window_keys), nullptr);

  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  prev_ = step_button("Prev", kPrev, this);
  next_ = step_button("Next", kNext, this);
  number_ = gtk_label_new(nullptr);
  // The label is 2 × kButtonGap = 40 pixels wide, which puts each button 20 pixels from the middle
  // of the row.
  gtk_widget_set_size_request(number_, 2 * kButtonGap, -1);
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_halign(row, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_top(row, kBottomMargin);
  gtk_widget_set_margin_bottom(row, kBottomMargin);
  gtk_box_pack_start(GTK_BOX(row), prev_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), number_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), next_, FALSE, FALSE, 0);
  int button_height = 0;
  gtk_widget_get_size_request(next_, nullptr, &button_height);
  // The canvas is as tall as the window minus the button row and both margins; for example 900 −
  // 21 − 20 = 859.
  canvas_ = graph_canvas_create(this, width, height - button_height - 2 * kBottomMargin, kCanvasId,
                                record_->tree.get(), "syntax");
  gtk_box_pack_start(GTK_BOX(column), canvas_->widget(), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(column), row, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(w), column);
  showNumber();
}

std::string SyntaxBoxWindow::numberText() const {
  char text[32];
  // The text comes from kSyntaxReadingFormat and the current reading, cut to fit 31 characters.
  std::snprintf(text, sizeof text, kSyntaxReadingFormat, record_->reading);
  return text;
}

void SyntaxBoxWindow::showNumber() {
  // The text is escaped before it goes into the markup, so any characters in it cannot break the
  // span.
  gchar* markup = g_markup_printf_escaped("<span foreground=\"#6E0000\">%s</span>", numberText().c_str());
  gtk_label_set_markup(GTK_LABEL(number_), markup);
  g_free(markup);
}

void SyntaxBoxWindow::step(int delta) {
  if (canvas_ && syntbox_step(*record_, delta, &canvas_->view())) showNumber();
}

ui::Result SyntaxBoxWindow::handleMessage(unsigned msg, ui::WParam w, ui::LParam) {
  if (msg == kMsgKeyDown) {
    switch (int(w)) {
      // Page Up and Page Down arrive as VK_PRIOR and VK_NEXT.
      case ui::VK_ESCAPE: destroy(); return 0;
      case ui::VK_PRIOR: step(-1); return 0;
      case ui::VK_NEXT: step(1); return 0;
      default: return ui::kNotHandled;
    }
  }
  if (msg != ui::kMsgCommand) return ui::kNotHandled;
  switch (ui::commandId(w)) {
    case kCancel: destroy(); return 0;
    case kNext: step(1); return 0;
    case kPrev: step(-1); return 0;
    default: return ui::kNotHandled;
  }
}

std::shared_ptr<SyntaxBoxWindow> syntbox_open(std::unique_ptr<SyntaxBox> record) {
  auto box = ui::createWindow<SyntaxBoxWindow>(std::move(record));
  gtk_widget_show_all(box->widget());
  gtk_window_present(GTK_WINDOW(box->widget()));
  // The focus goes to the picture, whose key handler passes keys on to this box.
  gtk_widget_grab_focus(box->canvas()->picture());
  return box;
}

}  // namespace lexmere::compar::gui
