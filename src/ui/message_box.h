// Message boxes of the program.
//
// Every box comes up over the active window and carries the program's icon.
// Answers are the button numbers of runtime/core/host.h (ID_OK ... ID_NO).
// Texts are UTF-8; a text that is not valid UTF-8 is taken as the internal
// marked-up text and converted for display.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "runtime/core/host.h"

namespace ui {

// defaultAnswer names the button that has the focus (0: the first).
int messageBox(std::string_view text, std::string_view caption, xb::Buttons buttons = xb::Buttons::Ok,
               xb::Icon icon = xb::Icon::None, int defaultAnswer = 0);
// The same with a box type of the classic form (xb::decodeBoxType).
int messageBoxType(std::string_view text, std::string_view caption, unsigned type);
// printf-style text in an OK box titled "Lexmere error message".
void lxErrorMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
constexpr const char* kErrorCaption = "Lexmere error message";

// Converts the internal marked-up text to UTF-8 for display; the text
// subsystem installs its converter. Until then bytes above 0x7F are read
// as Latin-1.
void setMarkupToUtf8(std::function<std::string(std::string_view)> f);
// UTF-8 text as it is; anything else through the converter above.
std::string displayText(std::string_view text);

}  // namespace ui
