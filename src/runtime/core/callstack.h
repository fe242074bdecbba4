// The call stack that PROCNAME(), PROCLINE() and the error handler's list of
// calls report. Every function call pushes a frame; PRIVATE variables made
// while a frame is on top are released when it is popped.
#pragma once

#include <string>
#include <vector>

#include "runtime/core/memvar.h"

namespace xb {

// A frame names its function by pointing at a name that outlives it: the
// registry entry's (entries are never removed) or a CallScope's own. A call
// then costs no copy of the name.
struct CallFrame {
  const std::string* namePtr = nullptr;  // upper case; "MODULE:NAME" for some module functions
  int line = 0;      // the line being run, for script and module code
  size_t privateMark = 0;  // private variables made below this frame
  // False for functions written in C++: privates declared while they run
  // belong to their caller.
  bool ownsPrivates = true;

  const std::string& name() const { return *namePtr; }
};

class CallStack {
 public:
  size_t depth() const { return frames_.size(); }
  // level 0 is the innermost frame; nullptr past the outermost one.
  const CallFrame* at(size_t level) const {
    return level < frames_.size() ? &frames_[frames_.size() - 1 - level] : nullptr;
  }
  CallFrame* top() { return frames_.empty() ? nullptr : &frames_.back(); }
  // `name` must outlive the frame (see CallFrame).
  void push(const std::string& name, int line = 0) { place(&name, line, memvar::privateCount(), true); }
  // A frame of a function written in C++ (see CallFrame::ownsPrivates):
  // its private mark is never used.
  void pushNative(const std::string& name) { place(&name, 0, 0, false); }
  // Releases the privates made in the frame.
  void pop() {
    if (frames_.empty()) return;
    bool owns = frames_.back().ownsPrivates;
    size_t mark = frames_.back().privateMark;
    frames_.pop_back();
    if (owns) memvar::releasePrivatesTo(mark);
  }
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
  // Writes the frame's fields where the frame lives: a frame built aside and
  // copied in would be read back, at once, before its stores are done.
  void place(const std::string* name, int line, size_t privateMark, bool ownsPrivates) {
    CallFrame& fr = frames_.emplace_back();
    fr.namePtr = name;
    fr.line = line;
    fr.privateMark = privateMark;
    fr.ownsPrivates = ownsPrivates;
  }

  std::vector<CallFrame> frames_;
};

// The one call stack. Constant-initialised, so it exists before any other
// static object and outlives every one of them.
extern constinit CallStack g_callStack;
inline CallStack& callStack() { return g_callStack; }

// Pushes a frame for a C++ scope; the scope keeps the frame's name.
class CallScope {
 public:
  explicit CallScope(std::string name, int line = 0) : name_(std::move(name)) { callStack().push(name_, line); }
  ~CallScope() { callStack().pop(); }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  const std::string name_;
};

}  // namespace xb
