/*
 * Picks the route for each message anew, so text shown before the shell registers LXMESSAGE falls
 * back to the host's box.
 */
#include "procs/user_message.h"

#include "runtime/core/host.h"
#include "shell/registered_call.h"

namespace lexmere::procs {

void tell_user(const std::string& text) {
  if (shell::is_registered("LXMESSAGE")) {
    shell::call_registered("LXMESSAGE", {xb::str(text)});
    return;
  }
  xb::host().messageBox(text, "", xb::Buttons::Ok, xb::Icon::Information);
}

}  // namespace lexmere::procs
