/*
 * Reports an export failure to both the log and a modal error box, prefixed with the function
 * name.
 */
#include "procs/export_report.h"

#include "runtime/core/host.h"
#include "shell/log.h"

namespace lexmere::procs {

void report_failure(const std::string& function, const std::string& message) {
  const std::string text = function + ": " + message;
  shell::log_text("ERROR: " + text);
  xb::host().messageBox(text, "Error", xb::Buttons::Ok, xb::Icon::Error);
}

}  // namespace lexmere::procs
