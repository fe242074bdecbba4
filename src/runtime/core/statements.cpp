/*
 * Implements the statement nodes a module's parsed code runs, each built by a make* factory that
 * returns an owning StmtP. Every exec takes the current Frame and a slot for the return value, and
 * answers a Flow. Next means go on, Exit and Loop come from the jump statements, and Return means
 * ret has been filled. Most statements first call mark() so the innermost call frame carries the
 * line being run. Loops turn Exit into Next and pass Return up, and a sequence stops at the first
 * flow that is not Next.
 */
#include "runtime/core/statements.h"

#include "runtime/core/callstack.h"
#include "runtime/core/display.h"
#include "runtime/core/error.h"
#include "runtime/core/host.h"
#include "runtime/core/memvar.h"
#include "runtime/core/operator_paths.h"

namespace xb::code {

void Stmt::mark() const {
  // Does nothing when the call stack has no frame.
  if (CallFrame* t = callStack().top()) t->line = line_;
}

namespace {

bool condition(const Item& v) {
  if (v.isLogical()) return v.asLogical();
  // A condition that is not logical raises an argument error through errorSubst, and the
  // substituted answer is read with asLogical.
  Item s = errorSubst(EG_ARG, 1066, "conditional", std::span<const Item>(&v, 1));
  return s.asLogical();
}

class ExprStmt final : public Stmt {
 public:
  ExprStmt(int line, NodeP e) : Stmt(line), e_(std::move(e)) {}
  Flow exec(Frame& f, Item&) const override {
    mark();
    e_->eval(f);
    return Flow::Next;
  }

 private:
  NodeP e_;
};

class SeqStmt final : public Stmt {
 public:
  explicit SeqStmt(std::vector<StmtP> body) : Stmt(0), body_(std::move(body)) {}
  Flow exec(Frame& f, Item& ret) const override {
    for (const StmtP& s : body_) {
      Flow fl = s->exec(f, ret);
      if (fl != Flow::Next) return fl;
    }
    return Flow::Next;
  }

 private:
  std::vector<StmtP> body_;
};

class IfStmt final : public Stmt {
 public:
  IfStmt(int line, std::vector<std::pair<NodeP, StmtP>> branches, StmtP elseBody)
      : Stmt(line), branches_(std::move(branches)), else_(std::move(elseBody)) {}
  Flow exec(Frame& f, Item& ret) const override {
    mark();
    for (const auto& [cond, body] : branches_) {
      // Branches are tried in order and only the first true one runs; its flow is passed back
      // unchanged.
      if (condition(cond->eval(f))) return body->exec(f, ret);
    }
    return else_ ? else_->exec(f, ret) : Flow::Next;
  }

 private:
  std::vector<std::pair<NodeP, StmtP>> branches_;
  StmtP else_;
};

class WhileStmt final : public Stmt {
 public:
  WhileStmt(int line, NodeP cond, StmtP body) : Stmt(line), cond_(std::move(cond)), body_(std::move(body)) {}
  Flow exec(Frame& f, Item& ret) const override {
    for (;;) {
      mark();
      if (!condition(cond_->eval(f))) return Flow::Next;
      Flow fl = body_->exec(f, ret);
      // EXIT ends only this loop. LOOP, like Next, falls through to another round, where the
      // condition is tested again.
      if (fl == Flow::Exit) return Flow::Next;
      if (fl == Flow::Return) return fl;
    }
  }

 private:
  NodeP cond_;
  StmtP body_;
};

class ForStmt final : public Stmt {
 public:
  ForStmt(int line, NodeP var, NodeP start, NodeP limit, NodeP step, StmtP body)
      : Stmt(line), var_(std::move(var)), start_(std::move(start)), limit_(std::move(limit)),
        step_(std::move(step)), body_(std::move(body)) {}
  Flow exec(Frame& f, Item& ret) const override {
    mark();
    static const Item one = Item::integer(1);
    // The start value is assigned once. The variable is read back on each round, so a body that
    // assigns it changes how many rounds run.
    var_->update(f, Upd::Assign, start_->eval(f));
    for (;;) {
      // The limit and the step are evaluated on every round, as the
      // dialect does.
      Item limit = limit_->eval(f);
      Item step = step_ ? step_->eval(f) : one;
      Item v = var_->eval(f);
      // A step that is not numeric counts as going up. With FOR i := 10 TO 1 STEP -3 the test is i
      // >= 1, and the body runs for 10, 7, 4 and 1.
      bool down = step.isNumeric() && step.asDouble() < 0;
      Item go = down ? GeF::apply(v, limit) : LeF::apply(v, limit);
      if (!go.asLogical()) return Flow::Next;
      Flow fl = body_->exec(f, ret);
      if (fl == Flow::Exit) return Flow::Next;
      if (fl == Flow::Return) return fl;
      // Marks again so that an error in the increment is reported at the FOR line rather than at
      // the body's last line.
      mark();
      var_->update(f, Upd::Add, step);
    }
  }

