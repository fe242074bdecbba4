// Nodes for values and operators, and the running of compiled blocks.
#include "runtime/core/nodes.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>

#include "runtime/core/classdef.h"
#include "runtime/core/error.h"
#include "runtime/core/nodefactory.h"
#include "runtime/core/operator_paths.h"
#include "runtime/core/sets.h"
#include "runtime/core/stored_evaluation.h"

namespace xb::code {

// ---- the stack guard ----

namespace {

// The lowest address the stack may reach before evaluation refuses to go
// deeper: the stack's end plus a reserve for the error handler.
char* stackLimit() {
  // Evaluation stops 512 KiB above the stack's lowest address, so that the error raised at the
  // limit still has stack left for the handler to run in.
  constexpr size_t kReserve = 512 * 1024;
  pthread_attr_t attr;
  void* addr = nullptr;
  size_t size = 0;
  // When the thread's attributes cannot be read, there is no limit, and checkStack then never
  // raises.
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return nullptr;
  pthread_attr_getstack(&attr, &addr, &size);
  pthread_attr_destroy(&attr);
  // A stack of twice the reserve or less gets no limit at all. An 8 MiB stack starting at address
  // A gets the limit A + 512 KiB, which leaves 7.5 MiB for evaluation.
  if (!addr || size <= 2 * kReserve) return nullptr;
  return static_cast<char*>(addr) + kReserve;
}

}  // namespace

// The address of a local variable marks how deep the stack is now. At or above the limit there is
// room left, since the comparison takes the stack to grow toward lower addresses.
void checkStack() {
  // Each thread has its own stack, so each computes its limit once, on its first check.
  thread_local char* limit = stackLimit();
  // The error handler runs code below the limit, and that code calls checkStack too. While the
  // flag is set, those checks pass, so the handler's own code does not raise the error again and
  // again.
  thread_local bool raising = false;
  char here;
  if (!limit || &here >= limit || raising) return;
  raising = true;
  // The destructor clears the flag when launchError throws, and it always does here. Without it,
  // every later check on this thread would be skipped.
  struct Reset {
    ~Reset() { raising = false; }
  } reset;
  Ref<ErrorObj> e = makeDetailedError(EG_COMPLEXITY, 1001, "", {}, "nested too deeply");
  launchError(e);  // allows no answer: throws
}

// ---- updates ----

Item applyUpdate(Upd op, const Item& old, const Item& rhs) {
  // This gives the value a place takes after an update of the old value by rhs. The increment and
  // decrement forms ignore rhs. The pre and post forms compute the same new value; whether the
  // caller answers old or new is decided by yieldsOld.
  switch (op) {
    case Upd::Assign: return rhs;
    case Upd::Add: return AddF::apply(old, rhs);
    case Upd::Sub: return SubF::apply(old, rhs);
    case Upd::Mul: return MulF::apply(old, rhs);
    case Upd::Div: return divideOp(old, rhs);
    case Upd::Mod: return modulusOp(old, rhs);
    case Upd::Pow: return powerOp(old, rhs);
    case Upd::PreInc:
    case Upd::PostInc: return incrementOp(old);
    case Upd::PreDec:
    case Upd::PostDec: return decrementOp(old);
  }
  // Only an op outside the cases above reaches here, and it acts as a plain assignment.
  return rhs;
}

// Nodes that are not places, such as constants and operators, keep this default. Assigning to one
// raises the unsupported-operation error and answers the right-hand value.
Item Node::update(Frame&, Upd, const Item& rhs) const {
  errorRTDetailed(EG_UNSUPPORTED, 1001, "assignment", {}, "assignment to a value");
  return rhs;
}

// This writes the update into the place s and answers the value of the update expression.
Item updateStorage(Item& s, Upd op, const Item& rhs) {
  if (op == Upd::Assign) {
    s = rhs;
    return rhs;
  }
  // For s += text, when appendIfUnshared accepts the text, s is extended where it is and its new
  // value is answered. When it answers false, the general path below builds a new value.
  if (op == Upd::Add && rhs.isString() && s.appendIfUnshared(rhs.str())) return s;
  // x++ on an integer below INT64_MAX steps the integer directly: s = 5 becomes 6 and the answer
  // is 5. At INT64_MAX the step goes through incrementOp instead.
  if (op == Upd::PostInc && s.isInteger() && s.asInt() < INT64_MAX) {
    Item old = s;
    s = Item::integer(s.asInt() + 1);
    return old;
  }
  Item nv = applyUpdate(op, s, rhs);
  // For the post forms the old value is moved out before s is overwritten, so it is not copied.
  if (yieldsOld(op)) {
    Item old = std::move(s);
    s = std::move(nv);
    return old;
  }
  s = nv;
  return nv;
}

namespace {

// ---- values ----

class ConstNode final : public Node {
 public:
  // Because a constant stores its value, BinaryNode may borrow it by reference. Through
  // constant(), BinaryNode keeps a pointer to it from construction on.
  bool storesValue() const override { return true; }
  explicit ConstNode(Item v) : v_(std::move(v)) {}
  Item eval(Frame&) const override { return v_; }
  const Item& ref(Frame&, Item&) const override { return v_; }
  const Item* constant() const override { return &v_; }

