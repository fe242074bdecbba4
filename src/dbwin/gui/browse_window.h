// The browse window (class "lxBrowse"): the child view of a frame that
// shows a table as a grid. A drawing area paints the grid and its two
// header strips (colours 12/13, draggable edges, tips "%s (%s)"), with a
// cross-hair cursor, scroll bars and the in-place cell editor laid over the
// current cell.
//
// Window events become grid operations in one place (see the .cpp): keys,
// clicks, double clicks, drags, wheel turns, scroll bars, size changes, and
// the application messages +1 (go to a cell), +3 (zoom), +4 (rows changed),
// +7 (notify window) and +9 (current record visible).
#pragma once

#include <memory>

#include "dbwin/browse_grid.h"
#include "dbwin/gui/database_views.h"
#include "dbwin/gui/field_editor.h"
#include "ui/window.h"

namespace lexmere::dbwin::gui {

constexpr const char* kBrowseClass = "lxBrowse";
using ui::kMsgKeyDown;

class BrowseWindow : public ui::Window, public GridHost {
 public:
  BrowseWindow(LxFrame& frame, DbTable& table);
  ~BrowseWindow() override;
  ui::Result handleMessage(unsigned msg, ui::WParam w, ui::LParam l) override;

  BrowseGrid& grid() { return grid_; }
  FieldEditor* editor() { return editor_.get(); }
  DbTable& table() { return table_; }
  GtkWidget* drawingArea() const { return area_; }

  // GridHost
  void invalidate(const GridRect& r) override;
  void invalidateAll() override;
  void scrollPixels(const GridRect& area, int dy) override;
  void setVScroll(long position, long range) override;
  void setHScroll(int position, int range) override;
  bool editorOpen() override { return editor_ != nullptr; }
  bool closeEditor() override;
  bool closeForRefresh() override { return !(editor_ && editor_->keptByRefresh()) && closeEditor(); }
  void placeEditor() override;
  void openEditor(const GridRect& cell, int field, long record) override;
  // The editor asks for the height of its lines (and 10 pixels more) from
  // the top of its cell; it is fitted into the view.
  void fitEditor();
  void statusField() override;
  void message(const std::string& text, const std::string& title) override;
  void askAppend() override;

 protected:
  void onDestroy() override;

 private:
  static gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer self);
  static void onSize(GtkWidget*, GdkRectangle* a, gpointer self);
  static gboolean onButton(GtkWidget*, GdkEventButton* e, gpointer self);
  static gboolean onRelease(GtkWidget*, GdkEventButton* e, gpointer self);
  static gboolean onMotion(GtkWidget*, GdkEventMotion* e, gpointer self);
  static gboolean onScroll(GtkWidget*, GdkEventScroll* e, gpointer self);
  static gboolean onTooltip(GtkWidget*, int x, int y, gboolean, GtkTooltip* tip, gpointer self);
  static void onVScroll(GtkRange*, gpointer self);
  static void onHScroll(GtkRange*, gpointer self);
  static void onRealize(GtkWidget*, gpointer self);

  ui::Result keyDown(int key, unsigned mask);
  void measureFont();
  void relayout();
  void headerClick(int x, bool right);
  GridCommandHooks hooks();
  LxFrame* frame() const;
  void refreshCurrent();
  // Lays the open editor over a cell.
  void putEditorOver(const GridRect& cell);
  // Any command but another move ends a run of record moves.
  void endMoveRun(int command);

  ui::WindowRef frame_;
  ui::WindowRef notify_;
  DbTable& table_;
  BrowseGrid grid_;
  GtkWidget* box_ = nullptr;
  GtkWidget* overlay_ = nullptr;
  GtkWidget* area_ = nullptr;
  GtkWidget* vbar_ = nullptr;
  GtkWidget* hbar_ = nullptr;
  std::unique_ptr<FieldEditor> editor_;
  GridRect editorCell_{};  // the cell the editor lies over
  int editorLines_ = 0;    // the editor's line count it was last fitted to
  bool settingScroll_ = false;
  // A header edge being dragged: the column and where the drag started.
  bool resizing_ = false;
  HeaderHit resizeHit_;
  int resizeStartX_ = 0, resizeStartWidth_ = 0;
  int lastKey_ = 0;
};

}  // namespace lexmere::dbwin::gui
