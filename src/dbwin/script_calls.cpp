/*
 * Gives the database windows' core its calls into script level. Functions are called by name
 * through the bridge. Messages and yes/no questions go first to the script's registered LXMESSAGE
 * and YESNO, and to the host's message box only when those are not registered. Expression text is
 * evaluated with the run time's breaks caught, so a failure ends in NIL or in true instead of
 * unwinding into the caller.
 */
#include "dbwin/script_calls.h"

#include "runtime/core/error.h"
#include "runtime/core/host.h"
#include "runtime/core/macro.h"
#include "shell/bridge.h"
#include "shell/native_block.h"
#include "shell/registered_call.h"

namespace lexmere::dbwin {

xb::Item call(std::string_view name, std::initializer_list<xb::Item> args) {
  return shell::xppf(name, std::span<const xb::Item>(args.begin(), args.size()));
}

xb::Item call(std::string_view name, const std::vector<xb::Item>& args) { return shell::xppf(name, args); }

void show_error(const std::string& text) { xb::host().messageBox(text, "Error", xb::Buttons::Ok, xb::Icon::Error); }

std::string trim_end(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

void show_message(const std::string& text, const std::string& title) {
  // The host box is used only when call_registered answers nothing; any answer LXMESSAGE gives is
  // ignored.
  if (!shell::call_registered("LXMESSAGE", {xb::str(text), xb::str(title)}))
    xb::host().messageBox(text, title, xb::Buttons::Ok, xb::Icon::Information);
}

bool ask_yes_no(const std::string& text, const std::string& title, bool as_form) {
  if (auto r = shell::call_registered("YESNO", {xb::str(text), xb::str(title), xb::lgc(as_form)}))
    return r->asLogical();
  return xb::host().messageBox(text, title, xb::Buttons::YesNo, xb::Icon::Question) == xb::ID_YES;
}

std::string edit_text(const xb::Item& v) {
  switch (v.type()) {
    case xb::Type::String: return v.asString();
    // STR() pads a number on the left, and trim_blanks removes that padding, so 12 comes back as
    // "12".
    case xb::Type::Numeric: return std::string(trim_blanks(text_of(call("STR", {v}))));
    case xb::Type::Date: return text_of(call("DTOC", {v}));
    case xb::Type::Logical: return v.asLogical() ? ".T." : ".F.";
    default: return {};
  }
}

xb::Item trapped_eval(const std::string& text, unsigned flags) {
  try {
    return xb::macro::eval(text, flags);
  } catch (const xb::Break&) {
  } catch (const xb::ErrorThrow&) {
  }
  return {};
}

bool evaluates_true(const std::string& text, unsigned flags) {
  std::string type = xb::macro::type(text, flags);
  // Such text is never evaluated and so passes the filter. Text that holds ":=" is evaluated even
  // when TYPE() cannot type it.
  if ((type == "U" || type == "UE") && text.find(":=") == std::string::npos) return true;
  try {
    // While the evaluation runs, an error block that throws Break is in place. Any run-time error
    // then lands in the catch below without a message, and the text counts as true.
    xb::ErrorBlockScope quiet(
        shell::make_native_block([](std::span<const xb::Item>) -> xb::Item { throw xb::Break{}; }));
    xb::Item v = xb::macro::eval(text, flags);
    // Only a logical false fails the test; a 0, a string or NIL passes.
    return !(v.isLogical() && !v.asLogical());
  } catch (const xb::Break&) {
  } catch (const xb::ErrorThrow&) {
  }
  return true;
}

}  // namespace lexmere::dbwin
