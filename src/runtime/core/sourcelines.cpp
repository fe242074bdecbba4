#include "runtime/core/sourcelines.h"

#include "runtime/core/lexer.h"

namespace xb::code {

namespace {

std::string trim(const std::string& s) {
  // Only spaces, tabs and carriage returns count as blank, so the "\r" of CRLF line ends is
  // trimmed away.
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Splits a logical line at the semicolons outside strings.
void splitStatements(const std::string& text, int line, std::vector<SourceLine>& out) {
  std::string cur;
  // close holds the character that ends the open string (a quote or "]"), or 0 when outside a
  // string.
  char close = 0;
  for (char c : text) {
    if (close) {
      cur += c;
      if (c == close) close = 0;
      continue;
    }
    if (c == '"' || c == '\'') close = c;
    else if (c == '[' && bracketOpensString(cur)) close = ']';
    if (c == ';') {
      std::string t = trim(cur);
      // Empty pieces, such as those from ";;" or a trailing ";", are dropped.
      if (!t.empty()) out.push_back({line, t});
      cur.clear();
      continue;
    }
    cur += c;
  }
  std::string t = trim(cur);
  if (!t.empty()) out.push_back({line, t});
}

}  // namespace

bool isIdentChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool bracketOpensString(std::string_view before) {
  size_t k = before.find_last_not_of(" \t");
  // With nothing but blanks before it, the bracket opens a string.
  if (k == std::string_view::npos) return true;
  char c = before[k];
  return !(isIdentChar(c) || c == ')' || c == ']' || c == '}');
}

std::vector<SourceLine> splitSourceLines(std::string_view source) {
  std::vector<SourceLine> out;
  std::string pending;  // a logical line continued with ";"
  int pendingLine = 0;
  bool inComment = false;
  size_t commentStart = 0;
  int lineNo = 0;
  size_t i = 0;
  // The test is <= so that a source ending in "\n" still yields one more, empty physical line,
  // which keeps lineNo counting.
  while (i <= source.size()) {
    size_t e = source.find('\n', i);
    if (e == std::string_view::npos) e = source.size();
    std::string_view phys = source.substr(i, e - i);
    ++lineNo;
    // Strip the comments of the physical line.
    std::string code;
    char close = 0;
    size_t firstNonBlank = phys.find_first_not_of(" \t\r");
    bool starComment = !inComment && firstNonBlank != std::string_view::npos && phys[firstNonBlank] == '*';
    for (size_t k = 0; k < phys.size() && !starComment; ++k) {
      char c = phys[k];
      if (inComment) {
        if (c == '*' && k + 1 < phys.size() && phys[k + 1] == '/') {
          inComment = false;
          code += ' ';
          ++k;
        }
        continue;
      }
      if (close) {
        code += c;
        if (c == close) close = 0;
        continue;
      }
      if (c == '"' || c == '\'') {
        close = c;
      } else if (c == '[' && bracketOpensString(code)) {
        close = ']';
      } else if (c == '/' && k + 1 < phys.size() && phys[k + 1] == '/') {
        break;
      } else if (c == '&' && k + 1 < phys.size() && phys[k + 1] == '&') {
        break;
      } else if (c == '/' && k + 1 < phys.size() && phys[k + 1] == '*') {
        inComment = true;
        commentStart = i + k;
        ++k;
        continue;
      }
      code += c;
    }
    std::string t = trim(code);
    // A ";" at the end continues the line only outside a string. A string still open at the line's
    // end closes nowhere, because close is reset for each line.
    if (!t.empty() && t.back() == ';' && !close) {
      if (pending.empty()) pendingLine = lineNo;
      // The continued pieces are joined with a space, and pendingLine keeps the number of the
      // first physical line of the group.
      pending += t.substr(0, t.size() - 1);
      pending += ' ';
    } else if (!pending.empty()) {
      pending += t;
      splitStatements(pending, pendingLine, out);
      pending.clear();
    } else if (!t.empty()) {
      splitStatements(t, lineNo, out);
    }
    if (e == source.size()) break;
    i = e + 1;
  }
  if (inComment) throw SyntaxError{"unterminated comment", commentStart};
  if (!pending.empty()) splitStatements(pending, pendingLine, out);
  return out;
}

}  // namespace xb::code
