// Script-level functions of the hypothesis wizard: NOMINDEX, BUILDIND,
// ADDCASE, BUILDVIND, DETTYPE and AADDCH. A hypothesis list is an array of
// strings the functions append to.
#include "lang/hypotheses.h"
#include "lang/lang.h"
#include "runtime/core/registry.h"

namespace lang {

namespace {

using xb::Args;
using xb::Item;

// The list argument's strings; the array is written back by appendNew().
std::vector<LegacyText> listOf(const Item& array) {
  std::vector<LegacyText> out;
  for (const Item& e : array.elements())
    if (e.isString()) out.emplace_back(e.str());
  return out;
}

// Appends to the array the entries of `list` past its first `known`.
Item appendNew(const Item& array, const std::vector<LegacyText>& list, size_t known) {
  xb::ArrayObj* arr = array.asArray();
  if (!arr) return xb::num(0);
  for (size_t i = known; i < list.size(); ++i) arr->items.push_back(Item::string(list[i]));
  return xb::num(static_cast<double>(arr->items.size()));
}

Item fnNomindex(Args& a) { return Item::string(nominalIndex(a.strAt(0), a.strAt(1), a.logAt(2))); }

Item fnBuildind(Args& a) {
  std::vector<LegacyText> list = listOf(a[2]);
  size_t known = list.size();
  buildIndexes(a.strAt(0), a.strAt(1), list);
  return appendNew(a[2], list, known);
}

Item fnAddcase(Args& a) { return Item::string(withCases(a.strAt(0))); }

Item fnBuildvind(Args& a) {
  std::vector<LegacyText> list = listOf(a[3]);
  size_t known = list.size();
  buildVerbIndexes(a.strAt(0), a.strAt(1), a.strAt(2), list);
  return appendNew(a[3], list, known);
}

Item fnDettype(Args& a) {
  LegacyView last = a.strAt(2);
  return xb::num(stemType(a.strAt(0), static_cast<size_t>(std::max<int64_t>(0, a.intAt(1))),
                          last.empty() ? 0 : byteAt(last, 0)));
}

// AADDCH(array, text): appends unless an exactly equal string is there.
Item fnAaddch(Args& a) {
  xb::ArrayObj* arr = a[0].asArray();
  if (!arr || !a.isString(1)) return a[0];
  for (const Item& e : arr->items)
    if (e.isString() && e.str() == a.strAt(1)) return a[0];
  arr->items.push_back(a[1]);
  return a[0];
}

constexpr xb::FuncDef kFunctions[] = {
    {"NOMINDEX", fnNomindex}, {"BUILDIND", fnBuildind, xb::kSideEffect}, {"ADDCASE", fnAddcase},
    {"BUILDVIND", fnBuildvind, xb::kSideEffect}, {"DETTYPE", fnDettype}, {"AADDCH", fnAaddch, xb::kSideEffect},
};

}  // namespace

void registerHypothesisFunctions() { xb::Registry::global().add(kFunctions); }

}  // namespace lang
