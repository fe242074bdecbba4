// The tree box: a top-level window showing one genealogy in a graph canvas
// under "Save as", "Load a .tree file" and the hint on editing nodes. Esc
// and Cancel close it.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "compar/gui/graph_canvas_window.h"
#include "compar/tree_box.h"
#include "ui/window.h"

namespace lexmere::compar::gui {

class TreeBoxWindow : public ui::Window {
 public:
  static constexpr int kSaveAs = 11;
  static constexpr int kLoadTree = 14;
  static constexpr int kCanvasId = 15;
  static constexpr int kCancel = 2;

  // Use treebox_create.
  TreeBoxWindow(std::unique_ptr<TreeBox> record, GtkWindow* owner);
  ui::Result handleMessage(unsigned msg, ui::WParam w, ui::LParam l) override;

  TreeBox& record() { return *record_; }
  GraphCanvasWindow* canvas() { return canvas_.get(); }
  GtkWidget* button(int id) const { return id == kSaveAs ? save_ : id == kLoadTree ? load_ : nullptr; }

  // The layout step: title, button texts, the canvas for the record's tree.
  void layoutStep();

 private:
  void saveAs();
  void loadTree();

  std::unique_ptr<TreeBox> record_;
  std::shared_ptr<GraphCanvasWindow> canvas_;
  GtkWidget* grid_ = nullptr;
  GtkWidget* save_ = nullptr;
  GtkWidget* load_ = nullptr;
  int width_ = 0, height_ = 0;
};

// Creates and shows the box for the record, owned by the window given.
std::shared_ptr<TreeBoxWindow> treebox_create(std::unique_ptr<TreeBox> record, GtkWindow* owner);

// The usable part of the screen.
GdkRectangle screen_work_area();

}  // namespace lexmere::compar::gui
