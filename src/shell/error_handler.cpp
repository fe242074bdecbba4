/*
 * Handles run-time errors of script code through one process-wide HandlerState that standard_eh
 * writes and mistake and error_check read and reset. errorsys installs a native error block; the
 * block checks that its argument is an error object and hands it to standard_eh. standard_eh first
 * returns silent defaults for a few errors. Otherwise it builds the text (error_message, then
 * error_box_text with the call stack), stores it, and breaks at once while errors are suppressed.
 * If not suppressed, it shows a box under BoxGuard, logs the error and turns the answer into a
 * return value or an xb::Break. register_error_functions exposes these functions to script code.
 */
#include "shell/error_handler.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "runtime/core/callstack.h"
#include "runtime/core/classdef.h"
#include "runtime/core/host.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "shell/log.h"
#include "shell/native_block.h"
#include "shell/registered_call.h"

namespace lexmere::shell {

namespace {

const char kBoxTitle[] = "Lexmere4Win Error Message";

struct HandlerState {
  // Set by every standard_eh call, including those answered with a silent default.
  bool errorFlag = false;
  // Only errors that reach the box text set this, whether or not a box is then shown.
  std::string lastText;
  bool boxOpen = false;  // errors inside the box are suppressed
};

HandlerState& state() {
  static HandlerState s;
  return s;
}

// The open box counts as suppression even when SUPPRERR cannot be called. No answer from SUPPRERR
// counts as not suppressed.
bool suppressed() {
  if (state().boxOpen) return true;
  auto r = call_registered("SUPPRERR");
  return r && r->asLogical();
}

// Error suppression switched on while the box is open, as CONFIRMBOX does.
class BoxGuard {
 public:
  // The previous SUPPRERR setting is kept only if the call answers. The destructor restores it
  // only when it is logical, so an unanswered call leaves nothing to restore.
  BoxGuard() {
    state().boxOpen = true;
    if (auto r = call_registered("SUPPRERR", {xb::lgc(true)})) previous_ = *r;
  }
  ~BoxGuard() {
    if (previous_.isLogical()) call_registered("SUPPRERR", {previous_});
    state().boxOpen = false;
  }
  BoxGuard(const BoxGuard&) = delete;
  BoxGuard& operator=(const BoxGuard&) = delete;

