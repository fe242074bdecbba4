// Registers every script-level function of the application shell.
#pragma once

namespace lexmere::shell {
void register_shell_functions();
}
