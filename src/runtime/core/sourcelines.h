// Splits the source text of a module into logical lines: comments removed
// ("//" and "&&" to the end of the line, "/* ... */" anywhere, a line whose
// first non-blank character is "*"), lines ending in ";" joined with the
// next, and a ";" between statements on one line splitting it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace xb::code {

struct SourceLine {
  int line;  // 1-based number of the physical line the statement starts on
  std::string text;
};

// Throws SyntaxError (lexer.h) for an unterminated "/*" comment.
std::vector<SourceLine> splitSourceLines(std::string_view source);

}  // namespace xb::code
