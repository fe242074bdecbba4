// What the user is told when a command or form reaches a function that a
// later part of the program has not installed yet.
#pragma once

namespace lexmere::shell {

constexpr const char* kNotAvailableText = "Not available yet";

}  // namespace lexmere::shell
