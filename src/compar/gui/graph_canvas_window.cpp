/*
 * Builds the graph canvas, a child window with a row of picture buttons above a drawing area and
 * two scroll bars, and paints a GraphView's recorded cairo surface at the origin the view
 * computes. The constructor creates the view and sets itself as its picture, so layout code calls
 * back into pictureWidth, pictureHeight and invalidate, and invalidate resets the scroll bars
 * before queuing a draw. Scroll bar moves made by the user go back to the view through
 * graph_canvas_scroll_to, clicks go through graph_canvas_click, keys go to the owner as
 * kMsgKeyDown, and button clicks arrive as kMsgCommand and become zoom, font or metafile actions.
 * The file also holds helpers that the box windows share: command buttons, CSS backgrounds, key
 * forwarding and the screen's millimetres per pixel.
 */
#include "compar/gui/graph_canvas_window.h"

#include <algorithm>

#include "compar/graph_canvas.h"
#include "compar/graph_layout.h"
#include "compar/gui/canvas_images.h"
#include "shell/gui/frame_table.h"
#include "ui/colors.h"
#include "ui/dialog_run.h"
#include "ui/keys.h"

namespace lexmere::compar::gui {

namespace {
constexpr const char* kCanvasClass = "lexmere_graph_canvas";
constexpr const char* kPictureName = "lexmere_graph_picture";
constexpr const char* kButtonIdKey = "lx-control-id";
}  // namespace

GraphCanvasWindow::GraphCanvasWindow(ui::Window* owner, int width, int height, int id, GraphTree* tree,
                                     const std::string& kind)
    : ui::Window(kCanvasClass), owner_(owner ? owner->ref() : ui::WindowRef()), id_(id) {
  // The view owns the layout state; the width given here becomes its width limit, not the widget's
  // size.
  view_ = graph_view_new(tree, kind);
  view_->width_limit = width;
  view_->height = height;
  view_->owner_window = owner;
  // Layout code reaches the widget only through this back pointer, which onDestroy clears.
  view_->picture = this;

  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  attach(column);
  set_colour_background(column, 10);
  GtkWidget* row = gtk_fixed_new();
  gtk_widget_set_size_request(row, -1, kCanvasPictureTop);
  // Each button sends its place's id to this canvas as a command, so handleMessage and
  // buttonCommand receive it.
  for (const GraphCanvasButtonPlace& place : kCanvasButtons) {
    GtkWidget* b = command_button_new(nullptr, place.id, this);
    gtk_button_set_image(GTK_BUTTON(b), canvas_button_image(place.id));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
    gtk_widget_set_size_request(b, kCanvasButtonSize, kCanvasButtonSize);
    // The buttons never take the focus, so after a click the picture keeps it and keys still reach
    // onKeyPress.
    gtk_widget_set_can_focus(b, FALSE);
    gtk_fixed_put(GTK_FIXED(row), b, place.x, 0);
  }
  gtk_box_pack_start(GTK_BOX(column), row, FALSE, FALSE, 0);

  GtkWidget* grid = gtk_grid_new();
  picture_ = gtk_drawing_area_new();
  gtk_widget_set_name(picture_, kPictureName);
  gtk_widget_set_hexpand(picture_, TRUE);
  gtk_widget_set_vexpand(picture_, TRUE);
  gtk_widget_set_can_focus(picture_, TRUE);
  // The drawing area gets no press events unless they are added to its mask.
  gtk_widget_add_events(picture_, GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK);
  g_signal_connect(picture_, "draw", G_CALLBACK(onDraw), this);
  g_signal_connect(picture_, "button-press-event", G_CALLBACK(onButtonPress), this);
  g_signal_connect(picture_, "key-press-event", G_CALLBACK(onKeyPress), this);
  // The page size of each scroll bar depends on the picture's allocated size, so the bars are
  // reset after every resize.
  g_signal_connect_swapped(picture_, "size-allocate", G_CALLBACK(+[](gpointer self) {
                             static_cast<GraphCanvasWindow*>(self)->updateScrollBars();
                           }),
                           this);
  // The adjustments are sunk and held here, so the canvas keeps its own reference apart from the
  // scroll bars; both start empty and are released in the destructor.
  hadj_ = GTK_ADJUSTMENT(g_object_ref_sink(gtk_adjustment_new(0, 0, 0, 1, 1, 0)));
  vadj_ = GTK_ADJUSTMENT(g_object_ref_sink(gtk_adjustment_new(0, 0, 0, 1, 1, 0)));
  g_signal_connect(hadj_, "value-changed", G_CALLBACK(onScrolled), this);
  g_signal_connect(vadj_, "value-changed", G_CALLBACK(onScrolled), this);
  gtk_grid_attach(GTK_GRID(grid), picture_, 0, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), gtk_scrollbar_new(GTK_ORIENTATION_VERTICAL, vadj_), 1, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), gtk_scrollbar_new(GTK_ORIENTATION_HORIZONTAL, hadj_), 0, 1, 1, 1);
  gtk_box_pack_start(GTK_BOX(column), grid, TRUE, TRUE, 0);
  gtk_widget_show_all(column);
  // With no tree nothing is laid out, and onDraw paints only the background.
  if (view_->tree) graph_calc_coordinates(*view_);
}

