#include "db/table_in_use.h"

#include "runtime/core/host.h"
#include "shell/log.h"

namespace lexmere::db {

void report_table_in_use(const std::string& table) {
  std::string text =
      "Could not open " + table + " for exclusive access! Please check if the file is open in another application.";
  shell::log_text("ERROR: " + text);
  xb::host().messageBox(text, "Error", xb::Buttons::Ok, xb::Icon::Error);
}

}  // namespace lexmere::db
