// The compiled form of expressions: a tree of nodes, each of which evaluates
// itself. The macro compiler and the module compiler both produce it.
//
// Variables of a running function or block live in its Frame: plain slots
// for parameters and locals, and heap cells for the ones a nested code block
// captures (so the block keeps them after the function returns). A block
// reaches the cells it captured through its upvalue list.
#pragma once

#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "runtime/core/item.h"
#include "runtime/core/memvar.h"

namespace xb::code {

struct Frame {
  Item* slots = nullptr;
  Ref<MemvarObj>* cells = nullptr;
  const Ref<MemvarObj>* upvals = nullptr;
  std::span<const Item> args;  // what the caller passed (PCOUNT, PARAMETERS)
};

// Assignment and the operators that change a variable in place.
enum class Upd : uint8_t { Assign, Add, Sub, Mul, Div, Mod, Pow, PreInc, PreDec, PostInc, PostDec };

// The new value of a variable under op (rhs is ignored by ++ and --).
Item applyUpdate(Upd op, const Item& old, const Item& rhs);
// The value an update expression yields: the old one for postfix ++/--.
inline bool yieldsOld(Upd op) { return op == Upd::PostInc || op == Upd::PostDec; }
// Updates a variable stored at s (which must stay valid throughout) and
// answers the value of the update expression.
Item updateStorage(Item& s, Upd op, const Item& rhs);

class Node {
 public:
  virtual ~Node() = default;
  virtual Item eval(Frame& f) const = 0;
  // The value, possibly as a reference to where it is stored (constants,
  // variables). Valid only until anything else is evaluated: callers use it
  // for the last operand they evaluate.
  virtual const Item& ref(Frame& f, Item& tmp) const {
    tmp = eval(f);
    return tmp;
  }
  // Whether ref() hands out stored values (constants and variables, whose
  // evaluation changes nothing) rather than evaluating into tmp.
  virtual bool storesValue() const { return false; }
  // A constant's value, else nullptr.
  virtual const Item* constant() const { return nullptr; }
  // Assignment (and compound assignment, ++, --) to what this node names;
  // answers the value of the whole expression. Only variables, elements,
  // fields and object data implement it.
  virtual Item update(Frame& f, Upd op, const Item& rhs) const;
  // The storage of a variable, for passing it by reference (@name);
  // nullptr for what cannot be referenced.
  virtual Item* address(Frame& f) const { return nullptr; }
};
using NodeP = std::unique_ptr<Node>;

// The compiled code of a code block (or of a whole macro expression, a block
// of no parameters).
struct BlockCode {
  struct Upval {
    bool fromCell;  // the enclosing frame's cell, else its own upvalue
    int index;
  };
  std::vector<NodeP> body;  // the value is the last one's
  int nparams = 0;
  int nslots = 0;
  int ncells = 0;
  std::vector<int> paramSlot;  // per parameter: its slot, or -1 when it is a cell
  std::vector<int> paramCell;  // per parameter: its cell, or -1
  std::vector<Upval> upvals;
  std::string text;            // the source text
  // Compiled from a text read from a file, or while one was evaluated: a
  // call evaluates it restricted (stored_evaluation.h).
  bool stored = false;
};

// A code block made from compiled code: the code plus the cells it captured.
class CompiledBlock final : public BlockObj {
 public:
  CompiledBlock(std::shared_ptr<const BlockCode> code, std::vector<Ref<MemvarObj>> upvals)
      : code_(std::move(code)), upvals_(std::move(upvals)) {}
  Item call(std::span<const Item> args) override;
  std::string text() const override { return code_->text; }
  bool stored() const override { return code_->stored; }

 private:
  // Evaluates stored code restricted: the call from outside any stored
  // evaluation.
  Item callRestricted(std::span<const Item> args);

  std::shared_ptr<const BlockCode> code_;
  std::vector<Ref<MemvarObj>> upvals_;
};

// Storage for the values of a frame or of a call's arguments: on the stack
// when few, else on the heap. Either n values are made at once (NIL items,
// empty references), or a caller builds them one by one where they are kept:
//   FrameStorage<Item, 8> vals(FrameStorage<Item, 8>::kRoomOnly, n);
//   new (vals.next()) Item(node->eval(f)); vals.added();
// so that a value a node returns is made in its place, not made and moved.
template <class T, size_t N>
class FrameStorage {
 public:
  enum RoomOnly { kRoomOnly };
  explicit FrameStorage(size_t n) : FrameStorage(kRoomOnly, n) {
    for (; size_ < n; ++size_) new (&p_[size_]) T();
  }
  FrameStorage(RoomOnly, size_t capacity)
      : capacity_(capacity),
        p_(capacity > N ? std::allocator<T>().allocate(capacity) : reinterpret_cast<T*>(buf_)) {}
  ~FrameStorage() {
    std::destroy_n(p_, size_);
    if (capacity_ > N) std::allocator<T>().deallocate(p_, capacity_);
  }
  FrameStorage(const FrameStorage&) = delete;
  FrameStorage& operator=(const FrameStorage&) = delete;
  T* data() { return p_; }
  // Where the next value is to be built; added() counts it once it is.
  void* next() { return &p_[size_]; }
  void added() { ++size_; }

 private:
  size_t capacity_;
  size_t size_ = 0;
  T* p_;
  alignas(T) unsigned char buf_[N * sizeof(T)];
};

// Fills the parameters of a frame from the caller's values (missing ones
// are NIL): into their slot, or into a new cell when a block captures them.
void bindParams(const std::vector<int>& paramSlot, const std::vector<int>& paramCell, std::span<const Item> args,
                Item* slots, Ref<MemvarObj>* cells);

// Raises "Operation too complex" (EG_COMPLEXITY) when the native stack is
// nearly used up, so runaway recursion through blocks, macros and module
// functions fails cleanly instead of crashing.
void checkStack();

}  // namespace xb::code
