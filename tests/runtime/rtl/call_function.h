// Calling run-time library functions by name from tests, and catching the
// errors they raise.
#pragma once

#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "runtime/rtl/rtl.h"

namespace xb::test {

inline void ensureRegistered() {
  static const bool registered = (registerRtl(), true);
  (void)registered;
}

inline Item call(std::string_view name, std::initializer_list<Item> args = {}) {
  ensureRegistered();
  std::vector<Item> v(args);
  return callByName(name, v);
}

inline Item S(std::string_view s) { return Item::string(std::string(s)); }
inline Item N(int64_t v) { return Item::integer(v); }
inline Item D(double v, int dec) { return Item::number(v, dec); }

// The error a call raises with no error block installed: its genCode and
// subCode, or {0, 0} when the call succeeds.
struct Raised {
  int genCode = 0;
  int subCode = 0;
  std::string operation;
};
inline Raised raised(std::string_view name, std::initializer_list<Item> args) {
  ErrorBlockScope none{Item()};
  try {
    call(name, args);
  } catch (const ErrorThrow& e) {
    return {e.error()->genCode, e.error()->subCode, e.error()->operation};
  }
  return {};
}

// A code block made of a C++ function, for error handlers.
class FnBlock final : public BlockObj {
 public:
  explicit FnBlock(std::function<Item(std::span<const Item>)> f) : f_(std::move(f)) {}
  Item call(std::span<const Item> args) override { return f_(args); }

 private:
  std::function<Item(std::span<const Item>)> f_;
};

inline Item fnBlock(std::function<Item(std::span<const Item>)> f) { return Item::block(make<FnBlock>(std::move(f))); }

}  // namespace xb::test
