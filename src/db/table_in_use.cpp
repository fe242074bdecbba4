/*
 * Logs a refusal to open a table and shows it in an error box, and takes the hold that a file
 * replacement needs, reporting that hold when it is refused.
 */
#include "db/table_in_use.h"

#include "runtime/core/host.h"
#include "shell/log.h"

namespace lexmere::db {

void report_table_in_use(const std::string& table) {
  std::string text = xb::rdd::tableInUseText(table);
  shell::log_text("ERROR: " + text);
  xb::host().messageBox(text, "Error", xb::Buttons::Ok, xb::Icon::Error);
}

bool hold_for_replacement(const std::string& path, xb::rdd::TableHold& hold) {
  // The hold is assigned before the test, so the caller's object keeps it when it is granted.
  hold = xb::rdd::TableHold(path);
  if (!hold.refused()) return true;
  report_table_in_use(hold.path());
  return false;
}

}  // namespace lexmere::db
