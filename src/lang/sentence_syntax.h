// SYNTAX: the sentence parser as scripts and the syntax box call it, from
// the text of a sentence to a syntax tree string.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lang/parse_deadline.h"

namespace lang {

struct SyntaxCall {
  // The variant wanted; none: every complete tree is added to the parse's
  // output SYNTOUT, which is the answer.
  std::optional<long> variant = 1;
  bool quiet = true;  // false: variant 1 of an unparsable sentence answers "<<...>>"
  double seconds = 1;
  long readings = 4;
  ParseDeadline::Now now = ParseDeadline::Clock::now;
};

// Parses the sentence with the process's dictionary and the user
// dictionary; the caller's work area and record are kept. A user
// dictionary that cannot be opened shared ends the call with "" (and a
// line in the log).
std::string syntax(std::string_view text, const SyntaxCall& call);

}  // namespace lang
