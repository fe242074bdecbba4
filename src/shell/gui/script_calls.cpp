/*
 * Looks up script functions by name in the global registry and calls them; a missing function, a
 * reported error or a BREAK all give no result. BUSY and TRUEDBF are read through this path as
 * logicals.
 */
#include "shell/gui/script_calls.h"

#include <strings.h>

#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "ui/message_box.h"

namespace lexmere::gui {

bool scriptFunctionExists(std::string_view name) { return xb::Registry::global().find(name) != nullptr; }

std::optional<xb::Item> callScript(std::string_view name, std::initializer_list<xb::Item> args) {
  const xb::Function* f = xb::Registry::global().find(name);
  if (!f) return std::nullopt;
  try {
    return xb::callFunction(*f, std::span<const xb::Item>(args.begin(), args.size()));
  } catch (const xb::ErrorThrow& e) {
    // The error is shown in a modal error box before the call gives no result.
    ui::messageBox(e.what(), ui::kErrorCaption, xb::Buttons::Ok, xb::Icon::Error);
  } catch (const xb::Break&) {
    // BREAK out of a script ends the call quietly.
  }
  return std::nullopt;
}

bool tableOperationBusy() {
  auto r = callScript("BUSY");
  // No result, from a missing or failed call, counts as not busy.
  return r && r->asLogical();
}

// In the extension test the case is ignored: "DATA.DBF" counts as a table, while "dbf", shorter
// than four characters, does not.
bool isTableFile(const std::string& path) {
  if (scriptFunctionExists("TRUEDBF")) {
    auto r = callScript("TRUEDBF", {xb::Item::string(path)});
    return r && r->asLogical();
  }
  // Without the table layer, a table is what carries its extension.
  return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".dbf") == 0;
}

}  // namespace lexmere::gui
