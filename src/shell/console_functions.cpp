/*
 * Registers the script functions that open, write to and close the host's results console and
 * report its handle. g_textMode holds the flag RICH_TERMINAL_MODE sets, read back through
 * console_text_mode. OUT, OOUT and console_out open a console titled kTerminalTitle when the
 * handle is 0. RICH_TERMINAL_PRINT and R_T_P never open one. R_T, R_T_P, OUT and OOUT run inside a
 * KeepArea built from their second argument.
 */
#include "shell/console_functions.h"

#include "runtime/core/host.h"
#include "runtime/core/registry.h"
#include "shell/item_text.h"
#include "shell/script_call.h"

namespace lexmere::shell {

namespace {

using xb::Args;
using xb::Item;

bool g_textMode = false;
constexpr const char* kTerminalTitle = "Terminal window";

// A NIL argument gives empty text; any other value goes through item_text.
std::string textArg(const Args& a, size_t i) { return a.isNil(i) ? std::string() : item_text(a[i]); }

Item fnRichTerminal(Args& a) {
  xb::host().consoleOpen(textArg(a, 0));
  return Item();
}

// A print while no console is shown goes nowhere; without windows the
// text goes to standard output all the same.
void printToConsole(const std::string& text) {
  // A handle of 0 with windows present means no console is shown, so the text is dropped.
  if (xb::host().hasGui() && xb::host().consoleHandle() == 0) return;
  xb::host().consoleWrite(text);
}

Item fnRichTerminalPrint(Args& a) {
  printToConsole(textArg(a, 0));
  return Item();
}

Item fnRichTerminalMode(Args& a) {
  g_textMode = a.logAt(0);
  return Item();
}

Item fnRichTerminalDestroy(Args&) {
  xb::host().consoleClose();
  return Item();
}

// The handle is returned as a number, and it is 0 while no console exists.
Item fnHwndTerm(Args&) { return xb::num(xb::host().consoleHandle()); }

// R_T(cTitle [, lKeepArea]) and OPENOUT.
Item fnRT(Args& a) {
  // keep lives until the function returns, so the console call runs inside its scope.
  KeepArea keep(a.logAt(1));
  xb::host().consoleOpen(textArg(a, 0));
  return Item();
}

// R_T_P(cText [, lKeepArea])
Item fnRTP(Args& a) {
  KeepArea keep(a.logAt(1));
  printToConsole(textArg(a, 0));
  return Item();
}

// OUT(cText [, lKeepArea]): CR LF, then the text.
Item fnOut(Args& a) {
  KeepArea keep(a.logAt(1));
  console_out(textArg(a, 0));
  return Item();
}

// OOUT(cText [, lKeepArea]): the text alone.
Item fnOOut(Args& a) {
  KeepArea keep(a.logAt(1));
  if (xb::host().consoleHandle() == 0) xb::host().consoleOpen(kTerminalTitle);
  xb::host().consoleWrite(textArg(a, 0));
  return Item();
}

Item fnCloseOut(Args&) {
  xb::host().consoleClose();
  return Item();
}

}  // namespace

bool console_text_mode() { return g_textMode; }

void console_out(const std::string& text) {
  if (xb::host().consoleHandle() == 0) xb::host().consoleOpen(kTerminalTitle);
  // The CR LF comes before the text, so each OUT starts on a new line, and the very first one
  // begins with a line break.
  xb::host().consoleWrite("\r\n" + text);
}

void register_console_functions() {
  // HWND_TERM/HWNDTERM and R_T/OPENOUT share their handlers; the two handle readers are registered
  // without kSideEffect.
  static const xb::FuncDef defs[] = {
      {"RICH_TERMINAL", fnRichTerminal, xb::kSideEffect},
      {"RICH_TERMINAL_PRINT", fnRichTerminalPrint, xb::kSideEffect},
      {"RICH_TERMINAL_MODE", fnRichTerminalMode, xb::kSideEffect},
      {"RICH_TERMINAL_DESTROY", fnRichTerminalDestroy, xb::kSideEffect},
      {"HWND_TERM", fnHwndTerm},
      {"HWNDTERM", fnHwndTerm},
      {"R_T", fnRT, xb::kSideEffect},
      {"OPENOUT", fnRT, xb::kSideEffect},
      {"R_T_P", fnRTP, xb::kSideEffect},
      {"OUT", fnOut, xb::kSideEffect},
      {"OOUT", fnOOut, xb::kSideEffect},
      {"CLOSEOUT", fnCloseOut, xb::kSideEffect},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::shell
