#include "runtime/core/evalfuncs.h"

#include "runtime/core/callstack.h"
#include "runtime/core/display.h"
#include "runtime/core/error.h"
#include "runtime/core/host.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "runtime/core/sets.h"
#include "runtime/core/stored_evaluation.h"

namespace xb {

namespace {

Item fEval(Args& a) {
  if (!a[0].isBlock()) return errorSubst(EG_NOMETHOD, 1004, "EVAL", a.all());
  return a[0].asBlock()->call(a.all().subspan(1));
}

Item fType(Args& a) {
  if (!a.isString(0)) return errorSubst(EG_ARG, 1121, "TYPE", a.all());
  return Item::string(macro::type(a.strAt(0)));
}

Item fValtype(Args& a) { return Item::string(std::string(1, a[0].typeLetter())); }

bool isEmpty(const Item& v) {
  switch (v.type()) {
    case Type::Nil: return true;
    case Type::Logical: return !v.asLogical();
    case Type::Numeric: return v.asDouble() == 0.0;
    case Type::String:
      return v.asString().find_first_not_of(" \t\r\n") == std::string::npos;
    case Type::Date: return v.asDate() == 0;
    case Type::Array: return v.arrayLen() == 0;
    case Type::Hash: return v.asHash()->size() == 0;
    case Type::Pointer: return v.asPointer()->value.ptr == nullptr;
    default: return false;
  }
}

Item fEmpty(Args& a) { return Item::logical(isEmpty(a[0])); }

// IIF() called as a function (through a macro or with other than three
// arguments); the compilers evaluate IIF(c, a, b) lazily themselves.
Item fIif(Args& a) {
  if (!a[0].isLogical()) return errorSubst(EG_ARG, 1066, "conditional", a.all());
  return a[0].asLogical() ? a[1] : a[2];
}

Item fErrorBlock(Args& a) {
  Item prev = errorBlock();
  // The handler runs as the user's own code: one that a stored expression
  // sets (perhaps a block of the user's, taken from a variable) stays that
  // expression's doing.
  if (a[0].isBlock()) setErrorBlock(Item::block(handedOnFromStored(a[0].asBlock())));
  return prev;
}

Item fBreak(Args& a) { throw Break{a[0]}; }

Item fErrorNew(Args&) { return Item::object(Ref<ObjectObj>(make<ErrorObj>().get())); }

// The names the __MV* functions take: texts, or arrays of texts.
template <class F>
void eachName(Args& a, F f) {
  for (const Item& v : a.all()) {
    if (v.isString()) f(v.str());
    else
      for (const Item& e : v.elements())
        if (e.isString()) f(e.str());
  }
}

Item fMvPublic(Args& a) {
  eachName(a, [](std::string_view n) { memvar::declarePublic(n); });
  return Item();
}

Item fMvPrivate(Args& a) {
  eachName(a, [](std::string_view n) { memvar::declarePrivate(n); });
  return Item();
}

Item fMvExist(Args& a) { return Item::logical(a.isString(0) && memvar::exists(a.strAt(0))); }

Item fMvGet(Args& a) {
  if (!a.isString(0)) return errorSubst(EG_ARG, 3009, "__MVGET", a.all());
  return memvar::get(a.strAt(0));
}

Item fMvPut(Args& a) {
  if (!a.isString(0)) return errorSubst(EG_ARG, 3010, "__MVPUT", a.all());
  memvar::put(a.strAt(0), a[1]);
  return a[1];
}

Item fMvRelease(Args& a) {
  eachName(a, [](std::string_view n) { memvar::release(n); });
  return Item();
}

// The frame n levels above the caller of PROCNAME/PROCLINE (whose own
// frame is the innermost one).
const CallFrame* callerFrame(Args& a) {
  int64_t n = a.intAt(0, 0);
  if (n < 0) return nullptr;
  return callStack().at(static_cast<size_t>(n) + 1);
}

Item fProcName(Args& a) {
  const CallFrame* f = callerFrame(a);
  return Item::string(f ? f->name() : std::string());
}

Item fProcLine(Args& a) {
  const CallFrame* f = callerFrame(a);
  return Item::integer(f ? f->line : 0);
}

Item fSet(Args& a) {
  if (!a.isNumeric(0)) return Item();
  int id = static_cast<int>(a.intAt(0));
  if (a.size() >= 2 && !a.isNil(1)) return setPut(id, a[1]);
  return setGet(id);
}

// ? and ?? : the values separated by one blank.
std::string joined(Args& a) {
  std::string out;
  for (size_t i = 0; i < a.size(); ++i) {
    if (i) out += ' ';
    out += display(a[i]);
  }
  return out;
}

Item fQout(Args& a) {
  host().consoleWrite("\n" + joined(a));
  return Item();
}

Item fQqout(Args& a) {
  host().consoleWrite(joined(a));
  return Item();
}

const FuncDef kFunctions[] = {
    {"EVAL", fEval},
    {"TYPE", fType},
    {"VALTYPE", fValtype},
    {"EMPTY", fEmpty},
    {"IIF", fIif},
    {"IF", fIif},
    {"ERRORBLOCK", fErrorBlock},
    {"BREAK", fBreak},
    // An error object is no value TYPE() tells: it counts as a side effect.
    {"ERRORNEW", fErrorNew, kSideEffect},
    {"__MVPUBLIC", fMvPublic, kSideEffect},
    {"__MVPRIVATE", fMvPrivate, kSideEffect},
    {"__MVEXIST", fMvExist},
    {"__MVGET", fMvGet},
    {"__MVPUT", fMvPut, kSideEffect},
    {"__MVRELEASE", fMvRelease, kSideEffect},
    {"PROCNAME", fProcName},
    {"PROCLINE", fProcLine},
    {"SET", fSet, kSideEffect},
    {"QOUT", fQout, kSideEffect},
    {"QQOUT", fQqout, kSideEffect},
};

}  // namespace

void registerEvalFunctions() { Registry::global().add(kFunctions); }

}  // namespace xb