 private:
  Item v_;
};

class SlotNode final : public Node {
 public:
  bool storesValue() const override { return true; }
  explicit SlotNode(int i) : i_(i) {}
  // i_ indexes the frame's slots and must be below the block's nslots.
  Item eval(Frame& f) const override { return f.slots[i_]; }
  const Item& ref(Frame& f, Item&) const override { return f.slots[i_]; }
  Item update(Frame& f, Upd op, const Item& rhs) const override { return updateStorage(f.slots[i_], op, rhs); }
  Item* address(Frame& f) const override { return &f.slots[i_]; }

 private:
  int i_;
};

// A cell is a MemvarObj that the frame shares with any block that captures it (see BlockNode).
class CellNode final : public Node {
 public:
  bool storesValue() const override { return true; }
  explicit CellNode(int i) : i_(i) {}
  Item eval(Frame& f) const override { return f.cells[i_]->value; }
  const Item& ref(Frame& f, Item&) const override { return f.cells[i_]->value; }
  Item update(Frame& f, Upd op, const Item& rhs) const override {
    // keep holds a reference of its own for the whole update, so the cell object lives on even if
    // the frame's reference to it is replaced while the update runs.
    Ref<MemvarObj> keep = f.cells[i_];
    return updateStorage(keep->value, op, rhs);
  }
  Item* address(Frame& f) const override { return &f.cells[i_]->value; }

 private:
  int i_;
};

// An upvalue is a cell captured from the enclosing frame when the block value was created.
class UpvalNode final : public Node {
 public:
  bool storesValue() const override { return true; }
  explicit UpvalNode(int i) : i_(i) {}
  Item eval(Frame& f) const override { return f.upvals[i_]->value; }
  const Item& ref(Frame& f, Item&) const override { return f.upvals[i_]->value; }
  Item update(Frame& f, Upd op, const Item& rhs) const override {
    Ref<MemvarObj> keep = f.upvals[i_];
    return updateStorage(keep->value, op, rhs);
  }
  Item* address(Frame& f) const override { return &f.upvals[i_]->value; }

 private:
  int i_;
};

// The node holds the static's cell itself, so it needs no frame.
class StaticNode final : public Node {
 public:
  bool storesValue() const override { return true; }
  explicit StaticNode(Ref<MemvarObj> c) : c_(std::move(c)) {}
  Item eval(Frame&) const override { return c_->value; }
  const Item& ref(Frame&, Item&) const override { return c_->value; }
  Item update(Frame&, Upd op, const Item& rhs) const override { return updateStorage(c_->value, op, rhs); }
  Item* address(Frame&) const override { return &c_->value; }

 private:
  Ref<MemvarObj> c_;
};

// The items are evaluated in order and the value is the last one's; items_ must not be empty.
class ListNode final : public Node {
 public:
  explicit ListNode(std::vector<NodeP> items) : items_(std::move(items)) {}
  Item eval(Frame& f) const override {
    for (size_t i = 0; i + 1 < items_.size(); ++i) items_[i]->eval(f);
    return items_.back()->eval(f);
  }

