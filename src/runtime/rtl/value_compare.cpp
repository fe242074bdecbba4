#include "runtime/rtl/value_compare.h"

#include <string_view>

#include "runtime/core/sets.h"

namespace xb::rtl {

namespace {

std::string_view trimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool stringsEqual(std::string_view l, std::string_view r, bool exact) {
  if (exact) return l == r;
  if (sets().exact) return trimRight(l) == trimRight(r);
  // SET EXACT OFF: compare over the right operand's length.
  return l.size() >= r.size() && l.compare(0, r.size(), r) == 0;
}

int kindRank(Type t) {
  switch (t) {
    case Type::Array:
    case Type::Hash:
    case Type::Object: return 0;
    case Type::Block: return 1;
    case Type::String: return 2;
    case Type::Logical: return 3;
    case Type::Numeric: return 4;
    case Type::Date: return 5;
    case Type::Pointer:
    case Type::Symbol: return 6;
    case Type::Nil: return 7;
  }
  return 7;
}

}  // namespace

bool valuesEqual(const Item& left, const Item& right, bool exact) {
  if (left.type() != right.type()) return false;
  switch (left.type()) {
    case Type::Nil: return true;
    case Type::Logical: return left.asLogical() == right.asLogical();
    case Type::Numeric:
      if (left.isInteger() && right.isInteger()) return left.asInt() == right.asInt();
      return left.asDouble() == right.asDouble();
    case Type::String: return stringsEqual(left.str(), right.str(), exact);
    case Type::Date: return left.asDate() == right.asDate();
    case Type::Symbol: return left.asSymbol()->name == right.asSymbol()->name;
    case Type::Pointer: return left.asPointer()->value.ptr == right.asPointer()->value.ptr;
    default: return left.sameObject(right);
  }
}

bool sortLess(const Item& a, const Item& b) {
  if (a.type() != b.type()) return kindRank(a.type()) < kindRank(b.type());
  switch (a.type()) {
    case Type::Logical: return !a.asLogical() && b.asLogical();
    case Type::Numeric:
      if (a.isInteger() && b.isInteger()) return a.asInt() < b.asInt();
      return a.asDouble() < b.asDouble();
    case Type::String: return a.str() < b.str();
    case Type::Date: return a.asDate() < b.asDate();
    default: return false;
  }
}

}  // namespace xb::rtl
