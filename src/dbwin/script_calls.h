// Calls of script-level functions by name from the database windows' core.
// A call runs inside the bridge's trap: a failing call has been reported by
// the error handler and answers NIL, so the caller only goes on.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/error.h"
#include "runtime/core/item.h"
#include "shell/key_value_text.h"

namespace lexmere::dbwin {

using shell::trim_blanks;

xb::Item call(std::string_view name, std::initializer_list<xb::Item> args = {});
xb::Item call(std::string_view name, const std::vector<xb::Item>& args);

// Shows a message through LXMESSAGE, or through the host while LXMESSAGE
// is not registered.
void show_message(const std::string& text, const std::string& title);
// Asks a yes/no question through YESNO, or through the host while YESNO
// is not registered; true for yes. As a form, the text shows as marked-up
// text.
bool ask_yes_no(const std::string& text, const std::string& title, bool as_form = false);

// An error message box (caption "Error", error icon) through the host.
void show_error(const std::string& text);

// The text without its trailing blanks and line ends.
std::string trim_end(std::string text);

// A string's text; "" for any other value.
inline std::string text_of(const xb::Item& v) { return v.isString() ? v.asString() : std::string(); }

// A value as a user edits it: a string as it is, a number without leading
// blanks, a date as DTOC() writes it, a logical as .T. or .F.
std::string edit_text(const xb::Item& v);

// Evaluates expression text (compile flags of xb::macro); NIL when it does
// not compile or its evaluation fails (reported by the error handler).
xb::Item trapped_eval(const std::string& text, unsigned flags = 0);

// Runs a step that answers whether it succeeded; false as well when the
// run time broke off inside it (the error handler has said why).
template <class Fn>
bool run_trapped(Fn fn) {
  try {
    return fn();
  } catch (const xb::Break&) {
  } catch (const xb::ErrorThrow&) {
  }
  return false;
}

// The filter test of a text: false only when the text evaluates to a
// logical false. A text whose TYPE() is "U" or "UE" and that holds no ":="
// cannot be evaluated and holds; so does one whose evaluation fails. No
// error is shown.
bool evaluates_true(const std::string& text, unsigned flags = 0);

}  // namespace lexmere::dbwin
