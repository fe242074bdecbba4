// Comparisons of items for the array and hash functions, on top of the
// operators of the dialect (runtime/core/operators.h): the "=" and "=="
// of ASCAN and HB_HSCAN, which never raise, and the default order of ASORT.
#pragma once

#include "runtime/core/item.h"

namespace xb::rtl {

// "=" when exact is false (SET EXACT decides for strings), "==" when exact
// is true. Values of different kinds are simply not equal.
bool valuesEqual(const Item& left, const Item& right, bool exact);

// ASORT's order without a block: numbers, strings (byte-wise, as "<"
// compares them under SET EXACT: without it "a" sorts before "a "), dates
// and logicals as compare() orders them;
// values of different kinds sort by kind in the order arrays/hashes/
// objects, blocks, strings, logicals, numbers, dates, pointers/symbols, NIL.
bool sortLess(const Item& a, const Item& b);

}  // namespace xb::rtl
