// The tokens of the dialect's expressions, shared by the macro compiler and
// the module compiler (which feeds it one logical line at a time).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xb::code {

enum class Tok : uint8_t {
  End,
  Ident,    // text: the name in upper case
  Number,   // num / ival / isInt / dec
  String,   // text: the bytes between the delimiters
  Date,     // ival: Julian day (0 for the empty date)
  True,     // .T. .Y.
  False,    // .F. .N.
  And,      // .AND.
  Or,       // .OR.
  Not,      // .NOT. and !
  Macro,    // & macro: text holds the template (see below)
  MacroParen,  // "&(": the parser reads the parenthesised expression
  Op,       // text: the operator or punctuation, e.g. ":=" "(" "->"
};

// A macro name: literal name parts and variable parts, e.g. "x&y.z" is
// {lit "X", var "Y", lit "Z"}. A part with isVar names the variable whose
// value is substituted.
struct MacroPart {
  bool isVar;
  std::string text;  // upper case
};

struct Token {
  Tok kind = Tok::End;
  std::string text;
  double num = 0;
  int64_t ival = 0;
  bool isInt = false;
  int dec = 0;
  std::vector<MacroPart> parts;  // Tok::Macro
  size_t pos = 0;                // byte offset in the text
  bool spaceBefore = false;      // white space came right before the token
};

// Thrown for text that is not a token of the dialect; the compilers turn it
// into the dialect's syntax error.
struct SyntaxError {
  std::string message;
  size_t pos;
};

// Splits text into tokens. Throws SyntaxError on an unterminated string or a
// character that starts no token.
std::vector<Token> tokenize(std::string_view text);

// The Julian day of a calendar date; 0 when the date does not exist.
long julianDay(int year, int month, int day);

}  // namespace xb::code
