// Calls of script-level functions by name from the database layer (the
// regular expressions of the run-time library, TOSTRING of the text layer,
// LXMESSAGE of the shell): a name that is not registered raises the
// dialect's "Undefined function" error.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

#include "runtime/core/registry.h"

namespace lexmere::db {

inline xb::Item call_script(std::string_view name, std::initializer_list<xb::Item> args = {}) {
  return xb::callByName(name, std::span<const xb::Item>(args.begin(), args.size()));
}

}  // namespace lexmere::db
