// Turns syntax trees into evaluable nodes, resolving every name: parameters
// and locals of the enclosing functions and blocks, statics and declared
// memory variables or fields of a module, and otherwise the dialect's rule
// for undeclared names (a field of the current work area, else a memory
// variable).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/core/ast.h"
#include "runtime/core/nodes.h"
#include "runtime/core/registry.h"

namespace xb::code {

enum GenFlags : unsigned {
  kGenNoSideEffects = 1,  // stored content: a call evaluates it restricted
  kGenTypeCheck = 2,      // TYPE(): calls of module functions and of kSideEffect
                          // functions are not run (they make the type "UI")
};

// Parameters and locals of one function or code block.
struct FnScope {
  struct Var {
    std::string name;  // upper case
    bool captured = false;
    int slot = -1;
    int cell = -1;
  };
  FnScope* parent = nullptr;
  std::vector<Var> vars;  // parameters first
  std::vector<BlockCode::Upval> upvals;
  std::vector<std::string> upvalNames;
  int nslots = 0;
  int ncells = 0;

  Var* find(const std::string& name);
  // Gives each variable its slot or cell, once captures are marked.
  void layout();
};

// A name the module declared outside the locals.
struct Declared {
  enum Kind { None, Static, Memvar, Field } kind = None;
  Ref<MemvarObj> cell;  // Static
  std::string alias;    // Field: "FIELD name IN alias"
};

// Thrown when TYPE() meets a call it must not run.
struct Indeterminate {};

class CodeGen {
 public:
  explicit CodeGen(unsigned flags) : flags_(flags) {}

  // The module compiler's declarations (statics, MEMVAR, FIELD); the macro
  // compiler has none.
  std::function<Declared(const std::string&)> declared;
  // The module compiler's own functions: calls of them are bound at compile
  // time (STATIC functions are found only so). Set for module code, which
  // also knows PCOUNT().
  std::function<const Function*(const std::string&)> localFunction;

  // Marks the variables of scope (and of its enclosing scopes) that code
  // blocks inside a capture, and records the captured parameters of those
  // blocks in the tree. Run over all of a function's trees before
  // generating any of them.
  void markCaptures(Ast& a, FnScope& scope);

  // Code for an expression in the given scope (nullptr: top level, no
  // locals).
  NodeP expr(const Ast& a, FnScope* scope);
  // Code for a code block literal's body, as a BlockCode of its own.
  std::shared_ptr<BlockCode> block(const Ast& a, FnScope* scope);

 private:
  NodeP gen(const Ast& a);
  NodeP genName(const std::string& name, size_t pos);
  NodeP genCall(const Ast& a);
  NodeP genBlock(const Ast& a);
  NodeP aliasNode(const Ast& alias);

  unsigned flags_;
  FnScope* scope_ = nullptr;
};

// Resolves a variable of a scope chain as seen from scope: its slot, cell or
// upvalue (added to the intermediate blocks as needed).
struct VarRef {
  enum Kind { None, Slot, Cell, Upval } kind = None;
  int index = -1;
};
VarRef resolveLocal(FnScope* scope, const std::string& name);

}  // namespace xb::code
