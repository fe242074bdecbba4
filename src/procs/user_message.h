// How the converters speak to the user: through LXMESSAGE (an OK box with
// the program's icon) once the shell has registered it, else straight
// through the host's message box.
#pragma once

#include <string>

namespace lexmere::procs {

void tell_user(const std::string& text);

}  // namespace lexmere::procs
