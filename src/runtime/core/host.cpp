#include "runtime/core/host.h"

#include <cstdio>
#include <iostream>

namespace xb {

namespace {
ConsoleHost& defaultHost() {
  static ConsoleHost h;
  return h;
}
Host* g_host = nullptr;
}  // namespace

Host& host() { return g_host ? *g_host : defaultHost(); }

Host* setHost(Host* h) {
  Host* prev = g_host;
  g_host = h;
  return prev;
}

namespace {
// What a box answers when nobody is there to press a button: never a retry,
// so an unattended run cannot loop.
int unattendedAnswer(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel: return ID_OK;
    case Buttons::AbortRetryIgnore: return ID_ABORT;
    case Buttons::YesNoCancel:
    case Buttons::YesNo: return ID_YES;
    case Buttons::RetryCancel: return ID_CANCEL;
  }
  return ID_OK;
}
}  // namespace

int ConsoleHost::messageBox(const std::string& text, const std::string& title, Buttons buttons, Icon icon) {
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  return unattendedAnswer(buttons);
}

std::optional<std::string> ConsoleHost::fileDialog(const FileDialogRequest&) { return std::nullopt; }

void ConsoleHost::consoleWrite(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

int ScriptedHost::messageBox(const std::string& text, const std::string& title, Buttons buttons, Icon) {
  shown.push_back({text, title, buttons});
  if (!answers.empty()) {
    int a = answers.front();
    answers.pop_front();
    return a;
  }
  return unattendedAnswer(buttons);
}

std::optional<std::string> ScriptedHost::fileDialog(const FileDialogRequest& req) {
  fileRequests.push_back(req);
  if (files.empty()) return std::nullopt;
  auto f = files.front();
  files.pop_front();
  return f;
}

bool ScriptedHost::progressStep(long position) { return cancelAtStep < 0 || position < cancelAtStep; }

}  // namespace xb
