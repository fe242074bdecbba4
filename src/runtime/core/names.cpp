// Nodes for what compiled code finds by name while it runs: undeclared
// names (a field of the current work area, else a memory variable), memory
// variables, fields and aliases, macros, and function calls.

#include "runtime/core/callstack.h"
#include "runtime/core/codegen.h"
#include "runtime/core/error.h"
#include "runtime/core/fields.h"
#include "runtime/core/memvar.h"
#include "runtime/core/nodefactory.h"
#include "runtime/core/registry.h"
#include "runtime/core/stored_evaluation.h"

namespace xb::code {

namespace {

// ---- fields ----

// The position of a field, remembered while the resolver's layout stays
// the same.
struct FieldCache {
  FieldResolver* resolver = nullptr;
  uint64_t generation = 0;
  int area = -1;
  int pos = 0;
};

int fieldPosition(FieldResolver* r, int area, const std::string& name, FieldCache& c) {
  uint64_t g = r->layoutGeneration();
  if (g != 0 && c.resolver == r && c.generation == g && c.area == area) return c.pos;
  int pos = r->fieldPos(area, name);
  c = FieldCache{r, g, area, pos};
  return pos;
}

// The field an undeclared name stands for in the current work area: its
// area and position, or false.
bool currentField(const std::string& name, FieldCache& c, FieldResolver*& r, int& area, int& pos) {
  r = fieldResolver();
  if (!r) return false;
  area = r->currentArea();
  if (area <= 0) return false;
  pos = fieldPosition(r, area, name, c);
  return pos > 0;
}

// The work area an alias value names (a number or an alias text); 0 when
// none, with the error handler's substitute in *sub.
int areaOf(const Item& alias, Item* sub) {
  Ref<ErrorObj> e;  // one error object across retries
  for (;;) {
    FieldResolver* r = fieldResolver();
    int area = 0;
    if (r) {
      if (alias.isNumeric()) area = static_cast<int>(alias.asInt());
      else if (alias.isString()) area = r->areaOfAlias(alias.str());
    }
    if (area > 0) return area;
    if (!e) {
      e = makeError(EG_NOALIAS, 1002, alias.isString() ? upperAscii(alias.str()) : "",
                    std::span<const Item>(&alias, 1));
      e->canRetry = true;
      e->canSubstitute = true;
    }
    if (launchError(e, sub) != ErrorAnswer::Retry) return 0;
  }
}

Item missingField(const std::string& name) {
  Ref<ErrorObj> e = makeError(EG_NOVAR, 1003, name);
  e->canSubstitute = true;
  Item sub;
  launchError(e, &sub);
  return sub;
}

// An expression read from a file writes no field and no memory variable:
// an assignment does what FIELDPUT() or __MVPUT() does, and is refused as
// they are.
Item refuseWrite(const std::string& name, const Item& value) {
  Item args[] = {Item::string(name), value};
  return refuseInStoredEvaluation(":=", args);
}

// ---- memory variables ----

// A memory variable found by name, remembered until variables change.
class MemvarLookup {
 public:
  explicit MemvarLookup(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  MemvarObj* find() const {
    uint64_t g = memvar::generation();
    if (g != gen_) {
      var_ = memvar::find(name_);
      gen_ = g;
    }
    return var_;
  }
  Item get() const {
    if (MemvarObj* v = find()) return v->value;
    return memvar::get(name_);  // raises "Variable does not exist"
  }
  Item update(Upd op, const Item& rhs) const {
    // The session keeps its variables (a command text run later by "&"
    // among them): a stored expression neither changes nor leaves one.
    if (evaluatingFileContent()) return refuseWrite(name_, rhs);
    MemvarObj* v = find();
    if (!v) {
      if (op != Upd::Assign) {
        // Reading a missing variable: the handler may create it and retry,
        // or substitute the old value.
        Item old = memvar::get(name_);
        v = find();
        if (!v) {
          Item nv = applyUpdate(op, old, rhs);
          memvar::put(name_, nv);
          return yieldsOld(op) ? old : nv;
        }
      } else {
        // Assignment to an unknown name makes a private of the caller.
        v = memvar::declarePrivate(name_);
      }
    }
    Ref<MemvarObj> keep(v);
    return updateStorage(keep->value, op, rhs);
  }
  Item* address() const {
    // Passed by reference, a variable would be written by the function it
    // is passed to: a stored expression passes it by value, as a field.
    if (evaluatingFileContent()) return nullptr;
    if (MemvarObj* v = find()) return &v->value;
    memvar::get(name_);
    MemvarObj* v = find();
    return v ? &v->value : nullptr;
  }

 private:
  std::string name_;
  mutable uint64_t gen_ = 0;
  mutable MemvarObj* var_ = nullptr;
};

class NameNode final : public Node {
 public:
  bool storesValue() const override { return true; }
  explicit NameNode(std::string name) : mv_(std::move(name)) {}

