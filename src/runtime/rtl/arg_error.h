// How the string, number and date functions refuse bad arguments: the
// dialect's argument error with the function's subcode, which an error
// handler may answer with a substitute result.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/core/error.h"
#include "runtime/core/registry.h"

namespace xb {

// The longest string these functions build; a longer result raises
// "String overflow" instead of exhausting memory.
constexpr int64_t kMaxStringSize = int64_t{256} << 20;

inline Item argError(const Args& a, int subCode) { return errorSubst(EG_ARG, subCode, a.name(), a.all()); }

// True when the result size is acceptable; otherwise raises "String
// overflow" (substitutable, the substitute in *result).
inline bool sizeOk(const Args& a, int64_t size, int subCode, Item* result) {
  if (size <= kMaxStringSize) return true;
  *result = errorSubst(EG_STROVERFLOW, subCode, a.name(), a.all());
  return false;
}

// An optional numeric argument: absent or NIL counts as omitted.
inline bool omitted(const Args& a, size_t i) { return a[i].isNil(); }

}  // namespace xb
