/*
 * Keeps the name of the table a long operation works on in one function-local static string:
 * DBFINFORM stores its first argument there, and BUSY and db_busy report true exactly while that
 * string is non-empty.
 */
#include "db/busy.h"

#include "runtime/core/registry.h"

namespace lexmere::db {

namespace {

std::string& busyName() {
  static std::string name;
  return name;
}

xb::Item fnDbfInform(xb::Args& a) {
  set_busy_table(std::string(a.strAt(0)));
  return {};
}

xb::Item fnBusy(xb::Args&) { return xb::lgc(db_busy()); }

}  // namespace

void set_busy_table(std::string name) { busyName() = std::move(name); }
const std::string& busy_table() { return busyName(); }
bool db_busy() { return !busyName().empty(); }

void register_busy_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"DBFINFORM", fnDbfInform},
      {"BUSY", fnBusy},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::db
