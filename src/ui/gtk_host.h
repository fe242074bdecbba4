// The host interface of the core, answered by windows: message boxes, file
// dialogs, a progress window with a Cancel button and the results window.
// The program installs one at start-up (xb::setHost).
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "runtime/core/host.h"

namespace ui {

// The windows of the application shell that the host shows: described
// forms and the results console (this layer knows no subsystem; the shell
// installs them at start-up).
struct HostWindows {
  std::function<int(xb::FormDriver&, bool modeless)> runForm;
  std::function<void(const std::string&)> consoleOpen;
  std::function<void(const std::string&)> consoleWrite;
  std::function<void()> consoleClose;
  std::function<long()> consoleHandle;
};
HostWindows& hostWindows();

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
  void consoleOpen(const std::string& title) override;
  void consoleWrite(const std::string& text) override;
  void consoleClose() override;
  long consoleHandle() const override;
  void dispatchPending() override;
  int runForm(xb::FormDriver& form, bool modeless) override;
  // Reads the keyboard's state from the display, at most every 10 ms (a
  // loop over records asks for every record).
  bool breakKeyDown() override;

  // The windows, for tests: null while not shown.
  GtkWidget* progressWindow() const { return progress_; }
  // Presses the progress window's Cancel button.
  void cancelProgress() { cancelled_ = true; }

 private:
  GtkWidget* progress_ = nullptr;
  GtkWidget* bar_ = nullptr;
  long total_ = 0;
  bool cancelled_ = false;
  gint64 breakReadAt_ = 0;
  bool breakDown_ = false;
};

}  // namespace ui
