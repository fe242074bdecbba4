// The handler of run-time errors of script code (ERRORSYS, STANDARDEH).
//
// A few harmless errors get a silent default: a description holding
// "Internal data" (.F.), division by zero and the numeric error of "/" or
// "%" with zero operands (0), a sharing violation on open and a failed
// append lock where a default is allowed (.F., the operation fails). While
// errors are suppressed (SUPPRERR), an error ends the operation with a
// break and nothing is shown or logged. Every other error is shown in a
// box titled "Lexmere4Win Error Message" with the error text and the call
// stack, logged with "ERROR: ", and ends as the user answers: Retry
// retries, Ignore takes the default, anything else breaks.
#pragma once

#include <string>

#include "runtime/core/error.h"
#include "runtime/core/item.h"

namespace lexmere::shell {

// ERRORSYS: installs the error block that calls STANDARDEH.
void errorsys();
// STANDARDEH: the error block's answer (or a thrown xb::Break).
xb::Item standard_eh(const xb::ErrorObj& e);
// ERRORMESSAGE: description, file, operation and arguments, ";" between
// the lines.
std::string error_message(const xb::ErrorObj& e);
// The box text: the error message, the operating-system code, and one
// ";Called from NAME(line)" part per active procedure, innermost first.
std::string error_box_text(const xb::ErrorObj& e);

// MISTAKE and ERRORCHECK: the error flag / the last error text, each reset
// by reading it.
bool mistake();
std::string error_check();

// Developers' boxes titled "Lexmere4Win error message" (plain OK box); the
// formatted text is cut at 127 999 bytes.
void diag_error_box(const std::string& text);
void diag_error_boxf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Registers ERRORSYS, STANDARDEH, ERRORMESSAGE, MISTAKE and ERRORCHECK.
void register_error_functions();

}  // namespace lexmere::shell
