#include "shell/shell_functions.h"

#include "shell/bridge.h"
#include "shell/config.h"
#include "shell/error_handler.h"
#include "shell/file_layer.h"
#include "shell/keyboard_file.h"
#include "shell/log.h"
#include "shell/startup.h"

namespace lexmere::shell {

void register_shell_functions() {
  register_log_functions();
  register_config_functions();
  register_error_functions();
  register_startup_functions();
  register_bridge_functions();
  register_file_functions();
  register_keyboard_functions();
}

}  // namespace lexmere::shell
