/*
 * Implements the dialect's operators on Items: arithmetic, concatenation, the blank-moving string
 * subtraction, date arithmetic, equality, ordering and the "$" containment test. Each operator
 * checks its operand types itself. It refuses a combination by answering with errorSubst's result,
 * passing an argument or zero-divide code, a subcode, the operator symbol and the operands.
 * Equality and ordering read the exact rule from sets(), and division, modulus and power read its
 * decimals. Integer results stay integers only while they fit in int64; otherwise they become
 * numbers with decimals.
 */
#include "runtime/core/operators.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/core/error.h"
#include "runtime/core/sets.h"

namespace xb {

namespace {

// The operands are copied into a local array so errorSubst gets them as a two-item span that lasts
// until it returns.
Item opError(int code, int sub, const char* op, const Item& a, const Item& b) {
  Item args[2] = {a, b};
  return errorSubst(code, sub, op, std::span<const Item>(args, 2));
}

Item opError1(int code, int sub, const char* op, const Item& a) {
  return errorSubst(code, sub, op, std::span<const Item>(&a, 1));
}

int setDecimals() { return sets().decimals; }

// Byte-wise string comparison with the dialect's two length rules.
int strCompare(std::string_view a, std::string_view b, bool exact) {
  // The common prefix decides first: "abc" against "abd" gives -1 before any length rule applies.
  size_t n = std::min(a.size(), b.size());
  if (n) {
    int c = std::memcmp(a.data(), b.data(), n);
    if (c) return c < 0 ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // Exact rule: the longer string's extra bytes must all be blanks, so "ab  " equals "ab" and "ab"
  // is below "abc". Non-exact rule: "abc" equals "ab", but "ab" is below "abc".
  if (exact) {
    // Trailing blanks do not count.
    if (a.size() > b.size()) return a.find_first_not_of(' ', n) == std::string_view::npos ? 0 : 1;
    return b.find_first_not_of(' ', n) == std::string_view::npos ? 0 : -1;
  }
  // The left string only needs to be as long as the right one.
  return a.size() < b.size() ? -1 : 0;
}

int numCompare(const Item& a, const Item& b) {
  if (a.isInteger() && b.isInteger()) {
    int64_t x = a.asInt(), y = b.asInt();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  double x = a.asDouble(), y = b.asDouble();
  return x < y ? -1 : (x > y ? 1 : 0);
}

bool sameKind(const Item& a, const Item& b) { return a.type() == b.type(); }

// Equality of items of one kind other than strings (strings are handled by
// the callers, which know their rule).
bool sameValue(const Item& a, const Item& b) {
  // Pointers compare by the address they hold and symbols by name. Arrays, hashes, blocks and
  // objects compare by identity through sameObject.
  switch (a.type()) {
    case Type::Nil: return true;
    case Type::Logical: return a.asLogical() == b.asLogical();
    case Type::Numeric: return numCompare(a, b) == 0;
    case Type::Date: return a.asDate() == b.asDate();
    case Type::Pointer: return a.asPointer()->value.ptr.get() == b.asPointer()->value.ptr.get();
    case Type::Symbol: return a.asSymbol()->name == b.asSymbol()->name;
    default: return a.sameObject(b);
  }
}

enum class Rel { Lt, Le, Gt, Ge };

// Kinds that are not comparable, including NIL and different types, raise the relation's own
// subcode. Strings follow the exact rule. Under the non-exact rule "abc" < "ab" is false and "abc"
// >= "ab" is true.
Item relation(const Item& a, const Item& b, Rel r, int sub, const char* op) {
  if (!comparable(a, b)) return opError(EG_ARG, sub, op, a, b);
  int c = compare(a, b, sets().exact);
  switch (r) {
    case Rel::Lt: return Item::logical(c < 0);
    case Rel::Le: return Item::logical(c <= 0);
    case Rel::Gt: return Item::logical(c > 0);
    case Rel::Ge: return Item::logical(c >= 0);
  }
  return Item();
}

// The trailing blanks of a move after b: "ab  " - "cd" gives "abcd  ". An all-blank a keeps
// nothing, so "  " - "x" gives "x  ". The length is always the sum of both lengths.
std::string trailingBlanksToEnd(const std::string& a, const std::string& b) {
  size_t keep = a.find_last_not_of(' ');
  keep = keep == std::string::npos ? 0 : keep + 1;
  std::string r;
  r.reserve(a.size() + b.size());
  r.append(a, 0, keep);
  r.append(b);
  r.append(a.size() - keep, ' ');
  return r;
}

// Arrays, hashes, blocks and objects: "==" compares them by identity, "="
// and "!=" refuse them.
bool isContainer(const Item& v) {
  switch (v.type()) {
    case Type::Array:
    case Type::Hash:
    case Type::Block:
    case Type::Object: return true;
    default: return false;
  }
}

}  // namespace

// Only two items of one type among numeric, string, date and logical are comparable, so callers
// reject everything else before calling compare.
bool comparable(const Item& a, const Item& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Type::Numeric:
    case Type::String:
    case Type::Date:
    case Type::Logical: return true;
    default: return false;
  }
}

// Mismatched or uncomparable kinds answer 0, which looks like equality. For logicals false is
// below true.
int compare(const Item& a, const Item& b, bool exact) {
  if (a.type() != b.type()) return 0;
  switch (a.type()) {
    case Type::Numeric: return numCompare(a, b);
    case Type::String: return strCompare(a.str(), b.str(), exact);
    case Type::Date: return a.asDate() < b.asDate() ? -1 : (a.asDate() > b.asDate() ? 1 : 0);
    case Type::Logical: return static_cast<int>(a.asLogical()) - static_cast<int>(b.asLogical());
    default: return 0;
  }
}

Item equalOp(const Item& a, const Item& b) {
  // NIL equals only NIL and never raises.
  if (a.isNil() || b.isNil()) return Item::logical(a.isNil() && b.isNil());
  // Containers are refused here even when both sides have the same kind.
  if (!sameKind(a, b) || isContainer(a)) return opError(EG_ARG, 1071, "=", a, b);
  if (a.isString()) return Item::logical(strCompare(a.str(), b.str(), sets().exact) == 0);
  return Item::logical(sameValue(a, b));
}

// Containers are accepted and compared by identity. Strings must match byte for byte, so trailing
// blanks and length count whatever the exact setting.
Item exactEqualOp(const Item& a, const Item& b) {
  if (a.isNil() || b.isNil()) return Item::logical(a.isNil() && b.isNil());
  if (!sameKind(a, b)) return opError(EG_ARG, 1070, "==", a, b);
  if (a.isString()) return Item::logical(a.asString() == b.asString());
  return Item::logical(sameValue(a, b));
}

// The exact negation of equalOp, with the same refusals but its own subcode.
Item notEqualOp(const Item& a, const Item& b) {
  if (a.isNil() || b.isNil()) return Item::logical(!(a.isNil() && b.isNil()));
  if (!sameKind(a, b) || isContainer(a)) return opError(EG_ARG, 1072, "<>", a, b);
  if (a.isString()) return Item::logical(strCompare(a.str(), b.str(), sets().exact) != 0);
  return Item::logical(!sameValue(a, b));
}

Item lessOp(const Item& a, const Item& b) { return relation(a, b, Rel::Lt, 1073, "<"); }
Item lessEqualOp(const Item& a, const Item& b) { return relation(a, b, Rel::Le, 1074, "<="); }
Item greaterOp(const Item& a, const Item& b) { return relation(a, b, Rel::Gt, 1075, ">"); }
Item greaterEqualOp(const Item& a, const Item& b) { return relation(a, b, Rel::Ge, 1076, ">="); }

Item containsOp(const Item& a, const Item& b) {
  if (a.isString() && b.isString()) {
    std::string_view needle = a.str(), hay = b.str();
    if (needle.empty()) return Item::logical(false);
    return Item::logical(hay.find(needle) != std::string_view::npos);
  }
  // With a hash on the right, the test is whether a is one of its keys.
  if (b.isHash()) return Item::logical(b.asHash()->find(a) != nullptr);
  return opError(EG_ARG, 1109, "$", a, b);
}

Item addOp(const Item& a, const Item& b) {
  if (a.isNumeric() && b.isNumeric()) {
    if (a.isInteger() && b.isInteger()) {
      int64_t r;
      if (!__builtin_add_overflow(a.asInt(), b.asInt(), &r)) return Item::integer(r);
      return Item::number(a.asDouble() + b.asDouble(), 0);
    }
    // Mixed numbers keep the larger decimals: 1.5 + 2.25 has 2 decimals. An integer overflow above
    // gives a number with 0 decimals.
    return Item::number(a.asDouble() + b.asDouble(), std::max(a.decimals(), b.decimals()));
  }
  if (a.isString() && b.isString()) {
    std::string r;
    r.reserve(a.strLen() + b.strLen());
    r.append(a.asString());
    r.append(b.asString());
    return Item::string(std::move(r));
  }
  // A date and a number add in either order. The number counts days through asInt.
  if (a.isDate() && b.isNumeric()) return Item::date(a.asDate() + static_cast<long>(b.asInt()));
  if (a.isNumeric() && b.isDate()) return Item::date(b.asDate() + static_cast<long>(a.asInt()));
  return opError(EG_ARG, 1081, "+", a, b);
}

Item subtractOp(const Item& a, const Item& b) {
  if (a.isNumeric() && b.isNumeric()) {
    if (a.isInteger() && b.isInteger()) {
      int64_t r;
      if (!__builtin_sub_overflow(a.asInt(), b.asInt(), &r)) return Item::integer(r);
      return Item::number(a.asDouble() - b.asDouble(), 0);
    }
    return Item::number(a.asDouble() - b.asDouble(), std::max(a.decimals(), b.decimals()));
  }
  if (a.isString() && b.isString()) return Item::string(trailingBlanksToEnd(a.asString(), b.asString()));
  // Date minus date gives an integer count of days. A number minus a date is refused.
  if (a.isDate() && b.isDate()) return Item::integer(a.asDate() - b.asDate());
  if (a.isDate() && b.isNumeric()) return Item::date(a.asDate() - static_cast<long>(b.asInt()));
  return opError(EG_ARG, 1082, "-", a, b);
}

Item multiplyOp(const Item& a, const Item& b) {
  if (a.isNumeric() && b.isNumeric()) {
    if (a.isInteger() && b.isInteger()) {
      int64_t r;
      if (!__builtin_mul_overflow(a.asInt(), b.asInt(), &r)) return Item::integer(r);
      return Item::number(a.asDouble() * b.asDouble(), 0);
    }
    // Decimals add up: 1.5 * 2.25 has 3 decimals.
    return Item::number(a.asDouble() * b.asDouble(), a.decimals() + b.decimals());
  }
  return opError(EG_ARG, 1083, "*", a, b);
}

Item divideOp(const Item& a, const Item& b) {
  if (a.isNumeric() && b.isNumeric()) {
    // The test is made on the double value, so 0 and 0.0 both raise the zero-divide error.
    if (b.asDouble() == 0.0) return opError(EG_ZERODIV, 1340, "/", a, b);
    // Even integers give SET DECIMALS decimals here: only the compiler keeps
    // a division of two literals an integer (see the parser).
    if (a.isInteger() && b.isInteger() && b.asInt() != -1 && a.asInt() % b.asInt() == 0)
      return Item::number(static_cast<double>(a.asInt() / b.asInt()), setDecimals());
    // An inexact integer division also lands here: 7 / 2 gives 3.5. A division by -1 skips the
    // integer path above, so INT64_MIN / -1 is done in doubles.
    return Item::number(a.asDouble() / b.asDouble(), setDecimals());
  }
  return opError(EG_ARG, 1084, "/", a, b);
}

Item modulusOp(const Item& a, const Item& b) {
  if (a.isNumeric() && b.isNumeric()) {
    if (b.asDouble() == 0.0) return opError(EG_ZERODIV, 1341, "%", a, b);
    // The remainder of integers is taken exactly, but like a division it
    // has SET DECIMALS decimals (INT64_MIN % -1 overflows in C++: it is 0).
    if (a.isInteger() && b.isInteger())
      return Item::number(b.asInt() == -1 ? 0.0 : static_cast<double>(a.asInt() % b.asInt()), setDecimals());
    // Like the integer % above, fmod keeps the sign of the dividend: -7 % 3 is -1.
    return Item::number(std::fmod(a.asDouble(), b.asDouble()), setDecimals());
  }
  return opError(EG_ARG, 1085, "%", a, b);
}

Item powerOp(const Item& a, const Item& b) {
  // The result always has SET DECIMALS decimals, even for 2 ^ 3.
  if (a.isNumeric() && b.isNumeric()) return Item::number(std::pow(a.asDouble(), b.asDouble()), setDecimals());
  return opError(EG_ARG, 1088, "^", a, b);
}

Item negateOp(const Item& a) {
  if (a.isNumeric()) {
    // INT64_MIN has no int64 negation, so it is negated as a double.
    if (a.isInteger() && a.asInt() != INT64_MIN) return Item::integer(-a.asInt());
    return Item::number(-a.asDouble(), a.decimals());
  }
  return opError1(EG_ARG, 1080, "-", a);
}

Item incrementOp(const Item& a) {
  // A date steps by one day. An integer at INT64_MAX falls through to the double path.
  if (a.isDate()) return Item::date(a.asDate() + 1);
  if (a.isNumeric()) {
    if (a.isInteger() && a.asInt() != INT64_MAX) return Item::integer(a.asInt() + 1);
    return Item::number(a.asDouble() + 1, a.decimals());
  }
  return opError1(EG_ARG, 1086, "++", a);
}

Item decrementOp(const Item& a) {
  if (a.isDate()) return Item::date(a.asDate() - 1);
  if (a.isNumeric()) {
    if (a.isInteger() && a.asInt() != INT64_MIN) return Item::integer(a.asInt() - 1);
    return Item::number(a.asDouble() - 1, a.decimals());
  }
  return opError1(EG_ARG, 1087, "--", a);
}

}  // namespace xb
