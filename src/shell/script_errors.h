// Running script code from native code that must go on when the code
// fails: an error the error handler reported ends in a break; one that
// nobody handled is shown here. Either way the caller gets nothing.
#pragma once

#include <optional>
#include <utility>

#include "runtime/core/error.h"
#include "runtime/core/host.h"
#include "runtime/core/item.h"

namespace lexmere::shell {

template <class F>
std::optional<xb::Item> run_guarded(F&& body) {
  try {
    return std::forward<F>(body)();
  } catch (const xb::Break&) {
    return std::nullopt;
  } catch (const xb::ErrorThrow& e) {
    xb::host().messageBox(e.what(), "Lexmere error message", xb::Buttons::Ok, xb::Icon::Error);
    return std::nullopt;
  }
}

}  // namespace lexmere::shell
