/*
 * Turns source text into a vector of tokens, closing with a token at the text's end that lexOne
 * never fills. Each token records where it starts and whether whitespace came before it. Names and
 * macro variables are stored in upper case, and dot words match in any case. The previous token
 * decides whether "[" indexes or opens a string, so tokens must be produced in order. Errors throw
 * SyntaxError with the offending position.
 */
#include "runtime/core/lexer.h"

#include <charconv>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace xb::code {

// Returns 0 for a date outside years 1 to 9999 or not in the calendar, such as 2023-02-29; 0 is
// also the empty date.
long julianDay(int year, int month, int day) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return 0;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int mdays = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  if (day > mdays) return 0;
  // The Julian day number of a Gregorian calendar date.
  long a = (14 - month) / 12;
  long y = year + 4800 - a;
  long m = month + 12 * a - 3;
  // Counting years from March puts the leap day at a year's end. Example 2000-01-01: a = 1, y =
  // 6799, m = 10, so 1 + 306 + 2481635 + 1699 - 67 + 16 - 32045 = 2451545.
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

namespace {

bool isIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

class Lexer {
 public:
  explicit Lexer(std::string_view t) : t_(t) {}

  std::vector<Token> run() {
    std::vector<Token> out;
    for (;;) {
      bool space = skipSpace();
      Token tok;
      tok.pos = i_;
      tok.spaceBefore = space;
      if (i_ >= t_.size()) {
        out.push_back(std::move(tok));
        return out;
      }
      // With no previous token, a leading "[" opens a string.
      lexOne(tok, out.empty() ? nullptr : &out.back());
      out.push_back(std::move(tok));
    }
  }

 private:
  [[noreturn]] void fail(const std::string& msg, size_t pos) { throw SyntaxError{msg, pos}; }

  bool skipSpace() {
    size_t start = i_;
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\r' || t_[i_] == '\n')) ++i_;
    return i_ != start;
  }

  // Whether "[" after this token indexes (rather than opening a string).
  static bool endsOperand(const Token* prev) {
    if (!prev) return false;
    switch (prev->kind) {
      case Tok::Ident:
      case Tok::Number:
      case Tok::String:
      case Tok::Date:
      case Tok::True:
      case Tok::False:
      case Tok::Macro: return true;
      case Tok::Op: return prev->text == ")" || prev->text == "]" || prev->text == "}";
      default: return false;
    }
  }

  // ".T." ".AND." and the like, matched without regard to case.
  bool dotWord(const char* word) {
    size_t n = std::strlen(word);
    // Needs room for the leading period, the word and the closing period; on a mismatch i_ is
    // unchanged. At ".and." the word AND matches and i_ moves 5 places.
    if (i_ + n + 2 > t_.size()) return false;
    for (size_t k = 0; k < n; ++k)
      if (up(t_[i_ + 1 + k]) != word[k]) return false;
    if (t_[i_ + 1 + n] != '.') return false;
    i_ += n + 2;
    return true;
  }

  void lexOne(Token& tok, const Token* prev) {
    char c = t_[i_];
    // Checked before names, since e would otherwise start an identifier; e not followed by a quote
    // lexes as a name.
    if ((c == 'e' || c == 'E') && i_ + 1 < t_.size() && t_[i_ + 1] == '"') {
      ++i_;
      lexEscapedString(tok);
      return;
    }
    if (isIdentStart(c)) {
      lexName(tok);
      return;
    }
    if (isDigit(c) || (c == '.' && i_ + 1 < t_.size() && isDigit(t_[i_ + 1]))) {
      lexNumber(tok);
      return;
    }
    switch (c) {
      case '"':
      case '\'': lexString(tok, c); return;
      case '[':
        if (!endsOperand(prev)) {
          lexString(tok, ']');
          return;
        }
        break;
      case '.':
        if (dotWord("T") || dotWord("Y")) { tok.kind = Tok::True; return; }
        if (dotWord("F") || dotWord("N")) { tok.kind = Tok::False; return; }
        if (dotWord("AND")) { tok.kind = Tok::And; return; }
        if (dotWord("OR")) { tok.kind = Tok::Or; return; }
        if (dotWord("NOT")) { tok.kind = Tok::Not; return; }
        break;
      case '&':
        lexMacro(tok, {});
        return;
      case '{':
        if (i_ + 1 < t_.size() && t_[i_ + 1] == '^') {
          lexDateBraces(tok);
          return;
        }
        break;
      default: break;
    }
    // Longer operators come before their prefixes, so "**=" is tried before "**" and "*", and ":="
    // before ":". A lone "!" is handled after the loop, so "!=" matches here first.
    static const char* kOps[] = {"**=", ":=", "+=", "-=", "*=", "/=", "%=", "^=", "++", "--", "->", "==", "!=",
                                 "<>",  "<=", ">=", "**", "=>", "::", "+",  "-",  "*",  "/",  "%",  "^",  "=",
                                 "<",   ">",  "#",  "$",  "(",  ")",  "[",  "]",  "{",  "}",  ",",  "|",  ":",
                                 "@",   "?",  ";"};
    for (const char* op : kOps) {
      size_t n = std::strlen(op);
      if (t_.substr(i_, n) == op) {
        i_ += n;
        tok.kind = Tok::Op;
        tok.text = op;
        return;
      }
    }
    if (c == '!') {
      ++i_;
      tok.kind = Tok::Not;
      return;
    }
    fail(std::string("unexpected character '") + c + "'", i_);
  }

