/*
 * Registers the script-level functions of every shell subsystem by calling each subsystem's own
 * registration in turn, from logging and configuration through start-up, files, dialogs and
 * consoles to plug-ins and GLib helpers; nothing is defined here.
 */
#include "shell/shell_functions.h"

#include "shell/bridge.h"
#include "shell/config.h"
#include "shell/console_functions.h"
#include "shell/dialog_functions.h"
#include "shell/error_handler.h"
#include "shell/file_layer.h"
#include "shell/glib_script_functions.h"
#include "shell/keyboard_file.h"
#include "shell/log.h"
#include "shell/macro_eval.h"
#include "shell/pinyin_lookup.h"
#include "shell/plugins.h"
#include "shell/progress_functions.h"
#include "shell/script_prompts.h"
#include "shell/startup.h"

namespace lexmere::shell {

// Fifteen registrations, in this fixed order, one per subsystem header included above.
void register_shell_functions() {
  register_log_functions();
  register_config_functions();
  register_error_functions();
  register_startup_functions();
  register_bridge_functions();
  register_file_functions();
  register_keyboard_functions();
  register_dialog_functions();
  register_progress_functions();
  register_console_functions();
  register_script_prompts();
  register_macro_eval();
  register_pinyin_lookup();
  register_plugin_functions();
  register_glib_script_functions();
}

}  // namespace lexmere::shell