 private:
  std::vector<NodeP> items_;
};

// The elements are evaluated left to right into a new array.
class ArrayNode final : public Node {
 public:
  explicit ArrayNode(std::vector<NodeP> items) : items_(std::move(items)) {}
  Item eval(Frame& f) const override {
    std::vector<Item> v;
    v.reserve(items_.size());
    for (const NodeP& n : items_) v.push_back(n->eval(f));
    return Item::array(std::move(v));
  }

 private:
  std::vector<NodeP> items_;
};

// Only these types can be hash keys; any other value, such as NIL, an array or a block, is
// refused.
bool validHashKey(const Item& k) {
  return k.isString() || k.isNumeric() || k.isDate() || k.isLogical() || k.isPointer();
}

class HashNode final : public Node {
 public:
  explicit HashNode(std::vector<NodeP> kv) : kv_(std::move(kv)) {}
  Item eval(Frame& f) const override {
    Item h = Item::hash();
    // kv_ alternates key and value. A trailing key with no value after it is never evaluated.
    for (size_t i = 0; i + 1 < kv_.size(); i += 2) {
      Item k = kv_[i]->eval(f);
      Item v = kv_[i + 1]->eval(f);
      // Both the key and the value are evaluated before the key is checked. A bad key raises the
      // error and its pair is skipped, while the pairs after it still go in.
      if (!validHashKey(k)) {
        Item args[2] = {h, k};
        errorRT(EG_BOUND, 1133, "array assign", args);
        continue;
      }
      h.asHash()->at(k) = std::move(v);
    }
    return h;
  }

 private:
  std::vector<NodeP> kv_;
};

// Each upvalue names either a cell of the current frame or an upvalue of the enclosing block. The
// new block shares that MemvarObj, so a change made inside or outside the block is seen by both.
class BlockNode final : public Node {
 public:
  explicit BlockNode(std::shared_ptr<const BlockCode> c) : code_(std::move(c)) {}
  Item eval(Frame& f) const override {
    std::vector<Ref<MemvarObj>> up;
    up.reserve(code_->upvals.size());
    for (const BlockCode::Upval& u : code_->upvals) up.push_back(u.fromCell ? f.cells[u.index] : f.upvals[u.index]);
    return Item::block(Ref<BlockObj>(new CompiledBlock(code_, std::move(up))));
  }

 private:
  std::shared_ptr<const BlockCode> code_;
};

// The symbol value is built once, when the node is made.
class SymbolNode final : public Node {
 public:
  explicit SymbolNode(std::string n) : v_(Item::symbol(std::move(n))) {}
  Item eval(Frame&) const override { return v_; }

 private:
  Item v_;
};

// ---- logic ----

// The value of a condition; a non-logical one is the argument error of the
// operation and the handler's substitute decides (a non-logical substitute
// counts as false).
bool condition(const Item& v, int sub, const char* op) {
  if (v.isLogical()) return v.asLogical();
  Item s = errorSubst(EG_ARG, sub, op, std::span<const Item>(&v, 1));
  return s.asLogical();
}

class IifNode final : public Node {
 public:
  IifNode(NodeP c, NodeP a, NodeP b) : c_(std::move(c)), a_(std::move(a)), b_(std::move(b)) {}
  Item eval(Frame& f) const override {
    Item t;
    // ref borrows the value of a stored variable; a computed value lands in t.
    bool c = condition(c_->ref(f, t), 1066, "conditional");
    return c ? a_->eval(f) : b_->eval(f);
  }

 private:
  NodeP c_, a_, b_;
};

class AndNode final : public Node {
 public:
  AndNode(NodeP a, NodeP b) : a_(std::move(a)), b_(std::move(b)) {}
  Item eval(Frame& f) const override {
    // The left operand decides a jump, and fails as a condition does.
    if (!condition(a_->eval(f), 1066, "conditional")) return Item::logical(false);
    Item r = b_->eval(f);
    // A non-logical right operand raises the argument error, and its substitute is answered
    // without being checked.
    if (!r.isLogical()) return errorSubst(EG_ARG, 1078, ".AND.", std::span<const Item>(&r, 1));
    return r;
  }

