// Collation keys: ORDER turns a text into a key that sorts by a language's
// alphabet under plain byte comparison, so that it can serve in index
// expressions.
//
// An order string lists the characters in sorting order. A sequence in
// braces ("{ch}") is one letter; it gets a code byte of its own (5-31, then
// 128-175, then 224-255) that stands for it in the order and in keys. A
// group in parentheses after a character lists variants that sort as its
// first character but after it: "a(xy)b" sorts x between a and b, and y
// like x but after it. Nested parentheses give smaller weight steps. When
// the string holds double quotes, only the text between the first and the
// last one counts.
//
// Key of a text: escapes ("{U+00E9}", a character font 0 has no byte for)
// replaced by the letter the character is built on when font 0 has that
// one (its Unicode decomposition's first character; a few letters with a
// stroke or ligatures by a list), each adding 1 to the weight below;
// sequences replaced by their codes, trailing blanks, the
// _EXTSEQ items and the italic codes "\I" "\i" removed, the order's first
// character appended (a blank for an empty result), every variant replaced
// by its base while the variants' weights are summed, then byte 0x01;
// every byte becomes its 1-based position in the order (bytes absent from
// the order keep their own value); last comes the integer part of the
// weight, in decimal after the number of its digits ("10" for 0, "3149" for
// 149), so that keys compare first by base letters and then by the weight.
// An empty text keys as 0xFF 0xFF (after everything); a text that begins
// with a byte below 0x08 (font-coded) is its own key.
//
// A key byte holds a code or a position, so an order whose sequences need
// more codes than there are, or whose characters stand beyond position 255,
// is refused with a message and the order in use stays.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::text {

// The order in use until another is set (179 bytes, no sequences or
// variants).
std::string_view default_order();

// ORD: each byte as its 1-based position in order (a byte), or itself when
// absent or beyond position 255.
std::string ord(std::string_view text, std::string_view order);

// Prepares an order string and makes it current; false (after telling the
// user) when it is refused.
bool set_order(std::string_view order_string);
// The key of a text under the current order.
std::string order_key(std::string_view text);
// ORDER(text, order): selects or defines the order as the second argument
// says (an array of order strings for the order list; "" to prepare the
// current one again; a string with a logical text to add it to the list;
// another string to use it; a number to select a list entry), then keys
// the text (anything but a text keys as an empty text).
std::string order(const xb::Item& text, const xb::Item& selector);
// The orders of the configuration (its ORDER keys, in file order) head the
// order list. When they differ from those it gave before (the
// configuration dialog's Apply), they replace them and the first is
// prepared (the default order when there is none); orders added by scripts
// stay behind them. The same orders again change nothing.
void configure_orders(const std::vector<std::string>& orders);
// Back to the start state: the default order, an empty order list.
void reset_collation();

}  // namespace lexmere::text
