#include "runtime/rtl/transform.h"

#include <algorithm>

#include "runtime/core/sets.h"
#include "runtime/rtl/format.h"

namespace xb {

namespace {

struct Picture {
  std::string functions;  // upper-cased letters after "@"
  std::string tmpl;
  int scroll = 0;         // @S<n>: text is cut to n characters
  bool has(char f) const { return functions.find(f) != std::string::npos; }
};

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

Picture parsePicture(std::string_view p) {
  Picture r;
  if (p.empty() || p[0] != '@') {
    r.tmpl = std::string(p);
    return r;
  }
  size_t end = p.find(' ');
  std::string_view f = p.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
  for (size_t i = 0; i < f.size(); ++i) {
    char c = upperAscii(f[i]);
    if (c == 'S') {  // scroll width: its digits are no flags
      while (i + 1 < f.size() && f[i + 1] >= '0' && f[i + 1] <= '9') r.scroll = r.scroll * 10 + (f[++i] - '0');
      continue;
    }
    r.functions += c;
  }
  if (end != std::string_view::npos) r.tmpl = std::string(p.substr(end + 1));
  return r;
}

bool isStringMask(char c) {
  switch (c) {
    case '9': case '#': case 'A': case 'N': case 'X': case 'L': case 'Y': case '!':
    case 'a': case 'n': case 'x': case 'l': case 'y':
      return true;
    default:
      return false;
  }
}

bool isDigitPlace(char c) { return c == '9' || c == '#' || c == '*' || c == '$'; }

// Text through a template: one character a template place while the text
// lasts; with @R the whole template, its other characters inserted and the
// places past the text blank.
std::string templateText(const std::string& s, const Picture& p, bool upper) {
  bool insert = p.has('R');
  std::string out;
  size_t si = 0;
  for (char t : p.tmpl) {
    if (!insert && si >= s.size()) break;
    if (isStringMask(t)) {
      char c = si < s.size() ? s[si++] : ' ';
      out += upper || t == '!' ? upperAscii(c) : c;
    } else {
      out += t;
      if (!insert) ++si;
    }
  }
  return out;
}

// @Z blanks the text; @S<n> cuts the result to n characters.
std::string transformString(const std::string& s, const Picture& p) {
  if (p.has('Z')) return std::string(s.size(), ' ');
  bool upper = p.has('!');
  std::string out;
  if (p.tmpl.empty()) {
    out = s;
    if (upper) std::transform(out.begin(), out.end(), out.begin(), upperAscii);
  } else {
    out = templateText(s, p, upper);
  }
  if (p.scroll > 0 && out.size() > static_cast<size_t>(p.scroll)) out.resize(static_cast<size_t>(p.scroll));
  return out;
}

// Left-justifies, keeping the length.
std::string leftJustify(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos || b == 0) return s;
  return s.substr(b) + std::string(b, ' ');
}

void swapPointAndComma(std::string& s) {
  for (char& c : s) c = c == '.' ? ',' : c == ',' ? '.' : c;
}

// Puts a negative number in parentheses, ")" after it. With @) the "(" takes
// the blank before the first character (or goes in front); with @( it takes
// the first column, which must be blank: else the number does not fit and
// its digits become asterisks.
std::string parenthesize(const std::string& s, bool closeUp) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return s;
  std::string out = s;
  if (closeUp) {
    if (b > 0) out[b - 1] = '(';
    else out.insert(out.begin(), '(');
  } else {
    if (b == 0)
      for (char& c : out)
        if (c != '.' && c != ',') c = '*';
    out[0] = '(';
  }
  return out + ")";
}

// A number through a template of digit places.
std::string numberThroughTemplate(const Item& n, const Picture& p, bool& negative) {
  const std::string& t = p.tmpl;
  size_t dot = t.find('.');
  size_t intEnd = dot == std::string::npos ? t.size() : dot;
  int decPlaces = 0, intPlaces = 0;
  for (size_t k = 0; k < t.size(); ++k)
    if (isDigitPlace(t[k])) ++(k < intEnd ? intPlaces : decPlaces);

  std::string text = numberText(n, decPlaces);
  negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  size_t pt = text.find('.');
  std::string ip = text.substr(0, pt);
  std::string fp = pt == std::string::npos ? std::string() : text.substr(pt + 1);
  if (ip == "0" && intPlaces == 0) ip.clear();  // ".99" shows no leading zero

  bool zeros = p.has('L') || p.has('0');
  bool signHere = negative && !p.has('(') && !p.has(')') && !p.has('X');  // the sign takes a digit place
  std::string out = t;
  size_t fi = 0;
  for (size_t k = intEnd + 1; k < t.size(); ++k)
    if (isDigitPlace(t[k])) out[k] = fi < fp.size() ? fp[fi++] : '0';

  long di = static_cast<long>(ip.size()) - 1;
  bool overflow = false;
  for (size_t k = intEnd; k-- > 0;) {
    char c = t[k];
    if (isDigitPlace(c)) {
      if (di >= 0)
        out[k] = ip[static_cast<size_t>(di--)];
      else if (signHere && !zeros)
        out[k] = '-', signHere = false;
      else
        out[k] = c == '*' || c == '$' ? c : zeros ? '0' : ' ';
    } else if (c == ',') {
      if (di >= 0 || zeros)
        out[k] = ',';
      else if (signHere)  // the sign stands next to the digits
        out[k] = '-', signHere = false;
      else
        out[k] = k > 0 && (t[k - 1] == '*' || t[k - 1] == '$') ? t[k - 1] : ' ';
    }
  }
  if (signHere && zeros) {  // the sign goes in the first place, over a zero
    size_t first = std::find_if(t.begin(), t.begin() + static_cast<long>(intEnd), isDigitPlace) - t.begin();
    if (first < intEnd && out[first] == '0')
      out[first] = '-', signHere = false;
  }
  if (di >= 0 || signHere) overflow = true;
  if (overflow)
    for (size_t k = 0; k < t.size(); ++k)
      if (isDigitPlace(t[k]) || t[k] == ',') out[k] = '*';
  return out;
}

