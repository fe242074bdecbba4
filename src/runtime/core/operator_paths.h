// The operators with a quick path for the commonest operands (integers,
// numbers, strings), falling back on the general routines of operators.h
// for the rest. Each is a functor, so that the evaluator's operator nodes,
// compound assignments and FOR loops inline the same code.
#pragma once

#include <functional>

#include "runtime/core/operators.h"

namespace xb::code {

// Two integers stay an integer only while the 64-bit sum fits. On overflow (INT64_MAX + 1) the
// call falls through to addOp, which answers a number with 0 decimals. SubF and MulF follow the
// same rule.
struct AddF {
  static Item apply(const Item& a, const Item& b) {
    if (a.isInteger() && b.isInteger()) {
      int64_t r;
      if (!__builtin_add_overflow(a.asInt(), b.asInt(), &r)) return Item::integer(r);
    }
    return addOp(a, b);
  }
};
struct SubF {
  static Item apply(const Item& a, const Item& b) {
    if (a.isInteger() && b.isInteger()) {
      int64_t r;
      if (!__builtin_sub_overflow(a.asInt(), b.asInt(), &r)) return Item::integer(r);
    }
    return subtractOp(a, b);
  }
};
struct MulF {
  static Item apply(const Item& a, const Item& b) {
    if (a.isInteger() && b.isInteger()) {
      int64_t r;
      if (!__builtin_mul_overflow(a.asInt(), b.asInt(), &r)) return Item::integer(r);
    }
    return multiplyOp(a, b);
  }
};
// Division, modulus and power have no quick path. The first two need the zero-divisor check, and
// all three give SET DECIMALS decimals, so each goes straight to its general routine.
struct DivF {
  static Item apply(const Item& a, const Item& b) { return divideOp(a, b); }
};
struct ModF {
  static Item apply(const Item& a, const Item& b) { return modulusOp(a, b); }
};
struct PowF {
  static Item apply(const Item& a, const Item& b) { return powerOp(a, b); }
};

// Numbers compared without the general routine.
template <class Cmp>
inline bool numRel(const Item& a, const Item& b) {
  // Two integers compare exactly as int64. Any other numeric pair is compared as doubles, so 3 and
  // 3.0 are equal.
  if (a.isInteger() && b.isInteger()) return Cmp()(a.asInt(), b.asInt());
  return Cmp()(a.asDouble(), b.asDouble());
}

struct LtF {
  static Item apply(const Item& a, const Item& b) {
    // Only a pair of numbers is decided here. Any other pair goes to lessOp, which either compares
    // it or raises an argument error. The other relations below do the same.
    if (a.isNumeric() && b.isNumeric()) return Item::logical(numRel<std::less<>>(a, b));
    return lessOp(a, b);
  }
};
struct LeF {
  static Item apply(const Item& a, const Item& b) {
    if (a.isNumeric() && b.isNumeric()) return Item::logical(numRel<std::less_equal<>>(a, b));
    return lessEqualOp(a, b);
  }
};
struct GtF {
  static Item apply(const Item& a, const Item& b) {
    if (a.isNumeric() && b.isNumeric()) return Item::logical(numRel<std::greater<>>(a, b));
    return greaterOp(a, b);
  }
};
struct GeF {
  static Item apply(const Item& a, const Item& b) {
    if (a.isNumeric() && b.isNumeric()) return Item::logical(numRel<std::greater_equal<>>(a, b));
    return greaterEqualOp(a, b);
  }
};
struct EqF {
  static Item apply(const Item& a, const Item& b) {
    if (a.isNumeric() && b.isNumeric()) return Item::logical(numRel<std::equal_to<>>(a, b));
    return equalOp(a, b);
  }
};
// For numbers "==" and "=" give the same answer. They differ only for strings, NIL and containers,
// which go to exactEqualOp.
struct ExactEqF {
  static Item apply(const Item& a, const Item& b) {
    if (a.isNumeric() && b.isNumeric()) return Item::logical(numRel<std::equal_to<>>(a, b));
    return exactEqualOp(a, b);
  }
};
struct NeF {
  static Item apply(const Item& a, const Item& b) {
    if (a.isNumeric() && b.isNumeric()) return Item::logical(numRel<std::not_equal_to<>>(a, b));
    return notEqualOp(a, b);
  }
};
struct InF {
  static Item apply(const Item& a, const Item& b) {
    // As in containsOp, an empty left string is never contained. For example, "b" $ "abc" is true
    // and "" $ "abc" is false. Hash membership and every other pair go to containsOp.
    if (a.isString() && b.isString()) {
      std::string_view n = a.str();
      return Item::logical(!n.empty() && b.str().find(n) != std::string_view::npos);
    }
    return containsOp(a, b);
  }
};

}  // namespace xb::code
