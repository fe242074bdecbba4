// The string functions of the dialect. Strings are byte strings: every
// position is a byte, NUL is an ordinary byte, letters are ASCII letters
// (bytes of legacy code pages and UTF-8 sequences are left as they are).
#include <algorithm>
#include <optional>

#include "runtime/rtl/arg_error.h"
#include "runtime/rtl/basic_functions.h"
#include "runtime/rtl/format.h"

namespace xb {

namespace {

using std::string_view;

bool isAsciiUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool isAsciiLower(unsigned char c) { return c >= 'a' && c <= 'z'; }
// What LTRIM and ALLTRIM take away at the left: blank, tab, line feed, CR.
bool isBlankLike(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Clamps a 1-based position argument into size_t range.
size_t clampPos(int64_t v, size_t max) {
  if (v < 0) return 0;
  return static_cast<uint64_t>(v) > max ? max : static_cast<size_t>(v);
}

// ---- length and extraction ----

Item fnLen(Args& a) {
  const Item& v = a[0];
  if (v.isString()) return Item::integer(static_cast<int64_t>(v.strLen()));
  if (v.isArray()) return Item::integer(static_cast<int64_t>(v.arrayLen()));
  if (v.isHash()) return Item::integer(static_cast<int64_t>(v.asHash()->size()));
  return argError(a, 1111);
}

// SUBSTR(s, start [, count]): a start of 0 counts as 1, a negative start
// counts from the end. A count passed as NIL is an error, unlike one left
// out.
Item fnSubstr(Args& a) {
  if (!a.isString(0) || !a.isNumeric(1) || (a.size() > 2 && !a.isNumeric(2))) return argError(a, 1110);
  string_view s = a.strAt(0);
  int64_t len = static_cast<int64_t>(s.size());
  int64_t pos = a.intAt(1);
  if (pos < 0) {
    pos += len;
    if (pos < 0) pos = 0;
  } else if (pos > 0) {
    --pos;
  }
  if (pos >= len) return str("");
  int64_t count = omitted(a, 2) ? len - pos : a.intAt(2);
  if (count > len - pos) count = len - pos;
  if (count <= 0) return str("");
  return str(std::string(s.substr(static_cast<size_t>(pos), static_cast<size_t>(count))));
}

Item fnLeft(Args& a) {
  if (!a.isString(0) || !a.isNumeric(1)) return argError(a, 1124);
  string_view s = a.strAt(0);
  return str(std::string(s.substr(0, clampPos(a.intAt(1), s.size()))));
}

// RIGHT answers "" for arguments of the wrong kind, as the dialect does.
Item fnRight(Args& a) {
  if (!a.isString(0) || !a.isNumeric(1)) return str("");
  string_view s = a.strAt(0);
  size_t n = clampPos(a.intAt(1), s.size());
  return str(std::string(s.substr(s.size() - n)));
}

// ---- searching ----

// 1-based position of needle in hay[from, to) (0-based bounds), 0 if none.
int64_t findIn(string_view needle, string_view hay, size_t from, size_t to) {
  if (needle.empty() || from >= to || to - from < needle.size()) return 0;
  size_t p = hay.substr(0, to).find(needle, from);
  return p == string_view::npos ? 0 : static_cast<int64_t>(p) + 1;
}

int64_t rfindIn(string_view needle, string_view hay, size_t from, size_t to) {
  if (needle.empty() || from >= to || to - from < needle.size()) return 0;
  size_t p = hay.substr(0, to).rfind(needle);
  return p == string_view::npos || p < from ? 0 : static_cast<int64_t>(p) + 1;
}

// The search window of HB_AT/HB_RAT: start (1-based, default 1) to end
// (inclusive, default the length). Below 1 they differ as the dialect's
// do: HB_AT takes a start of 0 as 1 and finds nothing from a negative
// start, but searches to the end for a negative end; HB_RAT takes any start
// below 1 as 1 and finds nothing before a negative end.
enum class Direction { Forward, Backward };
void window(const Args& a, size_t len, Direction d, size_t& from, size_t& to) {
  int64_t start = a.isNumeric(2) ? a.intAt(2) : 1;
  if (start < 0 && d == Direction::Forward) from = len;
  else from = start <= 1 ? 0 : clampPos(start - 1, len);
  int64_t end = a.isNumeric(3) ? a.intAt(3) : static_cast<int64_t>(len);
  to = end < 0 && d == Direction::Forward ? len : clampPos(end, len);
}

Item fnAt(Args& a) {
  if (!a.isString(0) || !a.isString(1)) return argError(a, 1108);
  string_view hay = a.strAt(1);
  return num(findIn(a.strAt(0), hay, 0, hay.size()));
}

Item fnHbAt(Args& a) {
  if (!a.isString(0) || !a.isString(1)) return argError(a, 1108);
  string_view hay = a.strAt(1);
  size_t from, to;
  window(a, hay.size(), Direction::Forward, from, to);
  return num(findIn(a.strAt(0), hay, from, to));
}

Item fnRat(Args& a) {
  if (!a.isString(0) || !a.isString(1)) return num(0);
  string_view hay = a.strAt(1);
  return num(rfindIn(a.strAt(0), hay, 0, hay.size()));
}

Item fnHbRat(Args& a) {
  if (!a.isString(0) || !a.isString(1)) return num(0);
  string_view hay = a.strAt(1);
  size_t from, to;
  window(a, hay.size(), Direction::Backward, from, to);
  return num(rfindIn(a.strAt(0), hay, from, to));
}

// ---- replacing ----

// STRTRAN(s, search [, replace [, first [, count]]]): replaces the
// occurrences from the first-th on, count of them (all when omitted or
// negative), by replace ("" when it is no string). A first or count of 0
// gives ""; a negative first replaces nothing.
Item fnStrtran(Args& a) {
  if (!a.isString(0) || !a.isString(1)) return argError(a, 1126);
  string_view s = a.strAt(0), search = a.strAt(1), repl = a.strAt(2);
  int64_t first = a.isNumeric(3) ? a.intAt(3) : 1;
  int64_t count = a.isNumeric(4) ? a.intAt(4) : -1;
  if (first == 0 || count == 0) return str("");
  if (search.empty() || first < 0) return a[0];
  std::string out;
  int64_t seen = 0, done = 0;
  size_t pos = 0;
  while (pos <= s.size()) {
    size_t hit = s.find(search, pos);
    if (hit == string_view::npos) break;
    out.append(s.substr(pos, hit - pos));
    if (++seen >= first && (count < 0 || done < count)) {
      out.append(repl);
      ++done;
      if (static_cast<int64_t>(out.size()) > kMaxStringSize) {
        Item r;
        sizeOk(a, static_cast<int64_t>(out.size()), 1209, &r);
        return r;
      }
    } else {
      out.append(search);
    }
    pos = hit + search.size();
  }
  out.append(s.substr(std::min(pos, s.size())));
  return str(std::move(out));
}

// STUFF(s, start, delete, insert): a start of 0 counts as 1, a negative one
// or one past the end appends; a negative count, or one past the end,
// deletes to the end. Missing or wrong arguments give "".
Item fnStuff(Args& a) {
  if (!a.isString(0) || !a.isNumeric(1) || !a.isNumeric(2) || !a.isString(3)) return str("");
  string_view s = a.strAt(0);
  int64_t start = a.intAt(1), count = a.intAt(2);
  size_t pos = start < 0 ? s.size() : start == 0 ? 0 : clampPos(start - 1, s.size());
  size_t rest = s.size() - pos;
  size_t del = count < 0 ? rest : clampPos(count, rest);
  std::string out(s.substr(0, pos));
  out.append(a.strAt(3));
  out.append(s.substr(pos + del));
  return str(std::move(out));
}

// ---- case ----

Item fnUpper(Args& a) {
  if (!a.isString(0)) return argError(a, 1102);
  std::string s(a.strAt(0));
  for (char& c : s)
    if (isAsciiLower(static_cast<unsigned char>(c))) c = static_cast<char>(c - 32);
  return str(std::move(s));
}

Item fnLower(Args& a) {
  if (!a.isString(0)) return argError(a, 1103);
  std::string s(a.strAt(0));
  for (char& c : s)
    if (isAsciiUpper(static_cast<unsigned char>(c))) c = static_cast<char>(c + 32);
  return str(std::move(s));
}

// ---- trimming ----

// Trailing blanks; with anyBlank also tabs, line feeds and CRs.
string_view rtrim(string_view s, bool anyBlank) {
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || (anyBlank && isBlankLike(s[n - 1])))) --n;
  return s.substr(0, n);
}

string_view ltrim(string_view s) {
  size_t i = 0;
  while (i < s.size() && isBlankLike(s[i])) ++i;
  return s.substr(i);
}

// RTRIM reports its errors under its other name, TRIM.
Item fnRtrim(Args& a) {
  if (!a.isString(0)) return errorSubst(EG_ARG, 1100, "TRIM", a.all());
  return str(std::string(rtrim(a.strAt(0), a.logAt(1))));
}

Item fnLtrim(Args& a) {
  if (!a.isString(0)) return argError(a, 1101);
  return str(std::string(ltrim(a.strAt(0))));
}

Item fnAlltrim(Args& a) {
  if (!a.isString(0)) return argError(a, 2022);
  return str(std::string(ltrim(rtrim(a.strAt(0), false))));
}

// ---- padding ----

// The text PADR/PADL/PADC pad: strings as they are, numbers as their
// trimmed STR(), dates as DTOC(); other kinds give no text at all.
std::optional<std::string> padSource(const Item& v) {
  if (v.isString()) return v.asString();
  if (v.isNumeric()) return std::string(ltrim(strNumber(v)));
  if (v.isDate()) return dtoc(v.asDate());
  return std::nullopt;
}

enum class Align { Left, Right, Center };

Item pad(Args& a, Align align) {
  if (!a.isNumeric(1)) return str("");
  int64_t width = a.intAt(1);
  if (width <= 0) return str("");
  Item r;
  if (!sizeOk(a, width, 1209, &r)) return r;
  std::optional<std::string> source = padSource(a[0]);
  if (!source) return str("");
  const std::string& s = *source;
  size_t w = static_cast<size_t>(width);
  if (s.size() >= w) return str(s.substr(0, w));
  char fill = a.isString(2) && !a.strAt(2).empty() ? a.strAt(2)[0] : ' ';
  size_t gap = w - s.size();
  size_t left = align == Align::Right ? gap : align == Align::Center ? gap / 2 : 0;
  std::string out(left, fill);
  out += s;
  out.append(gap - left, fill);
  return str(std::move(out));
}

Item fnPadr(Args& a) { return pad(a, Align::Left); }
Item fnPadl(Args& a) { return pad(a, Align::Right); }
Item fnPadc(Args& a) { return pad(a, Align::Center); }

// ---- building ----

Item fnSpace(Args& a) {
  if (!a.isNumeric(0)) return argError(a, 1105);
  int64_t n = a.intAt(0);
  if (n <= 0) return str("");
  Item r;
  if (!sizeOk(a, n, 1209, &r)) return r;
  return str(std::string(static_cast<size_t>(n), ' '));
}

Item fnReplicate(Args& a) {
  if (!a.isString(0) || !a.isNumeric(1)) return argError(a, 1106);
  string_view s = a.strAt(0);
  int64_t n = a.intAt(1);
  if (n <= 0 || s.empty()) return str("");
  Item r;
  int64_t size = n > kMaxStringSize ? kMaxStringSize + 1 : n * static_cast<int64_t>(s.size());
  if (!sizeOk(a, size, 1234, &r)) return r;
  std::string out;
  out.reserve(static_cast<size_t>(n) * s.size());
  for (int64_t i = 0; i < n; ++i) out.append(s);
  return str(std::move(out));
}

// CHR(n): the byte n modulo 256.
Item fnChr(Args& a) {
  if (!a.isNumeric(0)) return argError(a, 1104);
  int64_t n = a.intAt(0) % 256;
  if (n < 0) n += 256;
  return str(std::string(1, static_cast<char>(n)));
}

Item fnAsc(Args& a) {
  if (!a.isString(0)) return argError(a, 1107);
  string_view s = a.strAt(0);
  return num(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
}

// ---- character classes of the first byte ----

template <bool (*Test)(unsigned char)>
Item firstByteIs(Args& a) {
  string_view s = a.strAt(0);
  return lgc(!s.empty() && Test(static_cast<unsigned char>(s[0])));
}
bool isAlpha(unsigned char c) { return isAsciiUpper(c) || isAsciiLower(c); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// ---- HB_ATOKENS(s [, delimiter | lEol [, lSkipStrings [, lDoubleQuoteOnly]]]) ----
// The delimiter defaults to a blank, and then leading and trailing blanks
// are ignored and a run of blanks separates once; a delimiter given (a
// blank too) separates at each occurrence, so that two in a row enclose an
// empty token. .T. in place of the delimiter splits lines (CR LF, LF or
// CR). With
// lSkipStrings, delimiters inside quotes ("..." and '...', or "..." alone
// with lDoubleQuoteOnly) do not split.
Item fnHbAtokens(Args& a) {
  if (!a.isString(0)) return errorSubst(EG_ARG, 1123, a.name(), a.all());
  string_view s = a.strAt(0);
  bool lines = a.isLogical(1) && a.logAt(1);
  bool given = a.isString(1) && !a.strAt(1).empty();
  std::string delim = given ? std::string(a.strAt(1)) : std::string(" ");
  bool skipStrings = a.logAt(2);
  bool doubleOnly = a.logAt(3);
  bool blank = !lines && !given;
  if (blank) {
    size_t b = s.find_first_not_of(' ');
    s = b == string_view::npos ? string_view() : s.substr(b, s.find_last_not_of(' ') - b + 1);
  }
  std::vector<Item> tokens;
  size_t start = 0, i = 0;
  char quote = 0;
  while (i < s.size()) {
    char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
      ++i;
      continue;
    }
    if (skipStrings && (c == '"' || (c == '\'' && !doubleOnly))) {
      quote = c;
      ++i;
      continue;
    }
    size_t sepLen = 0;
    if (lines) {
      if (c == '\r') sepLen = i + 1 < s.size() && s[i + 1] == '\n' ? 2 : 1;
      else if (c == '\n') sepLen = 1;
    } else if (s.compare(i, delim.size(), delim) == 0) {
      sepLen = delim.size();
    }
    if (!sepLen) {
      ++i;
      continue;
    }
    tokens.push_back(str(std::string(s.substr(start, i - start))));
    i += sepLen;
    if (blank)
      while (i < s.size() && s[i] == ' ') ++i;
    start = i;
  }
  tokens.push_back(str(std::string(s.substr(start))));
  return Item::array(std::move(tokens));
}

}  // namespace

void registerStringFunctions() {
  static const FuncDef kFunctions[] = {
      {"LEN", fnLen},
      {"SUBSTR", fnSubstr},
      {"LEFT", fnLeft},
      {"RIGHT", fnRight},
      {"AT", fnAt},
      {"HB_AT", fnHbAt},
      {"RAT", fnRat},
      {"HB_RAT", fnHbRat},
      {"STRTRAN", fnStrtran},
      {"STUFF", fnStuff},
      {"UPPER", fnUpper},
      {"LOWER", fnLower},
      {"TRIM", fnRtrim},
      {"RTRIM", fnRtrim},
      {"LTRIM", fnLtrim},
      {"ALLTRIM", fnAlltrim},
      {"PADR", fnPadr},
      {"PADL", fnPadl},
      {"PADC", fnPadc},
      {"HB_BPADR", fnPadr},
      {"SPACE", fnSpace},
      {"REPLICATE", fnReplicate},
      {"CHR", fnChr},
      {"ASC", fnAsc},
      {"ISALPHA", firstByteIs<isAlpha>},
      {"ISDIGIT", firstByteIs<isDigit>},
      {"ISUPPER", firstByteIs<isAsciiUpper>},
      {"ISLOWER", firstByteIs<isAsciiLower>},
      {"HB_ATOKENS", fnHbAtokens},
  };
  Registry::global().add(kFunctions);
}

}  // namespace xb
