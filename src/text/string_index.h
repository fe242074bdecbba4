// String indexing of scripts: s[i] is the i-th byte of s as a one-byte
// string (a negative i counts from the end, -1 the last byte) and s[i] := c
// puts a byte there. The expression compiler calls these for "[]" on a
// string; the script-level XHB_INDEX does the same.
//
// Errors (raised through the error block):
//   index 0 or outside the string   s[i]: 1132 bound error "array access"
//                                   (a substitute allowed)
//   index or c of no usable type    s[i] := c: 1133 bound error "array assign"
//   s not a string                  s[i]: 1068 (substitute allowed),
//                                   s[i] := c: 1069, argument error
#pragma once

#include "runtime/core/item.h"

namespace lexmere::text {

// The handler's substitute (NIL when it took the default) after an error.
xb::Item string_index_get(const xb::Item& s, const xb::Item& index);
// The string with the byte replaced: the first byte of c when c is a
// string, the byte with code c when it is a number. After an error whose
// default was taken, s unchanged.
xb::Item string_index_put(const xb::Item& s, const xb::Item& index, const xb::Item& c);

}  // namespace lexmere::text
