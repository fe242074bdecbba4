/*
 * Builds the tree box in two stages. The constructor makes the top-level window and a two-column
 * grid with "Save as" and "Load a .tree file" beside a framed hint. layoutStep, which
 * treebox_create calls and which runs again after each successful reload, sets the title and puts
 * a canvas for the record's tree across both columns in row 2. Both file actions run a dialog and
 * then check destroyed(), because the box can be closed while the dialog is open. A reload
 * replaces the whole canvas rather than handing the new tree to the old one.
 */
#include "compar/gui/tree_box_window.h"

#include "compar/graph_canvas.h"
#include "ui/file_dialog.h"
#include "ui/keys.h"
#include "ui/message_box.h"

namespace lexmere::compar::gui {

namespace {
constexpr const char* kTreeBoxClass = "lexmere_treebox_canvas";
constexpr int kButtonHeight = 25;
constexpr int kHeaderHeight = 50;

GtkWidget* command_button(const char* text, int id, ui::Window* box) {
  GtkWidget* b = command_button_new(text, id, box);
  gtk_widget_set_size_request(b, -1, kButtonHeight);
  return b;
}
}  // namespace

GdkRectangle screen_work_area() {
  // If there is no display or monitor, the result is 800×600 at the origin.
  GdkRectangle r{0, 0, 800, 600};
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* m = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!m && display) m = gdk_display_get_monitor(display, 0);
  if (m) gdk_monitor_get_workarea(m, &r);
  return r;
}

TreeBoxWindow::TreeBoxWindow(std::unique_ptr<TreeBox> record, GtkWindow* owner)
    : ui::Window(kTreeBoxClass), record_(std::move(record)) {
  GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  attach(w);
  if (owner) {
    gtk_window_set_transient_for(GTK_WINDOW(w), owner);
    // The box takes its owner's icon when the owner has one.
    if (GdkPixbuf* icon = gtk_window_get_icon(owner)) gtk_window_set_icon(GTK_WINDOW(w), icon);
  }
  GdkRectangle area = screen_work_area();
  width_ = std::max(100, area.width - 40);
  // The box leaves 20-pixel margins on the work area and is at least 100 pixels each way.
  height_ = std::max(100, area.height - 40);
  gtk_window_move(GTK_WINDOW(w), area.x + 20, area.y + 20);
  gtk_window_set_default_size(GTK_WINDOW(w), width_, height_);
  g_signal_connect_after(w, "key-press-event", G_CALLBACK(forward_window_keys), nullptr);

  grid_ = gtk_grid_new();
  // Equal columns give the buttons and the hint the same width.
  gtk_grid_set_column_homogeneous(GTK_GRID(grid_), TRUE);
  save_ = command_button("Save as", kSaveAs, this);
  load_ = command_button("Load a .tree file", kLoadTree, this);
  GtkWidget* hint = gtk_label_new(kTreeBoxHint);
  gtk_label_set_justify(GTK_LABEL(hint), GTK_JUSTIFY_CENTER);
  GtkWidget* sunken = gtk_frame_new(nullptr);
  gtk_frame_set_shadow_type(GTK_FRAME(sunken), GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(sunken), hint);
  gtk_widget_set_size_request(sunken, -1, kHeaderHeight);
  gtk_grid_attach(GTK_GRID(grid_), save_, 0, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid_), load_, 0, 1, 1, 1);
  // The hint spans both button rows; its 50-pixel height matches two 25-pixel buttons.
  gtk_grid_attach(GTK_GRID(grid_), sunken, 1, 0, 1, 2);
  gtk_container_add(GTK_CONTAINER(w), grid_);
  set_colour_background(w, 10);
}

void TreeBoxWindow::layoutStep() {
  gtk_window_set_title(GTK_WINDOW(widget()), ui::displayText(treebox_window_title(*record_)).c_str());
  gtk_button_set_label(GTK_BUTTON(save_), "Save as");
  gtk_button_set_label(GTK_BUTTON(load_), "Load a .tree file");
  GraphTree* tree = treebox_graph(*record_);
  // The canvas gets the box's height minus the header, with the box's width as its width limit.
  canvas_ = graph_canvas_create(this, width_, height_ - kHeaderHeight, kCanvasId, tree, record_->kind);
  gtk_widget_set_hexpand(canvas_->widget(), TRUE);
  gtk_widget_set_vexpand(canvas_->widget(), TRUE);
  gtk_grid_attach(GTK_GRID(grid_), canvas_->widget(), 0, 2, 2, 1);
  gtk_widget_show_all(widget());
  gtk_widget_grab_focus(canvas_->picture());
}

ui::Result TreeBoxWindow::handleMessage(unsigned msg, ui::WParam w, ui::LParam) {
  if (msg == kMsgKeyDown) {
    if (int(w) != ui::VK_ESCAPE) return ui::kNotHandled;
    destroy();
    return 0;
  }
  if (msg != ui::kMsgCommand) return ui::kNotHandled;
  switch (ui::commandId(w)) {
    case kCancel: destroy(); return 0;
    case kSaveAs: saveAs(); return 0;
    case kLoadTree: loadTree(); return 0;
    default: return ui::kNotHandled;
  }
}

void TreeBoxWindow::saveAs() {
  if (!canvas_) return;
  std::string path = record_->file_name;
  int index = ui::fileDialogRun(kTreeSaveTitle, kTreeSaveFilter, path, true, 0, "");
  // An index of 0 or less means the dialog was cancelled; otherwise the chosen filter index is
  // passed on to treebox_save.
  if (index <= 0 || destroyed()) return;
  double mm_x = 0, mm_y = 0;
  screen_millimetres_per_pixel(widget(), mm_x, mm_y);
  treebox_save(*record_, canvas_->view(), path, index, mm_x, mm_y);
}

void TreeBoxWindow::loadTree() {
  // The dialog starts with the record's file name plus ".tree".
  std::string path = record_->file_name + ".tree";
  if (ui::fileDialogRun(kTreeLoadTitle, kTreeLoadFilter, path, false, 0, "") <= 0 || destroyed()) return;
  // The old canvas lets go of the tree before the record frees it.
  std::shared_ptr<GraphCanvasWindow> old = canvas_;
  // If the reload fails, the box keeps its old canvas and tree unchanged.
  if (!treebox_reload(*record_, path)) return;
  if (old) {
    // The old canvas drops its tree pointer and is destroyed before layoutStep builds a new one
    // for the reloaded tree.
    old->showTree(nullptr);
    old->destroy();
  }
  canvas_.reset();
  layoutStep();
}

std::shared_ptr<TreeBoxWindow> treebox_create(std::unique_ptr<TreeBox> record, GtkWindow* owner) {
  auto box = ui::createWindow<TreeBoxWindow>(std::move(record), owner);
  box->layoutStep();
  gtk_window_present(GTK_WINDOW(box->widget()));
  return box;
}

}  // namespace lexmere::compar::gui