  void lexName(Token& tok) {
    size_t s = i_;
    while (i_ < t_.size() && isIdentChar(t_[i_])) ++i_;
    std::string name(t_.substr(s, i_ - s));
    for (char& ch : name) ch = up(ch);
    // "name&var." forms one macro name.
    if (i_ + 1 < t_.size() && t_[i_] == '&' && isIdentStart(t_[i_ + 1])) {
      lexMacro(tok, {MacroPart{false, name}});
      return;
    }
    tok.kind = Tok::Ident;
    tok.text = std::move(name);
  }

  // "&var", "&var.", "&var.suffix", "&var.suffix&other" ... or "&(".
  void lexMacro(Token& tok, std::vector<MacroPart> parts) {
    size_t amp = i_;
    ++i_;  // '&'
    if (parts.empty() && i_ < t_.size() && t_[i_] == '(') {
      ++i_;
      tok.kind = Tok::MacroParen;
      return;
    }
    for (;;) {
      if (i_ >= t_.size() || !isIdentStart(t_[i_])) fail("'&' must be followed by a name or '('", amp);
      size_t s = i_;
      while (i_ < t_.size() && isIdentChar(t_[i_])) ++i_;
      std::string var(t_.substr(s, i_ - s));
      for (char& ch : var) ch = up(ch);
      parts.push_back({true, var});
      if (i_ < t_.size() && t_[i_] == '.') {
        // The period ends the variable name; a ".AND." style operator or a
        // logical literal right after it keeps its period.
        size_t save = i_;
        bool isWord = dotWord("AND") || dotWord("OR") || dotWord("NOT") || dotWord("T") || dotWord("F") ||
                      dotWord("Y") || dotWord("N");
        // dotWord moved i_ on a match, so it is restored: "&x.AND.y" ends the macro after X and
        // leaves ".AND." to the next token.
        i_ = save;
        if (!isWord) {
          // Otherwise the period is consumed and a name right after it becomes a literal part:
          // "&x.y" gives variable X and literal Y.
          ++i_;
          size_t ls = i_;
          while (i_ < t_.size() && isIdentChar(t_[i_])) ++i_;
          if (i_ > ls) {
            std::string lit(t_.substr(ls, i_ - ls));
            for (char& ch : lit) ch = up(ch);
            parts.push_back({false, lit});
          }
        }
      }
      // A further "&name" continues the same macro, as in "&a.b&c".
      if (i_ + 1 < t_.size() && t_[i_] == '&' && isIdentStart(t_[i_ + 1])) {
        ++i_;
        continue;
      }
      break;
    }
    tok.kind = Tok::Macro;
    tok.parts = std::move(parts);
  }

  void lexNumber(Token& tok) {
    size_t s = i_;
    tok.kind = Tok::Number;
    if (t_[i_] == '0' && i_ + 1 < t_.size() && (t_[i_ + 1] == 'x' || t_[i_ + 1] == 'X')) {
      i_ += 2;
      uint64_t v = 0;
      size_t ds = i_;
      while (i_ < t_.size() && std::isxdigit(static_cast<unsigned char>(t_[i_]))) {
        char h = up(t_[i_]);
        v = v * 16 + static_cast<uint64_t>(h <= '9' ? h - '0' : h - 'A' + 10);
        ++i_;
      }
      // At most 16 hex digits fit 64 bits; the unsigned value is then read as signed, so
      // 0xFFFFFFFFFFFFFFFF yields -1.
      if (i_ == ds || i_ - ds > 16) fail("bad hexadecimal number", s);
      tok.isInt = true;
      tok.ival = static_cast<int64_t>(v);
      tok.num = static_cast<double>(tok.ival);
      return;
    }
    // 0d20240131: a date literal.
    if (t_[i_] == '0' && i_ + 1 < t_.size() && (t_[i_ + 1] == 'd' || t_[i_ + 1] == 'D') &&
        i_ + 10 <= t_.size()) {
      bool allDigits = true;
      for (size_t k = i_ + 2; k < i_ + 10; ++k) allDigits = allDigits && isDigit(t_[k]);
      // Without exactly eight digits and a non-name character after them, lexing continues as a
      // plain number, where the d makes it a bad number. 0d00000000 is the empty date.
      if (allDigits && (i_ + 10 == t_.size() || !isIdentChar(t_[i_ + 10]))) {
        std::string_view d = t_.substr(i_ + 2, 8);
        int y = std::stoi(std::string(d.substr(0, 4)));
        int m = std::stoi(std::string(d.substr(4, 2)));
        int dd = std::stoi(std::string(d.substr(6, 2)));
        i_ += 10;
        tok.kind = Tok::Date;
        if (y == 0 && m == 0 && dd == 0) {
          tok.ival = 0;
          return;
        }
        tok.ival = julianDay(y, m, dd);
        if (tok.ival == 0) fail("invalid date literal", s);
        return;
      }
    }
    while (i_ < t_.size() && isDigit(t_[i_])) ++i_;
    size_t intEnd = i_;
    bool hasDot = false;
    // The point is not taken when a name follows, so "1.AND.x" lexes the integer 1 and then .AND.
    if (i_ < t_.size() && t_[i_] == '.' && !(i_ + 1 < t_.size() && isIdentStart(t_[i_ + 1]))) {
      hasDot = true;
      ++i_;
      while (i_ < t_.size() && isDigit(t_[i_])) ++i_;
    }
    if (i_ < t_.size() && isIdentStart(t_[i_])) fail("bad number", s);
    std::string text(t_.substr(s, i_ - s));
    // A literal without a point stays an integer while it fits 64 bits.
    if (!hasDot) {
      int64_t v = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      // from_chars rejects values beyond int64, so "9223372036854775808" becomes a double.
      if (ec == std::errc() && end == text.data() + text.size()) {
        tok.isInt = true;
        tok.ival = v;
        tok.num = static_cast<double>(v);
        return;
      }
    }
    tok.isInt = false;
    tok.num = std::strtod(text.c_str(), nullptr);
    // Decimals count the digits after the point: "3.14" gives 2, and "12." gives 0 with isInt
    // false.
    tok.dec = hasDot ? static_cast<int>(i_ - intEnd - 1) : 0;
  }