GraphCanvasWindow::~GraphCanvasWindow() {
  // The scroll bars can keep the adjustments alive after the canvas is gone, so the handlers that
  // carry this pointer are removed before the references are dropped.
  g_signal_handlers_disconnect_by_data(hadj_, this);
  g_signal_handlers_disconnect_by_data(vadj_, this);
  g_object_unref(hadj_);
  g_object_unref(vadj_);
}

void GraphCanvasWindow::onDestroy() {
  // The picture goes with the widget; layouts still running (a node form
  // that outlived its box) repaint nothing.
  view_->picture = nullptr;
  // With picture_ null, pictureWidth and pictureHeight return 0, and invalidate, updateScrollBars
  // and onScrolled do nothing.
  picture_ = nullptr;
}

int GraphCanvasWindow::pictureWidth() const { return picture_ ? gtk_widget_get_allocated_width(picture_) : 0; }
int GraphCanvasWindow::pictureHeight() const { return picture_ ? gtk_widget_get_allocated_height(picture_) : 0; }

void GraphCanvasWindow::invalidate() {
  if (!picture_) return;
  updateScrollBars();
  gtk_widget_queue_draw(picture_);
}

void GraphCanvasWindow::updateScrollBars() {
  if (!picture_) return;
  // gtk_adjustment_configure emits value-changed; the flag makes onScrolled ignore those signals
  // so that setting the bars does not scroll the view again.
  updating_ = true;
  for (bool horizontal : {true, false}) {
    GraphScrollBar bar = graph_canvas_scroll_bar(*view_, horizontal);
    // A drawing smaller than the picture leaves nothing to scroll.
    gtk_adjustment_configure(horizontal ? hadj_ : vadj_, bar.position, 0, std::max(bar.range, bar.page), 1, 1,
                             bar.page);
  }
  updating_ = false;
}

void GraphCanvasWindow::onScrolled(GtkAdjustment* adj, gpointer self) {
  auto* canvas = static_cast<GraphCanvasWindow*>(self);
  if (canvas->updating_ || !canvas->picture_) return;
  // The adjustment that fired picks the axis, and its value is the new scroll position.
  graph_canvas_scroll_to(*canvas->view_, adj == canvas->hadj_, gtk_adjustment_get_value(adj));
}

gboolean GraphCanvasWindow::onDraw(GtkWidget* w, cairo_t* cr, gpointer self) {
  auto* canvas = static_cast<GraphCanvasWindow*>(self);
  // Colour index 11 is painted first, so the area outside the drawing, and the whole picture when
  // there is no tree, shows it.
  GdkRGBA background = ui::guiColorRgba(11);
  gdk_cairo_set_source_rgba(cr, &background);
  cairo_paint(cr);
  GraphView& view = *canvas->view_;
  if (!view.tree || !view.recording.get()) return TRUE;
  GraphPoint origin = graph_canvas_paint_origin(view);
  // The recorded drawing is painted at the offset that graph_canvas_paint_origin returns.
  cairo_set_source_surface(cr, view.recording.get(), origin.x, origin.y);
  cairo_paint(cr);
  return TRUE;
}

gboolean GraphCanvasWindow::onButtonPress(GtkWidget* w, GdkEventButton* e, gpointer self) {
  auto* canvas = static_cast<GraphCanvasWindow*>(self);
  // Any press gives the picture the focus, so keys pressed afterwards arrive here.
  gtk_widget_grab_focus(w);
  // Only a single left press on a shown tree is handled; double presses, other buttons and an
  // empty canvas return FALSE and propagate.
  if (e->type != GDK_BUTTON_PRESS || e->button != 1 || !canvas->view_->tree) return FALSE;
  // The node form runs its own loop: the canvas and its box stay alive
  // until it returns, even when the box is closed meanwhile.
  ui::WindowPtr keep = canvas->ref().lock();
  ui::WindowPtr owner = canvas->owner_.lock();
  graph_canvas_click(*canvas->view_, e->x, e->y);
  return TRUE;
}

gboolean GraphCanvasWindow::onKeyPress(GtkWidget*, GdkEventKey* e, gpointer self) {
  auto* canvas = static_cast<GraphCanvasWindow*>(self);
  int vk = ui::virtualKeyOf(e);
  if (!vk) return FALSE;
  // Keys with no virtual key code propagate unhandled; the others return TRUE only when the owner
  // does not answer kNotHandled.
  return ui::send(canvas->owner_, kMsgKeyDown, ui::WParam(vk), ui::LParam(ui::modifierMaskOf(e))) != ui::kNotHandled;
}

