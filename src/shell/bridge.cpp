/*
 * Lets native code call a script function by name. gatherItems turns the typed native arguments
 * into items as the letter string directs. prg_call_args puts the name in front and routes the
 * call through the registered XPPF, or through xppf directly when XPPF is not registered.
 * bridge_convert then turns the result into text, an integer and a pointer. Both xppf and
 * prg_call_args catch Break and ErrorThrow, so a failed call or a misused letter string gives an
 * empty result instead of unwinding into the native caller.
 */
#include "shell/bridge.h"

#include <memory>

#include "runtime/core/error.h"
#include "runtime/core/macro.h"
#include "runtime/core/registry.h"
#include "runtime/core/sets.h"
#include "shell/registered_call.h"

namespace lexmere::shell {

namespace {

constexpr size_t kMaxBridgeArgs = 10;

// The item a "B" letter passes: the value of the expression, or the text
// itself when it names nothing or does not compile and assigns nothing.
xb::Item expressionArg(const std::string& text) {
  std::string type = xb::macro::type(text);
  // A TYPE() of "U" or "UE" means the text names nothing or does not compile. Such text is still
  // evaluated when it holds ":=", so that its assignment happens; otherwise it goes as a plain
  // string.
  if ((type == "U" || type == "UE") && text.find(":=") == std::string::npos) return xb::str(text);
  return xb::macro::eval(text);
}

[[noreturn]] void misuse(std::string_view name, const char* what) {
  // Reports the argument error through the error system, then throws Break so that the trap in
  // prg_call_args abandons the whole call.
  xb::errorRT(xb::EG_ARG, 0, "PRG_CALL", std::span<const xb::Item>{}, std::string("prg_call(") + std::string(name) + "): " + what);
  throw xb::Break{};
}

// The items of the letters; throws (inside the caller's trap) on a letter
// that does not fit its native argument.
std::vector<xb::Item> gatherItems(std::string_view name, std::string_view letters,
                                  const std::vector<BridgeArg>& args) {
  std::vector<xb::Item> items;
  size_t next = 0;
  // take consumes the native arguments strictly in order. numberOk lets the D letter also accept
  // an Integer argument, which real() converts to double.
  auto take = [&](BridgeArg::Kind want, bool numberOk) -> const BridgeArg& {
    if (next >= args.size()) misuse(name, "fewer arguments than letters");
    const BridgeArg& a = args[next++];
    bool fits = a.kind() == want || (numberOk && (a.kind() == BridgeArg::Kind::Integer || a.kind() == BridgeArg::Kind::Double));
    if (!fits) misuse(name, "an argument does not fit its letter");
    return a;
  };
  for (char letter : letters) {
    if (letter == ':') break;
    // The check comes before the push, so the eleventh argument letter raises. Letters after ":"
    // are never read, because the loop breaks there.
    if (items.size() == kMaxBridgeArgs) misuse(name, "more than ten letters");
    switch (letter) {
      case 'C': items.push_back(xb::str(take(BridgeArg::Kind::Text, false).text())); break;
      case 'N': items.push_back(xb::num(take(BridgeArg::Kind::Integer, false).integer())); break;
      case 'L': items.push_back(xb::lgc(take(BridgeArg::Kind::Integer, false).integer() != 0)); break;
      case 'D': {
        double d = take(BridgeArg::Kind::Double, true).real();
        items.push_back(xb::Item::number(d, xb::sets().decimals));
        break;
      }
      case 'P': {
        void* p = take(BridgeArg::Kind::Pointer, false).pointer();
        // The deleter does nothing, so the pointer item never frees the native memory it points
        // to.
        items.push_back(xb::Item::pointer(xb::PointerValue{std::shared_ptr<void>(p, [](void*) {}), "native"}));
        break;
      }
      case 'H': items.push_back(*take(BridgeArg::Kind::Item, false).item()); break;
      case 'B': items.push_back(expressionArg(take(BridgeArg::Kind::Text, false).text())); break;
      case '0': items.emplace_back(); break;
      default: misuse(name, "an unknown letter");
    }
  }
  return items;
}

}  // namespace

BridgeResult bridge_convert(xb::Item result) {
  BridgeResult r;
  switch (result.type()) {
    case xb::Type::String: r.text = result.asString(); break;
    case xb::Type::Numeric: r.value = static_cast<long>(result.asInt()); break;
    case xb::Type::Logical: r.value = result.asLogical() ? 1 : 0; break;
    case xb::Type::Pointer: r.pointer = result.asPointer()->value.ptr.get(); break;
    default: break;
  }
  r.item = std::move(result);
  return r;
}

xb::Item xppf(std::string_view name, std::span<const xb::Item> args) {
  try {
    return xb::callByName(name, args);
  } catch (const xb::Break&) {
  } catch (const xb::ErrorThrow&) {
  }
  // Reached only after the call ended with a break or an unhandled error. ALTD is invoked through
  // the registered-call path, and NIL is returned.
  call_registered("ALTD");
  return {};
}

BridgeResult prg_call_args(std::string_view name, std::string_view letters, const std::vector<BridgeArg>& args) {
  std::vector<xb::Item> items{xb::str(std::string(name))};
  try {
    std::vector<xb::Item> rest = gatherItems(name, letters, args);
    items.insert(items.end(), rest.begin(), rest.end());
  } catch (const xb::Break&) {
    return {};
  } catch (const xb::ErrorThrow&) {
    return {};
  }
  // Through XPPF by name, so the call stack shows it as the script side's
  // entry.
  xb::Item result;
  if (const xb::Function* f = xb::Registry::global().find("XPPF"))
    result = xb::callFunction(*f, items);
  else
    result = xppf(name, std::span<const xb::Item>(items).subspan(1));
  return bridge_convert(std::move(result));
}

namespace {

xb::Item fnXppf(xb::Args& a) {
  if (a.size() == 0) return {};
  return xppf(a.strAt(0), a.all().subspan(1));
}

}  // namespace

void register_bridge_functions() {
  static const xb::FuncDef defs[] = {{"XPPF", fnXppf, xb::kSideEffect}};
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::shell