  Item eval(Frame&) const override {
    FieldResolver* r;
    int area, pos;
    if (currentField(mv_.name(), fc_, r, area, pos)) return r->getField(area, pos);
    return mv_.get();
  }
  const Item& ref(Frame& f, Item& tmp) const override {
    FieldResolver* r;
    int area, pos;
    if (currentField(mv_.name(), fc_, r, area, pos)) return tmp = r->getField(area, pos);
    if (MemvarObj* v = mv_.find()) return v->value;
    return tmp = mv_.get();
  }
  Item update(Frame&, Upd op, const Item& rhs) const override {
    FieldResolver* r;
    int area, pos;
    if (currentField(mv_.name(), fc_, r, area, pos)) {
      if (inStoredEvaluation()) return refuseWrite(mv_.name(), rhs);
      Item old = op == Upd::Assign ? Item() : r->getField(area, pos);
      Item nv = applyUpdate(op, old, rhs);
      r->putField(area, pos, nv);
      return yieldsOld(op) ? old : nv;
    }
    return mv_.update(op, rhs);
  }
  Item* address(Frame&) const override {
    FieldResolver* r;
    int area, pos;
    if (currentField(mv_.name(), fc_, r, area, pos)) return nullptr;  // fields pass by value
    return mv_.address();
  }

 private:
  MemvarLookup mv_;
  mutable FieldCache fc_;
};

class MemvarNode final : public Node {
 public:
  bool storesValue() const override { return true; }
  explicit MemvarNode(std::string name) : mv_(std::move(name)) {}
  Item eval(Frame&) const override { return mv_.get(); }
  const Item& ref(Frame&, Item& tmp) const override {
    if (MemvarObj* v = mv_.find()) return v->value;
    return tmp = mv_.get();
  }
  Item update(Frame&, Upd op, const Item& rhs) const override { return mv_.update(op, rhs); }
  Item* address(Frame&) const override { return mv_.address(); }

 private:
  MemvarLookup mv_;
};

class FieldNode final : public Node {
 public:
  FieldNode(NodeP alias, std::string name) : alias_(std::move(alias)), name_(std::move(name)) {}

  Item eval(Frame& f) const override {
    FieldResolver* r;
    int area, pos;
    Item sub;
    if (!locate(f, r, area, pos, &sub)) return area ? missingField(name_) : sub;
    return r->getField(area, pos);
  }
  Item update(Frame& f, Upd op, const Item& rhs) const override {
    FieldResolver* r;
    int area, pos;
    Item sub;
    if (!locate(f, r, area, pos, &sub)) {
      if (area) missingField(name_);
      return rhs;
    }
    if (inStoredEvaluation()) return refuseWrite(name_, rhs);
    Item old = op == Upd::Assign ? Item() : r->getField(area, pos);
    Item nv = applyUpdate(op, old, rhs);
    r->putField(area, pos, nv);
    return yieldsOld(op) ? old : nv;
  }

 private:
  // False with area 0 when the alias named no area (the error is raised,
  // its substitute in *sub), false with an area when the area has no such
  // field.
  bool locate(Frame& f, FieldResolver*& r, int& area, int& pos, Item* sub) const {
    pos = 0;
    r = fieldResolver();
    Item a = alias_ ? alias_->eval(f) : Item::integer(r ? r->currentArea() : 0);
    area = areaOf(a, sub);
    r = fieldResolver();
    if (!area || !r) return false;
    pos = fieldPosition(r, area, name_, fc_);
    return pos > 0;
  }

  NodeP alias_;
  std::string name_;
  mutable FieldCache fc_;
};

class AliasExprNode final : public Node {
 public:
  AliasExprNode(NodeP alias, NodeP body) : alias_(std::move(alias)), body_(std::move(body)) {}
  Item eval(Frame& f) const override {
    Item a = alias_->eval(f);
    Item sub;
    int area = areaOf(a, &sub);
    FieldResolver* r = fieldResolver();
    if (!area || !r) return sub;
    struct Restore {
      FieldResolver* r;
      int prev;
      ~Restore() { r->selectArea(prev); }
    } restore{r, r->selectArea(area)};
    return body_->eval(f);
  }

