// The compiled statements of module functions: each runs itself in the
// function's frame and tells its enclosing statement how control goes on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/nodes.h"

namespace xb::code {

enum class Flow : uint8_t { Next, Return, Exit, Loop };

class Stmt {
 public:
  explicit Stmt(int line) : line_(line) {}
  virtual ~Stmt() = default;
  // ret receives the value of RETURN.
  virtual Flow exec(Frame& f, Item& ret) const = 0;

 protected:
  // Records the line being run in the current call frame (PROCLINE).
  void mark() const;
  int line_;
};
using StmtP = std::unique_ptr<Stmt>;

StmtP makeExprStmt(int line, NodeP e);
StmtP makeSequenceOf(std::vector<StmtP> body);
// IF / ELSEIF ... / ELSE (elseBody may be null); DO CASE uses it too.
StmtP makeIf(int line, std::vector<std::pair<NodeP, StmtP>> branches, StmtP elseBody);
StmtP makeWhile(int line, NodeP cond, StmtP body);
// FOR var := start TO limit [STEP step]: step may be null (1).
StmtP makeFor(int line, NodeP var, NodeP start, NodeP limit, NodeP step, StmtP body);
// FOR EACH var IN collection (arrays, hashes' values, strings' bytes);
// assigning the variable inside the loop changes the array element.
StmtP makeForEach(int line, NodeP var, NodeP collection, StmtP body);
// BEGIN SEQUENCE ... RECOVER [USING var] ... END. Without RECOVER a BREAK
// just leaves the sequence.
StmtP makeSequence(int line, StmtP body, bool hasRecover, NodeP recoverVar, StmtP recoverBody);
StmtP makeReturn(int line, NodeP value);  // value may be null
StmtP makeExit(int line);
StmtP makeLoop(int line);
// ? and ??
StmtP makePrint(int line, bool newline, std::vector<NodeP> values);
// PRIVATE and PUBLIC: names with optional initial values (null nodes).
StmtP makeDeclareMemvars(int line, bool isPublic, std::vector<std::string> names, std::vector<NodeP> inits);
// PARAMETERS: privates holding the caller's values.
StmtP makeParameters(int line, std::vector<std::string> names);
StmtP makeRelease(int line, std::vector<std::string> names);

// PCOUNT(): how many values the caller passed.
NodeP makePcount();

}  // namespace xb::code
