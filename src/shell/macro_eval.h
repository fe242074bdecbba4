// MACROEVAL: the command line behind "Evaluate macro expression".
#pragma once

#include <string>
#include <string_view>

namespace lexmere::shell {

// Evaluates a command line: an expression (its value as text), "DO
// script" (the script interpreter), and, when evaluation breaks, an
// operating-system command ("DOS ..." through the shell, anything else
// started as a program with an argument vector). Always a text, at most
// 65,200 bytes, never empty.
std::string macro_eval(std::string_view line);

void register_macro_eval();

}  // namespace lexmere::shell
