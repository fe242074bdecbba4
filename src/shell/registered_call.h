// Calls of script-level functions that other subsystems register (TRUEDBF,
// INITSOUND, ORDER, SUPPRERR, ...). The shell starts up and runs before or
// without some of them, so a missing function is not an error here: the
// caller gets nothing and goes on.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "runtime/core/item.h"
#include "runtime/core/registry.h"

namespace lexmere::shell {

// The function's result; nothing when no function bears that name.
inline std::optional<xb::Item> call_registered(std::string_view name, std::span<const xb::Item> args = {}) {
  const xb::Function* f = xb::Registry::global().find(name);
  if (!f) return std::nullopt;
  return xb::callFunction(*f, args);
}

inline std::optional<xb::Item> call_registered(std::string_view name, std::initializer_list<xb::Item> args) {
  return call_registered(name, std::span<const xb::Item>(args.begin(), args.size()));
}

inline bool is_registered(std::string_view name) { return xb::Registry::global().find(name) != nullptr; }

}  // namespace lexmere::shell
