#include "compar/compar_messages.h"

#include <cmath>
#include <cstdio>

#include "shell/log.h"

namespace lexmere::compar {

void showError(const std::string& text) {
  shell::log_text("ERROR: " + text);
  xb::host().messageBox(text, "Error", xb::Buttons::Ok, xb::Icon::Error);
}

int showWarning(const std::string& text, xb::Buttons buttons, xb::Icon icon) {
  shell::log_text("WARNING: " + text);
  return xb::host().messageBox(text, "Warning", buttons, icon);
}

int showMessage(const std::string& text, const std::string& title, xb::Buttons buttons, xb::Icon icon) {
  return xb::host().messageBox(text, title, buttons, icon);
}

std::string shortNumber(double v) {
  if (!std::isfinite(v)) return "";
  if (v == 0) return "0";
  // Ten significant digits, written without an exponent.
  int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(v))));
  int decimals = std::max(0, 9 - magnitude);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", std::min(decimals, 20), v);
  std::string s = buf;
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

}  // namespace lexmere::compar
