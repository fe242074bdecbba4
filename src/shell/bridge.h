// The native-to-script bridge: native code calls a script-level function by
// a name known only at run time (configured names, plug-ins) through
// prg_call. The letters describe the native arguments, one letter each:
//
//   C  text                      a string (copied)
//   N  integer                   a number
//   L  integer or bool           a logical
//   D  double                    a number with decimals
//   P  pointer                   a pointer item (not owned)
//   H  xb::Item                  that item as it is
//   B  text of an expression     evaluated by the macro compiler (normally a
//                                code block); text whose TYPE() is "U" or
//                                "UE" and that holds no ":=" goes as a string
//   0  (no native argument)      NIL in this position; the letters go on
//   :  (no native argument)      ends the list; the result is wanted as an item
//
// At most ten argument letters. The call runs through XPPF, which catches
// the break that ends a failed call (after the error handler has shown it),
// so a failing call never unwinds into native code: the caller gets NIL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::shell {

// One native argument of prg_call.
class BridgeArg {
 public:
  enum class Kind { Text, Integer, Double, Pointer, Item };
  BridgeArg(const char* s) : kind_(Kind::Text), text_(s ? s : "") {}  // NOLINT: implicit on purpose
  BridgeArg(std::string_view s) : kind_(Kind::Text), text_(s) {}      // NOLINT
  BridgeArg(const std::string& s) : kind_(Kind::Text), text_(s) {}    // NOLINT
  template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
  BridgeArg(T v) : kind_(Kind::Integer), int_(static_cast<int64_t>(v)) {}  // NOLINT
  BridgeArg(double v) : kind_(Kind::Double), double_(v) {}                // NOLINT
  BridgeArg(void* p) : kind_(Kind::Pointer), pointer_(p) {}               // NOLINT
  BridgeArg(const xb::Item& item) : kind_(Kind::Item), item_(&item) {}    // NOLINT

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  int64_t integer() const { return int_; }
  double real() const { return kind_ == Kind::Double ? double_ : static_cast<double>(int_); }
  void* pointer() const { return pointer_; }
  const xb::Item* item() const { return item_; }

 private:
  Kind kind_;
  std::string text_;
  int64_t int_ = 0;
  double double_ = 0;
  void* pointer_ = nullptr;
  const xb::Item* item_ = nullptr;
};

// What prg_call gives back: the result item as it is (what ":" asks for),
// and its native conversions: a string's text; an integer, a number
// truncated toward zero, or a logical as 0 or 1 (0 for every other type); a
// pointer item's pointer.
struct BridgeResult {
  xb::Item item;
  std::optional<std::string> text;  // set for a string result only
  long value = 0;
  void* pointer = nullptr;
};

// Converts a result item as the bridge does.
BridgeResult bridge_convert(xb::Item result);

// prg_call with the arguments already gathered.
BridgeResult prg_call_args(std::string_view name, std::string_view letters, const std::vector<BridgeArg>& args);

template <class... A>
BridgeResult prg_call(std::string_view name, std::string_view letters, A&&... args) {
  return prg_call_args(name, letters, std::vector<BridgeArg>{BridgeArg(std::forward<A>(args))...});
}

// The script-level XPPF(cName, ...): calls cName with the arguments; NIL
// when the call ends with a break or an unhandled error.
xb::Item xppf(std::string_view name, std::span<const xb::Item> args);

// Registers XPPF.
void register_bridge_functions();

}  // namespace lexmere::shell
