/*
 * Keeps the installed Host in a file-local pointer and falls back to a function-static ConsoleHost
 * when none is set. It implements the headless ConsoleHost and the recording ScriptedHost, which
 * both use unattendedAnswer for boxes nobody answers. decodeBoxType splits a classic numeric box
 * type into buttons, icon and default answer. ScriptedHost consumes queued answers, files and form
 * turns front first, and records what it was asked.
 */
#include "runtime/core/host.h"

#include <cstdio>

namespace xb {

namespace {
ConsoleHost& defaultHost() {
  static ConsoleHost h;
  return h;
}
Host* g_host = nullptr;
}  // namespace

// Never null: with no host installed, the default ConsoleHost answers.
Host& host() { return g_host ? *g_host : defaultHost(); }

// setHost(nullptr) falls back to the default console host.
Host* setHost(Host* h) {
  Host* prev = g_host;
  g_host = h;
  return prev;
}

namespace {
// What a box answers when nobody is there to press a button: its default
// button when it names one, else never a retry, so an unattended run cannot
// loop.
int unattendedAnswer(Buttons buttons, int defaultAnswer) {
  if (defaultAnswer != 0) return defaultAnswer;
  switch (buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel: return ID_OK;
    case Buttons::AbortRetryIgnore: return ID_ABORT;
    case Buttons::YesNoCancel:
    case Buttons::YesNo: return ID_YES;
    // Cancel rather than Retry, so a caller that retries on ID_RETRY ends when unattended.
    case Buttons::RetryCancel: return ID_CANCEL;
  }
  return ID_OK;
}
}  // namespace

BoxType decodeBoxType(unsigned type) {
  static const Buttons sets[] = {Buttons::Ok,          Buttons::OkCancel, Buttons::AbortRetryIgnore,
                                 Buttons::YesNoCancel, Buttons::YesNo,    Buttons::RetryCancel};
  static const int answers[][3] = {{ID_OK, 0, 0},           {ID_OK, ID_CANCEL, 0},    {ID_ABORT, ID_RETRY, ID_IGNORE},
                                   {ID_YES, ID_NO, ID_CANCEL}, {ID_YES, ID_NO, 0}, {ID_RETRY, ID_CANCEL, 0}};
  BoxType t;
  unsigned set = type & 0x0F;
  // An out-of-range set shows OK and also picks row 0 of answers.
  if (set > 5) set = 0;
  t.buttons = sets[set];
  switch (type & 0xF0) {
    case 0x10: t.icon = Icon::Error; break;
    case 0x20: t.icon = Icon::Question; break;
    case 0x30: t.icon = Icon::Warning; break;
    case 0x40: t.icon = Icon::Information; break;
  }
  // For example, 0x124 gives set 4 (Yes/No), the Question icon, and def 1, so answers[4][1] makes
  // ID_NO the default.
  unsigned def = (type & 0xF00) >> 8;
  // A default naming a missing button, such as the third of Yes/No, leaves 0, meaning the first
  // button.
  if (def >= 1 && def <= 2 && answers[set][def] != 0) t.defaultAnswer = answers[set][def];
  return t;
}

int ConsoleHost::messageBox(const std::string& text, const std::string& title, Buttons buttons, Icon icon,
                            int defaultAnswer) {
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  return unattendedAnswer(buttons, defaultAnswer);
}

std::optional<std::string> ConsoleHost::fileDialog(const FileDialogRequest&) { return std::nullopt; }

void ConsoleHost::consoleWrite(const std::string& text) {
  // Line ends of the console window (CR LF) print as the terminal's.
  size_t start = 0;
  // Each CR LF writes the text before the CR and starts the next chunk at the LF, so "a\r\nb"
  // prints "a" then "\nb".
  for (size_t cr; (cr = text.find("\r\n", start)) != std::string::npos; start = cr + 1)
    std::fwrite(text.data() + start, 1, cr - start, stdout);
  std::fwrite(text.data() + start, 1, text.size() - start, stdout);
  std::fflush(stdout);
}

int ScriptedHost::messageBox(const std::string& text, const std::string& title, Buttons buttons, Icon,
                             int defaultAnswer) {
  shown.push_back({text, title, buttons, defaultAnswer});
  if (!answers.empty()) {
    int a = answers.front();
    answers.pop_front();
    return a;
  }
  return unattendedAnswer(buttons, defaultAnswer);
}

void ScriptedHost::consoleOpen(const std::string& title) {
  consoleTitle = title;
  consoleTitles.push_back(title);
}

void ScriptedHost::consoleWrite(const std::string& text) {
  // The first write with no console open opens one titled "Results", as recorded in consoleTitles.
  if (!consoleTitle) consoleOpen("Results");
  console += text;
}

int ScriptedHost::runForm(FormDriver& form, bool modeless) {
  formTitles.push_back(form.formTitle());
  form.buildWithoutWindows();
  while (!forms.empty()) {
    FormTurn turn = std::move(forms.front());
    forms.pop_front();
    for (const auto& [item, text] : turn.edits) form.enterText(item, text);
    for (size_t item : turn.clicks) form.clickItem(item);
    // pressOk is called only when the turn ends with Ok; Cancel and Close turns still run inspect
    // before ending the form.
    bool accepted = turn.end == FormEnd::Ok && form.pressOk();
    if (turn.inspect) turn.inspect(form);
    // A modeless form answers kFormAccepted even when the turn cancels, since it was shown.
    if (turn.end != FormEnd::Ok) return modeless ? kFormAccepted : kFormCancelled;
    // A modeless form stays open after OK for the next turn.
    if (accepted && !modeless) return kFormAccepted;
  }
  // The queue ran out without an accepted OK.
  return modeless ? kFormAccepted : kFormCancelled;
}

bool ScriptedHost::breakKeyDown() {
  ++breakReads;
  // Every read is counted; the key reads as down only while breakDownReads is positive, and each
  // such read uses one up.
  if (breakDownReads <= 0) return false;
  --breakDownReads;
  return true;
}

std::optional<std::string> ScriptedHost::fileDialog(const FileDialogRequest& req) {
  fileRequests.push_back(req);
  if (files.empty()) return std::nullopt;
  auto f = files.front();
  files.pop_front();
  return f;
}

// A negative cancelAtStep never cancels; otherwise any position at or above it answers false.
bool ScriptedHost::progressStep(long position) { return cancelAtStep < 0 || position < cancelAtStep; }

}  // namespace xb
