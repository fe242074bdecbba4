// Blank trimming of field values and table text: blanks (0x20) only, as
// ALLTRIM() trims, so tabs and other bytes of marked-up text stay.
#pragma once

#include <string>
#include <string_view>

namespace xb {

inline std::string_view trimSpaces(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

inline std::string trimmedSpaces(std::string_view s) { return std::string(trimSpaces(s)); }

}  // namespace xb
