// Legacy-code-page text in tests is stated in hex: Bytes("AE E2 A5 E6").
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace lang::test {

// Any character that is not a hex digit, such as a blank, is skipped and digits pair up from the
// left, so "A5E2" and "A5 E2" give the same two bytes; an odd last digit is dropped.
inline std::string Bytes(std::string_view hex) {
  std::string out;
  unsigned v = 0;
  int digits = 0;
  for (char c : hex) {
    int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
    if (d < 0) continue;
    v = v * 16 + static_cast<unsigned>(d);
    if (++digits == 2) {
      out += static_cast<char>(v);
      v = 0;
      digits = 0;
    }
  }
  return out;
}

inline std::string Hex(std::string_view s) {
  std::string out;
  char buf[4];
  for (unsigned char c : s) {
    // Every byte but the first gets a leading blank; buf holds that blank, two digits and the
    // terminator.
    std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", c);
    out += buf;
  }
  return out;
}

}  // namespace lang::test
