// Calling the run-time library from tests: by name with plain arguments,
// with arguments passed by reference, with blocks written in C++, and
// catching the error a call raises.
#pragma once

#include <functional>
#include <string>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "runtime/rtl/rtl.h"

namespace xb::testing {

inline void registerFunctions() {
  static const bool once = [] {
    registerArrayFunctions();
    registerHashFunctions();
    registerFileFunctions();
    registerDirectoryFunctions();
    registerFileNameFunctions();
    registerRegexFunctions();
    registerCompressionFunctions();
    registerEnvironmentFunctions();
    return true;
  }();
  (void)once;
}

inline Item call(std::string_view name, std::vector<Item> args = {}) {
  registerFunctions();
  return callByName(name, args);
}

// Calls with the arguments whose refs entry is not null passed by reference:
// the function's writes land in *refs[i].
inline Item callWithRefs(std::string_view name, std::vector<Item> args, std::vector<Item*> refs) {
  registerFunctions();
  const Function* f = Registry::global().find(name);
  refs.resize(args.size(), nullptr);
  return callFunction(*f, args, refs);
}

class LambdaBlock final : public BlockObj {
 public:
  explicit LambdaBlock(std::function<Item(std::span<const Item>)> f) : f_(std::move(f)) {}
  Item call(std::span<const Item> args) override { return f_(args); }

 private:
  std::function<Item(std::span<const Item>)> f_;
};

inline Item block(std::function<Item(std::span<const Item>)> f) { return Item::block(make<LambdaBlock>(std::move(f))); }

// The error a call raises with no error block installed; null when none.
inline Ref<ErrorObj> errorOf(const std::function<void()>& f) {
  ErrorBlockScope none{Item()};
  try {
    f();
  } catch (const ErrorThrow& e) {
    return e.error();
  }
  return {};
}

inline Item arr(std::initializer_list<Item> items) { return makeArray(items); }

// The elements of an array item as a readable text, for comparisons in
// EXPECT_EQ: {1, "a", .T., NIL, {2}}.
inline std::string show(const Item& v) {
  switch (v.type()) {
    case Type::Nil: return "NIL";
    case Type::Logical: return v.asLogical() ? ".T." : ".F.";
    case Type::Numeric: {
      if (v.isInteger()) return std::to_string(v.asInt());
      std::string s = std::to_string(v.asDouble());
      while (s.size() > 1 && s.back() == '0') s.pop_back();
      return s;
    }
    case Type::String: return "\"" + v.asString() + "\"";
    case Type::Date: return "D" + std::to_string(v.asDate());
    case Type::Array: {
      std::string s = "{";
      for (size_t i = 0; i < v.arrayLen(); ++i) s += (i ? ", " : "") + show(v.elements()[i]);
      return s + "}";
    }
    default: return std::string(1, v.typeLetter());
  }
}

}  // namespace xb::testing
