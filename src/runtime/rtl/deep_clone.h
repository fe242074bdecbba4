// Deep copies of arrays and hashes (ACLONE, HB_HCLONE).
#pragma once

#include "runtime/core/item.h"

namespace xb::rtl {

// Copies an array or hash together with every array and hash nested in it.
// A nested value reached twice (or a cycle) is copied once, so the copy has
// the shape of the original. Other values are shared as an assignment
// shares them. A hash copy keeps its case, auto-add and default settings.
Item deepClone(const Item& value);

}  // namespace xb::rtl
