// The environment: OS, GETENV, HB_GETENV, HB_OSNEWLINE, HB_PS and ALTD.
#include <sys/utsname.h>

#include <cstdlib>
#include <string>

#include "runtime/core/registry.h"
#include "runtime/rtl/rtl.h"

namespace xb {

namespace {

// OS(): the system's name and release, "Linux 6.1.0-18-amd64".
Item fnOs(Args&) {
  struct utsname u;
  if (::uname(&u) != 0) return Item::string("Linux");
  return Item::string(std::string(u.sysname) + " " + u.release);
}

// GETENV(cName [, cDefault]) and HB_GETENV: the variable's value; cDefault
// (or "") when it is not set.
Item fnGetEnv(Args& a) {
  if (a.isString(0) && !a.strAt(0).empty()) {
    if (const char* v = std::getenv(std::string(a.strAt(0)).c_str())) return Item::string(v);
  }
  return a.isString(1) ? a[1] : Item::string("");
}

Item fnNewLine(Args&) { return Item::string("\n"); }
Item fnPathSeparator(Args&) { return Item::string("/"); }
// ALTD(): the debugger hook of the dialect; there is no debugger.
Item fnAltD(Args&) { return Item(); }

const FuncDef kEnvironmentFunctions[] = {
    {"OS", fnOs},           {"GETENV", fnGetEnv}, {"HB_GETENV", fnGetEnv}, {"HB_OSNEWLINE", fnNewLine},
    {"HB_PS", fnPathSeparator}, {"ALTD", fnAltD},
};

}  // namespace

void registerEnvironmentFunctions() { Registry::global().add(kEnvironmentFunctions); }

}  // namespace xb
