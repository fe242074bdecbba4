// Turning items into text as the dialect does: STR() and what the `?`
// command prints. The table drivers write N fields with strNumber() too.
#pragma once

#include <string>

#include "runtime/core/item.h"
#include "runtime/rtl/dates.h"

namespace xb {

// Rounds half away from zero at the given number of decimals (negative
// decimals round to tens, hundreds, ...). The decision is taken on the
// number's shortest decimal form, so 2.675 rounds to 2.68 although the
// double just below 2.675 is what is stored.
double roundHalfAway(double v, int decimals);

// The number as plain text with exactly max(decimals, 0) decimals, rounded
// half away from zero: "-2.68", "1200", "0.00" (never "-0.00"). Integers
// are written exactly. Infinities and NaN give "".
std::string numberText(const Item& n, int decimals);
std::string numberText(double v, int decimals);

// STR(n [, width [, decimals]]): the number right-aligned in width columns.
//   - Without a width (kOwnWidth), the item's own width and decimals are
//     used (see Item::integerWidth() and Item::doubleWidth()); N field
//     values carry the field's.
//   - A given width below 1 is 10; without decimals none are shown; negative
//     decimals count as 0.
//   - A value too wide for the width, an infinity or NaN gives that many
//     asterisks.
// A non-numeric item gives "".
constexpr int kOwnWidth = -1;
std::string strNumber(const Item& n, int width = kOwnWidth, int decimals = -1);

// The number as files and exports write it: its own decimals, no blanks.
// Unlike a trimmed STR(), a finite value is never asterisks, whatever its
// width; an infinity or NaN is.
std::string plainNumber(const Item& n);

// A number as the `?` command prints it: STR() of the number, and under
// SET FIXED a double with SET DECIMALS decimals, its integer part keeping
// its columns. TRANSFORM() without a picture of digits prints a computed
// number so too.
std::string displayNumber(const Item& n);

// What the `?` command prints for an item: numbers as STR() (doubles with
// SET DECIMALS decimals under SET FIXED), dates as
// DTOC() under SET DATEFORMAT, logicals ".T."/".F.", NIL "NIL", strings as
// they are, arrays "{...}", hashes "{=>}", blocks "{||...}", objects
// "{...}", symbols "@NAME()", pointers their address "0x...".
std::string displayString(const Item& v);

}  // namespace xb
