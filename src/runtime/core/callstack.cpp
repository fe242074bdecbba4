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

void CallStack::pushNative(std::string name) {
  frames_.push_back(CallFrame{std::move(name), 0, memvar::privateCount(), false});
}

void CallStack::pop() {
  if (frames_.empty()) return;
  bool owns = frames_.back().ownsPrivates;
  size_t mark = frames_.back().privateMark;
  frames_.pop_back();
  if (owns) memvar::releasePrivatesTo(mark);
}

}  // namespace xb
