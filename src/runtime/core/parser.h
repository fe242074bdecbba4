// The expression parser of the dialect. The macro compiler parses whole
// texts with it; the module compiler parses the expressions inside its
// statements and reads the statement keywords around them itself.
//
// Precedence, loosest first: := and the compound assignments (right to
// left); .OR.; .AND.; .NOT. / !; the comparisons = == != <> # < <= > >= $;
// + -; * / %; ** ^; unary - +; prefix ++ --; then postfix ++ --, [ ], :,
// ( ) and -> .
#pragma once

#include <string_view>
#include <vector>

#include "runtime/core/ast.h"
#include "runtime/core/lexer.h"

namespace xb::code {

class Parser {
 public:
  // Nesting deeper than this (brackets, nested calls, unary chains) is
  // refused as a syntax error instead of exhausting the stack ...
  static constexpr int kMaxDepth = 512;
  // ... and so is a tree taller than this (a long chain of one operator
  // builds a tall tree without any nesting in the text).
  static constexpr int kMaxHeight = 2000;

  Parser(std::vector<Token> tokens, std::string_view text) : toks_(std::move(tokens)), text_(text) {}

  // One expression (an inline assignment included).
  AstP expr();
  // expr { "," expr }: a List when there is more than one.
  AstP exprList();

  const Token& peek(size_t ahead = 0) const {
    size_t k = i_ + ahead;
    return k < toks_.size() ? toks_[k] : toks_.back();
  }
  bool atEnd() const { return peek().kind == Tok::End; }
  bool isOp(const char* op, size_t ahead = 0) const {
    const Token& t = peek(ahead);
    return t.kind == Tok::Op && t.text == op;
  }
  bool isIdent(const char* upperWord, size_t ahead = 0) const {
    const Token& t = peek(ahead);
    return t.kind == Tok::Ident && t.text == upperWord;
  }
  const Token& next() { return toks_[i_ < toks_.size() - 1 ? i_++ : i_]; }
  void expectOp(const char* op);
  std::string expectIdent();
  [[noreturn]] void fail(const std::string& msg) const;

 private:
  AstP assignment();
  AstP orExpr();
  AstP andExpr();
  AstP notExpr();
  AstP relExpr();
  AstP addExpr();
  AstP mulExpr();
  AstP powExpr();
  AstP unary();
  AstP postfix();
  AstP primary();
  AstP aliased(AstP alias);
  AstP braces();
  void callArgs(std::vector<AstP>& args, const char* close);
  AstP binary(Ak kind, const std::string& op, AstP l, AstP r, size_t pos);
  // Sets the node's height from its children; refuses one too tall.
  AstP finish(AstP a);
  void enter();
  void leave() { --depth_; }

  std::vector<Token> toks_;
  std::string_view text_;
  size_t i_ = 0;
  int depth_ = 0;
};

bool isLValue(const Ast& a);

}  // namespace xb::code
