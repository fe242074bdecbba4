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

// A letter, digit or underscore.
bool isIdentChar(char c);
// Whether a "[" after this text opens a string: it does unless it follows
// an operand (a name, a number, a closing bracket), where it indexes.
bool bracketOpensString(std::string_view before);

// Throws SyntaxError (lexer.h) for an unterminated "/*" comment.
std::vector<SourceLine> splitSourceLines(std::string_view source);

}  // namespace xb::code
