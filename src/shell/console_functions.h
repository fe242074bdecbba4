// The terminal output of scripts: the results console opened, printed to
// and closed from script code (RICH_TERMINAL..., R_T, OUT, HWNDTERM, ...).
#pragma once

#include <string>

namespace lexmere::shell {

// The console text mode (RICH_TERMINAL_MODE) the window applies after each
// print.
bool console_text_mode();

// OUT: opens the console titled "Terminal window" when there is none shown,
// then appends CR LF and the text.
void console_out(const std::string& text);

void register_console_functions();

}  // namespace lexmere::shell