 private:
  NodeP a_, b_;
};

class OrNode final : public Node {
 public:
  OrNode(NodeP a, NodeP b) : a_(std::move(a)), b_(std::move(b)) {}
  Item eval(Frame& f) const override {
    // A true left operand answers .T. without evaluating the right one.
    if (condition(a_->eval(f), 1066, "conditional")) return Item::logical(true);
    Item r = b_->eval(f);
    if (!r.isLogical()) return errorSubst(EG_ARG, 1079, ".OR.", std::span<const Item>(&r, 1));
    return r;
  }

 private:
  NodeP a_, b_;
};

class NotNode final : public Node {
 public:
  explicit NotNode(NodeP a) : a_(std::move(a)) {}
  Item eval(Frame& f) const override {
    Item t;
    const Item& v = a_->ref(f, t);
    if (v.isLogical()) return Item::logical(!v.asLogical());
    return errorSubst(EG_ARG, 1077, ".NOT.", std::span<const Item>(&v, 1));
  }

 private:
  NodeP a_;
};

class NegateNode final : public Node {
 public:
  explicit NegateNode(NodeP a) : a_(std::move(a)) {}
  Item eval(Frame& f) const override {
    Item t;
    // For a value that is not a number, negateOp decides what error is raised.
    return negateOp(a_->ref(f, t));
  }

 private:
  NodeP a_;
};

class PlusNode final : public Node {
 public:
  explicit PlusNode(NodeP a) : a_(std::move(a)) {}
  Item eval(Frame& f) const override {
    // Unary plus only checks the type; a number passes through unchanged.
    Item v = a_->eval(f);
    if (v.isNumeric()) return v;
    return errorSubst(EG_ARG, 1081, "+", std::span<const Item>(&v, 1));
  }

 private:
  NodeP a_;
};

// ---- binary operators ----

template <class F>
class BinaryNode final : public Node {
 public:
  // The constants and the storesValue answers are taken once, when the node is made, so eval only
  // tests plain fields to pick its path.
  BinaryNode(NodeP a, NodeP b)
      : a_(std::move(a)), b_(std::move(b)), ac_(a_->constant()), bc_(b_->constant()),
        aStored_(a_->storesValue()), bStored_(b_->storesValue()) {}

  Item eval(Frame& f) const override {
    // Evaluating the right operand cannot change a constant left one, so the stored constant is
    // used directly.
    if (ac_) return withRight(f, *ac_);
    if (aStored_ && bStored_) {
      // Neither operand's evaluation changes the other: no copies.
      Item ta;
      return withRight(f, a_->ref(f, ta));
    }
    // The left value is copied: evaluating the right one may change it.
    Item a = a_->eval(f);
    return withRight(f, a);
  }

 private:
  Item withRight(Frame& f, const Item& a) const {
    if (bc_) return F::apply(a, *bc_);
    // The right operand is borrowed only after the left value is known, and nothing is evaluated
    // between this read and F::apply.
    if (bStored_) {
      Item tb;
      return F::apply(a, b_->ref(f, tb));
    }
    Item b = b_->eval(f);
    return F::apply(a, b);
  }

  NodeP a_, b_;
  const Item* ac_;  // the operands' values when they are constants
  const Item* bc_;
  bool aStored_, bStored_;
};

// ---- assignment ----

class AssignNode final : public Node {
 public:
  // The value is evaluated before the target's update runs, so in a[i()] := f(), f runs before i.
  AssignNode(Upd op, NodeP t, NodeP v) : op_(op), t_(std::move(t)), v_(std::move(v)) {}
  Item eval(Frame& f) const override {
    Item v = v_->eval(f);
    return t_->update(f, op_, v);
  }