ui::Result GraphCanvasWindow::handleMessage(unsigned msg, ui::WParam w, ui::LParam) {
  // Only commands are handled, and any command id returns 0 even when buttonCommand ignores it.
  if (msg != ui::kMsgCommand) return ui::kNotHandled;
  buttonCommand(int(ui::commandId(w)));
  return 0;
}

void GraphCanvasWindow::buttonCommand(int id) {
  // Without a tree none of the buttons acts.
  if (!view_->tree) return;
  switch (id) {
    case kCanvasZoomOut: graph_canvas_zoom(*view_, false); break;
    case kCanvasZoomIn: graph_canvas_zoom(*view_, true); break;
    case kCanvasFontDown: graph_canvas_change_font(*view_, -1); break;
    case kCanvasFontUp: graph_canvas_change_font(*view_, 1); break;
    case kCanvasMetafile: {
      // The metafile button works only in a syntax canvas.
      if (view_->kind != "syntax") break;
      GtkWindow* previous = ui::activeToplevel();
      auto frames = lexmere::gui::frames::all();
      // The first frame is brought forward while the metafile is saved, and the window that was
      // active before is presented again afterwards.
      if (!frames.empty() && frames.front()->widget()) gtk_window_present(GTK_WINDOW(frames.front()->widget()));
      double mm_x = 0, mm_y = 0;
      screen_millimetres_per_pixel(widget(), mm_x, mm_y);
      graph_canvas_save_metafile(*view_, mm_x, mm_y);
      if (previous) gtk_window_present(previous);
      break;
    }
    default: break;
  }
}

void GraphCanvasWindow::showTree(GraphTree* tree) {
  // Only the pointer is replaced; passing null leaves the view with no tree, so drawing, clicks
  // and buttons then do nothing.
  view_->tree = tree;
  if (tree) graph_calc_coordinates(*view_);
}

std::shared_ptr<GraphCanvasWindow> graph_canvas_create(ui::Window* owner, int width, int height, int id, GraphTree* tree,
                                                       const std::string& kind) {
  return ui::createWindow<GraphCanvasWindow>(owner, width, height, id, tree, kind);
}

GtkWidget* command_button_new(const char* text, int id, ui::Window* window) {
  GtkWidget* b = text ? gtk_button_new_with_label(text) : gtk_button_new();
  // The id is stored on the button so that one shared lambda can read it back on each click and
  // send it as commandParam(id, 0).
  g_object_set_data(G_OBJECT(b), kButtonIdKey, GINT_TO_POINTER(id));
  g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer self) {
                     int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), kButtonIdKey));
                     ui::send(static_cast<ui::Window*>(self), ui::kMsgCommand, ui::commandParam(id, 0), 0);
                   }),
                   window);
  return b;
}

void set_colour_background(GtkWidget* w, int colour_index) {
  GtkCssProvider* css = gtk_css_provider_new();
  std::string rule = "* { background-color: " + ui::cssColor(ui::guiColor(colour_index)) + "; }";
  // The rule uses the universal selector, but it goes into this widget's own style context, so
  // only this widget takes it.
  gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(w), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The style context keeps its own reference to the provider, so the local one is dropped.
  g_object_unref(css);
}

gboolean forward_window_keys(GtkWidget* w, GdkEventKey* e, gpointer) {
  int vk = ui::virtualKeyOf(e);
  ui::Window* box = ui::Window::fromWidget(w);
  // Returns TRUE only when the key has a virtual code, the widget belongs to a ui::Window, and
  // that window's handler does not return kNotHandled.
  return vk && box && ui::send(box, kMsgKeyDown, ui::WParam(vk), ui::LParam(ui::modifierMaskOf(e))) != ui::kNotHandled;
}

void screen_millimetres_per_pixel(GtkWidget* widget, double& x, double& y) {
  // The default is 96 pixels per inch (about 0.2646 mm per pixel), kept when there is no display
  // or monitor or when the monitor reports no size.
  x = y = 25.4 / 96;
  GdkDisplay* display = widget ? gtk_widget_get_display(widget) : gdk_display_get_default();
  if (!display) return;
  GdkWindow* gw = widget ? gtk_widget_get_window(widget) : nullptr;
  // The monitor under the widget's window is used if the widget has one, otherwise the primary
  // monitor, otherwise the first.
  GdkMonitor* m = gw ? gdk_display_get_monitor_at_window(display, gw) : gdk_display_get_primary_monitor(display);
  if (!m) m = gdk_display_get_monitor(display, 0);
  if (!m) return;
  GdkRectangle r;
  gdk_monitor_get_geometry(m, &r);
  int wmm = gdk_monitor_get_width_mm(m), hmm = gdk_monitor_get_height_mm(m);
  // For example, a monitor 1920 pixels and 510 mm wide gives x = 510 / 1920 ≈ 0.2656 mm per pixel.
  if (wmm > 0 && r.width > 0) x = double(wmm) / r.width;
  if (hmm > 0 && r.height > 0) y = double(hmm) / r.height;
}

}  // namespace lexmere::compar::gui