  // e"..." : a string with backslash escapes \n \r \t \" \' \\, octal
  // \ooo and hexadecimal \xhh.
  void lexEscapedString(Token& tok) {
    size_t s = i_++;
    tok.kind = Tok::String;
    tok.text.clear();
    while (i_ < t_.size() && t_[i_] != '"') {
      char c = t_[i_++];
      // A backslash as the last character is kept as is; the missing close quote then fails below.
      if (c != '\\' || i_ >= t_.size()) {
        tok.text += c;
        continue;
      }
      char e = t_[i_++];
      switch (e) {
        case 'n': tok.text += '\n'; break;
        case 'r': tok.text += '\r'; break;
        case 't': tok.text += '\t'; break;
        case 'x': {
          int v = 0, n = 0;
          for (; n < 2 && i_ < t_.size() && std::isxdigit(static_cast<unsigned char>(t_[i_])); ++n, ++i_)
            v = v * 16 + (isDigit(t_[i_]) ? t_[i_] - '0' : (up(t_[i_]) - 'A' + 10));
          // Reads up to two hex digits; with none, \x adds a zero byte.
          tok.text += static_cast<char>(v);
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            int v = e - '0';
            // Up to three octal digits in all, so "\1012" gives the byte 65 and then the text 2;
            // the value is cut to a char.
            for (int n = 1; n < 3 && i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '7'; ++n) v = v * 8 + (t_[i_++] - '0');
            tok.text += static_cast<char>(v);
          } else {
            // Any other escaped character stands for itself, so \" adds a quote without ending the
            // string.
            tok.text += e;
          }
      }
    }
    if (i_ >= t_.size()) fail("unterminated string", s);
    ++i_;
  }

  // No escapes: the string ends at the first close character, so a "[" string ends at "]".
  void lexString(Token& tok, char close) {
    size_t s = i_++;
    size_t e = t_.find(close, i_);
    if (e == std::string_view::npos) fail("unterminated string", s);
    tok.kind = Tok::String;
    tok.text = std::string(t_.substr(i_, e - i_));
    i_ = e + 1;
  }

  // {^ 2024/01/31} or {^ 2024-01-31}, optionally followed by a time that is
  // ignored (dates here carry no time).
  void lexDateBraces(Token& tok) {
    size_t s = i_;
    size_t e = t_.find('}', i_);
    if (e == std::string_view::npos) fail("unterminated date literal", s);
    // The body starts after "{^"; an empty or blank body gives the empty date.
    std::string body(t_.substr(i_ + 2, e - i_ - 2));
    i_ = e + 1;
    int y = 0, m = 0, d = 0;
    char s1 = 0, s2 = 0;
    size_t p = body.find_first_not_of(" \t");
    tok.kind = Tok::Date;
    if (p == std::string::npos) {
      tok.ival = 0;
      return;
    }
    // %c does not skip spaces, so each separator must follow its number directly, and both must be
    // the same one of / - or . Nothing after the day, such as a time, is read.
    if (std::sscanf(body.c_str() + p, "%d%c%d%c%d", &y, &s1, &m, &s2, &d) != 5 || (s1 != '/' && s1 != '-' && s1 != '.') ||
        s2 != s1)
      fail("invalid date literal", s);
    tok.ival = julianDay(y, m, d);
    if (tok.ival == 0) fail("invalid date literal", s);
  }

  std::string_view t_;
  size_t i_ = 0;
};

}  // namespace

std::vector<Token> tokenize(std::string_view text) { return Lexer(text).run(); }

}  // namespace xb::code
