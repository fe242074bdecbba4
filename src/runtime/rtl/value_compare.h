// Comparisons of items for the array and hash functions: the dialect's "="
// and "==" (ASCAN, HB_HSCAN) and the default order of ASORT.
#pragma once

#include "runtime/core/item.h"

namespace xb::rtl {

// "=" when exact is false (strings: under SET EXACT OFF the left operand
// matches when it begins with the right one, under SET EXACT ON trailing
// blanks are ignored), "==" when exact is true. Values of different kinds
// are never equal; arrays, hashes, blocks, objects and pointers are equal
// only to themselves.
bool valuesEqual(const Item& left, const Item& right, bool exact);

// ASORT's order without a block: numbers by value, strings byte-wise, dates
// by day, .F. before .T.; values of different kinds sort by kind in the
// order arrays/hashes/objects, blocks, strings, logicals, numbers, dates,
// pointers/symbols, NIL.
bool sortLess(const Item& a, const Item& b);

}  // namespace xb::rtl
