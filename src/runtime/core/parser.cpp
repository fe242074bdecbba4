/*
 * Turns the lexer's tokens into an expression tree by recursive descent, with one method for each
 * precedence level from assignment down to primary, and each level calls the next tighter one for
 * its operands. All methods read through one shared cursor (peek, next, isOp), so each consumes
 * the tokens of its own construct and leaves the cursor on the first token after it. Two guards
 * bound the work: enter and leave count nesting across the recursive calls, and finish records
 * each node's height; both turn an excess into a SyntaxError. Arithmetic on two integer literals
 * is folded into a constant while the binary nodes are built.
 */
#include "runtime/core/parser.h"

#include <algorithm>
#include <optional>

namespace xb::code {

namespace {

// Creates a bare node; callers that add children pass it through finish, while leaves such as
// names and constants are returned as they are.
AstP node(Ak k, size_t pos) {
  AstP a = std::make_unique<Ast>(k);
  a->pos = pos;
  return a;
}

AstP constant(Item v, size_t pos) {
  AstP a = node(Ak::Const, pos);
  a->value = std::move(v);
  return a;
}

// True for ":=" and the compound assignments, "**=" included; assignment() rewrites "**=" to "^="
// so later stages see one spelling.
bool isAssignOp(const Token& t) {
  if (t.kind != Tok::Op) return false;
  static const char* kOps[] = {":=", "+=", "-=", "*=", "/=", "%=", "^=", "**="};
  return std::any_of(std::begin(kOps), std::end(kOps), [&](const char* o) { return t.text == o; });
}

}  // namespace

// Nodes that may stand on the left of an assignment or under ++ and --; a message send counts only
// without a call, so obj:x qualifies and obj:x() does not.
bool isLValue(const Ast& a) {
  switch (a.kind) {
    case Ak::Name:
    case Ak::Field:
    case Ak::Memvar:
    case Ak::Macro:
    case Ak::MacroExpr:
    case Ak::Index: return true;
    case Ak::Send: return !a.isCall;
    default: return false;
  }
}

// The error carries the position of the current token, the one the parser could not accept.
void Parser::fail(const std::string& msg) const { throw SyntaxError{msg, peek().pos}; }

// Counts one level of nesting, and leave() must follow on every normal return; the throw skips the
// pending leave() calls, so the counter is reset before failing rather than left above the limit.
void Parser::enter() {
  if (++depth_ > kMaxDepth) {
    depth_ = 0;
    fail("expression nested too deeply");
  }
}

void Parser::expectOp(const char* op) {
  if (!isOp(op)) {
    const Token& t = peek();
    fail(std::string("'") + op + "' expected" + (t.kind == Tok::End ? " at the end" : ""));
  }
  next();
}

std::string Parser::expectIdent() {
  if (peek().kind != Tok::Ident) fail("name expected");
  return next().text;
}

// Height is one more than the tallest child among kids and args, skipping the null entries of
// omitted call arguments; the node of (a+b)+c stands one above that of a+b, so a long flat chain
// of one operator is refused here even though enter() never sees it nested.
AstP Parser::finish(AstP a) {
  int h = 0;
  for (const AstP& k : a->kids)
    if (k) h = std::max(h, k->height);
  for (const AstP& k : a->args)
    if (k) h = std::max(h, k->height);
  a->height = h + 1;
  if (a->height > kMaxHeight) throw SyntaxError{"expression too complex", a->pos};
  return a;
}

namespace {

// What the compiler computes itself: an arithmetic operator on two integer
// literals. Only here does a division that comes out even, or a remainder,
// stay an integer; at run time both give SET DECIMALS decimals. Nothing is
// folded that would overflow or divide by zero: those are left to raise
// their error when they run.
std::optional<int64_t> foldedInteger(const std::string& op, const Ast& l, const Ast& r) {
  // Only two integer literal operands qualify; literals with decimals and anything else are left
  // to run time.
  if (l.kind != Ak::Const || r.kind != Ak::Const || !l.value.isInteger() || !r.value.isInteger()) return {};
  int64_t x = l.value.asInt(), y = r.value.asInt(), v = 0;
  if (op == "+") {
    // The builtins report overflow, so a sum beyond the int64 range is not folded and is computed
    // at run time instead.
    if (__builtin_add_overflow(x, y, &v)) return {};
  } else if (op == "-") {
    if (__builtin_sub_overflow(x, y, &v)) return {};
  } else if (op == "*") {
    if (__builtin_mul_overflow(x, y, &v)) return {};
  } else if (op == "/") {
    // Only an even division folds: 6 / 3 becomes 2, while 7 / 2 stays a run-time division with
    // decimals; a divisor of -1 is refused outright, which keeps the minimum int64 divided by -1,
    // an overflow, out of this code.
    if (y == 0 || y == -1 || x % y != 0) return {};
    v = x / y;
  } else if (op == "%") {
    if (y == 0) return {};
    // Any integer modulo -1 is 0, and setting it directly avoids evaluating the minimum int64 %
    // -1; C++ % already keeps the dividend's sign, so -7 % 3 gives -1.
    v = y == -1 ? 0 : x % y;
  } else {
    return {};
  }
  return v;
}

}  // namespace

// Only Ak::Binary nodes are folded; .AND. and .OR. also come through here but never fold, and
// comparisons fall to the refusing branch of foldedInteger. Folding works bottom-up as the levels
// build, so 2 * 3 + 4 first becomes the literal 6 and then the literal 10.
AstP Parser::binary(Ak kind, const std::string& op, AstP l, AstP r, size_t pos) {
  if (kind == Ak::Binary)
    if (std::optional<int64_t> v = foldedInteger(op, *l, *r)) return constant(Item::integer(*v), pos);
  AstP a = node(kind, pos);
  a->name = op;
  a->kids.push_back(std::move(l));
  a->kids.push_back(std::move(r));
  return finish(std::move(a));
}

// Every expression counts one level of depth, however it is reached: brackets, arguments or
// indexes.
AstP Parser::expr() {
  enter();
  AstP a = assignment();
  leave();
  return a;
}

// A single expression comes back unwrapped, so (x) and x give the same tree.
AstP Parser::exprList() {
  AstP first = expr();
  if (!isOp(",")) return first;
  AstP list = node(Ak::List, first->pos);
  list->args.push_back(std::move(first));
  while (isOp(",")) {
    next();
    list->args.push_back(expr());
  }
  return finish(std::move(list));
}

// The target is parsed at .OR. level before the operator is seen, so the lvalue check comes
// afterwards and reports at the operator's position.
AstP Parser::assignment() {
  AstP lhs = orExpr();
  if (!isAssignOp(peek())) return lhs;
  size_t pos = peek().pos;
  std::string op = next().text;
  if (op == "**=") op = "^=";
  if (!isLValue(*lhs)) throw SyntaxError{"cannot assign to this expression", pos};
  // The right side is a full expr, which makes assignment run right to left: a := b := 1 stores 1
  // in b and then in a.
  AstP rhs = expr();
  AstP a = node(Ak::Assign, pos);
  a->name = op;
  a->kids.push_back(std::move(lhs));
  a->kids.push_back(std::move(rhs));
  return finish(std::move(a));
}

AstP Parser::orExpr() {
  AstP l = andExpr();
  // The loop builds a left-leaning chain, so a .OR. b .OR. c is (a .OR. b) .OR. c; .AND. below
  // works the same way.
  while (peek().kind == Tok::Or) {
    size_t pos = next().pos;
    l = binary(Ak::Or, ".OR.", std::move(l), andExpr(), pos);
  }
  return l;
}

AstP Parser::andExpr() {
  AstP l = notExpr();
  while (peek().kind == Tok::And) {
    size_t pos = next().pos;
    l = binary(Ak::And, ".AND.", std::move(l), notExpr(), pos);
  }
  return l;
}

AstP Parser::notExpr() {
  // Each .NOT. recurses into notExpr, so .NOT. .NOT. x nests two Not nodes and counts one depth
  // level for each.
  if (peek().kind != Tok::Not) return relExpr();
  size_t pos = next().pos;
  enter();
  AstP a = node(Ak::Not, pos);
  a->kids.push_back(notExpr());
  leave();
  return finish(std::move(a));
}

AstP Parser::relExpr() {
  AstP l = addExpr();
  for (;;) {
    const Token& t = peek();
    if (t.kind != Tok::Op) return l;
    std::string op = t.text;
    // The three spellings of inequality become "!=" before the node is built; any other operator
    // ends this level and is left for the levels above.
    if (op == "<>" || op == "#") op = "!=";
    if (op != "=" && op != "==" && op != "!=" && op != "<" && op != "<=" && op != ">" && op != ">=" && op != "$")
      return l;
    size_t pos = next().pos;
    // Comparisons chain to the left, so a < b = c compares the logical result of a < b with c.
    l = binary(Ak::Binary, op, std::move(l), addExpr(), pos);
  }
}

AstP Parser::addExpr() {
  AstP l = mulExpr();
  while (isOp("+") || isOp("-")) {
    const Token& t = next();
    std::string op = t.text;
    l = binary(Ak::Binary, op, std::move(l), mulExpr(), t.pos);
  }
  return l;
}

AstP Parser::mulExpr() {
  AstP l = powExpr();
  while (isOp("*") || isOp("/") || isOp("%")) {
    const Token& t = next();
    std::string op = t.text;
    l = binary(Ak::Binary, op, std::move(l), powExpr(), t.pos);
  }
  return l;
}

AstP Parser::powExpr() {
  AstP l = unary();
  while (isOp("**") || isOp("^")) {
    size_t pos = next().pos;
    // Both spellings become "^", and the loop makes power left-associative: 2 ^ 3 ^ 2 is (2 ^ 3) ^
    // 2, which is 64. Operands come from unary, so -2 ^ 2 is (-2) ^ 2, which is 4.
    l = binary(Ak::Binary, "^", std::move(l), unary(), pos);
  }
  return l;
}

AstP Parser::unary() {
  const Token& t = peek();
  if (t.kind == Tok::Op && (t.text == "-" || t.text == "+")) {
    size_t pos = t.pos;
    // The operand is itself a full unary, so signs fold step by step: - - 3 ends as the literal 3
    // and -+3 as the literal -3.
    std::string op = next().text;
    enter();
    AstP operand = unary();
    leave();
    // A negative numeric literal stays a literal (it keeps its decimals).
    if (op == "-" && operand->kind == Ak::Const && operand->value.isNumeric()) {
      Item& v = operand->value;
      v = v.isInteger() ? Item::integer(-v.asInt()) : Item::number(-v.asDouble(), v.decimals());
      return operand;
    }
    // Unary plus on a numeric literal is dropped; on any other operand it stays a Unary node.
    if (op == "+" && operand->kind == Ak::Const && operand->value.isNumeric()) return operand;
    AstP a = node(Ak::Unary, pos);
    a->name = op;
    a->kids.push_back(std::move(operand));
    return finish(std::move(a));
  }
  if (t.kind == Tok::Op && (t.text == "++" || t.text == "--")) {
    size_t pos = t.pos;
    std::string op = next().text;
    enter();
    AstP target = unary();
    leave();
    // Prefix ++ and -- need an assignable target; the check follows the parse so the error points
    // at the operator.
    if (!isLValue(*target)) throw SyntaxError{"'" + op + "' needs a variable", pos};
    AstP a = node(Ak::IncDec, pos);
    a->name = op;
    a->kids.push_back(std::move(target));
    return finish(std::move(a));
  }
  if (t.kind == Tok::Not) {
    // In operand position ("a == !b") the negation takes a comparison.
    size_t pos = next().pos;
    enter();
    AstP a = node(Ak::Not, pos);
    // Taking relExpr rather than unary makes x == !b = c read as x == !(b = c).
    a->kids.push_back(relExpr());
    leave();
    return finish(std::move(a));
  }
  return postfix();
}

AstP Parser::postfix() {
  AstP p = primary();
  for (;;) {
    // Indexes, sends and postfix ++ or -- repeat in any order, each wrapping the tree built so
    // far, so a[1]:b++ applies them left to right.
    if (isOp("[")) {
      size_t pos = next().pos;
      // a[i, j] is a[i][j].
      for (;;) {
        // Every node built from one bracket carries the position of its "[".
        AstP idx = expr();
        AstP a = node(Ak::Index, pos);
        a->kids.push_back(std::move(p));
        a->kids.push_back(std::move(idx));
        p = finish(std::move(a));
        if (isOp(",")) {
          next();
          continue;
        }
        break;
      }
      expectOp("]");
    } else if (isOp(":")) {
      size_t pos = next().pos;
      AstP a = node(Ak::Send, pos);
      a->name = expectIdent();
      a->kids.push_back(std::move(p));
      // With parentheses the send becomes a call and is no longer assignable, even when the
      // argument list is empty.
      if (isOp("(")) {
        next();
        a->isCall = true;
        callArgs(a->args, ")");
      }
      p = finish(std::move(a));
    } else if ((isOp("++") || isOp("--")) && isLValue(*p)) {
      const Token& t = next();
      AstP a = node(Ak::IncDec, t.pos);
      a->name = t.text;
      a->post = true;
      a->kids.push_back(std::move(p));
      p = finish(std::move(a));
    } else {
      return p;
    }
  }
}

AstP Parser::primary() {
  const Token& t = peek();
  size_t pos = t.pos;
  switch (t.kind) {
    case Tok::Number: {
      const Token& n = next();
      // The lexer decides the literal's type: an integer stays an integer, and anything else
      // becomes a number keeping the literal's count of decimals.
      return constant(n.isInt ? Item::integer(n.ival) : Item::number(n.num, n.dec), pos);
    }
    case Tok::String: return constant(Item::string(next().text), pos);
    case Tok::Date: return constant(Item::date(static_cast<long>(next().ival)), pos);
    case Tok::True:
    case Tok::False: {
      AstP a = node(Ak::Const, pos);
      a->value = Item::logical(next().kind == Tok::True);
      return a;
    }
    case Tok::Ident: {
      std::string name = next().text;
      // A name before -> is an alias, not a variable; aliased decides what it selects.
      if (isOp("->")) {
        AstP alias = node(Ak::Name, pos);
        alias->name = name;
        return aliased(std::move(alias));
      }
      if (isOp("(")) {
        next();
        AstP call = node(Ak::Call, pos);
        call->name = name;
        enter();
        callArgs(call->args, ")");
        leave();
        // IIF and IF with exactly three arguments become an Iif node, with any omitted argument
        // replaced by NIL; any other count stays an ordinary call.
        if ((name == "IIF" || name == "IF") && call->args.size() == 3) {
          AstP a = node(Ak::Iif, pos);
          for (AstP& arg : call->args) a->kids.push_back(arg ? std::move(arg) : constant(Item(), pos));
          return finish(std::move(a));
        }
        return finish(std::move(call));
      }
      // NIL is recognised by its name, not by a token kind, and becomes the empty Item.
      if (name == "NIL") return constant(Item(), pos);
      AstP a = node(Ak::Name, pos);
      a->name = name;
      return a;
    }
    case Tok::Macro: {
      AstP m = node(Ak::Macro, pos);
      m->parts = next().parts;
      if (isOp("->")) return aliased(std::move(m));
      if (isOp("(")) {
        next();
        AstP call = node(Ak::Call, pos);
        // A call through a macro leaves the call's name empty and keeps the macro node as kids[0].
        call->kids.push_back(std::move(m));
        enter();
        callArgs(call->args, ")");
        leave();
        return finish(std::move(call));
      }
      return m;
    }
    // &( ... ) holds a whole expression list, and the MacroExpr wrapper makes it assignable and
    // usable as an alias.
    case Tok::MacroParen: {
      next();
      enter();
      AstP inner = exprList();
      leave();
      expectOp(")");
      AstP m = node(Ak::MacroExpr, pos);
      m->kids.push_back(std::move(inner));
      m = finish(std::move(m));
      if (isOp("->")) return aliased(std::move(m));
      return m;
    }
    case Tok::Op:
      // Parentheses build no node of their own, so the inner tree is returned directly;
      // (expr)->name still takes it as an alias.
      if (t.text == "(") {
        next();
        enter();
        AstP inner = exprList();
        leave();
        expectOp(")");
        if (isOp("->")) return aliased(std::move(inner));
        return inner;
      }
      if (t.text == "{") return braces();
      break;
    // fail never returns, so this case and the two calls below end the parse.
    case Tok::End: fail("expression expected at the end");
    default: break;
  }
  if (t.kind == Tok::Op) fail("unexpected '" + t.text + "'");
  fail("unexpected token");
}

AstP Parser::aliased(AstP alias) {
  size_t pos = peek().pos;
  expectOp("->");
  // FIELD->x and _FIELD->x give a Field with no alias child, M->x and MEMVAR->x give a Memvar, and
  // any other alias gives a Field that keeps the alias as its child.
  bool fieldAlias = alias->kind == Ak::Name && (alias->name == "FIELD" || alias->name == "_FIELD");
  bool memvarAlias = alias->kind == Ak::Name && (alias->name == "M" || alias->name == "MEMVAR");
  if (peek().kind == Tok::Ident) {
    std::string name = next().text;
    if (memvarAlias) {
      AstP a = node(Ak::Memvar, pos);
      a->name = name;
      return a;
    }
    AstP a = node(Ak::Field, pos);
    a->name = name;
    if (!fieldAlias) a->kids.push_back(std::move(alias));
    return finish(std::move(a));
  }
  // After -> a parenthesized list or a macro may stand in place of a name.
  AstP body;
  if (isOp("(")) {
    next();
    enter();
    body = exprList();
    leave();
    expectOp(")");
  } else if (peek().kind == Tok::Macro) {
    body = node(Ak::Macro, peek().pos);
    body->parts = next().parts;
  } else {
    fail("field name or '(' expected after '->'");
  }
  // With FIELD or MEMVAR such a body is returned alone; any other alias wraps it in an AliasExpr
  // with the alias as kids[0].
  if (memvarAlias || fieldAlias) return body;
  AstP a = node(Ak::AliasExpr, pos);
  a->kids.push_back(std::move(alias));
  a->kids.push_back(std::move(body));
  return finish(std::move(a));
}

AstP Parser::braces() {
  const Token& open = next();  // "{"
  size_t pos = open.pos;
  enter();
  // {| opens a code block: its parameter names go to params and its body expressions to args.
  if (isOp("|")) {
    next();
    AstP b = node(Ak::Block, pos);
    if (!isOp("|")) {
      for (;;) {
        std::string p = expectIdent();
        // Parameter names must be distinct, so {|x, x| x} is refused.
        if (std::find(b->params.begin(), b->params.end(), p) != b->params.end()) fail("parameter named twice");
        b->params.push_back(std::move(p));
        if (isOp(",")) {
          next();
          continue;
        }
        break;
      }
    }
    expectOp("|");
    // The body may be empty, so {||} is a block with no expressions.
    if (!isOp("}")) {
      for (;;) {
        b->args.push_back(expr());
        if (isOp(",")) {
          next();
          continue;
        }
        break;
      }
    }
    if (!isOp("}")) fail("'}' expected");
    const Token& close = next();
    // Keeps the block's source from "{" through "}" and relies on "}" being one character: {|x|
    // x+1} at offset 0 with "}" at 8 keeps 9 characters.
    b->text = std::string(text_.substr(pos, close.pos + 1 - pos));
    leave();
    return finish(std::move(b));
  }
  // {=>} is the empty hash; both tokens are checked before either is consumed.
  if (isOp("=>") && isOp("}", 1)) {
    next();
    next();
    leave();
    return node(Ak::Hash, pos);
  }
  AstP arr = node(Ak::Array, pos);
  if (isOp("}")) {
    next();
    leave();
    return arr;
  }
  // A leading comma means an omitted first element, which becomes NIL, as in {,1}.
  AstP first = (isOp(",")) ? constant(Item(), peek().pos) : expr();
  // A first element followed by => turns the literal into a hash whose keys and values alternate
  // in args, so {1=>2, 3=>4} holds 1, 2, 3, 4.
  if (isOp("=>")) {
    AstP h = node(Ak::Hash, pos);
    h->args.push_back(std::move(first));
    for (;;) {
      expectOp("=>");
      h->args.push_back(expr());
      if (!isOp(",")) break;
      next();
      h->args.push_back(expr());
    }
    expectOp("}");
    leave();
    return finish(std::move(h));
  }
  arr->args.push_back(std::move(first));
  while (isOp(",")) {
    next();
    // An element omitted between commas or before the closing brace is NIL: {1,,2} has three
    // elements and {1,} has two.
    arr->args.push_back(isOp(",") || isOp("}") ? constant(Item(), peek().pos) : expr());
  }
  expectOp("}");
  leave();
  return finish(std::move(arr));
}

// Reads a call's arguments up to and including close, and an omitted argument becomes a null
// entry, so f(,b) holds null, b and f() holds none.
void Parser::callArgs(std::vector<AstP>& args, const char* close) {
  if (isOp(close)) {
    next();
    return;
  }
  for (;;) {
    if (isOp(",") || isOp(close)) {
      args.push_back(nullptr);
    } else if (isOp("@")) {
      size_t pos = next().pos;
      // @name() passes a function symbol; all three tokens are checked ahead before any is
      // consumed.
      if (peek().kind == Tok::Ident && isOp("(", 1) && isOp(")", 2)) {
        AstP s = node(Ak::FuncSym, pos);
        s->name = next().text;
        next();
        next();
        args.push_back(std::move(s));
      } else {
        // Any other @ passes a variable by reference, and only a plain name, a memvar or a macro
        // qualifies, so @a[1] is refused.
        AstP target = postfix();
        if (target->kind != Ak::Name && target->kind != Ak::Memvar && target->kind != Ak::Macro)
          throw SyntaxError{"'@' needs a variable", pos};
        AstP r = node(Ak::Ref, pos);
        r->kids.push_back(std::move(target));
        args.push_back(finish(std::move(r)));
      }
    } else {
      args.push_back(expr());
    }
    if (isOp(",")) {
      next();
      // A trailing omitted argument: f(a,)
      if (isOp(close)) {
        args.push_back(nullptr);
        next();
        return;
      }
      continue;
    }
    expectOp(close);
    return;
  }
}

}  // namespace xb::code
