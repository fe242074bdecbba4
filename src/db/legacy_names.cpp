/*
 * Registers old function names that scripts still call, each a thin wrapper that passes at most a
 * fixed number of its arguments to a newer function looked up by name. By-reference arguments are
 * copied into a local vector and handed to the target as pointers. The target's final values are
 * then written back to the caller.
 */
#include "db/legacy_names.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "runtime/core/registry.h"

namespace lexmere::db {

namespace {

// Calls `target` with at most `maxArgs` of the arguments; what the target
// leaves in a by-reference argument goes back to the caller.
xb::Item forward(xb::Args& a, std::string_view target, size_t maxArgs) {
  size_t n = std::min(a.size(), maxArgs);
  std::vector<xb::Item> values(a.all().begin(), a.all().begin() + static_cast<long>(n));
  const xb::Function* f = xb::Registry::global().find(target);
  // Without a registered target the call goes by name with plain values, so no by-reference result
  // comes back.
  if (!f) return xb::callByName(target, values);  // raises "Undefined function"
  std::vector<xb::Item*> refs(n, nullptr);
  for (size_t i = 0; i < n; ++i)
    if (a.isRef(i)) refs[i] = &values[i];
  xb::Item r = xb::callFunction(*f, values, refs);
  for (size_t i = 0; i < n; ++i)
    if (a.isRef(i)) a.setRef(i, values[i]);
  return r;
}

// The count used where a caller's arguments pass through untrimmed, up to 255 of them.
constexpr size_t kAll = 255;

#define LEGACY(fn, target, count) \
  xb::Item fn(xb::Args& a) { return forward(a, target, count); }
// SUSE passes only its first three arguments and DBCRE its first six; any further ones are
// dropped.
LEGACY(fnSUse, "LXUSE", 3)
LEGACY(fnDbCre, "LXDBCREATE", 6)
LEGACY(fnFDbf, "LXDBFNAMEEXT", kAll)
LEGACY(fnSClose, "LXCLOSE", kAll)
LEGACY(fnSOpen, "LXOPEN", kAll)
LEGACY(fnSRead, "LXREAD", kAll)
LEGACY(fnReadLine, "LXREADLINE", kAll)
LEGACY(fnSWrite, "LXWRITE", kAll)
LEGACY(fnSCreate, "LXCREATE", kAll)
LEGACY(fnMRead, "LXMEMOREAD", kAll)
LEGACY(fnPutField, "LXFIELDPUT", kAll)
LEGACY(fnRepField, "LXREPLACE", kAll)
LEGACY(fnReadFld, "LXFIELDGET", kAll)
#undef LEGACY

}  // namespace

void register_legacy_names() {
  static const xb::FuncDef kFunctions[] = {
      {"SUSE", fnSUse, xb::kSideEffect},
      {"DBCRE", fnDbCre, xb::kSideEffect},
      {"F_DBF", fnFDbf},
      {"SCLOSE", fnSClose, xb::kSideEffect},
      {"SOPEN", fnSOpen, xb::kSideEffect},
      {"SREAD", fnSRead},
      {"READLINE", fnReadLine},
      {"SWRITE", fnSWrite, xb::kSideEffect},
      {"SCREATE", fnSCreate, xb::kSideEffect},
      {"M_READ", fnMRead},
      {"PUTFIELD", fnPutField, xb::kSideEffect},
      {"REPFIELD", fnRepField, xb::kSideEffect},
      {"READFLD", fnReadFld},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::db