 private:
  Upd op_;
  NodeP t_, v_;
};

// v := v + a [+ b ...], the way scripts build a text piece by piece. The
// value is the one the plain "+" chain gives, evaluated in the same order;
// when every piece is a string and the variable still holds the text read
// first, the pieces are appended to it in place (see appendIfUnshared)
// instead of copying the whole text for every assignment.
class AppendAssignNode final : public Node {
 public:
  AppendAssignNode(NodeP target, NodeP read, std::vector<NodeP> tails)
      : t_(std::move(target)), read_(std::move(read)), tails_(std::move(tails)) {}
  Item eval(Frame& f) const override {
    // For c := c + "a" + "b", read yields the text held in c, and the tails are "a" and "b".
    Item acc = read_->eval(f);
    std::vector<Item> pieces;
    for (size_t i = 0; i < tails_.size(); ++i) {
      Item v = tails_[i]->eval(f);
      if (!acc.isString() || !v.isString()) {
        // Not a text: the plain chain from here on (joining the strings
        // read so far first has no effect to put in order).
        acc = joined(std::move(acc), pieces);
        acc = AddF::apply(acc, v);
        for (size_t j = i + 1; j < tails_.size(); ++j) acc = AddF::apply(acc, tails_[j]->eval(f));
        return t_->update(f, Upd::Assign, acc);
      }
      pieces.push_back(std::move(v));
    }
    Item scratch;
    // If a tail changed the variable so that it no longer holds the very text that was read, the
    // joined text is assigned whole.
    if (!t_->ref(f, scratch).sameObject(acc)) return t_->update(f, Upd::Assign, joined(std::move(acc), pieces));
    // Dropping acc leaves the variable as the text's only holder, so the Add in updateStorage can
    // append in place.
    acc = Item();  // the variable is again the text's only holder
    // A single piece is added directly. Several pieces are first joined into one new text and then
    // added once: c = "x" with the tails "a" and "b" becomes "xab".
    if (pieces.size() == 1) return t_->update(f, Upd::Add, pieces[0]);
    return t_->update(f, Upd::Add, joined(Item::string(std::string()), pieces));
  }

 private:
  // Each piece is appended to head in place when appendIfUnshared allows it, else added with AddF.
  static Item joined(Item head, const std::vector<Item>& pieces) {
    for (const Item& p : pieces)
      if (!head.appendIfUnshared(p.str())) head = AddF::apply(head, p);
    return head;
  }

  NodeP t_, read_;
  std::vector<NodeP> tails_;
};

class IncDecNode final : public Node {
 public:
  IncDecNode(Upd op, NodeP t) : op_(op), t_(std::move(t)) {}
  Item eval(Frame& f) const override {
    // A NIL right-hand value is enough, since applyUpdate ignores rhs for increments and
    // decrements.
    static const Item nil;
    return t_->update(f, op_, nil);
  }

 private:
  Upd op_;
  NodeP t_;
};

// ---- elements ----

Item boundError(int sub, const char* op, const Item& base, const Item& idx) {
  // The base and the index go to the handler as arguments, and the handler's substitute is
  // answered.
  Item args[2] = {base, idx};
  return errorSubst(EG_BOUND, sub, op, args);
}

Item argError(int sub, const char* op, const Item& base, const Item& idx) {
  Item args[2] = {base, idx};
  return errorSubst(EG_ARG, sub, op, args);
}

// The 1-based position a string index names (negative counts from the end);
// 0 when it is out of range.
size_t stringPos(const Item& s, const Item& idx) {
  // For "abc" (length 3), -1 gives 3 and -3 gives 1, while -4, 0 and 4 all give 0, which means out
  // of range.
  int64_t n = idx.asInt();
  int64_t len = static_cast<int64_t>(s.strLen());
  if (n < 0) n += len + 1;
  return (n >= 1 && n <= len) ? static_cast<size_t>(n) : 0;
}

// Array and string indexes count from 1.
Item indexGet(const Item& base, const Item& idx) {
  switch (base.type()) {
    case Type::Array: {
      if (!idx.isNumeric()) return argError(1068, "array access", base, idx);
      int64_t n = idx.asInt();
      ArrayObj* a = base.asArray();
      if (n < 1 || n > static_cast<int64_t>(a->items.size())) return boundError(1132, "array access", base, idx);
      return a->items[static_cast<size_t>(n - 1)];
    }
    case Type::Hash: {
      HashObj* h = base.asHash();
      if (const Item* v = h->find(idx)) return *v;
      // For a missing key, a hash with addOnAccess and a default value stores that default under
      // the key and answers it.
      if (h->addOnAccess && h->defaultValue && validHashKey(idx)) return h->at(idx) = *h->defaultValue;
      return boundError(1132, "array access", base, idx);
    }
    case Type::String: {
      if (!idx.isNumeric()) return argError(1068, "array access", base, idx);
      size_t p = stringPos(base, idx);
      if (!p) return boundError(1132, "array access", base, idx);
      // The answer is a text of one character.
      return Item::string(std::string(1, base.asString()[p - 1]));
    }
    default: return argError(1068, "array access", base, idx);
  }
}

// The error is raised with no substitute, and the callers then answer rhs.
void assignError(int code, int sub, const Item& base, const Item& idx) {
  Item args[2] = {base, idx};
  errorRT(code, sub, "array assign", args);
}

class IndexNode final : public Node {
 public:
  IndexNode(NodeP b, NodeP i) : b_(std::move(b)), i_(std::move(i)) {}
  Item eval(Frame& f) const override {
    Item base = b_->eval(f);
    Item ti;
    // The base is evaluated to a value of its own, while the index is borrowed.
    return indexGet(base, i_->ref(f, ti));
  }

