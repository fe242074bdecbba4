// The in-place field editor of the browse window and the record view: a
// rich-edit control dressed for a cell or a row (wrapping, background).
// The field's text is loaded and stored through field_editing.h.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dbwin/db_table.h"
#include "text/gui/rich_edit.h"
#include "ui/window.h"

namespace lexmere::dbwin::gui {

struct FieldEditorOptions {
  bool text_mode = false;  // the frame shows text instead of graphic display
  uint32_t background = 0xFFFFFF;  // 0x00BBGGRR
};

class FieldEditor {
 public:
  explicit FieldEditor(const FieldEditorOptions& options);
  ~FieldEditor();
  FieldEditor(const FieldEditor&) = delete;
  FieldEditor& operator=(const FieldEditor&) = delete;

  textgui::RichEdit& control() { return *control_; }
  GtkWidget* widget() { return control_->widget(); }
  // The text as marked-up text (UTF-8 for a Unicode field).
  std::string markup() { return control_->markup(); }
  bool modified() { return control_->modified(); }
  // The record and the field it edits (its "recno" and "fno").
  long record() const { return control_->prop("recno"); }
  int field() const { return int(control_->prop("fno")); }
  // Stores a changed text in its field. False when the table refused it
  // (another process holds the record): the editor keeps the text and is
  // marked refused until a store succeeds.
  bool commit(DbTable& table);
  // The text last tried was refused, by the table or by the check of the
  // text (accepts), and the user was told so: a refresh of the view leaves
  // such an editor open without trying again, until the user's next key
  // does.
  bool refused() const { return refusals_->byTable || refusals_->byCheck; }
  // A refresh of the view leaves the editor open, as it is: its text was
  // refused, or a dialog of its own is up (the Link dialog, whose lists'
  // editors change the table's .inf, which refreshes the view, and which
  // writes its link into this editor when it closes).
  bool keptByRefresh() { return refused() || control_->hasProp("dialog_open"); }
  int lineCount() { return gtk_text_buffer_get_line_count(control_->buffer()); }
  // The lines the text takes on the screen, wrapped ones included, counted
  // up to `atMost`; the text's own lines while it has no width yet.
  int shownLineCount(int atMost);
  // An editor as high as its lines needs no scroll bar (whose own height
  // would make a one-line editor higher than its row); one that shows
  // fewer lines than its text has gets it. Across, the text wraps at the
  // editor's width and there is no bar, but the width is the editor's own
  // (GTK_POLICY_EXTERNAL): under GTK_POLICY_NEVER the editor would take
  // the whole width its longest line asks for, which for a long pasted
  // line is more than the X server makes a window of.
  void showScrollBar(bool on) {
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(widget()), GTK_POLICY_EXTERNAL,
                                   on ? GTK_POLICY_AUTOMATIC : GTK_POLICY_EXTERNAL);
  }
  // Types a character as the user would.
  void typeChar(gunichar c) { control_->typeChar(char32_t(c)); }
  // Where the keys the editor does not take go.
  void setOwner(ui::WindowRef owner) { control_->setOwner(std::move(owner)); }
  // Gives the keyboard to the text (not to the scrolled window around it):
  // typed keys, input methods and the caret keys then reach the editor.
  void focus() { gtk_widget_grab_focus(GTK_WIDGET(control_->view())); }
  // Called after every change of the text.
  void setOnChange(std::function<void()> f);
  // The "validate" property, a check of the text before the editor closes
  // (and before a caret key leaves the field): the views' check for the
  // frame's table (the field_check_length hook). A refused text stays for
  // the user to mend, the way out dropped; with restoreRefused, a second
  // way out with that text unchanged gives it up for the field's stored
  // text and leaves with no second message, where a text that cannot be
  // stored would show the message at every way out.
  void checkForFrame(ui::WindowRef frame, bool restoreRefused);
  bool hasValidator() { return control_->hasProp("validate"); }
  // Runs the check on the editor's text. A check asked for while one is
  // showing its message (the frame losing the focus to the box asks
  // again) passes, so that one refused edit shows one message. A check
  // that is no way out of the field (another frame asking to be
  // activated) never gives up a refused text.
  bool accepts(bool wayOut = true);

 private:
  struct Refusals {
    bool byTable = false, byCheck = false;
    bool wayOut = true;                 // what the check under way is asked for
    std::optional<std::string> byCheckText;  // the text the check last refused
  };
  std::shared_ptr<textgui::RichEdit> control_;
  // Shared with a store or check under way: the frame may close under its
  // message, and this editor with it.
  std::shared_ptr<Refusals> refusals_ = std::make_shared<Refusals>();
};

}  // namespace lexmere::dbwin::gui
