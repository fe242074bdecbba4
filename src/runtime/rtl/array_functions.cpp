// The array functions of the dialect: ARRAY, AADD, ASIZE, ADEL, AINS, ASCAN,
// ASORT, ACLONE, ACOPY, AEVAL, AFILL, ATAIL and the HB_A* variants.
//
// Positions are 1-based. A block run by AEVAL, ASCAN or ASORT may change the
// array it works on; every access re-checks the current length.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "runtime/core/error.h"
#include "runtime/core/macro.h"
#include "runtime/core/registry.h"
#include "runtime/rtl/deep_clone.h"
#include "runtime/rtl/rtl.h"
#include "runtime/rtl/value_compare.h"

namespace xb {

namespace {

// Larger arrays are refused with a bound error instead of exhausting memory.
constexpr int64_t kMaxArrayLength = static_cast<int64_t>(ArrayObj::kMaxLength);

// The range [first, first + count) of an array of len elements that a
// start/count argument pair selects: start defaults to 1 (0 counts as 1, a
// negative start selects nothing), count to the rest of the array (a
// negative count selects nothing, or the rest with negativeCountIsRest);
// both are clipped.
struct Range {
  size_t first = 0;
  size_t count = 0;
};
Range rangeOf(const Args& a, size_t startArg, size_t countArg, size_t len, bool negativeCountIsRest = false) {
  int64_t start = a.intAt(startArg, 1);
  if (start == 0) start = 1;
  Range r;
  if (start < 0 || static_cast<uint64_t>(start) > len) {
    r.first = len;
    return r;
  }
  r.first = static_cast<size_t>(start - 1);
  size_t rest = len - r.first;
  if (a.isNumeric(countArg)) {
    int64_t n = a.intAt(countArg);
    if (n < 0 && negativeCountIsRest) n = static_cast<int64_t>(rest);
    r.count = n <= 0 ? 0 : std::min<uint64_t>(static_cast<uint64_t>(n), rest);
  } else {
    r.count = rest;
  }
  return r;
}

Item makeDimension(std::span<const Item> dims) {
  int64_t n = dims.front().asInt();
  Item arr = Item::array(static_cast<size_t>(n));
  if (dims.size() > 1)
    for (Item& e : arr.elements()) e = makeDimension(dims.subspan(1));
  return arr;
}

// ARRAY(n1 [, n2 ...]): an array of n1 NIL elements, or of n1 arrays of n2
// elements and so on.
Item fnArray(Args& a) {
  if (a.size() == 0) return Item();
  int64_t total = 1;
  for (const Item& d : a.all()) {
    if (!d.isNumeric() || d.asInt() < 0 || d.asInt() > kMaxArrayLength) return errorSubst(EG_BOUND, 1131, "ARRAY", a.all());
    total = d.asInt() == 0 ? 0 : std::min(total * d.asInt(), kMaxArrayLength + 1);
    if (total > kMaxArrayLength) return errorSubst(EG_BOUND, 1131, "ARRAY", a.all());
  }
  return makeDimension(a.all());
}

Item fnAAdd(Args& a) {
  ArrayObj* arr = a[0].asArray();
  if (!arr) return errorSubst(EG_ARG, 1123, "AADD", a.all());
  if (!arr->push(a[1])) return errorSubst(EG_BOUND, 1131, "AADD", a.all());
  return a[1];
}

Item fnASize(Args& a) {
  ArrayObj* arr = a[0].asArray();
  if (!arr || !a.isNumeric(1)) return errorSubst(EG_ARG, 2023, "ASIZE", a.all());
  int64_t n = std::max<int64_t>(a.intAt(1), 0);
  if (n > kMaxArrayLength || !arr->resize(static_cast<size_t>(n))) return errorSubst(EG_BOUND, 1131, "ASIZE", a.all());
  return a[0];
}

// A position argument of ADEL/AINS: omitted or 0 means the first element.
int64_t positionArg(const Args& a, size_t i) {
  int64_t p = a.intAt(i, 0);
  return p == 0 ? 1 : p;
}

// Removes the element at pos (1-based) and moves the rest up; the last slot
// becomes NIL, or is dropped when shrink is set. Out of range: no change.
void deleteAt(std::vector<Item>& v, int64_t pos, bool shrink) {
  if (pos < 1 || static_cast<uint64_t>(pos) > v.size()) return;
  v.erase(v.begin() + (pos - 1));
  if (!shrink) v.emplace_back();
}

// Inserts value at pos (1-based), moving the rest down; the last element
// falls off unless grow is set (then pos may also be one past the end).
void insertAt(std::vector<Item>& v, int64_t pos, const Item& value, bool grow) {
  uint64_t limit = grow ? v.size() + 1 : v.size();
  if (pos < 1 || static_cast<uint64_t>(pos) > limit) return;
  v.insert(v.begin() + (pos - 1), value);
  if (!grow) v.pop_back();
}

Item fnADel(Args& a) {
  ArrayObj* arr = a[0].asArray();
  if (!arr) return Item();
  deleteAt(arr->items, positionArg(a, 1), false);
  return a[0];
}

Item fnHbADel(Args& a) {
  ArrayObj* arr = a[0].asArray();
  if (!arr) return Item();
  deleteAt(arr->items, positionArg(a, 1), a.logAt(2));
  return a[0];
}

Item fnAIns(Args& a) {
  ArrayObj* arr = a[0].asArray();
  if (!arr) return Item();
  insertAt(arr->items, positionArg(a, 1), Item(), false);
  return a[0];
}

Item fnHbAIns(Args& a) {
  ArrayObj* arr = a[0].asArray();
  if (!arr) return Item();
  bool grow = a.logAt(3);
  if (grow && static_cast<int64_t>(arr->items.size()) >= kMaxArrayLength) return a[0];
  insertAt(arr->items, positionArg(a, 1), a[2], grow);
  return a[0];
}

// ASCAN(a, x|b [, nStart] [, nCount]) and HB_ASCAN(..., lExact): the
// position of the first element equal to x ("=" or, exact, "==") or for
// which the block answers .T.; 0 when none.
Item scan(const Args& a, bool exact) {
  const Item arrItem = a[0];
  if (!arrItem.isArray()) return Item::integer(0);
  const Item& wanted = a[1];
  Range r = rangeOf(a, 2, 3, arrItem.arrayLen());
  for (size_t i = r.first; i < r.first + r.count; ++i) {
    std::span<Item> els = arrItem.elements();
    if (i >= els.size()) break;
    if (wanted.isBlock()) {
      Item params[] = {els[i], Item::integer(static_cast<int64_t>(i + 1))};
      if (evalBlock(wanted, params).asLogical()) return Item::integer(static_cast<int64_t>(i + 1));
    } else if (rtl::valuesEqual(els[i], wanted, exact)) {
      return Item::integer(static_cast<int64_t>(i + 1));
    }
  }
  return Item::integer(0);
}

Item fnAScan(Args& a) { return scan(a, false); }
Item fnHbAScan(Args& a) { return scan(a, a.logAt(4)); }

// A stable bottom-up merge sort. It never reads outside the vector whatever
// the ordering answers, so a block that is not a consistent ordering (or
// that is random) only gives an odd order.
template <class Less>
void mergeSort(std::vector<Item>& v, Less less) {
  size_t n = v.size();
  std::vector<Item> buf(n);
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      size_t mid = std::min(lo + width, n);
      size_t hi = std::min(lo + 2 * width, n);
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) buf[k++] = less(v[j], v[i]) ? std::move(v[j++]) : std::move(v[i++]);
      while (i < mid) buf[k++] = std::move(v[i++]);
      while (j < hi) buf[k++] = std::move(v[j++]);
    }
    v.swap(buf);
  }
}

