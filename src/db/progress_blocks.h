// The progress callbacks the Assist commands receive from the dialogs: a
// start block called once with the number of steps, and a step block called
// with the record or step number whose false result cancels the command.
// Each may come as a code block or as its text ("{|n| PercentInit(n)}").
#pragma once

#include "runtime/core/item.h"

namespace lexmere::db {

class ProgressBlocks {
 public:
  // NIL or an empty text means no callback.
  ProgressBlocks(const xb::Item& start, const xb::Item& step);

  void start(long steps) const;
  // False when the step block answered .F. (the user cancelled).
  bool step(long position) const;
  // The step block's last answer (.T. before the first step).
  const xb::Item& lastAnswer() const { return last_; }

 private:
  xb::Item start_;
  xb::Item step_;
  mutable xb::Item last_ = xb::lgc(true);
};

// A block given as a block or as the text of one; NIL otherwise.
xb::Item block_of(const xb::Item& blockOrText);

}  // namespace lexmere::db