 private:
  NodeP alias_, body_;
};

// ---- macros ----

// Builds the text of a macro name from its pieces; false when a variable
// piece does not hold a string (after the error handler's substitute).
bool macroText(Frame& f, const std::vector<MacroPiece>& pieces, std::string& out) {
  out.clear();
  for (const MacroPiece& p : pieces) {
    if (!p.var) {
      out += p.literal;
      continue;
    }
    Item v = p.var->eval(f);
    if (!v.isString()) {
      v = errorSubst(EG_ARG, 1065, "&", std::span<const Item>(&v, 1));
      if (!v.isString()) return false;
    }
    out += v.asString();
  }
  return true;
}

// Compiled macro code, remembering the last text so that a macro in a loop
// does not even hash its text again.
class MacroRunner {
 public:
  explicit MacroRunner(unsigned flags) : flags_(flags) {}
  // nullptr after a syntax error (raised, substitute in *sub).
  std::shared_ptr<const BlockCode> code(const std::string& text, Item* sub) const {
    unsigned flags = withStoredRestriction(flags_);
    if (text == lastText_ && flags == lastFlags_)
      if (std::shared_ptr<const BlockCode> c = last_.lock()) return c;
    try {
      std::shared_ptr<const BlockCode> c = macroCode(text, flags);
      last_ = c;
      lastText_ = text;
      lastFlags_ = flags;
      return c;
    } catch (const SyntaxError& e) {
      *sub = raiseSyntaxError(text, e);
      return nullptr;
    }
  }
  static Item run(const BlockCode& c) {
    Frame f;
    Item r;
    for (const NodeP& n : c.body) r = n->eval(f);
    return r;
  }

 private:
  unsigned flags_;
  mutable std::string lastText_;
  mutable unsigned lastFlags_ = 0;
  // The macro cache owns compiled code: a strong reference here would
  // make a cycle of a macro whose text compiles to itself ("&x" with x
  // holding "&x"), which would never be freed.
  mutable std::weak_ptr<const BlockCode> last_;
};

class MacroNode final : public Node {
 public:
  MacroNode(std::vector<MacroPiece> pieces, unsigned flags) : pieces_(std::move(pieces)), runner_(flags) {}

  Item eval(Frame& f) const override {
    checkStack();
    std::string text;
    if (!macroText(f, pieces_, text)) return Item();
    Item sub;
    std::shared_ptr<const BlockCode> c = runner_.code(text, &sub);
    return c ? MacroRunner::run(*c) : sub;
  }
  Item update(Frame& f, Upd op, const Item& rhs) const override {
    std::string text;
    if (!macroText(f, pieces_, text)) return rhs;
    Item sub;
    std::shared_ptr<const BlockCode> c = runner_.code(text, &sub);
    if (!c || c->body.size() != 1) return rhs;
    Frame none;
    return c->body[0]->update(none, op, rhs);
  }
  Item* address(Frame& f) const override {
    std::string text;
    if (!macroText(f, pieces_, text)) return nullptr;
    Item sub;
    std::shared_ptr<const BlockCode> c = runner_.code(text, &sub);
    if (!c || c->body.size() != 1) return nullptr;
    Frame none;
    return c->body[0]->address(none);
  }

 private:
  std::vector<MacroPiece> pieces_;
  MacroRunner runner_;
};

class MacroTextNode final : public Node {
 public:
  explicit MacroTextNode(std::vector<MacroPiece> pieces) : pieces_(std::move(pieces)) {}
  Item eval(Frame& f) const override {
    std::string text;
    if (!macroText(f, pieces_, text)) return Item();
    return Item::string(std::move(text));
  }

 private:
  std::vector<MacroPiece> pieces_;
};

class MacroExprNode final : public Node {
 public:
  MacroExprNode(NodeP text, unsigned flags) : text_(std::move(text)), runner_(flags) {}

  Item eval(Frame& f) const override {
    checkStack();
    std::string text;
    if (!textOf(f, text)) return Item();
    Item sub;
    std::shared_ptr<const BlockCode> c = runner_.code(text, &sub);
    return c ? MacroRunner::run(*c) : sub;
  }
  Item update(Frame& f, Upd op, const Item& rhs) const override {
    std::string text;
    if (!textOf(f, text)) return rhs;
    Item sub;
    std::shared_ptr<const BlockCode> c = runner_.code(text, &sub);
    if (!c || c->body.size() != 1) return rhs;
    Frame none;
    return c->body[0]->update(none, op, rhs);
  }

 private:
  bool textOf(Frame& f, std::string& out) const {
    Item v = text_->eval(f);
    if (!v.isString()) {
      v = errorSubst(EG_ARG, 1065, "&", std::span<const Item>(&v, 1));
      if (!v.isString()) return false;
    }
    out = v.asString();
    return true;
  }

  NodeP text_;
  MacroRunner runner_;
};

// ---- function calls ----

// Evaluates the arguments of a call, with the variables passed by
// reference, and calls the function under the compile flags' restrictions.
class CallArgs {
 public:
  CallArgs(std::vector<NodeP> args, std::vector<bool> byRef) : args_(std::move(args)), byRef_(std::move(byRef)) {
    for (bool b : byRef_) anyRef_ = anyRef_ || b;
  }

