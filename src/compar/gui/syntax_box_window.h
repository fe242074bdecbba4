// The syntax box: a top-level window showing one reading of a sentence's
// dependency tree in a graph canvas, with "Prev" and "Next" (Page Up and
// Page Down) and the reading number between them. Esc and Cancel close it.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "compar/gui/graph_canvas_window.h"
#include "compar/syntax_box.h"
#include "ui/window.h"

namespace lexmere::compar::gui {

class SyntaxBoxWindow : public ui::Window {
 public:
  static constexpr int kNext = 11;
  static constexpr int kPrev = 12;
  static constexpr int kCanvasId = 14;
  static constexpr int kCancel = 2;

  // Use syntbox_open.
  explicit SyntaxBoxWindow(std::unique_ptr<SyntaxBox> record);
  ui::Result handleMessage(unsigned msg, ui::WParam w, ui::LParam l) override;

  SyntaxBox& record() { return *record_; }
  GraphCanvasWindow* canvas() { return canvas_.get(); }
  GtkWidget* button(int id) const { return id == kNext ? next_ : id == kPrev ? prev_ : nullptr; }
  // The reading number as shown.
  std::string numberText() const;

 private:
  void step(int delta);
  void showNumber();

  std::unique_ptr<SyntaxBox> record_;
  std::shared_ptr<GraphCanvasWindow> canvas_;
  GtkWidget* prev_ = nullptr;
  GtkWidget* next_ = nullptr;
  GtkWidget* number_ = nullptr;
};

// Shows a box whose record holds its first reading.
std::shared_ptr<SyntaxBoxWindow> syntbox_open(std::unique_ptr<SyntaxBox> record);

}  // namespace lexmere::compar::gui
