// How form fields turn into values and back: integers, numbers and texts
// cut to the lengths the fields keep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lexmere::shell {

// An integer field's text: leading blanks, an optional sign, digits and
// nothing after, within 32 bits ("12a" and "" are not integers, "  7" is 7).
std::optional<int32_t> parse_field_integer(std::string_view text);
// A number field's value, read from its first 63 characters: blanks around
// an optional sign, digits and at most one decimal point; nothing for
// any other text ("abc", "1.2.3" and "5 kg" are not numbers). A field of
// blanks only is 0.
std::optional<double> parse_field_number(std::string_view text);
// A number as a number field shows it: STR(x, 8, 2), "    2.50"; a value
// too wide for eight columns is written with the digits it needs.
std::string format_field_number(double v);
// The longest start of text within maxBytes that ends on a UTF-8 character
// boundary.
std::string cut_utf8(std::string_view text, size_t maxBytes);

// Longest texts fields keep: a number field's text, an editable choice.
constexpr size_t kNumberTextMax = 63;
constexpr size_t kChoiceTextMax = 260;

}  // namespace lexmere::shell
