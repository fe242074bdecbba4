#include "shell/shell_functions.h"

#include "shell/config.h"
#include "shell/log.h"

namespace lexmere::shell {

void register_shell_functions() {
  register_log_functions();
  register_config_functions();
}

}  // namespace lexmere::shell
