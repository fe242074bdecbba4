// The syntax tree of the dialect's expressions, as the parser builds it and
// the code generator turns it into evaluable nodes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/item.h"
#include "runtime/core/lexer.h"

namespace xb::code {

enum class Ak : uint8_t {
  Const,      // value
  Name,       // name: a variable without alias
  Field,      // name; kids[0] the alias (Name, Const or expression) or none: FIELD->name
  Memvar,     // name: M->name / MEMVAR->name
  AliasExpr,  // kids[0] alias, kids[1] expression: alias->(expr)
  Macro,      // parts: &var, name&var.suffix
  MacroExpr,  // kids[0]: &(expr)
  Unary,      // op "-" "+"; kids[0]
  Not,        // kids[0]
  Binary,     // op; kids[0], kids[1]
  And,
  Or,
  Assign,     // op ":=" "+=" ...; kids[0] target, kids[1] value
  IncDec,     // op "++" / "--"; post; kids[0] target
  Call,       // name (or kids[0] a Macro naming the function when name is empty); args
  Index,      // kids[0] base, kids[1] index
  Send,       // kids[0] object; name the message; args; isCall
  Array,      // args: elements
  Hash,       // args: key, value, key, value ...
  Block,      // params; args: body expressions; text: the source
  List,       // args: expressions, the value is the last one's
  Ref,        // kids[0]: the variable passed by reference (@name)
  FuncSym,    // name: @NAME()
  Iif,        // kids[0] condition, kids[1] then, kids[2] else
};

struct Ast;
using AstP = std::unique_ptr<Ast>;

struct Ast {
  Ak kind;
  std::string name;  // names upper case; op text for operators
  Item value;        // Const
  bool post = false;
  bool isCall = false;
  std::vector<AstP> kids;
  std::vector<AstP> args;  // may hold nullptr for an omitted argument
  std::vector<std::string> params;
  std::vector<bool> capturedParams;  // Block: set by the capture pass
  std::vector<MacroPart> parts;
  std::string text;
  size_t pos = 0;
  int height = 1;  // of the tree below this node

  explicit Ast(Ak k) : kind(k) {}
};

}  // namespace xb::code
