// The graph canvas: a row of five picture buttons (zoom out, zoom in,
// smaller and larger font, metafile) above the picture, a drawing area with
// scroll bars that paints the view's recorded drawing. A left click in a
// genealogy edits the node under it; keys go to the canvas's owner, so the
// box's keys work while the picture has the focus.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "compar/graph_model.h"
#include "ui/window.h"

namespace lexmere::compar::gui {

// The keys of the picture go to the canvas's owner as this message.
using ui::kMsgKeyDown;

class GraphCanvasWindow : public ui::Window, public GraphPicture {
 public:
  // Use graph_canvas_create.
  GraphCanvasWindow(ui::Window* owner, int width, int height, int id, GraphTree* tree, const std::string& kind);
  ~GraphCanvasWindow() override;

  GraphView& view() { return *view_; }
  GtkWidget* picture() const { return picture_; }
  int id() const { return id_; }
  // The buttons' commands.
  ui::Result handleMessage(unsigned msg, ui::WParam w, ui::LParam l) override;
  // A button's action (11 ... 15).
  void buttonCommand(int id);
  // The tree shown changed (another reading, another file): laid out anew.
  void showTree(GraphTree* tree);

  int pictureWidth() const override;
  int pictureHeight() const override;
  // Repaints and renews the scroll bars.
  void invalidate() override;

 private:
  void updateScrollBars();
  static gboolean onDraw(GtkWidget* w, cairo_t* cr, gpointer self);
  static gboolean onButtonPress(GtkWidget* w, GdkEventButton* e, gpointer self);
  static gboolean onKeyPress(GtkWidget* w, GdkEventKey* e, gpointer self);
  static void onScrolled(GtkAdjustment* adj, gpointer self);
  void onDestroy() override;

  ui::WindowRef owner_;
  int id_;
  std::unique_ptr<GraphView> view_;
  GtkWidget* picture_ = nullptr;
  GtkAdjustment* hadj_ = nullptr;
  GtkAdjustment* vadj_ = nullptr;
  bool updating_ = false;  // the scroll bars are being set, not moved by the user
};

// Creates the canvas as a child of the owner and lays the tree out; the
// caller puts its widget in place. The width is the layout's width limit.
std::shared_ptr<GraphCanvasWindow> graph_canvas_create(ui::Window* owner, int width, int height, int id, GraphTree* tree,
                                                       const std::string& kind);

// A push button that sends its window the command id when clicked; the
// id is kept with it as "lx-control-id".
GtkWidget* command_button_new(const char* text, int id, ui::Window* window);

// Gives a widget (itself, not its children) the background of a colour
// index.
void set_colour_background(GtkWidget* widget, int colour_index);

// A box window's key-press handler, connected after the focus widget's:
// the keys nothing inside took go to the window's handler as kMsgKeyDown.
gboolean forward_window_keys(GtkWidget* w, GdkEventKey* e, gpointer);

// Millimetres per pixel of the screen the widget is on (the metafile's
// frame).
void screen_millimetres_per_pixel(GtkWidget* widget, double& x, double& y);

}  // namespace lexmere::compar::gui