 private:
  NodeP var_, start_, limit_, step_;
  StmtP body_;
};

// Whether b is still the very value a was (so the loop variable was not
// assigned).
bool sameItem(const Item& a, const Item& b) {
  // Numbers must agree in integer-ness, value, width and decimals. Types beyond Nil, Logical and
  // Date compare by object identity.
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Type::Nil: return true;
    case Type::Logical: return a.asLogical() == b.asLogical();
    case Type::Numeric:
      return a.isInteger() == b.isInteger() && a.asDouble() == b.asDouble() && a.width() == b.width() &&
             a.decimals() == b.decimals();
    case Type::Date: return a.asDate() == b.asDate();
    default: return a.sameObject(b);
  }
}

class ForEachStmt final : public Stmt {
 public:
  ForEachStmt(int line, NodeP var, NodeP coll, StmtP body)
      : Stmt(line), var_(std::move(var)), coll_(std::move(coll)), body_(std::move(body)) {}
  Flow exec(Frame& f, Item& ret) const override {
    mark();
    Item coll = coll_->eval(f);
    if (ArrayObj* a = coll.asArray()) {
      // The size is read again on each round, so elements the body appends are visited too.
      for (size_t i = 0; i < a->items.size(); ++i) {
        Item v = a->items[i];
        Flow fl = round(f, ret, v);
        Item after = var_->eval(f);
        // If the body assigned the variable, the new value goes back into the array. The index is
        // checked again because the body may have shrunk the array.
        if (!sameItem(v, after) && i < a->items.size()) a->items[i] = after;
        if (fl == Flow::Exit) break;
        if (fl == Flow::Return) return fl;
      }
    } else if (HashObj* h = coll.asHash()) {
      for (size_t i = 0; i < h->size(); ++i) {
        Item key = h->keyAt(i);
        Item v = h->valueAt(i);
        Flow fl = round(f, ret, v);
        Item after = var_->eval(f);
        // For a hash the new value is written by key, and only when that key is still present.
        if (!sameItem(v, after))
          if (Item* slot = h->find(key)) *slot = after;
        if (fl == Flow::Exit) break;
        if (fl == Flow::Return) return fl;
      }
    } else if (coll.isString()) {
      std::string s = coll.asString();
      for (char c : s) {
        // A string is walked as one-character strings, and nothing is written back to it.
        Flow fl = round(f, ret, Item::string(std::string(1, c)));
        if (fl == Flow::Exit) break;
        if (fl == Flow::Return) return fl;
      }
    } else {
      // Any other collection raises an argument error.
      errorRT(EG_ARG, 1068, "FOR EACH", std::span<const Item>(&coll, 1));
    }
    return Flow::Next;
  }

 private:
  Flow round(Frame& f, Item& ret, const Item& v) const {
    var_->update(f, Upd::Assign, v);
    return body_->exec(f, ret);
  }

  NodeP var_, coll_;
  StmtP body_;
};

class SequenceStmt final : public Stmt {
 public:
  SequenceStmt(int line, StmtP body, bool hasRecover, NodeP var, StmtP recover)
      : Stmt(line), body_(std::move(body)), hasRecover_(hasRecover), var_(std::move(var)),
        recover_(std::move(recover)) {}
  Flow exec(Frame& f, Item& ret) const override {
    mark();
    try {
      return body_->exec(f, ret);
    } catch (Break& b) {
      if (!hasRecover_) return Flow::Next;
      if (var_) var_->update(f, Upd::Assign, b.value);
      return recover_ ? recover_->exec(f, ret) : Flow::Next;
    }
  }

 private:
  StmtP body_;
  bool hasRecover_;
  NodeP var_;
  StmtP recover_;
};

class ReturnStmt final : public Stmt {
 public:
  ReturnStmt(int line, NodeP v) : Stmt(line), v_(std::move(v)) {}
  Flow exec(Frame& f, Item& ret) const override {
    mark();
    // A RETURN without a value leaves NIL in ret.
    ret = v_ ? v_->eval(f) : Item();
    return Flow::Return;
  }

 private:
  NodeP v_;
};

class JumpStmt final : public Stmt {
 public:
  JumpStmt(int line, Flow fl) : Stmt(line), fl_(fl) {}
  // No mark(): the jump only hands its flow to the enclosing loop, which acts on it.
  Flow exec(Frame&, Item&) const override { return fl_; }

 private:
  Flow fl_;
};

class PrintStmt final : public Stmt {
 public:
  PrintStmt(int line, bool nl, std::vector<NodeP> v) : Stmt(line), nl_(nl), v_(std::move(v)) {}
  Flow exec(Frame& f, Item&) const override {
    mark();
    // The newline, when asked for, goes before the values, not after them, and the values are
    // separated by single spaces.
    std::string out = nl_ ? "\n" : "";
    for (size_t i = 0; i < v_.size(); ++i) {
      if (i) out += ' ';
      out += display(v_[i]->eval(f));
    }
    host().consoleWrite(out);
    return Flow::Next;
  }

