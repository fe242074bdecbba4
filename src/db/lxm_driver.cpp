#include "db/lxm_driver.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "db/lxm_area.h"
#include "db/table_switch.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/driver.h"
#include "runtime/rdd/rdd.h"

namespace lexmere::db {

namespace {

[[noreturn]] void internalError(const char* what) {
  std::fprintf(stderr, "Unrecoverable error 9004: %s\n", what);
  std::abort();
}

xb::Item fnLxmrdd(xb::Args&) { return {}; }

}  // namespace

void lxmrdd_register() {
  using namespace xb::rdd;
  static bool done = false;
  if (done) return;
  xb::registerRdd();
  for (const char* name : {"DBF", "DBFFPT", "DBFNTX"})
    if (!findDriver(name)) internalError("a driver LXMRDD builds on is not registered");
  auto driver = std::make_unique<Driver>("LXMRDD", "DBFNTX", [](Driver& d) { return std::make_unique<LxmArea>(d); });
  if (registerDriver(std::move(driver)) != RegisterResult::Registered)
    internalError("the table driver LXMRDD cannot be registered");
  // Every driver's open of a table settles a switch of its files that a
  // killed process left pending, the plain ones too.
  setReplacedFilesSettler(&settle_table_switch);
  done = true;
}

void register_driver_functions() {
  static const xb::FuncDef kFunctions[] = {{"LXMRDD", fnLxmrdd}};
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::db