  Item update(Frame& f, Upd op, const Item& rhs) const override {
    // The base and the index are both evaluated before any check. The base item refers to the same
    // array or hash, so a write through it reaches the container itself.
    Item base = b_->eval(f);
    Item idx = i_->eval(f);
    // Arrays and hashes are shared by reference (the configuration array
    // among them): an expression read from a file changes none. A text is
    // a value; its character is written back through its own place.
    if (evaluatingFileContent() && (base.isArray() || base.isHash())) [[unlikely]] {
      Item args[2] = {base, idx};
      return refuseInStoredEvaluation("array assign", args);
    }
    switch (base.type()) {
      case Type::Array: {
        if (!idx.isNumeric()) {
          assignError(EG_ARG, 1069, base, idx);
          return rhs;
        }
        int64_t n = idx.asInt();
        ArrayObj* a = base.asArray();
        // The lambda reads the size afresh each time it is called, so the second check sees any
        // change made by the update.
        auto inRange = [&] { return n >= 1 && n <= static_cast<int64_t>(a->items.size()); };
        if (!inRange()) {
          assignError(EG_BOUND, 1133, base, idx);
          return rhs;
        }
        Item old = a->items[static_cast<size_t>(n - 1)];
        Item nv = applyUpdate(op, old, rhs);
        // The error handler may have shrunk the array meanwhile.
        if (inRange()) a->items[static_cast<size_t>(n - 1)] = nv;
        return yieldsOld(op) ? old : nv;
      }
      case Type::Hash: {
        HashObj* h = base.asHash();
        Item old;
        if (const Item* v = h->find(idx)) {
          old = *v;
        } else if (!validHashKey(idx) || !h->autoAdd || (op != Upd::Assign && !h->defaultValue)) {
          // A new key needs auto-adding, and a compound assignment to it a
          // default value to start from.
          assignError(EG_BOUND, 1133, base, idx);
          return rhs;
        } else if (op != Upd::Assign) {
          old = *h->defaultValue;
        }
        Item nv = applyUpdate(op, old, rhs);
        // at() inserts the key when it is absent.
        h->at(idx) = nv;
        return yieldsOld(op) ? old : nv;
      }
      case Type::String: {
        size_t p = idx.isNumeric() ? stringPos(base, idx) : 0;
        if (!p) {
          assignError(EG_BOUND, 1133, base, idx);
          return rhs;
        }
        Item old = Item::string(std::string(1, base.asString()[p - 1]));
        Item nv = applyUpdate(op, old, rhs);
        // The place holds one character: a text of one character or a
        // character code fits it; any other value is refused whole.
        char c;
        if (nv.isString() && nv.strLen() == 1) {
          c = nv.asString()[0];
        } else if (nv.isNumeric()) {
          // A number is stored as its low byte: 321 stores the character code 65.
          c = static_cast<char>(nv.asInt() & 0xFF);
        } else {
          assignError(EG_ARG, 1069, base, idx);
          return rhs;
        }
        std::string s = base.asString();
        s[p - 1] = c;
        // A text is a value, so the changed copy is assigned back through the base node. A base
        // that is not a place raises the error of Node::update.
        b_->update(f, Upd::Assign, Item::string(std::move(s)));
        return yieldsOld(op) ? old : nv;
      }
      default: assignError(EG_ARG, 1069, base, idx); return rhs;
    }
  }

