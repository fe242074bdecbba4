// Makers of the node kinds; the code generator is their only user. The node
// classes themselves stay private to the files that implement them:
// nodes.cpp (values and operators) and names.cpp (everything found by name
// at run time: undeclared names, memory variables, fields, aliases, macros,
// function calls).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/lexer.h"
#include "runtime/core/nodes.h"
#include "runtime/core/registry.h"

namespace xb::code {

// nodes.cpp
NodeP makeConst(Item v);
NodeP makeSlot(int index);
NodeP makeCell(int index);
NodeP makeUpval(int index);
NodeP makeStatic(Ref<MemvarObj> cell);
NodeP makeList(std::vector<NodeP> items);
NodeP makeArray(std::vector<NodeP> items);
NodeP makeHash(std::vector<NodeP> keysAndValues);
NodeP makeBlock(std::shared_ptr<const BlockCode> code);
NodeP makeIif(NodeP cond, NodeP a, NodeP b);
NodeP makeAnd(NodeP a, NodeP b);
NodeP makeOr(NodeP a, NodeP b);
NodeP makeNot(NodeP a);
NodeP makeNegate(NodeP a);
NodeP makePlus(NodeP a);  // unary +: numbers only
// op: + - * / % ^ = == != < <= > >= $
NodeP makeBinary(const std::string& op, NodeP a, NodeP b);
NodeP makeAssign(Upd op, NodeP target, NodeP value);
// target := read + tails[0] + tails[1] ..., where read reads the target.
NodeP makeAppendAssign(NodeP target, NodeP read, std::vector<NodeP> tails);
NodeP makeIncDec(Upd op, NodeP target);
NodeP makeIndex(NodeP base, NodeP index);
// o:message(args), o:data (no arguments); assignment sends "_" + message.
NodeP makeSend(NodeP object, std::string message, std::vector<NodeP> args);
NodeP makeSymbol(std::string name);

// names.cpp
NodeP makeName(std::string name);
NodeP makeMemvar(std::string name);
// alias: nullptr for the current work area; otherwise a node whose value
// names the area (a number or an alias text).
NodeP makeField(NodeP alias, std::string name);
NodeP makeAliasExpr(NodeP alias, NodeP body);
// A piece of a macro name: literal text, or a variable whose value (a
// string) is substituted.
struct MacroPiece {
  std::string literal;
  NodeP var;
};
// &var, name&var.suffix: the text is compiled (cached) and evaluated.
NodeP makeMacro(std::vector<MacroPiece> pieces, unsigned genFlags);
// The text of a macro name, not evaluated (an alias written as &cAlias->).
NodeP makeMacroText(std::vector<MacroPiece> pieces);
// &(expr)
NodeP makeMacroExpr(NodeP text, unsigned genFlags);
// A call by name. byRef[i]: argument i is a variable passed by reference.
// fn: the function when the compiler bound the call already, else found in
// the registry when the call first runs.
NodeP makeCall(std::string name, std::vector<NodeP> args, std::vector<bool> byRef, unsigned genFlags,
               const Function* fn = nullptr);
// A call of the function a macro names: &cName(args).
NodeP makeMacroCall(std::vector<MacroPiece> pieces, std::vector<NodeP> args, std::vector<bool> byRef,
                    unsigned genFlags);

// macro.cpp: the compiled code of a macro text, from the cache; throws
// SyntaxError.
std::shared_ptr<const BlockCode> macroCode(std::string_view text, unsigned genFlags);
// genFlags with kGenNoSideEffects added while a stored expression is
// evaluated: what is compiled then is stored content itself.
unsigned withStoredRestriction(unsigned genFlags);
// Raises the dialect's syntax error for a text; answers the handler's
// substitute.
Item raiseSyntaxError(std::string_view text, const SyntaxError& e);

}  // namespace xb::code
