/*
 * Lowers the parser's syntax trees to evaluable nodes in two passes. markCaptures first walks all
 * of a function's trees and flags each parameter or local that an inner code block uses;
 * FnScope::layout then puts flagged variables in cells and the others in slots. gen dispatches on
 * the node kind, and genName tries the scope chain through resolveLocal, then the module's
 * declarations, then leaves the name to run-time lookup. The current scope lives in scope_, which
 * expr and block set and restore around their work. As a nested block resolves an outer name,
 * upvalues are added to every block scope between it and the owner.
 */
#include "runtime/core/codegen.h"

#include <strings.h>

#include <algorithm>

#include "runtime/core/nodefactory.h"
#include "runtime/core/statements.h"

namespace xb::code {

// Linear search that stops at the first variable of that name.
FnScope::Var* FnScope::find(const std::string& name) {
  for (Var& v : vars)
    if (v.name == name) return &v;
  return nullptr;
}

// Cells and slots are numbered separately in declaration order: for vars A (captured), B, C
// (captured) this gives A cell 0, B slot 0, C cell 1, with nslots 1 and ncells 2.
void FnScope::layout() {
  nslots = ncells = 0;
  for (Var& v : vars) {
    if (v.captured) {
      v.slot = -1;
      v.cell = ncells++;
    } else {
      v.cell = -1;
      v.slot = nslots++;
    }
  }
}

// Looks in this scope's variables, then in the upvalues it already has, then recurses outward.
// Example: a function's captured X is cell 0; a block two levels in finds nothing, so the middle
// block adds upvalue {from cell, 0} and answers Upval 0, and the inner block adds {not a cell, 0},
// reading the middle block's upvalue.
VarRef resolveLocal(FnScope* scope, const std::string& name) {
  if (!scope) return {};
  if (FnScope::Var* v = scope->find(name)) {
    if (v->captured) return {VarRef::Cell, v->cell};
    return {VarRef::Slot, v->slot};
  }
  // Reusing a recorded name keeps one upvalue per name and scope, however often the name occurs.
  auto known = std::find(scope->upvalNames.begin(), scope->upvalNames.end(), name);
  if (known != scope->upvalNames.end()) return {VarRef::Upval, static_cast<int>(known - scope->upvalNames.begin())};
  VarRef outer = resolveLocal(scope->parent, name);
  if (outer.kind == VarRef::None) return {};
  // A plain slot of an enclosing scope here means the capture pass missed
  // it; treating it as unknown is safer than reading a stale frame.
  if (outer.kind == VarRef::Slot) return {};
  // The flag says whether the parent hands over a cell of its own or one of its upvalues; the
  // index is that cell's or upvalue's number in the parent.
  scope->upvals.push_back({outer.kind == VarRef::Cell, outer.index});
  scope->upvalNames.push_back(name);
  return {VarRef::Upval, static_cast<int>(scope->upvals.size() - 1)};
}

// ---- the capture pass ----

namespace {

// One level of the capture pass: the names a function or block declares
// and, for each, whether an inner block uses it.
struct CaptureScope {
  // Null at the function's own scope, where the search outward ends.
  CaptureScope* parent;
  std::vector<std::string>* names;
  // Parallel to names: one flag per declared name, written when an inner block uses it.
  std::vector<bool>* captured;
};

// A name found in the scope the reference sits in is a plain use. A name found in an enclosing
// scope is captured there, e.g. N of the function inside {|x| x + N}, while x stays unmarked. A
// name found nowhere marks nothing.
void markName(const std::string& name, CaptureScope* s) {
  bool inner = true;
  for (CaptureScope* c = s; c; c = c->parent) {
    auto it = std::find(c->names->begin(), c->names->end(), name);
    if (it != c->names->end()) {
      if (!inner) (*c->captured)[static_cast<size_t>(it - c->names->begin())] = true;
      return;
    }
    inner = false;
  }
}

// Plain names and the variable parts of macros are the only references. Every other kind just
// recurses into kids and args.
void walk(Ast& a, CaptureScope* s) {
  if (a.kind == Ak::Name) {
    markName(a.name, s);
    return;
  }
  if (a.kind == Ak::Macro) {
    for (const MacroPart& p : a.parts)
      if (p.isVar) markName(p.text, s);
    return;
  }
  // Only a block opens a new scope, and its parameters are its only declarations.
  if (a.kind == Ak::Block) {
    // The block's own parameters: flags kept in the tree (capturedParams is
    // rebuilt from scratch each pass).
    std::vector<bool>& cap = a.capturedParams;
    cap.assign(a.params.size(), false);
    CaptureScope inner{s, &a.params, &cap};
    // Nested blocks are walked with this scope as parent, so their uses mark these parameters
    // through cap.
    for (AstP& k : a.args)
      if (k) walk(*k, &inner);
    return;
  }
  for (AstP& k : a.kids)
    if (k) walk(*k, s);
  for (AstP& k : a.args)
    if (k) walk(*k, s);
}

}  // namespace

// The walk starts from the flags already set, so captures found in earlier trees of the same
// function are kept. This is why every tree must pass through here before any is generated.
void CodeGen::markCaptures(Ast& a, FnScope& scope) {
  // The function scope's flags live in its Var entries; mirror them into
  // vectors for the walk and copy them back.
  std::vector<std::string> names;
  std::vector<bool> cap;
  for (const FnScope::Var& v : scope.vars) {
    names.push_back(v.name);
    cap.push_back(v.captured);
  }
  CaptureScope top{nullptr, &names, &cap};
  walk(a, &top);
  // names was filled in the order of scope.vars, so index i maps straight back.
  for (size_t i = 0; i < cap.size(); ++i) scope.vars[i].captured = cap[i];
}

// ---- generation ----

NodeP CodeGen::expr(const Ast& a, FnScope* scope) {
  // scope_ is saved and restored so that this call can nest inside other generation.
  FnScope* saved = scope_;
  scope_ = scope;
  NodeP n = gen(a);
  scope_ = saved;
  return n;
}

namespace {

// ":=" and any operator not listed fall through to a plain assignment.
Upd updOf(const std::string& op) {
  if (op == "+=") return Upd::Add;
  if (op == "-=") return Upd::Sub;
  if (op == "*=") return Upd::Mul;
  if (op == "/=") return Upd::Div;
  if (op == "%=") return Upd::Mod;
  if (op == "^=") return Upd::Pow;
  return Upd::Assign;
}

// Only simple names and M-> variables count, so field targets are never turned into an append.
// Names are compared without regard to case.
bool sameVariable(const Ast& a, const Ast& b) {
  return a.kind == b.kind && (a.kind == Ak::Name || a.kind == Ak::Memvar) && strcasecmp(a.name.c_str(), b.name.c_str()) == 0;
}

// The pieces of `v + a + b ...` (parsed as ((v + a) + b)) added to the
// variable v that is also the target, in order; empty when value is not such
// a chain.
std::vector<const Ast*> appendedTo(const Ast& target, const Ast& value) {
  // The tails are gathered right to left while descending the left spine, then reversed. For s :=
  // s + a + b this gives [a, b]. For s := a + s the spine ends at a, so the result is empty.
  std::vector<const Ast*> tails;
  const Ast* n = &value;
  while (n->kind == Ak::Binary && n->name == "+") {
    tails.push_back(n->kids[1].get());
    n = n->kids[0].get();
  }
  if (tails.empty() || !sameVariable(*n, target)) return {};
  std::reverse(tails.begin(), tails.end());
  return tails;
}

}  // namespace

// Order of lookup: locals and upvalues, then the module's declarations, then a plain name that the
// run time resolves by the dialect's rule. The position argument is not used.
NodeP CodeGen::genName(const std::string& name, size_t) {
  VarRef r = resolveLocal(scope_, name);
  switch (r.kind) {
    case VarRef::Slot: return makeSlot(r.index);
    case VarRef::Cell: return makeCell(r.index);
    case VarRef::Upval: return makeUpval(r.index);
    case VarRef::None: break;
  }
  if (declared) {
    Declared d = declared(name);
    switch (d.kind) {
      case Declared::Static: return makeStatic(d.cell);
      case Declared::Memvar: return makeMemvar(name);
      // An empty alias leaves the area unset, as FIELD->name does.
      case Declared::Field: return makeField(d.alias.empty() ? nullptr : makeConst(Item::string(d.alias)), name);
      case Declared::None: break;
    }
  }
  return makeName(name);
}

NodeP CodeGen::gen(const Ast& a) {
  switch (a.kind) {
    case Ak::Const: return makeConst(a.value);
    case Ak::Name: return genName(a.name, a.pos);
    case Ak::Memvar: return makeMemvar(a.name);
    case Ak::Field: return makeField(a.kids.empty() ? nullptr : aliasNode(*a.kids[0]), a.name);
    case Ak::AliasExpr: return makeAliasExpr(aliasNode(*a.kids[0]), gen(*a.kids[1]));
    case Ak::Macro: {
      std::vector<MacroPiece> pieces;
      // Literal parts keep their text. Variable parts get a resolved variable node and no text.
      for (const MacroPart& p : a.parts) pieces.push_back({p.isVar ? std::string() : p.text, p.isVar ? genName(p.text, a.pos) : nullptr});
      return makeMacro(std::move(pieces), flags_);
    }
    case Ak::MacroExpr: return makeMacroExpr(gen(*a.kids[0]), flags_);
    case Ak::Unary: return a.name == "-" ? makeNegate(gen(*a.kids[0])) : makePlus(gen(*a.kids[0]));
    case Ak::Not: return makeNot(gen(*a.kids[0]));
    case Ak::Binary: return makeBinary(a.name, gen(*a.kids[0]), gen(*a.kids[1]));
    case Ak::And: return makeAnd(gen(*a.kids[0]), gen(*a.kids[1]));
    case Ak::Or: return makeOr(gen(*a.kids[0]), gen(*a.kids[1]));
    case Ak::Assign: {
      NodeP target = gen(*a.kids[0]);
      Upd op = updOf(a.name);
      if (op == Upd::Assign) {
        // Only a plain ":=" is checked for the s := s + ... form. Compound operators always take
        // makeAssign.
        std::vector<const Ast*> tails = appendedTo(*a.kids[0], *a.kids[1]);
        if (!tails.empty()) {
          std::vector<NodeP> tailCode;
          for (const Ast* t : tails) tailCode.push_back(gen(*t));
          // The target is generated twice, once as the store and once as the value that the tails
          // are appended to.
          return makeAppendAssign(std::move(target), gen(*a.kids[0]), std::move(tailCode));
        }
      }
      return makeAssign(op, std::move(target), gen(*a.kids[1]));
    }
    case Ak::IncDec: {
      Upd op = a.name == "++" ? (a.post ? Upd::PostInc : Upd::PreInc) : (a.post ? Upd::PostDec : Upd::PreDec);
      return makeIncDec(op, gen(*a.kids[0]));
    }
    case Ak::Call: return genCall(a);
    case Ak::Index: return makeIndex(gen(*a.kids[0]), gen(*a.kids[1]));
    case Ak::Send: {
      std::vector<NodeP> args;
      for (const AstP& k : a.args) args.push_back(k ? gen(*k) : nullptr);
      return makeSend(gen(*a.kids[0]), a.name, std::move(args));
    }
    case Ak::Array: {
      std::vector<NodeP> items;
      for (const AstP& k : a.args) items.push_back(gen(*k));
      return makeArray(std::move(items));
    }
    case Ak::Hash: {
      std::vector<NodeP> kv;
      for (const AstP& k : a.args) kv.push_back(gen(*k));
      return makeHash(std::move(kv));
    }
    case Ak::Block: return genBlock(a);
    case Ak::List: {
      std::vector<NodeP> items;
      for (const AstP& k : a.args) items.push_back(gen(*k));
      return makeList(std::move(items));
    }
    // The by-reference mark is read by genCall from the tree. Here only the variable itself is
    // generated.
    case Ak::Ref: return gen(*a.kids[0]);  // only meaningful as a call argument
    case Ak::FuncSym: return makeSymbol(a.name);
    case Ak::Iif: return makeIif(gen(*a.kids[0]), gen(*a.kids[1]), gen(*a.kids[2]));
  }
  // Reached only for a kind value outside the listed ones, and yields a constant
  // default-constructed Item.
  return makeConst(Item());
}

// A bare name is taken as the area's name and is not looked up as a variable, so CUST->NAME
// selects CUST. A macro alias yields its text. Any other alias is evaluated.
NodeP CodeGen::aliasNode(const Ast& alias) {
  if (alias.kind == Ak::Name) return makeConst(Item::string(alias.name));
  if (alias.kind == Ak::Macro) {
    std::vector<MacroPiece> pieces;
    for (const MacroPart& p : alias.parts)
      pieces.push_back({p.isVar ? std::string() : p.text, p.isVar ? genName(p.text, alias.pos) : nullptr});
    return makeMacroText(std::move(pieces));
  }
  return gen(alias);
}

NodeP CodeGen::genCall(const Ast& a) {
  std::vector<NodeP> args;
  std::vector<bool> byRef;
  for (const AstP& k : a.args) {
    // An omitted argument keeps its place as a null node with byRef false, so later arguments keep
    // their positions.
    if (!k) {
      args.push_back(nullptr);
      byRef.push_back(false);
      continue;
    }
    byRef.push_back(k->kind == Ak::Ref);
    args.push_back(gen(*k));
  }
  // A call through a macro resolves the function's name from the macro text at run time.
  if (!a.kids.empty()) {
    const Ast& m = *a.kids[0];
    std::vector<MacroPiece> pieces;
    for (const MacroPart& p : m.parts)
      pieces.push_back({p.isVar ? std::string() : p.text, p.isVar ? genName(p.text, m.pos) : nullptr});
    return makeMacroCall(std::move(pieces), std::move(args), std::move(byRef), flags_);
  }
  const Function* fn = nullptr;
  if (localFunction) {
    // PCOUNT() with no arguments is known only in module code, where localFunction is set.
    if (a.name == "PCOUNT" && args.empty()) return makePcount();
    // fn stays null when the module has no function of that name.
    fn = localFunction(a.name);
  }
  return makeCall(a.name, std::move(args), std::move(byRef), flags_, fn);
}

std::shared_ptr<BlockCode> CodeGen::block(const Ast& a, FnScope* parent) {
  FnScope scope;
  scope.parent = parent;
  for (size_t i = 0; i < a.params.size(); ++i) {
    FnScope::Var v;
    v.name = a.params[i];
    // The bounds check lets blocks whose tree never went through markCaptures keep every parameter
    // in a slot.
    v.captured = i < a.capturedParams.size() && a.capturedParams[i];
    scope.vars.push_back(std::move(v));
  }
  scope.layout();
  auto code = std::make_shared<BlockCode>();
  FnScope* saved = scope_;
  scope_ = &scope;
  // Nested blocks generated here see this scope as their parent and may add to its upvals. That is
  // why upvals are copied only after the body is done.
  for (const AstP& k : a.args) code->body.push_back(gen(*k));
  scope_ = saved;
  code->nparams = static_cast<int>(a.params.size());
  code->nslots = scope.nslots;
  code->ncells = scope.ncells;
  for (const FnScope::Var& v : scope.vars) {
    // paramSlot and paramCell hold one entry per parameter. The entry not in use is -1.
    code->paramSlot.push_back(v.slot);
    code->paramCell.push_back(v.cell);
  }
  code->upvals = scope.upvals;
  code->text = a.text;
  code->stored = (flags_ & kGenNoSideEffects) != 0;
  return code;
}

NodeP CodeGen::genBlock(const Ast& a) { return makeBlock(block(a, scope_)); }

}  // namespace xb::code
