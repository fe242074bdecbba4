// Running code blocks handed to the run-time library (AEVAL, ASCAN,
// ASORT, HB_HEVAL, ...).
#pragma once

#include <span>

#include "runtime/core/item.h"

namespace xb::rtl {

// Calls the block with the parameters; NIL when the item is not a block.
inline Item runBlock(const Item& block, std::span<const Item> args) {
  BlockObj* b = block.asBlock();
  return b ? b->call(args) : Item();
}

}  // namespace xb::rtl
