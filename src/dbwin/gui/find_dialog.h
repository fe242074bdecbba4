// The modeless Find dialog of a frame: the search text (one-line rich-text
// field), the options, the kind of search (database views) or the search
// direction and Replace (text views), the replacement, and the buttons
// Find, Replace All and Cancel. Its buttons reach the frame as commands
// with the notification code 4108 and the dialog as the sending window:
// 1 Find, 2 Cancel, 4122 Replace, 4123 Replace All. What it reads goes to
// the process's SearchState before the command is sent.
#pragma once

#include <memory>

#include "dbwin/find_state.h"
#include "shell/gui/frame.h"
#include "text/gui/rich_edit.h"
#include "ui/window.h"

namespace lexmere::dbwin::gui {

using lexmere::gui::LxFrame;

constexpr const char* kFindDialogClass = "lxFind";
constexpr int kFindNotifyCode = 4108;
constexpr int kFindReplace = 4122;
constexpr int kFindReplaceAll = 4123;

class FindDialog : public ui::Window {
 public:
  // A database view's dialog (radio buttons for the kind, "Ignore hidden
  // fields") or a text view's (backward search, Replace).
  FindDialog(LxFrame& frame, bool textView);
  ~FindDialog() override;

  // Shows the controls of a mode and its prompt.
  void setMode(int mode);
  // Reads the controls into the SearchState and sends the command.
  void press(int id);

  // Tests and the window layer.
  lexmere::textgui::RichEdit& searchField() { return *search_; }
  lexmere::textgui::RichEdit& replaceField() { return *replace_; }
  GtkWidget* control(const char* name) const;

 protected:
  void onDestroy() override;

 private:
  void readInto(SearchState& s);
  static gboolean onKey(GtkWidget*, GdkEventKey* e, gpointer self);

  ui::WindowRef frame_;
  bool textView_;
  std::shared_ptr<lexmere::textgui::RichEdit> search_, replace_;
  GtkWidget* prompt_ = nullptr;
  GtkWidget* insensitive_ = nullptr;
  GtkWidget* wildcards_ = nullptr;
  GtkWidget* word_ = nullptr;
  GtkWidget* backward_ = nullptr;
  GtkWidget* hidden_ = nullptr;
  GtkWidget* radio_[3] = {};
  GtkWidget* replaceLabel_ = nullptr;
  GtkWidget* replaceBox_ = nullptr;
  GtkWidget* replaceButton_ = nullptr;
  GtkWidget* replaceAll_ = nullptr;
  GtkWidget* find_ = nullptr;
};

// find_dialog_create: the dialog of a frame, owned by the frame and kept in
// frame.findDialog; an existing one is raised and switched to the mode.
std::shared_ptr<FindDialog> find_dialog_create(LxFrame& frame, int mode, bool textView);

}  // namespace lexmere::dbwin::gui