std::string transformNumber(const Item& n, const Picture& p) {
  bool hasPlaces = std::any_of(p.tmpl.begin(), p.tmpl.end(), isDigitPlace);
  bool negative = n.asDouble() < 0;
  std::string out;
  if (hasPlaces) {
    out = numberThroughTemplate(n, p, negative);
  } else {
    // Under SET FIXED a computed number takes SET DECIMALS decimals; one
    // that carries a width of its own (from VAL() or a field) keeps its
    // width and decimals.
    bool ownWidth = !n.isInteger() && n.width() != Item::doubleWidth(n.asDouble(), n.decimals());
    out = ownWidth ? strNumber(n) : displayNumber(n);
    negative = out.find('-') != std::string::npos;
    if (negative && (p.has('(') || p.has(')') || p.has('X'))) {
      size_t m = out.find('-');
      out.erase(m, 1);
      out.insert(out.begin(), ' ');
    }
    if (p.has('L') || p.has('0')) {
      size_t b = out.find_first_not_of(' ');
      if (b != std::string::npos && b > 0) {
        for (size_t k = 0; k < b; ++k) out[k] = '0';
        if (out[b] == '-') out[b] = '0', out[0] = '-';
      }
    }
  }
  if (p.has('Z') && n.asDouble() == 0) return std::string(out.size(), ' ');
  if (negative && (p.has('(') || p.has(')'))) out = parenthesize(out, !p.has('('));
  if (p.has('B')) out = leftJustify(out);
  if (p.has('E')) swapPointAndComma(out);
  if (negative && p.has('X')) out += " DB";
  if (!negative && n.asDouble() > 0 && p.has('C')) out += " CR";
  return out;
}

std::string transformDate(const Item& d, const Picture& p) {
  if (p.has('Z') && d.asDate() == 0) return std::string(dtoc(0).size(), ' ');
  if (p.has('E')) {
    // The British order, with the separator of SET DATEFORMAT and the year
    // as long as it has it.
    std::string fmt = sets().dateFormat;
    std::transform(fmt.begin(), fmt.end(), fmt.begin(), upperAscii);
    bool longYear = fmt.find("YYYY") != std::string::npos;
    size_t sep = fmt.find_first_not_of("DMY");
    std::string s = sep == std::string::npos ? std::string("/") : fmt.substr(sep, 1);
    return dtoc(d.asDate(), "dd" + s + "mm" + s + (longYear ? "yyyy" : "yy"));
  }
  std::string text = dtoc(d.asDate());
  if (p.has('R') && !p.has('D') && !p.tmpl.empty()) {
    // The date's text through the template, what the template leaves over
    // following as it is.
    std::string out = templateText(text, p, false);
    size_t used = static_cast<size_t>(std::count_if(p.tmpl.begin(), p.tmpl.end(), isStringMask));
    if (used < text.size()) out += text.substr(used);
    return out;
  }
  return text;
}

// The first Y, L or # of the template shows the value (Y as Y/N, the others
// as T/F), other characters stand as they are; without @R only the first
// character of the template counts, and without a template the value is
// T/F. @Z blanks the result.
std::string transformLogical(const Item& v, const Picture& p) {
  std::string out;
  bool shown = false;
  for (char c : p.tmpl) {
    char t = upperAscii(c);
    if (!shown && t == 'Y') {
      out += v.asLogical() ? 'Y' : 'N';
      shown = true;
    } else if (!shown && (t == 'L' || t == '#')) {
      out += v.asLogical() ? 'T' : 'F';
      shown = true;
    } else {
      out += c;
    }
    if (!p.has('R')) break;
  }
  if (out.empty()) out = v.asLogical() ? "T" : "F";
  if (p.has('Z')) return std::string(out.size(), ' ');
  return out;
}

}  // namespace

std::string transform(const Item& value, std::string_view picture) {
  Picture p = parsePicture(picture);
  switch (value.type()) {
    case Type::String: return transformString(value.asString(), p);
    case Type::Numeric: return transformNumber(value, p);
    case Type::Date: return transformDate(value, p);
    case Type::Logical: return transformLogical(value, p);
    default: return {};
  }
}

}  // namespace xb