 private:
  NodeP b_, i_;
};

// ---- objects ----

class SendNode final : public Node {
 public:
  // The setter's name, "_" followed by the message, is built once when the node is made.
  SendNode(NodeP o, std::string m, std::vector<NodeP> args)
      : o_(std::move(o)), msg_(std::move(m)), setter_("_" + msg_), args_(std::move(args)) {}

  Item eval(Frame& f) const override {
    Item obj = o_->eval(f);
    using Values = FrameStorage<Item, 8>;
    Values buf(Values::kRoomOnly, args_.size());
    for (const NodeP& arg : args_) {
      if (arg)
        new (buf.next()) Item(arg->eval(f));
      else
        new (buf.next()) Item();
      buf.added();
    }
    std::span<const Item> args(buf.data(), args_.size());
    // A block that is sent EVAL is called directly, without going through sendMessage.
    if (obj.isBlock() && msg_ == "EVAL") return obj.asBlock()->call(args);
    return sendMessage(obj, msg_, args);
  }

  Item update(Frame& f, Upd op, const Item& rhs) const override {
    Item obj = o_->eval(f);
    Item old;
    // A compound update reads through the getter with no arguments and writes through the setter,
    // so o:x += 1 sends X and then _X.
    if (op != Upd::Assign) old = sendMessage(obj, msg_, {});
    Item nv = applyUpdate(op, old, rhs);
    sendMessage(obj, setter_, std::span<const Item>(&nv, 1));
    return yieldsOld(op) ? old : nv;
  }

