// The messages of the comparative commands: each goes to the log with its
// level ("ERROR: ", "WARNING: ") and to the user in a box titled "Error" or
// "Warning".
#pragma once

#include <string>

#include "runtime/core/host.h"

namespace lexmere::compar {

// Logs "ERROR: " + text and shows the text titled "Error" with the stop icon.
void showError(const std::string& text);
// Logs "WARNING: " + text and shows the text titled "Warning" with the given
// buttons; answers the button pressed.
int showWarning(const std::string& text, xb::Buttons buttons = xb::Buttons::Ok, xb::Icon icon = xb::Icon::Warning);
// A box without a log line.
int showMessage(const std::string& text, const std::string& title, xb::Buttons buttons = xb::Buttons::Ok,
                xb::Icon icon = xb::Icon::Information);

// A number in its shortest form: no leading blanks, no trailing zeros after
// the decimal point, at most ten significant digits ("86", "0.0453").
std::string shortNumber(double v);

}  // namespace lexmere::compar