// ASORT(a [, nStart] [, nCount] [, bOrder]): sorts in place and returns the
// array. The block gets two elements and answers .T. when the first belongs
// before the second; as in the dialect, a number answers .T. unless it is
// 0, and an answer of another kind (NIL, a text) counts as .T. Equal
// elements keep their order.
Item fnASort(Args& a) {
  const Item arrItem = a[0];
  if (!arrItem.isArray()) return Item();
  Range r = rangeOf(a, 1, 2, arrItem.arrayLen());
  if (r.count < 2) return arrItem;
  std::span<Item> els = arrItem.elements();
  std::vector<Item> part(els.begin() + static_cast<long>(r.first), els.begin() + static_cast<long>(r.first + r.count));
  const Item& order = a[3];
  if (order.isBlock()) {
    mergeSort(part, [&order](const Item& x, const Item& y) {
      Item params[] = {x, y};
      Item answer = evalBlock(order, params);
      if (answer.isLogical()) return answer.asLogical();
      return !answer.isNumeric() || answer.asDouble() != 0;
    });
  } else {
    mergeSort(part, rtl::sortLess);
  }
  // The block may have shortened the array meanwhile.
  els = arrItem.elements();
  for (size_t i = 0; i < part.size() && r.first + i < els.size(); ++i) els[r.first + i] = std::move(part[i]);
  return arrItem;
}

