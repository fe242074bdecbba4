/*
 * Compares items for the array and hash functions. valuesEqual never raises: it rejects mixed
 * kinds and compares containers by identity. sortLess orders values first by kind rank, then,
 * within a kind, through compare() under the current SET EXACT.
 */
#include "runtime/rtl/value_compare.h"

#include "runtime/core/operators.h"
#include "runtime/core/sets.h"

namespace xb::rtl {

namespace {

// A lower rank sorts first. A type not listed falls to the same rank as NIL.
int kindRank(Type t) {
  switch (t) {
    case Type::Array:
    case Type::Hash:
    case Type::Object: return 0;
    case Type::Block: return 1;
    case Type::String: return 2;
    case Type::Logical: return 3;
    case Type::Date: return 4;
    case Type::Numeric: return 5;
    case Type::Pointer:
    case Type::Symbol: return 6;
    case Type::Nil: return 7;
  }
  return 7;
}

}  // namespace

bool valuesEqual(const Item& left, const Item& right, bool exact) {
  // Of one kind, the operators never raise.
  if (left.type() != right.type()) return false;
  // Arrays, hashes, blocks and objects are equal only to themselves.
  if (left.type() >= Type::Array && left.type() != Type::Pointer && left.type() != Type::Symbol)
    return left.sameObject(right);
  return (exact ? exactEqualOp(left, right) : equalOp(left, right)).asLogical();
}

bool sortLess(const Item& a, const Item& b) {
  if (a.type() != b.type()) return kindRank(a.type()) < kindRank(b.type());
  return comparable(a, b) && compare(a, b, sets().exact) < 0;
}

}  // namespace xb::rtl
