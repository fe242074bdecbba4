// The host interface of the core, answered by windows: message boxes, file
// dialogs, a progress window with a Cancel button and the results window.
// The program installs one at start-up (xb::setHost).
#pragma once

#include <gtk/gtk.h>

#include "runtime/core/host.h"

namespace ui {

class GtkHost : public xb::Host {
 public:
  ~GtkHost() override;
  bool hasGui() const override { return true; }
  int messageBox(const std::string& text, const std::string& title, xb::Buttons buttons, xb::Icon icon,
                 int defaultAnswer = 0) override;
  std::optional<std::string> fileDialog(const xb::FileDialogRequest& req) override;
  void progressStart(const std::string& title, long total) override;
  bool progressStep(long position) override;
  void progressEnd() override;
  void consoleWrite(const std::string& text) override;
  void dispatchPending() override;

  // The windows, for tests: null while not shown.
  GtkWidget* progressWindow() const { return progress_; }
  GtkWidget* consoleWindow() const { return console_; }
  GtkTextBuffer* consoleBuffer() const { return consoleText_; }
  // Presses the progress window's Cancel button.
  void cancelProgress() { cancelled_ = true; }

 private:
  GtkWidget* progress_ = nullptr;
  GtkWidget* bar_ = nullptr;
  long total_ = 0;
  bool cancelled_ = false;
  GtkWidget* console_ = nullptr;
  GtkTextBuffer* consoleText_ = nullptr;
};

}  // namespace ui
