#include "runtime/core/registry.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <new>
#include <stdexcept>

#include "runtime/core/callstack.h"
#include "runtime/core/error.h"
#include "runtime/core/stored_evaluation.h"

namespace xb {

std::string upperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

const Item& Args::nilItem() {
  static const Item nil;
  return nil;
}

// The functions lie in a deque, which keeps their addresses when more are
// added (Function pointers handed out stay valid); an open-addressing
// index of their upper-case names finds them. Registering the thousand
// functions of a start so allocates little beyond the names that do not
// fit in a string.
struct Registry::Impl {
  std::deque<Function> functions;
  // A power of two in size, at most half full; nullptr marks a free slot.
  std::vector<Function*> slots = std::vector<Function*>(2048);

  // The slot of the function of that upper-case name, or the free slot
  // where it would go.
  Function*& slot(std::string_view upper) {
    const size_t mask = slots.size() - 1;
    for (size_t i = std::hash<std::string_view>{}(upper) & mask;; i = (i + 1) & mask)
      if (!slots[i] || slots[i]->name == upper) return slots[i];
  }

  // The function of that upper-case name, made (with no code yet) when
  // there is none.
  Function& entry(std::string&& upper) {
    if (Function*& s = slot(upper)) return *s;
    if (2 * (functions.size() + 1) > slots.size()) {
      std::vector<Function*> old(slots.size() * 2);
      old.swap(slots);
      for (Function* f : old)
        if (f) slot(f->name) = f;
    }
    Function& f = functions.emplace_back();
    f.name = std::move(upper);
    slot(f.name) = &f;
    return f;
  }
};

Registry::Registry() : impl_(new Impl) {}

Registry& Registry::global() {
  static Registry r;
  return r;
}

void Registry::add(std::string_view name, NativeFn fn, unsigned flags) {
  Function& f = impl_->entry(upperAscii(name));
  f.fn = fn;
  f.block = Ref<BlockObj>();
  f.flags = flags;
}

void Registry::add(std::span<const FuncDef> defs) {
  for (const FuncDef& d : defs) add(d.name, d.fn, d.flags);
}

void Registry::addBlock(std::string_view name, Ref<BlockObj> block, unsigned flags) {
  Function& f = impl_->entry(upperAscii(name));
  f.fn = nullptr;
  f.block = std::move(block);
  f.flags = flags;
}

const Function* Registry::find(std::string_view name) const { return impl_->slot(upperAscii(name)); }

std::vector<std::string> Registry::names() const {
  std::vector<std::string> r;
  r.reserve(impl_->functions.size());
  for (const Function& f : impl_->functions) r.push_back(f.name);
  std::sort(r.begin(), r.end());
  return r;
}

namespace {
// Pops the frame callFunction pushed, however the call ends.
struct FramePop {
  ~FramePop() { callStack().pop(); }
};
}  // namespace

namespace {
// The error handler of a call refused as nested too deeply runs at that
// depth: it may go this many calls deeper, so that it can show its box.
constexpr size_t kHandlerHeadroom = 200;
bool handlingTooDeep = false;
}  // namespace

Item callFunction(const Function& f, std::span<const Item> args, std::span<Item* const> refs) {
  if ((f.flags & kSideEffect) && inStoredEvaluation()) return refuseInStoredEvaluation(f.name, args);
  if (callStack().depth() >= CallStack::kMaxDepth + (handlingTooDeep ? kHandlerHeadroom : 0)) {
    Ref<ErrorObj> e = makeDetailedError(EG_COMPLEXITY, 1001, f.name, {}, "calls nested too deeply");
    // A handler that itself goes too deep ends with the error, unhandled.
    if (handlingTooDeep) throw ErrorThrow(e);
    e->canDefault = true;
    handlingTooDeep = true;
    struct Reset {
      ~Reset() { handlingTooDeep = false; }
    } reset;
    launchError(e);
    return Item();
  }
  if (f.fn) {
    callStack().pushNative(f.name);
    FramePop pop;
    Args a(&f, args, refs);
    // A function that cannot get the memory it asks for raises the dialect's
    // memory error instead of ending the process.
    bool outOfMemory = false;
    try {
      return f.fn(a);
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
    } catch (const std::length_error&) {
      outOfMemory = true;
    }
    if (outOfMemory) errorRTDetailed(EG_MEM, 1001, f.name, args, "the value is too large");
    return Item();
  }
  if (f.block) {
    // The entry may be replaced (a module loaded again) while it runs.
    Ref<BlockObj> block = f.block;
    callStack().push(f.name);
    FramePop pop;
    return refs.empty() ? block->call(args) : block->callWithRefs(args, refs);
  }
  return Item();
}

Item callByName(std::string_view name, std::span<const Item> args) {
  Ref<ErrorObj> e;  // one error object across retries
  for (;;) {
    if (const Function* f = Registry::global().find(name)) return callFunction(*f, args);
    if (!e) {
      e = makeError(EG_NOFUNC, 1001, upperAscii(name), args);
      e->canRetry = true;
      e->canSubstitute = true;
    }
    Item sub;
    if (launchError(e, &sub) != ErrorAnswer::Retry) return sub;
  }
}

}  // namespace xb
