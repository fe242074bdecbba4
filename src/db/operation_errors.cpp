#include "db/operation_errors.h"

#include "runtime/core/host.h"
#include "runtime/core/registry.h"
#include "shell/error_handler.h"
#include "shell/native_block.h"

namespace lexmere::db {

namespace {

bool g_suppressed = false;

xb::Item breakingBlock() {
  return shell::make_native_block([](std::span<const xb::Item>) -> xb::Item { throw xb::Break{}; },
                                  "{|| Break() }");
}

// SUPPRERR([flag]): the former setting; a logical argument sets it.
xb::Item fnSupprErr(xb::Args& a) {
  if (a.isLogical(0)) return xb::lgc(set_errors_suppressed(a.logAt(0)));
  return xb::lgc(g_suppressed);
}

// CHECKERROR(): with the window system up, whether an error happened since
// the last call.
xb::Item fnCheckError(xb::Args&) { return xb::lgc(xb::host().hasGui() && take_error_flag()); }

}  // namespace

bool errors_suppressed() { return g_suppressed; }

bool set_errors_suppressed(bool on) { return std::exchange(g_suppressed, on); }

bool take_error_flag() { return shell::mistake(); }

ErrorTrap::ErrorTrap() : scope_(breakingBlock()) {}

void register_operation_error_functions() {
  static const xb::FuncDef defs[] = {
      {"SUPPRERR", fnSupprErr},
      {"CHECKERROR", fnCheckError},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::db