Item fnAClone(Args& a) {
  if (!a[0].isArray()) return Item();
  return rtl::deepClone(a[0]);
}

// ACOPY(aSource, aTarget [, nStart] [, nCount] [, nTargetPos]): copies
// elements (nested arrays by reference) without growing the target. A
// negative count copies the rest; a target position past the end (or
// negative) means the last element.
Item fnACopy(Args& a) {
  const Item src = a[0];
  const Item dst = a[1];
  if (!src.isArray() || !dst.isArray()) return Item();
  Range r = rangeOf(a, 2, 3, src.arrayLen(), true);
  int64_t target = a.intAt(4, 1);
  int64_t dstLen = static_cast<int64_t>(dst.arrayLen());
  if (target == 0) target = 1;
  if (target < 0 || target > dstLen) target = dstLen;
  if (target < 1) return dst;
  std::span<Item> s = src.elements();
  std::span<Item> d = dst.elements();
  for (size_t i = 0; i < r.count; ++i) {
    uint64_t to = static_cast<uint64_t>(target - 1) + i;
    if (to >= d.size()) break;
    d[to] = s[r.first + i];
  }
  return dst;
}

// AEVAL(a, b [, nStart] [, nCount]): runs b with each element and its
// position; returns the array.
Item fnAEval(Args& a) {
  const Item arrItem = a[0];
  if (!arrItem.isArray() || !a[1].isBlock()) return errorSubst(EG_ARG, 2017, "AEVAL", a.all());
  Range r = rangeOf(a, 2, 3, arrItem.arrayLen());
  for (size_t i = r.first; i < r.first + r.count; ++i) {
    std::span<Item> els = arrItem.elements();
    if (i >= els.size()) break;
    Item params[] = {els[i], Item::integer(static_cast<int64_t>(i + 1))};
    evalBlock(a[1], params);
  }
  return arrItem;
}

Item fnAFill(Args& a) {
  const Item arrItem = a[0];
  if (!arrItem.isArray()) return errorSubst(EG_ARG, 6004, "AFILL", a.all());
  Range r = rangeOf(a, 2, 3, arrItem.arrayLen());
  std::span<Item> els = arrItem.elements();
  for (size_t i = r.first; i < r.first + r.count; ++i) els[i] = a[1];
  return arrItem;
}

Item fnATail(Args& a) {
  std::span<Item> els = a[0].elements();
  return els.empty() ? Item() : els.back();
}

const FuncDef kArrayFunctions[] = {
    {"ARRAY", fnArray},     {"AADD", fnAAdd, kSideEffect},       {"ASIZE", fnASize, kSideEffect},   {"ADEL", fnADel, kSideEffect},
    {"AINS", fnAIns, kSideEffect},       {"ASCAN", fnAScan},     {"ASORT", fnASort, kSideEffect},   {"ACLONE", fnAClone},
    {"ACOPY", fnACopy, kSideEffect},     {"AEVAL", fnAEval},     {"AFILL", fnAFill, kSideEffect},   {"ATAIL", fnATail},
    {"HB_ASCAN", fnHbAScan}, {"HB_AINS", fnHbAIns, kSideEffect}, {"HB_ADEL", fnHbADel, kSideEffect},
};

}  // namespace

void registerArrayFunctions() { Registry::global().add(kArrayFunctions); }

}  // namespace xb
