/*
 * Turns run-time failures into ERROR objects and hands each one to the single process-wide error
 * block. It then maps the block's answer onto a retry, a default, a substitute value, or a thrown
 * ErrorThrow. kErrorClass exposes every field through a getter and a "_"-prefixed setter generated
 * by macros. makeError and makeDetailedError build the objects, and errorSubst, errorRT and
 * errorRTDetailed set which answer is allowed before calling launchError. sendMessage dispatches a
 * message to an object's class methods and raises EG_NOMETHOD or EG_NOVARMETHOD when nothing
 * matches.
 */
#include "runtime/core/error.h"

#include "runtime/core/classdef.h"
#include "runtime/core/registry.h"
#include "runtime/core/stored_evaluation.h"

namespace xb {

// Codes outside the switch (9, 10, 19 and so on) yield an empty view, so makeError then leaves the
// description empty.
std::string_view genCodeDescription(int genCode) {
  switch (genCode) {
    case EG_ARG: return "Argument error";
    case EG_BOUND: return "Bound error";
    case EG_STROVERFLOW: return "String overflow";
    case EG_NUMOVERFLOW: return "Numeric overflow";
    case EG_ZERODIV: return "Zero divisor";
    case EG_NUMERR: return "Numeric error";
    case EG_SYNTAX: return "Syntax error";
    case EG_COMPLEXITY: return "Operation too complex";
    case EG_MEM: return "Memory low";
    case EG_NOFUNC: return "Undefined function";
    case EG_NOMETHOD: return "No exported method";
    case EG_NOVAR: return "Variable does not exist";
    case EG_NOALIAS: return "Alias does not exist";
    case EG_NOVARMETHOD: return "No exported variable";
    case EG_BADALIAS: return "Illegal characters in alias";
    case EG_DUPALIAS: return "Alias already in use";
    case EG_CREATE: return "Create error";
    case EG_OPEN: return "Open error";
    case EG_CLOSE: return "Close error";
    case EG_READ: return "Read error";
    case EG_WRITE: return "Write error";
    case EG_PRINT: return "Print error";
    case EG_UNSUPPORTED: return "Operation not supported";
    case EG_LIMIT: return "Limit exceeded";
    case EG_CORRUPTION: return "Corruption detected";
    case EG_DATATYPE: return "Data type error";
    case EG_DATAWIDTH: return "Data width error";
    case EG_NOTABLE: return "Workarea not in use";
    case EG_NOORDER: return "Workarea not indexed";
    case EG_SHARED: return "Exclusive required";
    case EG_UNLOCKED: return "Lock required";
    case EG_READONLY: return "Write not allowed";
    case EG_APPENDLOCK: return "Append lock failed";
    case EG_LOCK: return "Lock Failure";
    default: return {};
  }
}

// ---- the ERROR class: each field has a getter NAME and a setter _NAME ----

namespace {

// The static_cast is unchecked; it holds because these lambdas are registered only in kErrorClass,
// which ErrorObj's constructor passes to ObjectObj.
ErrorObj& self(ObjectObj& o) { return static_cast<ErrorObj&>(o); }

// A setter ignores an argument of the wrong type but still returns it, so assigning "x" to GENCODE
// leaves genCode unchanged yet the assignment evaluates to "x"; numbers are narrowed to int.
#define XB_ERR_INT(FIELD, NAME)                                                                      \
  {NAME, [](ObjectObj& o, Args&) { return Item::integer(self(o).FIELD); }},                          \
  {"_" NAME, [](ObjectObj& o, Args& a) {                                                             \
     if (a[0].isNumeric()) self(o).FIELD = static_cast<int>(a[0].asInt());                          \
     return a[0];                                                                                    \
   }}
// The same pattern as XB_ERR_INT, accepting only strings.
#define XB_ERR_STR(FIELD, NAME)                                                                      \
  {NAME, [](ObjectObj& o, Args&) { return Item::string(self(o).FIELD); }},                           \
  {"_" NAME, [](ObjectObj& o, Args& a) {                                                             \
     if (a[0].isString()) self(o).FIELD = a[0].asString();                                           \
     return a[0];                                                                                    \
   }}
// The same pattern again, accepting only logicals.
#define XB_ERR_BOOL(FIELD, NAME)                                                                     \
  {NAME, [](ObjectObj& o, Args&) { return Item::logical(self(o).FIELD); }},                          \
  {"_" NAME, [](ObjectObj& o, Args& a) {                                                             \
     if (a[0].isLogical()) self(o).FIELD = a[0].asLogical();                                         \
     return a[0];                                                                                    \
   }}

// ARGS and CARGO have no type check: their setters store any value.
const ClassDef kErrorClass{
    "ERROR",
    {
        XB_ERR_INT(genCode, "GENCODE"),
        XB_ERR_INT(subCode, "SUBCODE"),
        XB_ERR_STR(subSystem, "SUBSYSTEM"),
        XB_ERR_STR(description, "DESCRIPTION"),
        XB_ERR_STR(operation, "OPERATION"),
        XB_ERR_STR(filename, "FILENAME"),
        XB_ERR_INT(osCode, "OSCODE"),
        XB_ERR_INT(severity, "SEVERITY"),
        XB_ERR_BOOL(canRetry, "CANRETRY"),
        XB_ERR_BOOL(canDefault, "CANDEFAULT"),
        XB_ERR_BOOL(canSubstitute, "CANSUBSTITUTE"),
        XB_ERR_INT(tries, "TRIES"),
        {"ARGS", [](ObjectObj& o, Args&) { return self(o).args; }},
        {"_ARGS", [](ObjectObj& o, Args& a) { self(o).args = a[0]; return a[0]; }},
        {"CARGO", [](ObjectObj& o, Args&) { return self(o).cargo; }},
        {"_CARGO", [](ObjectObj& o, Args& a) { self(o).cargo = a[0]; return a[0]; }},
    }};

#undef XB_ERR_INT
#undef XB_ERR_STR
#undef XB_ERR_BOOL

// A function-local static; until setErrorBlock stores something it holds a default Item, which is
// not a block, so launchError throws at once.
Item& errorBlockSlot() {
  static Item block;
  return block;
}

}  // namespace

ErrorObj::ErrorObj() : ObjectObj(&kErrorClass) {}
const ClassDef* ErrorObj::errorClass() { return &kErrorClass; }

ErrorThrow::ErrorThrow(Ref<ErrorObj> e) : err_(std::move(e)) {
  if (err_) {
    what_ = err_->description;
    if (!err_->operation.empty()) what_ += ": " + err_->operation;
    if (!err_->detail.empty()) what_ += " (" + err_->detail + ")";
  }
}

Item errorBlock() { return errorBlockSlot(); }

// Returning the previous block lets ErrorBlockScope and ERRORBLOCK() restore it later.
Item setErrorBlock(Item block) {
  Item prev = errorBlockSlot();
  errorBlockSlot() = std::move(block);
  return prev;
}

ErrorAnswer launchError(const Ref<ErrorObj>& e, Item* substitute) {
  // A handler that fails itself again and again must not recurse forever.
  static int nesting = 0;
  constexpr int kMaxNesting = 16;
  Item block = errorBlockSlot();
  // Beyond 16 nested handler calls the error is thrown without calling the block again; tries is
  // left unchanged in that case.
  if (!block.isBlock() || nesting >= kMaxNesting) throw ErrorThrow(e);
  ++e->tries;
  // The handler receives this same object, so changes it makes to fields such as canDefault are
  // what the checks below read.
  Item errItem = Item::object(Ref<ObjectObj>(e.get()));
  // RAII keeps nesting balanced even when the handler leaves through Break or ErrorThrow.
  struct Nest {
    Nest() { ++nesting; }
    ~Nest() { --nesting; }
  };
  Item answer;
  {
    Nest n;
    // The handler is the user's own code, even when a stored expression
    // failed; a handler a stored expression set is restricted by itself.
    StoredEvaluation::Suspend usersOwn;
    answer = block.asBlock()->call(std::span<const Item>(&errItem, 1));
  }
  // .T. retries only if canRetry is set, and .F. defaults only if canDefault is set; otherwise a
  // logical falls through as a possible substitute.
  if (answer.isLogical()) {
    if (answer.asLogical() && e->canRetry) return ErrorAnswer::Retry;
    if (!answer.asLogical() && e->canDefault) return ErrorAnswer::Default;
  }
  // Any other answer (a logical too, when it is neither an allowed retry
  // nor an allowed default) is the operation's result.
  if (e->canSubstitute) {
    // With a null substitute the answer is dropped, but Substitute is still reported.
    if (substitute) *substitute = std::move(answer);
    return ErrorAnswer::Substitute;
  }
  // The handler's answer is not one this error allows: the operation cannot
  // go on.
  throw ErrorThrow(e);
}

// The arguments are copied into a new array; an empty span leaves args as a default Item.
Ref<ErrorObj> makeError(int genCode, int subCode, std::string_view operation, std::span<const Item> args,
                        std::string_view description) {
  Ref<ErrorObj> e = make<ErrorObj>();
  e->genCode = genCode;
  e->subCode = subCode;
  e->subSystem = "BASE";
  e->severity = ES_ERROR;
  e->operation = std::string(operation);
  e->description = description.empty() ? std::string(genCodeDescription(genCode)) : std::string(description);
  if (!args.empty()) e->args = Item::array(std::vector<Item>(args.begin(), args.end()));
  return e;
}

// makeError is called without a description, so the code's generic text is used.
Ref<ErrorObj> makeDetailedError(int genCode, int subCode, std::string_view operation, std::span<const Item> args,
                                std::string detail) {
  Ref<ErrorObj> e = makeError(genCode, subCode, operation, args);
  e->detail = std::move(detail);
  return e;
}

// With only canSubstitute set, a logical answer is itself the result (.F. yields .F.); result
// stays default-constructed only if the handler enables canRetry or canDefault on the object and
// answers to match.
Item errorSubst(int genCode, int subCode, std::string_view operation, std::span<const Item> args) {
  Ref<ErrorObj> e = makeError(genCode, subCode, operation, args);
  e->canSubstitute = true;
  Item result;
  launchError(e, &result);
  return result;
}

// Only canDefault is set, so .F. returns normally and every other answer throws ErrorThrow.
void errorRT(int genCode, int subCode, std::string_view operation, std::span<const Item> args,
             std::string_view description) {
  Ref<ErrorObj> e = makeError(genCode, subCode, operation, args, description);
  e->canDefault = true;
  launchError(e);
}

void errorRTDetailed(int genCode, int subCode, std::string_view operation, std::span<const Item> args,
                     std::string detail) {
  Ref<ErrorObj> e = makeDetailedError(genCode, subCode, operation, args, std::move(detail));
  e->canDefault = true;
  launchError(e);
}

// The message is upper-cased, so lookup ignores case; CLASSNAME is answered before the method
// table and cannot be replaced by a class method.
Item sendMessage(const Item& object, std::string_view message, std::span<const Item> args) {
  std::string up = upperAscii(message);
  ObjectObj* o = object.asObject();
  if (o && o->classDef()) {
    if (up == "CLASSNAME") return Item::string(o->classDef()->name);
    if (const MethodFn* m = o->classDef()->find(up)) {
      Args a(nullptr, args);
      return (*m)(*o, a);
    }
  }
  // Used for non-objects and objects without a ClassDef; names is indexed by the integer value of
  // the item's Type.
  if (up == "CLASSNAME") {
    static const char* names[] = {"NIL", "LOGICAL", "NUMERIC", "CHARACTER", "DATE", "ARRAY",
                                  "HASH", "BLOCK", "POINTER", "SYMBOL", "OBJECT"};
    return Item::string(names[static_cast<int>(object.type())]);
  }
  // A leading underscore marks an assignment: "_FOO" raises EG_NOVARMETHOD with subcode 1005 and
  // operation "FOO", while "FOO" raises EG_NOMETHOD with subcode 1004; the substituted value
  // becomes the message's result.
  bool setter = !up.empty() && up[0] == '_';
  return errorSubst(setter ? EG_NOVARMETHOD : EG_NOMETHOD, setter ? 1005 : 1004, setter ? up.substr(1) : up, args);
}

}  // namespace xb