  Item call(Frame& f, const std::string& name, const Function* fn, unsigned flags) const {
    size_t n = args_.size();
    // Each value is built in its place (and the references kept only when
    // some argument is passed by reference): a call is the commonest node.
    using Values = FrameStorage<Item, 8>;
    Values valStore(Values::kRoomOnly, n);
    FrameStorage<Item*, 8> refStore(anyRef_ ? n : 0);
    Item** refs = refStore.data();
    for (size_t i = 0; i < n; ++i) {
      const NodeP& arg = args_[i];
      Item* p = (anyRef_ && byRef_[i] && arg) ? arg->address(f) : nullptr;
      if (p) {
        new (valStore.next()) Item(*p);
        refs[i] = p;
      } else if (arg) {
        new (valStore.next()) Item(arg->eval(f));
      } else {
        new (valStore.next()) Item();
      }
      valStore.added();
    }
    std::span<const Item> values(valStore.data(), n);
    Ref<ErrorObj> e;  // one error object across retries
    for (;;) {
      if (!fn) fn = Registry::global().find(name);
      if (fn) break;
      if (!e) {
        e = makeError(EG_NOFUNC, 1001, name, values);
        e->canRetry = true;
        e->canSubstitute = true;
      }
      Item sub;
      if (launchError(e, &sub) != ErrorAnswer::Retry) return sub;
    }
    if (flags & kGenTypeCheck) {
      // TYPE() runs no function of a module and nothing that changes files.
      if (fn->block || (fn->flags & kSideEffect)) throw Indeterminate{};
    }
    return callFunction(*fn, values, anyRef_ ? std::span<Item* const>(refs, n) : std::span<Item* const>());
  }

 private:
  std::vector<NodeP> args_;
  std::vector<bool> byRef_;
  bool anyRef_ = false;
};

class CallNode final : public Node {
 public:
  CallNode(std::string name, std::vector<NodeP> args, std::vector<bool> byRef, unsigned flags, const Function* fn)
      : name_(std::move(name)), args_(std::move(args), std::move(byRef)), flags_(flags), fn_(fn) {}
  Item eval(Frame& f) const override {
    if (!fn_) fn_ = Registry::global().find(name_);
    return args_.call(f, name_, fn_, flags_);
  }

 private:
  std::string name_;
  CallArgs args_;
  unsigned flags_;
  mutable const Function* fn_;
};

class MacroCallNode final : public Node {
 public:
  MacroCallNode(std::vector<MacroPiece> pieces, std::vector<NodeP> args, std::vector<bool> byRef, unsigned flags)
      : pieces_(std::move(pieces)), args_(std::move(args), std::move(byRef)), flags_(flags) {}
  Item eval(Frame& f) const override {
    std::string text;
    if (!macroText(f, pieces_, text)) return Item();
    std::string name = upperAscii(text);
    return args_.call(f, name, Registry::global().find(name), flags_);
  }

 private:
  std::vector<MacroPiece> pieces_;
  CallArgs args_;
  unsigned flags_;
};

}  // namespace

NodeP makeName(std::string name) { return std::make_unique<NameNode>(std::move(name)); }
NodeP makeMemvar(std::string name) { return std::make_unique<MemvarNode>(std::move(name)); }
NodeP makeField(NodeP alias, std::string name) { return std::make_unique<FieldNode>(std::move(alias), std::move(name)); }
NodeP makeAliasExpr(NodeP alias, NodeP body) { return std::make_unique<AliasExprNode>(std::move(alias), std::move(body)); }
NodeP makeMacro(std::vector<MacroPiece> pieces, unsigned genFlags) {
  return std::make_unique<MacroNode>(std::move(pieces), genFlags);
}
NodeP makeMacroText(std::vector<MacroPiece> pieces) { return std::make_unique<MacroTextNode>(std::move(pieces)); }
NodeP makeMacroExpr(NodeP text, unsigned genFlags) { return std::make_unique<MacroExprNode>(std::move(text), genFlags); }
NodeP makeCall(std::string name, std::vector<NodeP> args, std::vector<bool> byRef, unsigned genFlags,
               const Function* fn) {
  return std::make_unique<CallNode>(std::move(name), std::move(args), std::move(byRef), genFlags, fn);
}
NodeP makeMacroCall(std::vector<MacroPiece> pieces, std::vector<NodeP> args, std::vector<bool> byRef,
                    unsigned genFlags) {
  return std::make_unique<MacroCallNode>(std::move(pieces), std::move(args), std::move(byRef), genFlags);
}

}  // namespace xb::code
