#include "runtime/core/callstack.h"

#include "runtime/core/memvar.h"

namespace xb {

constinit CallStack g_callStack;

void CallStack::push(const std::string& name, int line) {
  frames_.push_back(CallFrame{&name, line, memvar::privateCount()});
}

void CallStack::pushNative(const std::string& name) {
  frames_.push_back(CallFrame{&name, 0, memvar::privateCount(), false});
}

void CallStack::pop() {
  if (frames_.empty()) return;
  bool owns = frames_.back().ownsPrivates;
  size_t mark = frames_.back().privateMark;
  frames_.pop_back();
  if (owns) memvar::releasePrivatesTo(mark);
}

}  // namespace xb
