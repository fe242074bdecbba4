// The built-in keyboard layout (see keyboard_builtin.cpp for how it is
// drawn up): 94 rows of four bytes, row (c - 33) for the US character c,
// columns LS, RS, AL, CT.
#pragma once

#include <cstddef>

namespace lexmere::shell {

constexpr size_t kKbdBuiltinSize = 376;
extern const unsigned char kKbdBuiltinLayout[kKbdBuiltinSize];

}  // namespace lexmere::shell
