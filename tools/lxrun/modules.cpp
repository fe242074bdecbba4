#include "modules.h"

#include "compar/compar.h"
#include "db/db.h"
#include "dbwin/dbwin.h"
#include "lang/lang.h"
#include "procs/procs.h"
#include "runtime/core/display.h"
#include "runtime/core/evalfuncs.h"
#include "runtime/rdd/rdd.h"
#include "runtime/rtl/format.h"
#include "runtime/rtl/rtl.h"
#include "shell/config.h"
#include "shell/keyboard_layouts.h"
#include "shell/log.h"
#include "shell/shell_functions.h"
#include "text/collation.h"
#include "text/match_functions.h"
#include "text/encoding_config.h"
#include "text/encoding_registry.h"
#include "text/rtf_functions.h"
#include "text/text_functions.h"
#include "text/text_log.h"

namespace lexmere {

void registerCoreModules() {
  xb::registerEvalFunctions();
  xb::setDisplayFormatter(&xb::displayString);
  xb::registerRtl();
  xb::registerRdd();
  lexmere::db::registerDb();
  lexmere::dbwin::registerDbwin();
  lexmere::shell::register_shell_functions();
  lang::registerLang();
  lexmere::compar::registerCompar();
  lexmere::text::registerTextFunctions();
  lexmere::text::register_match_functions();
  lexmere::text::register_rtf_functions();
  lexmere::procs::registerProcs();

  // The configuration's font slot rebuilds the font registry; the text
  // layer's complaints about missing tables go to the program's log.
  lexmere::shell::cfg_set_font_registry_hook(&lexmere::text::encoding_registry_rebuild_from_cfg);
  // The configuration's ORDER keys head the collation order list.
  lexmere::shell::cfg_set_order_hook(&lexmere::text::configure_orders);
  // A CJK input mode can be chosen only when a configured font serves it.
  lexmere::shell::kbd_set_cjk_font_check(
      [](int mode) { return lexmere::text::encoding_find_font_by_mode(mode) != nullptr; });
  lexmere::text::set_text_log_sink([](const std::string& message) { lexmere::shell::log_warning(message); });
}

}  // namespace lexmere