 private:
  xb::Item previous_;
};

// Anything not numeric never counts as zero.
bool isZero(const xb::Item& v) { return v.isNumeric() && v.asDouble() == 0; }

// An argument as a literal expression: HB_VALTOEXP, else TOSTRING, else the
// type in angle brackets.
std::string literal(const xb::Item& v) {
  // A failure here must not reach this handler again.
  xb::ErrorBlockScope quiet(make_native_block([](std::span<const xb::Item>) -> xb::Item { throw xb::Break{}; }));
  for (const char* fn : {"HB_VALTOEXP", "TOSTRING"}) {
    try {
      if (auto r = call_registered(fn, {v}); r && r->isString()) return r->asString();
    } catch (const xb::Break&) {
    } catch (const xb::ErrorThrow&) {
    }
  }
  return std::string("<") + v.typeLetter() + ">";
}

std::string replaceAll(std::string s, char from, char to) {
  for (char& c : s)
    if (c == from) c = to;
  return s;
}

}  // namespace

// Parts are joined with ";" so the box can turn each into a line. For example, description "Open
// error" with file "x.dbf" gives "Open error;File : x.dbf".
std::string error_message(const xb::ErrorObj& e) {
  std::string text = e.description;
  if (!e.filename.empty()) text += ";File : " + e.filename;
  if (!e.operation.empty()) text += ": " + e.operation;
  if (e.args.arrayLen() > 0) {
    text += ";Arguments : ";
    bool first = true;
    for (const xb::Item& a : e.args.elements()) {
      if (!first) text += ", ";
      first = false;
      text += literal(a);
    }
  }
  return text;
}

std::string error_box_text(const xb::ErrorObj& e) {
  std::string text = error_message(e);
  if (e.osCode != 0) text += ";Operating system error : " + std::to_string(e.osCode);
  const xb::CallStack& stack = xb::callStack();
  size_t level = 0;
  // A direct call of STANDARDEH from script code stands on top: the error
  // happened below it.
  if (const xb::CallFrame* top = stack.at(0); top && top->name() == "STANDARDEH") level = 1;
  for (; const xb::CallFrame* f = stack.at(level); ++level) {
    char part[64];
    std::snprintf(part, sizeof part, "(%d)", f->line);
    text += ";Called from " + f->name() + part;
  }
  return text;
}

xb::Item standard_eh(const xb::ErrorObj& e) {
  // DBFINFORM is called with an empty text on every error, even one that then gets a silent
  // default.
  call_registered("DBFINFORM", {xb::str("")});
  state().errorFlag = true;

  if (e.description.find("Internal data") != std::string::npos) return xb::lgc(false);
  if (e.genCode == xb::EG_ZERODIV) return xb::num(0);
  // Only 0/0 and 0%0 (or a lone zero operand) get 0; division by a zero divisor alone is the
  // EG_ZERODIV case above.
  if (e.genCode == xb::EG_NUMERR && (e.operation.find('/') != std::string::npos ||
                                     e.operation.find('%') != std::string::npos)) {
    std::span<xb::Item> args = e.args.elements();
    if (!args.empty() && isZero(args[0]) && (args.size() == 1 || isZero(args[1]))) return xb::num(0);
  }
  if (e.genCode == xb::EG_OPEN && e.osCode == 32 && e.canDefault) return xb::lgc(false);
  if (e.genCode == xb::EG_APPENDLOCK && e.canDefault) return xb::lgc(false);

  std::string text = error_box_text(e);
  // Stored before the suppression check, so ERRORCHECK and ERROR_MESS still hold the text of a
  // suppressed error.
  state().lastText = text;
  xb::memvar::declarePublic("ERROR_MESS")->value = xb::str(text);

  if (suppressed()) throw xb::Break{};

  xb::Buttons buttons = e.canRetry && e.canDefault ? xb::Buttons::AbortRetryIgnore
                        : e.canRetry               ? xb::Buttons::RetryCancel
                        : e.canDefault             ? xb::Buttons::OkCancel
                                                   : xb::Buttons::Ok;
  int answer;
  {
    // The guard's scope ends right after the box, so suppression is restored before the log line
    // is written.
    BoxGuard guard;
    answer = xb::host().messageBox(replaceAll(text, ';', '\n'), kBoxTitle, buttons, xb::Icon::Warning);
  }
  // The log keeps what the run time could tell beyond the short
  // description (what a compiler expected, why a pattern is wrong).
  log_text("ERROR: " + text + (e.detail.empty() ? "" : ";Detail : " + e.detail));

  xb::Item errItem = xb::Item::object(xb::Ref<xb::ObjectObj>(const_cast<xb::ErrorObj*>(&e)));
  // Returning .T. asks for a retry and .F. takes the default. Abort and OK break with no payload,
  // while Cancel and a plain OK box break carrying the error object.
  switch (buttons) {
    case xb::Buttons::AbortRetryIgnore:
      if (answer == xb::ID_RETRY) return xb::lgc(true);
      if (answer == xb::ID_IGNORE) return xb::lgc(false);
      throw xb::Break{};
    case xb::Buttons::RetryCancel:
      if (answer == xb::ID_RETRY) return xb::lgc(true);
      throw xb::Break{errItem};
    case xb::Buttons::OkCancel:
      if (answer == xb::ID_OK) throw xb::Break{};
      throw xb::Break{errItem};
    default: throw xb::Break{errItem};
  }
}

// The block throws xb::Break for any argument that is not an error object. The second argument is
// the block's source text.
void errorsys() {
  xb::setErrorBlock(make_native_block(
      [](std::span<const xb::Item> args) -> xb::Item {
        xb::ObjectObj* o = args.empty() ? nullptr : args[0].asObject();
        if (!o || o->classDef() != xb::ErrorObj::errorClass()) throw xb::Break{};
        return standard_eh(static_cast<const xb::ErrorObj&>(*o));
      },
      "{|oError| StandardEH(oError) }"));
}

// Each read resets the value, so a second MISTAKE() answers .F. until another error occurs.
bool mistake() { return std::exchange(state().errorFlag, false); }
std::string error_check() { return std::exchange(state().lastText, std::string()); }

void diag_error_box(const std::string& text) {
  xb::host().messageBox(text, "Lexmere4Win error message", xb::Buttons::Ok, xb::Icon::None);
}

void diag_error_boxf(const char* format, ...) {
  // vsnprintf cuts longer output at the buffer size and always ends it with a terminator.
  std::vector<char> buf(128000);
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf.data(), buf.size(), format, ap);
  va_end(ap);
  diag_error_box(buf.data());
}

namespace {

// Null when argument 0 is not an error object; STANDARDEH then answers NIL and ERRORMESSAGE an
// empty text.
const xb::ErrorObj* errorArg(const xb::Args& a) {
  xb::ObjectObj* o = a[0].asObject();
  return o && o->classDef() == xb::ErrorObj::errorClass() ? static_cast<const xb::ErrorObj*>(o) : nullptr;
}

xb::Item fnErrorsys(xb::Args&) {
  errorsys();
  return {};
}

xb::Item fnStandardEh(xb::Args& a) {
  const xb::ErrorObj* e = errorArg(a);
  if (!e) return {};
  return standard_eh(*e);
}

xb::Item fnErrorMessage(xb::Args& a) {
  const xb::ErrorObj* e = errorArg(a);
  return xb::str(e ? error_message(*e) : std::string());
}

xb::Item fnMistake(xb::Args&) { return xb::lgc(mistake()); }
xb::Item fnErrorCheck(xb::Args&) { return xb::str(error_check()); }

}  // namespace

void register_error_functions() {
  static const xb::FuncDef defs[] = {
      {"ERRORSYS", fnErrorsys},
      {"STANDARDEH", fnStandardEh, xb::kSideEffect},
      {"ERRORMESSAGE", fnErrorMessage},
      {"MISTAKE", fnMistake},
      {"ERRORCHECK", fnErrorCheck},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::shell
