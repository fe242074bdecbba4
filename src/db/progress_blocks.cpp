/*
 * Turns each callback, whether a block or block text compiled by the macro evaluator, into a block
 * that receives the step count or position as its only argument.
 */
#include "db/progress_blocks.h"

#include "runtime/core/macro.h"

namespace lexmere::db {

xb::Item block_of(const xb::Item& blockOrText) {
  if (blockOrText.isBlock()) return blockOrText;
  // Empty or all-blank text means no callback, so nothing is compiled.
  if (!blockOrText.isString() || blockOrText.str().find_first_not_of(' ') == std::string_view::npos) return {};
  xb::Item block = xb::macro::eval(blockOrText.str());
  return block.isBlock() ? block : xb::Item();
}

ProgressBlocks::ProgressBlocks(const xb::Item& start, const xb::Item& step)
    : start_(block_of(start)), step_(block_of(step)) {}

void ProgressBlocks::start(long steps) const {
  if (!start_.isNil()) {
    xb::Item n = xb::num(steps);
    xb::evalBlock(start_, std::span<const xb::Item>(&n, 1));
  }
}

bool ProgressBlocks::step(long position) const {
  if (step_.isNil()) return true;
  xb::Item n = xb::num(position);
  last_ = xb::evalBlock(step_, std::span<const xb::Item>(&n, 1));
  // Only a logical .F. cancels; any other answer, NIL included, lets the command go on.
  return !(last_.isLogical() && !last_.asLogical());
}

}  // namespace lexmere::db
