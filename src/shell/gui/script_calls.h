// Calls from the frames to script-level functions of other subsystems, by
// name through the function registry. Such a function may not be there
// yet: the caller is told (nothing comes back) and decides what to show.
// An error that nobody handled is reported in a box and gives nothing.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/item.h"

namespace lexmere::gui {

bool scriptFunctionExists(std::string_view name);
std::optional<xb::Item> callScript(std::string_view name, std::initializer_list<xb::Item> args = {});

// BUSY: a long table operation is running.
bool tableOperationBusy();
// TRUEDBF: the file is a table (with the ".dbf" of a bare name found).
bool isTableFile(const std::string& path);

}  // namespace lexmere::gui
