// The host interface: everything the headless core asks of the user.
//
// The program installs a GTK implementation; lxrun installs the console one
// (messages on stderr, default answers); tests install a ScriptedHost and
// queue the answers the "user" gives.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace xb {

// Button sets and answers of message boxes, with the numbers the window
// system gives them.
enum class Buttons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum Answer : int { ID_OK = 1, ID_CANCEL = 2, ID_ABORT = 3, ID_RETRY = 4, ID_IGNORE = 5, ID_YES = 6, ID_NO = 7 };
enum class Icon { None, Error, Question, Warning, Information };

struct FileDialogRequest {
  std::string title;
  std::string filter;       // "*.dbf;*" style patterns
  std::string initialDir;
  std::string initialName;
  bool save = false;
};

class Host {
 public:
  virtual ~Host() = default;
  virtual bool hasGui() const = 0;
  // A message box; answers one of Answer.
  virtual int messageBox(const std::string& text, const std::string& title, Buttons buttons, Icon icon) = 0;
  // The chosen path, or nothing when the user cancelled.
  virtual std::optional<std::string> fileDialog(const FileDialogRequest& req) = 0;
  // Progress: start with a total, step with a position; step answers false
  // when the user asked to cancel.
  virtual void progressStart(const std::string& title, long total) = 0;
  virtual bool progressStep(long position) = 0;
  virtual void progressEnd() = 0;
  // The results console (and the terminal output of scripts).
  virtual void consoleWrite(const std::string& text) = 0;
  // Lets the window system breathe during long operations.
  virtual void dispatchPending() {}
};

Host& host();
// Installs a host; returns the previous one. The host is not owned.
Host* setHost(Host* h);

// Headless host: messages go to stderr, boxes answer OK, Abort, Yes or
// Cancel (never Retry), dialogs are cancelled, console text goes to stdout.
class ConsoleHost : public Host {
 public:
  bool hasGui() const override { return false; }
  int messageBox(const std::string& text, const std::string& title, Buttons buttons, Icon icon) override;
  std::optional<std::string> fileDialog(const FileDialogRequest& req) override;
  void progressStart(const std::string& title, long total) override {}
  bool progressStep(long position) override { return true; }
  void progressEnd() override {}
  void consoleWrite(const std::string& text) override;
};

// Test host: records every message and answers from queues.
class ScriptedHost : public Host {
 public:
  struct Shown {
    std::string text, title;
    Buttons buttons;
  };
  bool hasGui() const override { return gui; }
  int messageBox(const std::string& text, const std::string& title, Buttons buttons, Icon icon) override;
  std::optional<std::string> fileDialog(const FileDialogRequest& req) override;
  void progressStart(const std::string& title, long total) override { progressTotal = total; }
  bool progressStep(long position) override;
  void progressEnd() override {}
  void consoleWrite(const std::string& text) override { console += text; }

  bool gui = false;
  std::deque<int> answers;                       // message box answers; then as ConsoleHost
  std::deque<std::optional<std::string>> files;  // file dialog answers; empty: cancel
  long cancelAtStep = -1;                        // progressStep answers false from here on
  std::vector<Shown> shown;
  std::vector<FileDialogRequest> fileRequests;
  std::string console;
  long progressTotal = 0;
};

// Installs a host for a C++ scope (tests).
class HostScope {
 public:
  explicit HostScope(Host& h) : prev_(setHost(&h)) {}
  ~HostScope() { setHost(prev_); }
  HostScope(const HostScope&) = delete;
  HostScope& operator=(const HostScope&) = delete;

 private:
  Host* prev_;
};

}  // namespace xb
