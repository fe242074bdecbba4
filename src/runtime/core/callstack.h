// The call stack that PROCNAME(), PROCLINE() and the error handler's list of
// calls report. Every function call pushes a frame; PRIVATE variables made
// while a frame is on top are released when it is popped.
#pragma once

#include <string>
#include <vector>

namespace xb {

struct CallFrame {
  std::string name;  // upper case; module functions may carry "MODULE:NAME"
  int line = 0;      // the line being run, for script and module code
  size_t privateMark = 0;  // private variables made below this frame
  // False for functions written in C++: privates declared while they run
  // belong to their caller.
  bool ownsPrivates = true;
};

class CallStack {
 public:
  size_t depth() const { return frames_.size(); }
  // level 0 is the innermost frame; nullptr past the outermost one.
  const CallFrame* at(size_t level) const {
    return level < frames_.size() ? &frames_[frames_.size() - 1 - level] : nullptr;
  }
  CallFrame* top() { return frames_.empty() ? nullptr : &frames_.back(); }
  void push(std::string name, int line = 0);
  // A frame of a function written in C++ (see CallFrame::ownsPrivates).
  void pushNative(std::string name);
  void pop();  // releases the privates made in the frame
  // The number of frames up to the innermost one that owns privates.
  size_t ownerDepth() const {
    size_t d = frames_.size();
    while (d > 0 && !frames_[d - 1].ownsPrivates) --d;
    return d;
  }
  // Deepest nesting before a call is refused as too complex (runaway
  // recursion in a script must not crash the program).
  static constexpr size_t kMaxDepth = 4000;

 private:
  std::vector<CallFrame> frames_;
};

CallStack& callStack();

// Pushes a frame for a C++ scope.
class CallScope {
 public:
  explicit CallScope(std::string name, int line = 0) { callStack().push(std::move(name), line); }
  ~CallScope() { callStack().pop(); }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;
};

}  // namespace xb