 private:
  NodeP o_;
  std::string msg_, setter_;
  std::vector<NodeP> args_;
};

}  // namespace

// ---- running compiled blocks ----

void bindParams(const std::vector<int>& paramSlot, const std::vector<int>& paramCell, std::span<const Item> args,
                Item* slots, Ref<MemvarObj>* cells) {
  // A parameter with no matching argument gets NIL, and arguments beyond the parameters are not
  // bound here. A slot index of -1 or less means the parameter lives in a cell; each call makes a
  // new MemvarObj, so blocks captured in different calls do not share it.
  for (size_t k = 0; k < paramSlot.size(); ++k) {
    const Item& v = k < args.size() ? args[k] : Args::nilItem();
    if (paramSlot[k] >= 0) {
      slots[paramSlot[k]] = v;
    } else {
      Ref<MemvarObj>& cell = cells[paramCell[k]];
      cell = make<MemvarObj>();
      cell->value = v;
    }
  }
}

Item CompiledBlock::callRestricted(std::span<const Item> args) {
  // The StoredEvaluation object applies the restriction for the length of the call. Inside it,
  // call sees inStoredEvaluation() as true and goes on without coming back here.
  StoredEvaluation restricted({}, code_->text);
  return call(args);
}

Item CompiledBlock::call(std::span<const Item> args) {
  // A block compiled from stored content is always run under the restriction, whoever calls it.
  if (code_->stored && !inStoredEvaluation()) [[unlikely]]
    return callRestricted(args);
  checkStack();
  const BlockCode& c = *code_;
  FrameStorage<Item, 8> slots(static_cast<size_t>(c.nslots));
  FrameStorage<Ref<MemvarObj>, 4> cells(static_cast<size_t>(c.ncells));
  bindParams(c.paramSlot, c.paramCell, args, slots.data(), cells.data());
  // The frame holds raw pointers into storage that lives only for this call. Blocks made in the
  // body take their own references to the cells (see BlockNode), so captured cells outlive the
  // frame.
  Frame f{slots.data(), cells.data(), upvals_.data(), args};
  // A block with an empty body answers NIL.
  if (c.body.empty()) return Item();
  for (size_t i = 0; i + 1 < c.body.size(); ++i) c.body[i]->eval(f);
  return c.body.back()->eval(f);
}

// ---- makers ----

NodeP makeConst(Item v) { return std::make_unique<ConstNode>(std::move(v)); }
NodeP makeSlot(int index) { return std::make_unique<SlotNode>(index); }
NodeP makeCell(int index) { return std::make_unique<CellNode>(index); }
NodeP makeUpval(int index) { return std::make_unique<UpvalNode>(index); }
NodeP makeStatic(Ref<MemvarObj> cell) { return std::make_unique<StaticNode>(std::move(cell)); }
NodeP makeList(std::vector<NodeP> items) { return std::make_unique<ListNode>(std::move(items)); }
NodeP makeArray(std::vector<NodeP> items) { return std::make_unique<ArrayNode>(std::move(items)); }
NodeP makeHash(std::vector<NodeP> kv) { return std::make_unique<HashNode>(std::move(kv)); }
NodeP makeBlock(std::shared_ptr<const BlockCode> code) { return std::make_unique<BlockNode>(std::move(code)); }
NodeP makeIif(NodeP c, NodeP a, NodeP b) { return std::make_unique<IifNode>(std::move(c), std::move(a), std::move(b)); }
NodeP makeAnd(NodeP a, NodeP b) { return std::make_unique<AndNode>(std::move(a), std::move(b)); }
NodeP makeOr(NodeP a, NodeP b) { return std::make_unique<OrNode>(std::move(a), std::move(b)); }
NodeP makeNot(NodeP a) { return std::make_unique<NotNode>(std::move(a)); }
NodeP makeNegate(NodeP a) { return std::make_unique<NegateNode>(std::move(a)); }
NodeP makePlus(NodeP a) { return std::make_unique<PlusNode>(std::move(a)); }
NodeP makeSymbol(std::string name) { return std::make_unique<SymbolNode>(std::move(name)); }

// Any op not listed above, "$" among them, makes an InF node.
NodeP makeBinary(const std::string& op, NodeP a, NodeP b) {
  if (op == "+") return std::make_unique<BinaryNode<AddF>>(std::move(a), std::move(b));
  if (op == "-") return std::make_unique<BinaryNode<SubF>>(std::move(a), std::move(b));
  if (op == "*") return std::make_unique<BinaryNode<MulF>>(std::move(a), std::move(b));
  if (op == "/") return std::make_unique<BinaryNode<DivF>>(std::move(a), std::move(b));
  if (op == "%") return std::make_unique<BinaryNode<ModF>>(std::move(a), std::move(b));
  if (op == "^") return std::make_unique<BinaryNode<PowF>>(std::move(a), std::move(b));
  if (op == "<") return std::make_unique<BinaryNode<LtF>>(std::move(a), std::move(b));
  if (op == "<=") return std::make_unique<BinaryNode<LeF>>(std::move(a), std::move(b));
  if (op == ">") return std::make_unique<BinaryNode<GtF>>(std::move(a), std::move(b));
  if (op == ">=") return std::make_unique<BinaryNode<GeF>>(std::move(a), std::move(b));
  if (op == "=") return std::make_unique<BinaryNode<EqF>>(std::move(a), std::move(b));
  if (op == "==") return std::make_unique<BinaryNode<ExactEqF>>(std::move(a), std::move(b));
  if (op == "!=") return std::make_unique<BinaryNode<NeF>>(std::move(a), std::move(b));
  return std::make_unique<BinaryNode<InF>>(std::move(a), std::move(b));  // "$"
}

NodeP makeAssign(Upd op, NodeP target, NodeP value) {
  return std::make_unique<AssignNode>(op, std::move(target), std::move(value));
}
NodeP makeAppendAssign(NodeP target, NodeP read, std::vector<NodeP> tails) {
  return std::make_unique<AppendAssignNode>(std::move(target), std::move(read), std::move(tails));
}
NodeP makeIncDec(Upd op, NodeP target) { return std::make_unique<IncDecNode>(op, std::move(target)); }
NodeP makeIndex(NodeP base, NodeP index) { return std::make_unique<IndexNode>(std::move(base), std::move(index)); }
NodeP makeSend(NodeP object, std::string message, std::vector<NodeP> args) {
  return std::make_unique<SendNode>(std::move(object), std::move(message), std::move(args));
}

}  // namespace xb::code
