// How an export that fails tells the user: the first diagnostic (the
// database's, the driver's or the file system's message) in a message box
// titled "Error" and as an "ERROR: " line of the log. Only the first is
// shown; the export then answers .F.
#pragma once

#include <string>

namespace lexmere::procs {

// function: the exporting function's name, put before the message.
void report_failure(const std::string& function, const std::string& message);

}  // namespace lexmere::procs
