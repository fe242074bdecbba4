// The semantics of the dialect's operators, shared by the evaluator, the
// array functions (ASORT, ASCAN) and the index keys of the table drivers.
//
// Arithmetic keeps the dialect's number attributes:
//   integer + - * integer     an integer (a double when it overflows)
//   + - with a double         decimals: the larger of the two
//   * with a double           decimals: the sum of the two
//   / ^ ** and % of doubles   a double with SET DECIMALS decimals
//   % of integers             an integer with the sign of the dividend
//   date + n, n + date, date - n   a date;  date - date  the days between
//   string + string           concatenation
//   string - string           concatenation with the left operand's trailing
//                             blanks moved to the end of the result
// Errors go through the error block with the dialect's codes; each lets the
// handler substitute the result:
//   wrong operand types       argument error (1) with subcode 1081 "+",
//                             1082 "-", 1083 "*", 1084 "/", 1085 "%",
//                             1088 "^", 1080 unary "-", 1086 "++", 1087 "--",
//                             1109 "$", 1070 "==", 1071 "=", 1072 "<>",
//                             1073 "<", 1074 "<=", 1075 ">", 1076 ">=",
//                             1077 ".NOT.", 1078 ".AND.", 1079 ".OR."
//   division by zero          zero divisor (5), 1340 "/" and 1341 "%"
//   a result that is not a finite number: numeric error (6) with the
//                             operator's arithmetic subcode
#pragma once

#include "runtime/core/item.h"

namespace xb {

// Whether two items can be ordered by compare(): both numeric, both
// strings, both dates or both logicals.
bool comparable(const Item& a, const Item& b);

// -1, 0 or 1. Strings compare byte-wise. With exact false the rule of "="
// under SET EXACT OFF applies: the left string equals a right string that
// is a prefix of it ("abc" vs "ab" and "abc" vs "" give 0, "ab" vs "abc"
// gives -1). With exact true, trailing blanks are ignored and otherwise the
// whole strings count ("abc" vs "ab" gives 1): a total order, the one ASORT
// and index keys use. Logicals order .F. before .T.; items that are not
// comparable give 0.
int compare(const Item& a, const Item& b, bool exact);

// The comparison operators answer a logical, or what the error handler
// substituted when the operands cannot be compared.
// "=": SET EXACT decides for strings; NIL equals only NIL; arrays, hashes,
// blocks, objects and pointers are equal when they are the same one.
// Operands of different kinds raise argument error 1071.
Item equalOp(const Item& a, const Item& b);
// "==": strings must match byte for byte, whatever SET EXACT says; other
// kinds as "=" (error 1070).
Item exactEqualOp(const Item& a, const Item& b);
// "!=", "<>", "#": the negation of "=" (error 1072).
Item notEqualOp(const Item& a, const Item& b);
// "<" "<=" ">" ">=" (errors 1073-1076): numbers, strings, dates, logicals.
Item lessOp(const Item& a, const Item& b);
Item lessEqualOp(const Item& a, const Item& b);
Item greaterOp(const Item& a, const Item& b);
Item greaterEqualOp(const Item& a, const Item& b);
// "$": a is a substring of b (an empty a is in no string), or a is a key
// of the hash b (error 1109).
Item containsOp(const Item& a, const Item& b);

Item addOp(const Item& a, const Item& b);
Item subtractOp(const Item& a, const Item& b);
Item multiplyOp(const Item& a, const Item& b);
Item divideOp(const Item& a, const Item& b);
Item modulusOp(const Item& a, const Item& b);
Item powerOp(const Item& a, const Item& b);
Item negateOp(const Item& a);
// ++ and --: numbers and dates step by one.
Item incrementOp(const Item& a);
Item decrementOp(const Item& a);

}  // namespace xb
