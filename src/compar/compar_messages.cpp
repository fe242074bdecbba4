/*
 * Messages go through the script function LXMESSAGE, and boxType folds a button set and an icon
 * into one number: the buttons give a value from 0 to 5 and the icon ORs in 0x10 to 0x40.
 * showError and showWarning write a prefixed log line before the box. shortNumber formats numbers
 * for message text.
 */
#include "compar/compar_messages.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "runtime/core/registry.h"
#include "shell/log.h"

namespace lexmere::compar {

namespace {

// The classic box type number of a button set and an icon.
unsigned boxType(xb::Buttons buttons, xb::Icon icon) {
  unsigned type = 0;
  switch (buttons) {
    case xb::Buttons::Ok: type = 0; break;
    case xb::Buttons::OkCancel: type = 1; break;
    case xb::Buttons::AbortRetryIgnore: type = 2; break;
    case xb::Buttons::YesNoCancel: type = 3; break;
    case xb::Buttons::YesNo: type = 4; break;
    case xb::Buttons::RetryCancel: type = 5; break;
  }
  switch (icon) {
    case xb::Icon::None: break;
    case xb::Icon::Error: type |= 0x10; break;
    case xb::Icon::Question: type |= 0x20; break;
    case xb::Icon::Warning: type |= 0x30; break;
    case xb::Icon::Information: type |= 0x40; break;
  }
  return type;
}

}  // namespace

void showError(const std::string& text) {
  shell::log_text("ERROR: " + text);
  showMessage(text, "Error", xb::Buttons::Ok, xb::Icon::Error);
}

int showWarning(const std::string& text, xb::Buttons buttons, xb::Icon icon) {
  shell::log_text("WARNING: " + text);
  return showMessage(text, "Warning", buttons, icon);
}

int showMessage(const std::string& text, const std::string& title, xb::Buttons buttons, xb::Icon icon) {
  // Through LXMESSAGE, which gives back the current table when the box's
  // handlers switched it.
  std::vector<xb::Item> args{xb::Item::string(text), xb::Item::string(title),
                             xb::Item::integer(boxType(buttons, icon))};
  xb::Item answer = xb::callByName("LXMESSAGE", args);
  // Any answer that is not numeric is taken as ID_CANCEL.
  return answer.isNumeric() ? static_cast<int>(answer.asInt()) : xb::ID_CANCEL;
}

std::string shortNumber(double v) {
  // NaN and infinities give "".
  if (!std::isfinite(v)) return "";
  if (v == 0) return "0";
  // Ten significant digits, written without an exponent.
  int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(v))));
  int decimals = std::max(0, 9 - magnitude);
  char buf[64];
  // Decimals are capped at 20, so 1e-15 prints as "0.00000000000000100000" and trims to
  // "0.000000000000001".
  std::snprintf(buf, sizeof buf, "%.*f", std::min(decimals, 20), v);
  std::string s = buf;
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // A tiny negative value such as -1e-25 rounds to "-0.000…", which trims to "-0" and is written
  // "0".
  if (s == "-0") s = "0";
  return s;
}

}  // namespace lexmere::compar
