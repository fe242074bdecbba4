// The run time's command runner: a command line handed to the system's
// shell, waited for. Only what the user typed as an operating-system
// command ("DOS ..." on the command line of MACROEVAL) comes here.
#pragma once

#include <string>

namespace lexmere::shell {

// Runs the line through /bin/sh; the exit status, -1 when it could not be
// started.
int run_shell_command(const std::string& line);

}  // namespace lexmere::shell