 private:
  bool nl_;
  std::vector<NodeP> v_;
};

class DeclareStmt final : public Stmt {
 public:
  DeclareStmt(int line, bool pub, std::vector<std::string> names, std::vector<NodeP> inits)
      : Stmt(line), pub_(pub), names_(std::move(names)), inits_(std::move(inits)) {}
  Flow exec(Frame& f, Item&) const override {
    mark();
    for (size_t i = 0; i < names_.size(); ++i) {
      // The initial value is computed before the new variable hides an
      // outer one of that name.
      Item init;
      // inits may be shorter than names or hold null entries; such variables keep whatever value
      // declaring gives them.
      bool hasInit = i < inits_.size() && inits_[i];
      if (hasInit) init = inits_[i]->eval(f);
      MemvarObj* v = pub_ ? memvar::declarePublic(names_[i]) : memvar::declarePrivate(names_[i]);
      if (hasInit) v->value = init;
    }
    return Flow::Next;
  }

 private:
  bool pub_;
  std::vector<std::string> names_;
  std::vector<NodeP> inits_;
};

class ParametersStmt final : public Stmt {
 public:
  ParametersStmt(int line, std::vector<std::string> names) : Stmt(line), names_(std::move(names)) {}
  Flow exec(Frame& f, Item&) const override {
    mark();
    for (size_t i = 0; i < names_.size(); ++i)
      memvar::declarePrivate(names_[i])->value = i < f.args.size() ? f.args[i] : Item();
    return Flow::Next;
  }

 private:
  std::vector<std::string> names_;
};

class ReleaseStmt final : public Stmt {
 public:
  ReleaseStmt(int line, std::vector<std::string> names) : Stmt(line), names_(std::move(names)) {}
  Flow exec(Frame&, Item&) const override {
    mark();
    for (const std::string& n : names_) memvar::release(n);
    return Flow::Next;
  }

 private:
  std::vector<std::string> names_;
};

class PcountNode final : public Node {
 public:
  // Answers the number of arguments held in the current frame.
  Item eval(Frame& f) const override { return Item::integer(static_cast<int64_t>(f.args.size())); }
};

}  // namespace

StmtP makeExprStmt(int line, NodeP e) { return std::make_unique<ExprStmt>(line, std::move(e)); }
StmtP makeSequenceOf(std::vector<StmtP> body) { return std::make_unique<SeqStmt>(std::move(body)); }
StmtP makeIf(int line, std::vector<std::pair<NodeP, StmtP>> branches, StmtP elseBody) {
  return std::make_unique<IfStmt>(line, std::move(branches), std::move(elseBody));
}
StmtP makeWhile(int line, NodeP cond, StmtP body) {
  return std::make_unique<WhileStmt>(line, std::move(cond), std::move(body));
}
StmtP makeFor(int line, NodeP var, NodeP start, NodeP limit, NodeP step, StmtP body) {
  return std::make_unique<ForStmt>(line, std::move(var), std::move(start), std::move(limit), std::move(step),
                                   std::move(body));
}
StmtP makeForEach(int line, NodeP var, NodeP collection, StmtP body) {
  return std::make_unique<ForEachStmt>(line, std::move(var), std::move(collection), std::move(body));
}
StmtP makeSequence(int line, StmtP body, bool hasRecover, NodeP recoverVar, StmtP recoverBody) {
  return std::make_unique<SequenceStmt>(line, std::move(body), hasRecover, std::move(recoverVar),
                                        std::move(recoverBody));
}
StmtP makeReturn(int line, NodeP value) { return std::make_unique<ReturnStmt>(line, std::move(value)); }
StmtP makeExit(int line) { return std::make_unique<JumpStmt>(line, Flow::Exit); }
StmtP makeLoop(int line) { return std::make_unique<JumpStmt>(line, Flow::Loop); }
StmtP makePrint(int line, bool newline, std::vector<NodeP> values) {
  return std::make_unique<PrintStmt>(line, newline, std::move(values));
}
StmtP makeDeclareMemvars(int line, bool isPublic, std::vector<std::string> names, std::vector<NodeP> inits) {
  return std::make_unique<DeclareStmt>(line, isPublic, std::move(names), std::move(inits));
}
StmtP makeParameters(int line, std::vector<std::string> names) {
  return std::make_unique<ParametersStmt>(line, std::move(names));
}
StmtP makeRelease(int line, std::vector<std::string> names) {
  return std::make_unique<ReleaseStmt>(line, std::move(names));
}
NodeP makePcount() { return std::make_unique<PcountNode>(); }

}  // namespace xb::code
