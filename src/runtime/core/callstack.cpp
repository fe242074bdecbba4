#include "runtime/core/callstack.h"

#include "runtime/core/memvar.h"

namespace xb {

CallStack& callStack() {
  static CallStack s;
  return s;
}

void CallStack::push(std::string name, int line) {
  frames_.push_back(CallFrame{std::move(name), line, memvar::privateCount()});
}

void CallStack::pop() {
  if (frames_.empty()) return;
  size_t mark = frames_.back().privateMark;
  frames_.pop_back();
  memvar::releasePrivatesTo(mark);
}

}  // namespace xb
