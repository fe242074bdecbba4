// The record view (class "lxEdit"): one record of a table as a vertical
// list of rows, the field's title at the left and its value at the right.
// The current row always carries the in-place editor, so the user types
// into the field directly; moving to another row or record commits first.
// The view paints into an off-screen image (a cairo image surface) and
// copies it to the screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dbwin/field_adapters.h"
#include "dbwin/gui/database_views.h"
#include "dbwin/gui/field_editor.h"
#include "ui/window.h"

namespace lexmere::dbwin::gui {

constexpr const char* kRecordClass = "lxEdit";

class RecordWindow : public ui::Window {
 public:
  // In a frame; `frame` is null inside a dialog.
  RecordWindow(LxFrame* frame, DbTable& table);
  RecordWindow(LxFrame& frame, DbTable& table) : RecordWindow(&frame, table) {}
  ~RecordWindow() override;
  ui::Result handleMessage(unsigned msg, ui::WParam w, ui::LParam l) override;

  // Opens the editor once the view is in place (Enter posted to itself);
  // called by whoever created the view.
  void postEnter();
  int currentField() const;
  bool gotoField(int field);
  void buildRows();
  // Stores the text being edited without closing the editor.
  void storePending();
  // Re-reads the record (another view changed it).
  void reload();
  FieldEditor* editor() { return editor_.get(); }
  DbTable& table() { return table_; }
  GtkWidget* drawingArea() const { return area_; }
  int currentRow() const { return current_; }
  int rowHeight(size_t i) const { return i < rows_.size() ? rows_[i].height : 0; }
  // The title a row shows (UTF-8).
  const std::string& rowTitle(size_t i) const { return rows_.at(i).title; }
  int lineHeight() const { return lineHeight_; }
  void command(int id);

 protected:
  void onDestroy() override;

 private:
  struct Row {
    int field = 0;
    std::string title;  // UTF-8
    std::string label;  // "%s (%c)"
    CellRenderer renderer;
    int height = 0;  // 0: not measured yet
  };
  static gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer self);
  static void onSize(GtkWidget*, GdkRectangle* a, gpointer self);
  static gboolean onButton(GtkWidget*, GdkEventButton* e, gpointer self);
  static gboolean onScroll(GtkWidget*, GdkEventScroll* e, gpointer self);
  static gboolean onTooltip(GtkWidget*, int x, int y, gboolean, GtkTooltip* tip, gpointer self);
  static void onVScroll(GtkRange*, gpointer self);
  // The Menu key or Shift+F10 on the view or its editor.
  static gboolean onPopupMenu(GtkWidget*, gpointer self);
  void editorChanged();
  // The editor's height for the lines its text takes on the screen (at
  // least one, at most ten).
  int editorHeightForLines();
  // The editor's text got its place: its lines are counted again when its
  // width changed, since wrapped lines count.
  static void onEditorAllocated(GtkWidget*, GdkRectangle* a, gpointer self);
  // editorChanged once the program is idle again (a change of the text,
  // a new width), once for any number of calls before.
  void recountEditorLater();
  // The context menu: at the pointer of a click (on a row or below the
  // rows), or from the keyboard (event null) at the caret or current row.
  void contextMenu(const GdkEvent* event, bool onRow);

  LxFrame* frame() const;
  CellRenderer pickRenderer(int field);
  void measureLine();
  void layout();
  int rowTop(int index) const;
  int rowAt(int y) const;
  void paintImage();
  bool closeEditor(bool commit);
  // Closes the editor, storing its text, before the view is refreshed; a
  // text refused before, by the table or by the editor's check, stays open
  // untried until the user's next key (its message was shown): false then.
  bool closeForRefresh();
  // Opens the editor on the current row, scrolled into view first.
  void openEditor();
  void setCurrentRow(int index);
  // Scrolls the rows so that the current one is wholly in view.
  void revealCurrentRow();
  // Gives the editor just opened a click made at (x, y) of the view, once
  // the editor has its place on the screen.
  void passClickToEditor(double x, double y);
  void moveRecord(int id);
  void scrollTo(int top);
  ui::Result keyDown(int key, unsigned mask);
  void invalidate();

  ui::WindowRef frame_;
  bool inFrame_;
  DbTable& table_;
  std::vector<Row> rows_;
  int current_ = 0, top_ = 0;
  bool editorPlaced_ = false;  // the last layout reached the editor's row
  int width_ = 0, height_ = 0;
  int labelWidth_ = 176;
  int lineHeight_ = 20;
  int editorHeight_ = 20;
  int countedWidth_ = 0;  // the editor text's width its lines were counted at
  bool recountPending_ = false;
  bool textMode_ = false;
  int zoom_ = 10;
  GtkWidget* box_ = nullptr;
  GtkWidget* overlay_ = nullptr;
  GtkWidget* area_ = nullptr;
  GtkWidget* vbar_ = nullptr;
  std::unique_ptr<FieldEditor> editor_;
  cairo_surface_t* image_ = nullptr;
  bool dirty_ = true;
  bool settingScroll_ = false;
};

}  // namespace lexmere::dbwin::gui
