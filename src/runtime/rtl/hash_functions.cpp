// The hash functions of the dialect (HB_H*). Positions are 1-based and
// follow the order in which keys were added. Keys are strings, numbers,
// dates or pointers.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "runtime/core/error.h"
#include "runtime/core/macro.h"
#include "runtime/core/registry.h"
#include "runtime/rtl/deep_clone.h"
#include "runtime/rtl/rtl.h"
#include "runtime/rtl/value_compare.h"

namespace xb {

namespace {

bool isHashKey(const Item& k) {
  switch (k.type()) {
    case Type::String:
    case Type::Numeric:
    case Type::Date:
    case Type::Pointer: return true;
    default: return false;
  }
}

// The argument error; the bound errors of a missing key (reported as the
// index operator reports it), of a position out of range, and of deleting
// at such a position.
Item wrongArgs(const Args& a) { return errorSubst(EG_ARG, 1123, a.name(), a.all()); }
Item missingKey(const Args& a) { return errorSubst(EG_BOUND, 1132, "array access", a.all()); }
Item badPosition(const Args& a) { return errorSubst(EG_BOUND, 1187, a.name(), a.all()); }
Item badDeletePosition(const Args& a) { return errorSubst(EG_BOUND, 1133, "array assign", a.all()); }

// 1-based position of a key, 0 when absent.
int64_t positionOf(HashObj& h, const Item& key) {
  const Item* slot = h.find(key);
  if (!slot) return 0;
  for (size_t i = 0; i < h.size(); ++i)
    if (&h.valueAt(i) == slot) return static_cast<int64_t>(i + 1);
  return 0;
}

// The 0-based index of a 1-based position argument, or -1 when it is not a
// position of the hash.
int64_t indexArg(const Args& a, size_t i, const HashObj& h) {
  int64_t p = a.intAt(i, 0);
  return (p >= 1 && static_cast<uint64_t>(p) <= h.size()) ? p - 1 : -1;
}

// [first, first + count) selected by start/count arguments (defaults: the
// whole hash).
std::pair<size_t, size_t> rangeOf(const Args& a, size_t startArg, size_t countArg, size_t len) {
  int64_t start = a.intAt(startArg, 1);
  if (start < 1) start = 1;
  if (static_cast<uint64_t>(start) > len) return {len, 0};
  size_t first = static_cast<size_t>(start - 1);
  size_t rest = len - first;
  if (!a.isNumeric(countArg)) return {first, rest};
  int64_t n = a.intAt(countArg);
  return {first, n <= 0 ? 0 : std::min<uint64_t>(static_cast<uint64_t>(n), rest)};
}

// HB_HASH(k1, v1, k2, v2, ...); an odd number of arguments is an error, and
// so is a key that cannot be one (raised as a failed assignment of the
// pair; the pairs before it are in the hash).
Item fnHash(Args& a) {
  if (a.size() % 2) return errorSubst(EG_BOUND, 1131, "array dimension", a.all());
  Item h = Item::hash();
  for (size_t i = 0; i < a.size(); i += 2) {
    if (!isHashKey(a[i])) {
      Item args[] = {h, a[i], a[i + 1]};
      errorRT(EG_BOUND, 1133, "array assign", args);
      return h;
    }
    h.asHash()->at(a[i]) = a[i + 1];
  }
  return h;
}

Item fnHGet(Args& a) {
  HashObj* h = a[0].asHash();
  if (!h || !isHashKey(a[1])) return wrongArgs(a);
  if (Item* v = h->find(a[1])) return *v;
  if (h->addOnAccess && h->defaultValue) return h->at(a[1]) = *h->defaultValue;
  return missingKey(a);
}

Item fnHGetDef(Args& a) {
  HashObj* h = a[0].asHash();
  if (!h || !isHashKey(a[1])) return a[2];
  const Item* v = h->find(a[1]);
  return v ? *v : a[2];
}

// HB_HSET(h, key, value): the value must be passed (NIL too).
Item fnHSet(Args& a) {
  HashObj* h = a[0].asHash();
  if (!h || !isHashKey(a[1]) || a.size() < 3) return wrongArgs(a);
  h->at(a[1]) = a[2];
  return a[0];
}

Item fnHDel(Args& a) {
  HashObj* h = a[0].asHash();
  if (!h || !isHashKey(a[1])) return wrongArgs(a);
  h->erase(a[1]);
  return a[0];
}

// HB_HHASKEY(h, key [, @nPos])
Item fnHHasKey(Args& a) {
  HashObj* h = a[0].asHash();
  if (!h || !isHashKey(a[1])) return wrongArgs(a);
  int64_t pos = positionOf(*h, a[1]);
  a.setRef(2, Item::integer(pos));
  return Item::logical(pos > 0);
}

Item fnHPos(Args& a) {
  HashObj* h = a[0].asHash();
  if (!h || !isHashKey(a[1])) return wrongArgs(a);
  return Item::integer(positionOf(*h, a[1]));
}

Item fnHKeys(Args& a) {
  HashObj* h = a[0].asHash();
  if (!h) return wrongArgs(a);
  std::vector<Item> keys;
  keys.reserve(h->size());
  for (size_t i = 0; i < h->size(); ++i) keys.push_back(h->keyAt(i));
  return Item::array(std::move(keys));
}

Item fnHValues(Args& a) {
  HashObj* h = a[0].asHash();
  if (!h) return wrongArgs(a);
  std::vector<Item> values;
  values.reserve(h->size());
  for (size_t i = 0; i < h->size(); ++i) values.push_back(h->valueAt(i));
  return Item::array(std::move(values));
}

Item fnHClone(Args& a) {
  if (!a[0].isHash()) return wrongArgs(a);
  return rtl::deepClone(a[0]);
}

// HB_HCOPY(hSource, hTarget [, nStart] [, nCount]): adds the pairs to the
// target (replacing values of keys it has); returns the target.
Item fnHCopy(Args& a) {
  const Item src = a[0];
  const Item dst = a[1];
  if (!src.isHash() || !dst.isHash()) return wrongArgs(a);
  auto [first, count] = rangeOf(a, 2, 3, src.asHash()->size());
  // Copy the pairs first: source and target may be the same hash.
  std::vector<std::pair<Item, Item>> pairs;
  for (size_t i = first; i < first + count; ++i) pairs.emplace_back(src.asHash()->keyAt(i), src.asHash()->valueAt(i));
  for (auto& [k, v] : pairs) dst.asHash()->at(k) = std::move(v);
  return dst;
}

// How HB_HMERGE combines the keys when given a number.
enum MergeMode : int64_t { kUnion = 0, kIntersect = 1, kDifference = 2, kRemove = 3 };

// HB_HMERGE(hTarget, hSource [, bFilter | nMode]): adds every pair of the
// source to the target, or only those for which bFilter(key, value, nPos)
// answers .T.; returns the target. Modes: 0 adds every pair; 1 keeps the
// target's keys that the source has, with the source's values; 2 keeps
// the keys that only one of them has; 3 removes the source's keys.
Item fnHMerge(Args& a) {
  const Item dst = a[0];
  const Item src = a[1];
  if (!dst.isHash() || !src.isHash() || !(a[2].isNil() || a[2].isBlock() || a[2].isNumeric())) return wrongArgs(a);
  int64_t mode = a[2].isNumeric() ? a.intAt(2) : kUnion;
  HashObj* target = dst.asHash();
  HashObj* source = src.asHash();
  if (mode == kIntersect || mode == kDifference || mode == kRemove) {
    std::vector<std::pair<Item, Item>> kept;
    for (size_t i = 0; i < target->size(); ++i) {
      const Item* other = source->find(target->keyAt(i));
      if (mode == kIntersect && other) kept.emplace_back(target->keyAt(i), *other);
      if (mode != kIntersect && !other) kept.emplace_back(target->keyAt(i), target->valueAt(i));
    }
    if (mode == kDifference)
      for (size_t i = 0; i < source->size(); ++i)
        if (!target->find(source->keyAt(i))) kept.emplace_back(source->keyAt(i), source->valueAt(i));
    target->clear();
    for (auto& [k, v] : kept) target->at(k) = std::move(v);
    return dst;
  }
  std::vector<std::pair<Item, Item>> pairs;
  for (size_t i = 0; i < src.asHash()->size(); ++i) {
    Item k = src.asHash()->keyAt(i);
    Item v = src.asHash()->valueAt(i);
    if (a[2].isBlock()) {
      Item params[] = {k, v, Item::integer(static_cast<int64_t>(i + 1))};
      if (!evalBlock(a[2], params).asLogical()) continue;
    }
    pairs.emplace_back(std::move(k), std::move(v));
  }
  for (auto& [k, v] : pairs) dst.asHash()->at(k) = std::move(v);
  return dst;
}

// HB_HEVAL(h, b [, nStart] [, nCount]): b(key, value, nPos) for each pair.
Item fnHEval(Args& a) {
  const Item hItem = a[0];
  if (!hItem.isHash() || !a[1].isBlock()) return wrongArgs(a);
  auto [first, count] = rangeOf(a, 2, 3, hItem.asHash()->size());
  for (size_t i = first; i < first + count && i < hItem.asHash()->size(); ++i) {
    Item params[] = {hItem.asHash()->keyAt(i), hItem.asHash()->valueAt(i), Item::integer(static_cast<int64_t>(i + 1))};
    evalBlock(a[1], params);
  }
  return hItem;
}

// HB_HSCAN(h, xValue|bBlock [, nStart] [, nCount] [, lExact]): the position
// of the first value equal to xValue ("=", or "==" with lExact), or for
// which bBlock(key, value, nPos) answers .T.; 0 when none.
Item fnHScan(Args& a) {
  const Item hItem = a[0];
  if (!hItem.isHash() || a.size() < 2) return wrongArgs(a);
  auto [first, count] = rangeOf(a, 2, 3, hItem.asHash()->size());
  bool exact = a.logAt(4);
  for (size_t i = first; i < first + count && i < hItem.asHash()->size(); ++i) {
    Item pos = Item::integer(static_cast<int64_t>(i + 1));
    if (a[1].isBlock()) {
      Item params[] = {hItem.asHash()->keyAt(i), hItem.asHash()->valueAt(i), pos};
      if (evalBlock(a[1], params).asLogical()) return pos;
    } else if (rtl::valuesEqual(hItem.asHash()->valueAt(i), a[1], exact)) {
      return pos;
    }
  }
  return Item::integer(0);
}

// HB_HCASEMATCH(h [, lOn]): answers the previous setting. Turning it off
// re-keys the pairs; of keys that differ only in case the later one wins.
Item fnHCaseMatch(Args& a) {
  HashObj* h = a[0].asHash();
  if (!h) return wrongArgs(a);
  bool previous = h->caseMatch;
  if (a.isLogical(1) && a.logAt(1) != previous) {
    std::vector<std::pair<Item, Item>> pairs;
    for (size_t i = 0; i < h->size(); ++i) pairs.emplace_back(h->keyAt(i), h->valueAt(i));
    h->clear();
    h->caseMatch = a.logAt(1);
    for (auto& [k, v] : pairs) h->at(k) = std::move(v);
  }
  return Item::logical(previous);
}

// HB_HAUTOADD(h [, lOn|nMode] [, xDefault]): when a missing key is added;
// answers the previous mode. Mode 1 adds on a read (with the default value,
// when there is one), 2 on an assignment (a new hash's mode), 3 on both;
// .T. is 3, .F. is 0.
Item fnHAutoAdd(Args& a) {
  HashObj* h = a[0].asHash();
  if (!h) return wrongArgs(a);
  int64_t previous = (h->addOnAccess ? 1 : 0) | (h->autoAdd ? 2 : 0);
  int64_t mode = a.isLogical(1) ? (a.logAt(1) ? 3 : 0) : a.isNumeric(1) ? a.intAt(1) : previous;
  h->addOnAccess = (mode & 1) != 0;
  h->autoAdd = (mode & 2) != 0;
  if (a.size() > 2) h->defaultValue = std::make_unique<Item>(a[2]);
  return Item::integer(previous);
}

// HB_HDEFAULT(h [, xDefault]): the value a read of a missing key gives;
// answers the previous one. NIL removes it.
Item fnHDefault(Args& a) {
  HashObj* h = a[0].asHash();
  if (!h) return wrongArgs(a);
  Item previous = h->defaultValue ? *h->defaultValue : Item();
  if (a.size() > 1) {
    if (a[1].isNil()) h->defaultValue.reset();
    else h->defaultValue = std::make_unique<Item>(a[1]);
  }
  return previous;
}

Item fnHKeyAt(Args& a) {
  HashObj* h = a[0].asHash();
  if (!h || !a.isNumeric(1)) return wrongArgs(a);
  int64_t i = indexArg(a, 1, *h);
  return i < 0 ? badPosition(a) : h->keyAt(static_cast<size_t>(i));
}

// HB_HVALUEAT(h, nPos [, xNew]): the value at nPos, replaced by xNew when
// given.
Item fnHValueAt(Args& a) {
  HashObj* h = a[0].asHash();
  if (!h || !a.isNumeric(1)) return wrongArgs(a);
  int64_t i = indexArg(a, 1, *h);
  if (i < 0) return badPosition(a);
  Item& slot = h->valueAt(static_cast<size_t>(i));
  if (a.size() > 2) slot = a[2];
  return slot;
}

Item fnHPairAt(Args& a) {
  HashObj* h = a[0].asHash();
  if (!h || !a.isNumeric(1)) return wrongArgs(a);
  int64_t i = indexArg(a, 1, *h);
  if (i < 0) return badPosition(a);
  return makeArray({h->keyAt(static_cast<size_t>(i)), h->valueAt(static_cast<size_t>(i))});
}

Item fnHDelAt(Args& a) {
  HashObj* h = a[0].asHash();
  if (!h || !a.isNumeric(1)) return wrongArgs(a);
  int64_t i = indexArg(a, 1, *h);
  if (i < 0) return badDeletePosition(a);
  Item key = h->keyAt(static_cast<size_t>(i));
  h->erase(key);
  return a[0];
}

Item fnHClear(Args& a) {
  HashObj* h = a[0].asHash();
  if (!h) return wrongArgs(a);
  h->clear();
  return a[0];
}

// HB_HFILL(h, xValue): every value becomes xValue.
Item fnHFill(Args& a) {
  HashObj* h = a[0].asHash();
  if (!h) return wrongArgs(a);
  for (size_t i = 0; i < h->size(); ++i) h->valueAt(i) = a[1];
  return a[0];
}

const FuncDef kHashFunctions[] = {
    {"HB_HASH", fnHash},           {"HB_HGET", fnHGet},         {"HB_HGETDEF", fnHGetDef},
    {"HB_HSET", fnHSet, kSideEffect},           {"HB_HDEL", fnHDel, kSideEffect},         {"HB_HHASKEY", fnHHasKey},
    {"HB_HPOS", fnHPos},           {"HB_HKEYS", fnHKeys},       {"HB_HVALUES", fnHValues},
    {"HB_HCLONE", fnHClone},       {"HB_HCOPY", fnHCopy, kSideEffect},       {"HB_HMERGE", fnHMerge, kSideEffect},
    {"HB_HEVAL", fnHEval},         {"HB_HSCAN", fnHScan},       {"HB_HCASEMATCH", fnHCaseMatch, kSideEffect},
    {"HB_HAUTOADD", fnHAutoAdd, kSideEffect},   {"HB_HDEFAULT", fnHDefault, kSideEffect}, {"HB_HKEYAT", fnHKeyAt},
    {"HB_HVALUEAT", fnHValueAt, kSideEffect},   {"HB_HPAIRAT", fnHPairAt},   {"HB_HDELAT", fnHDelAt, kSideEffect},
    {"HB_HCLEAR", fnHClear, kSideEffect},       {"HB_HFILL", fnHFill, kSideEffect},
};

}  // namespace

void registerHashFunctions() { Registry::global().add(kHashFunctions); }

}  // namespace xb
