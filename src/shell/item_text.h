// A value as text for files and diagnostics: a string as it is, any other
// value as TOSTRING (or, without it, HB_VALTOEXP) renders it.
#pragma once

#include <string>

#include "runtime/core/item.h"
#include "shell/registered_call.h"

namespace lexmere::shell {

inline std::string item_text(const xb::Item& v) {
  if (v.isString()) return v.asString();
  for (const char* fn : {"TOSTRING", "HB_VALTOEXP"}) {
    if (auto r = call_registered(fn, {v}); r && r->isString()) return r->asString();
  }
  return {};
}

}  // namespace lexmere::shell
