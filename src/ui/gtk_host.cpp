/*
 * Answers the core's host calls with GTK windows. Message boxes and file dialogs go to this
 * layer's own functions, while forms and the results console go to the HostWindows callbacks the
 * shell installs; while a callback is unset, its call does nothing or answers 0 or kFormFailed.
 * The progress window is owned here: progressStep pumps pending events so that its Cancel button
 * or the closing of its window can set cancelled_, which that same step and later steps report.
 */
#include "ui/gtk_host.h"


#include "ui/break_key.h"
#include "ui/dialog_run.h"
#include "ui/event_loop.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"

namespace ui {

HostWindows& hostWindows() {
  static HostWindows w;
  return w;
}

GtkHost::~GtkHost() {
  if (progress_) gtk_widget_destroy(progress_);
}

int GtkHost::messageBox(const std::string& text, const std::string& title, xb::Buttons buttons, xb::Icon icon,
                        int defaultAnswer) {
  return ui::messageBox(text, title, buttons, icon, defaultAnswer);
}

std::optional<std::string> GtkHost::fileDialog(const xb::FileDialogRequest& req) {
  std::string path = req.initialName;
  // filterIndex 0: no filter is preselected, and the extensions of every filter are stripped from
  // the proposed name.
  if (fileDialogRun(req.title, req.filter, path, req.save, 0, req.initialDir) == 0) return std::nullopt;
  return path;
}

void GtkHost::progressStart(const std::string& title, long total) {
  // Only one progress window exists at a time: a new start destroys the previous one and clears
  // the cancel request.
  progressEnd();
  total_ = total;
  cancelled_ = false;
  progress_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(progress_), displayText(title).c_str());
  gtk_window_set_default_size(GTK_WINDOW(progress_), 360, -1);
  if (GtkWindow* owner = activeToplevel()) gtk_window_set_transient_for(GTK_WINDOW(progress_), owner);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(box), 12);
  bar_ = gtk_progress_bar_new();
  gtk_progress_bar_set_show_text(GTK_PROGRESS_BAR(bar_), TRUE);
  GtkWidget* cancel = gtk_button_new_with_mnemonic("_Cancel");
  g_signal_connect(cancel, "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                     static_cast<GtkHost*>(self)->cancelled_ = true;
                   }),
                   this);
  // Closing the window asks to cancel as well.
  g_signal_connect(progress_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<GtkHost*>(self)->cancelled_ = true;
                     // TRUE keeps the window open; it goes only in progressEnd or the destructor.
                     return TRUE;
                   }),
                   this);
  gtk_box_pack_start(GTK_BOX(box), bar_, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(box), cancel, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(progress_), box);
  gtk_widget_show_all(progress_);
}

bool GtkHost::progressStep(long position) {
  if (bar_ && total_ > 0) {
    double f = double(position) / double(total_);
    // The fraction is clamped to 0..1, so position 150 of total 100 shows a full bar; with a total
    // of 0 or less the bar is left alone.
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar_), f < 0 ? 0 : f > 1 ? 1 : f);
  }
  // Keeps the windows alive during the operation; the Cancel button is
  // pressed from in here.
  ui::dispatchPending();
  return !cancelled_;
}

void GtkHost::progressEnd() {
  if (progress_) gtk_widget_destroy(progress_);
  progress_ = bar_ = nullptr;
}

void GtkHost::consoleOpen(const std::string& title) {
  if (hostWindows().consoleOpen) hostWindows().consoleOpen(title);
}

void GtkHost::consoleWrite(const std::string& text) {
  if (hostWindows().consoleWrite) hostWindows().consoleWrite(text);
}

void GtkHost::consoleClose() {
  if (hostWindows().consoleClose) hostWindows().consoleClose();
}

long GtkHost::consoleHandle() const { return hostWindows().consoleHandle ? hostWindows().consoleHandle() : 0; }

int GtkHost::runForm(xb::FormDriver& form, bool modeless) {
  return hostWindows().runForm ? hostWindows().runForm(form, modeless) : xb::kFormFailed;
}

bool GtkHost::breakKeyDown() {
  gint64 now = g_get_monotonic_time();
  // Monotonic time is in microseconds, so 10000 is the 10 ms window; a breakReadAt_ of 0 means the
  // keyboard was never read.
  if (breakReadAt_ != 0 && now - breakReadAt_ < 10000) return breakDown_;
  breakReadAt_ = now;
  breakDown_ = pauseKeyDown();
  return breakDown_;
}

void GtkHost::dispatchPending() { ui::dispatchPending(); }

}  // namespace ui
