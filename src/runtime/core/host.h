// The host interface: everything the headless core asks of the user.
//
// The program installs a GTK implementation; lxrun installs the console one
// (messages on stderr, default answers); tests install a ScriptedHost and
// queue the answers the "user" gives.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xb {

// Button sets and answers of message boxes, with the numbers the window
// system gives them.
enum class Buttons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum Answer : int { ID_OK = 1, ID_CANCEL = 2, ID_ABORT = 3, ID_RETRY = 4, ID_IGNORE = 5, ID_YES = 6, ID_NO = 7 };
enum class Icon { None, Error, Question, Warning, Information };

// A classic box type number: button set in the low four bits (0 OK,
// 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No,
// 5 Retry/Cancel; other sets show OK), icon in 0xF0 (0x10 error, 0x20
// question, 0x30 warning, 0x40 information), default button in 0xF00
// (0x100 the second, 0x200 the third).
struct BoxType {
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::None;
  int defaultAnswer = 0;  // 0: the first button
};
BoxType decodeBoxType(unsigned type);

// A form described as data (the shell's described dialogs), as a host
// drives it. A host with windows builds the form's controls; a host
// without them plays the user on the form's own control state.
class FormDriver {
 public:
  virtual ~FormDriver() = default;
  virtual std::string formTitle() const = 0;
  virtual size_t itemCount() const = 0;
  virtual int itemType(size_t item) const = 0;
  // A host without windows first gives the form its own control state.
  virtual void buildWithoutWindows() = 0;
  // What the item's control shows (a check box "1" or "0").
  virtual std::string itemShown(size_t item) const = 0;
  virtual bool itemEnabled(size_t item) const = 0;
  // The user types into a field (replacing its text) or picks the entry of
  // a list that has this text.
  virtual void enterText(size_t item, std::string_view text) = 0;
  // The user clicks a check box, a push button or a file item's button.
  virtual void clickItem(size_t item) = 0;
  // OK: true when every item was valid (a modal form then ends); false
  // when the first invalid item took the focus.
  virtual bool pressOk() = 0;
  // The item that has the focus, -1 before any.
  virtual int focusedItem() const = 0;
};

// How a form run ended.
enum FormResult : int { kFormFailed = -1, kFormCancelled = 0, kFormAccepted = 1 };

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
  // A message box; answers one of Answer. defaultAnswer is the answer of
  // the button that has the focus (0: the first one).
  virtual int messageBox(const std::string& text, const std::string& title, Buttons buttons, Icon icon,
                         int defaultAnswer = 0) = 0;
  // The chosen path, or nothing when the user cancelled.
  virtual std::optional<std::string> fileDialog(const FileDialogRequest& req) = 0;
  // Progress: start with a total, step with a position; step answers false
  // when the user asked to cancel.
  virtual void progressStart(const std::string& title, long total) = 0;
  virtual bool progressStep(long position) = 0;
  virtual void progressEnd() = 0;
  // The results console (and the terminal output of scripts): opening
  // (or retitling) it, appending text, destroying it, and its handle while
  // it is shown (0 when there is none or it is hidden).
  virtual void consoleOpen(const std::string& title) {}
  virtual void consoleWrite(const std::string& text) = 0;
  virtual void consoleClose() {}
  virtual long consoleHandle() const { return 0; }
  // Lets the window system breathe during long operations.
  virtual void dispatchPending() {}
  // Runs a described form: modally (answers a FormResult) or modelessly
  // (shows it and answers at once: kFormAccepted when it is up).
  virtual int runForm(FormDriver& form, bool modeless) { return kFormCancelled; }
  // Whether the Pause/Break key is held down now; reads the keyboard
  // without handling any pending event.
  virtual bool breakKeyDown() { return false; }
};

Host& host();
// Installs a host; returns the previous one. The host is not owned.
Host* setHost(Host* h);

// Headless host: messages go to stderr, boxes answer their default button
// (else OK, Abort, Yes or Cancel; never Retry), dialogs and forms are
// cancelled, console text goes to stdout as "?" writes it (CR LF as LF).
class ConsoleHost : public Host {
 public:
  bool hasGui() const override { return false; }
  int messageBox(const std::string& text, const std::string& title, Buttons buttons, Icon icon,
                 int defaultAnswer = 0) override;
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
    int defaultAnswer = 0;
  };
  // One turn of the user on a form: the edits (item, text) and clicks in
  // order, then how the turn ends. A rejected OK leaves the form open for
  // the next queued turn; with no turn left the form is cancelled.
  enum class FormEnd { Ok, Cancel, Close };
  struct FormTurn {
    std::vector<std::pair<size_t, std::string>> edits;
    std::vector<size_t> clicks;
    FormEnd end = FormEnd::Ok;
    // Sees the form after the turn (what it shows, where the focus is).
    std::function<void(FormDriver&)> inspect;
  };
  bool hasGui() const override { return gui; }
  int messageBox(const std::string& text, const std::string& title, Buttons buttons, Icon icon,
                 int defaultAnswer = 0) override;
  std::optional<std::string> fileDialog(const FileDialogRequest& req) override;
  void progressStart(const std::string& title, long total) override { progressTotal = total; }
  bool progressStep(long position) override;
  void progressEnd() override {}
  void consoleOpen(const std::string& title) override;
  void consoleWrite(const std::string& text) override;
  void consoleClose() override { consoleTitle.reset(); }
  long consoleHandle() const override { return consoleTitle ? 1 : 0; }
  int runForm(FormDriver& form, bool modeless) override;
  bool breakKeyDown() override;
  void dispatchPending() override {
    ++dispatches;
    if (onDispatch) onDispatch();
  }

  bool gui = false;
  std::deque<int> answers;                       // message box answers; then as ConsoleHost
  std::deque<std::optional<std::string>> files;  // file dialog answers; empty: cancel
  long cancelAtStep = -1;                        // progressStep answers false from here on
  std::vector<Shown> shown;
  std::vector<FileDialogRequest> fileRequests;
  std::string console;
  std::optional<std::string> consoleTitle;  // set while the console is open
  std::vector<std::string> consoleTitles;   // every opening
  long progressTotal = 0;
  std::deque<FormTurn> forms;
  std::vector<std::string> formTitles;  // every form run, in order
  long breakDownReads = 0;              // the next n reads of the Break key find it down
  long breakReads = 0;                  // reads so far
  long dispatches = 0;                  // dispatchPending calls
  std::function<void()> onDispatch;     // what "other windows" do meanwhile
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
