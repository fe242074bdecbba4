// Style codes and font-run forms of marked-up text.
#include <cstring>
#include <vector>

#include "text/font_run_stages.h"
#include "text/string_functions.h"

namespace lexmere::text {
namespace {

constexpr const char* kDestyleCodes = "BbCcHhIiKkLlRrSsUuWwxZz";
constexpr const char* kStyleOn = "BCHIKLU";
constexpr const char* kStyleOff = "bchiklu";

bool in(const char* set, char c) { return c != '\0' && std::strchr(set, c) != nullptr; }

}  // namespace

std::string destyle(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  const size_t n = t.size();
  for (size_t i = 0; i < n;) {
    const char b = t[i];
    if (b == '\\' && i + 1 < n) {
      const char c = t[i + 1];
      if (c == '\\') {  // a literal backslash: the byte after it is text
        out += "\\\\";
        i += 2;
        continue;
      }
      if (in(kDestyleCodes, c)) {
        i += 2;
        continue;
      }
      if (c == 'X' && i + 2 < n && t[i + 2] >= '0' && t[i + 2] <= '9') {
        i += 3;
        continue;
      }
    }
    if (b == '\r' && i + 1 < n && t[i + 1] == '\n') {
      ++i;
      continue;
    }
    out += b;
    ++i;
  }
  return out;
}

std::string without_markup(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  const size_t n = t.size();
  auto isDigit = [&](size_t i) { return i < n && t[i] >= '0' && t[i] <= '9'; };
  for (size_t i = 0; i < n;) {
    const char b = t[i];
    if (b == '\\' && i + 1 < n) {
      const char c = t[i + 1];
      if (c == '\\') {
        out.append(t.substr(i, 2));
        i += 2;
        continue;
      }
      if (c == 'X') {
        i += 2;
        // The kind byte, then a target in angle brackets; what follows
        // them is the link's text.
        if (i < n && t[i] != '<' && t[i] != '\\' && (isDigit(i) || static_cast<unsigned char>(t[i]) > 0x40)) ++i;
        if (i < n && t[i] == '<') {
          size_t close = t.find('>', i);
          if (close != std::string_view::npos) i = close + 1;
        }
        continue;
      }
      // A note block stands after a line end, a blank or another note:
      // the notes run to the end of the text.
      if (c == 'N' && isDigit(i + 2) &&
          (out.empty() || out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) {
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
          out.pop_back();
        break;
      }
    }
    if (b == '\x1E' && isDigit(i + 1)) {
      size_t end = i + 1;
      while (isDigit(end)) ++end;
      if (end < n && t[end] == '\x1F') {
        i = end + 1;
        continue;
      }
    }
    out += b;
    ++i;
  }
  return destyle(out);
}

std::string cvtran(std::string_view t) {
  std::string out;
  out.reserve(t.size() + t.size() / 2);
  AppendTo sink(out);
  ExpandFontRuns expand(sink);
  for (char c : t) expand.put(c);
  expand.finish();
  return out;
}

std::string cvdetran(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  AppendTo sink(out);
  CompactFontRuns compact(sink);
  for (char c : t) compact.put(c);
  compact.finish();
  return out;
}

std::string lxfixstyle(std::string_view t) {
  // Tokens: a backslash with the byte after it, or one byte.
  struct Token {
    size_t at, len;
  };
  std::vector<Token> tokens;
  for (size_t i = 0; i < t.size();) {
    size_t len = t[i] == '\\' && i + 1 < t.size() ? 2 : 1;
    tokens.push_back({i, len});
    i += len;
  }
  auto code = [&](const Token& k) { return k.len == 2 ? t[k.at + 1] : '\0'; };
  auto on = [&](const Token& k) { return in(kStyleOn, code(k)); };
  auto off = [&](const Token& k) { return in(kStyleOff, code(k)); };

  // Empty pairs ("\B\b"); removing one may make another ("\B\B\b\b").
  std::vector<Token> kept;
  for (const Token& k : tokens) {
    if (!kept.empty() && off(k) && on(kept.back()) && code(kept.back()) - 'A' + 'a' == code(k))
      kept.pop_back();
    else
      kept.push_back(k);
  }
  if (!kept.empty() && on(kept.back())) kept.pop_back();
  if (!kept.empty() && off(kept.front())) kept.erase(kept.begin());
  std::string out;
  out.reserve(t.size());
  for (const Token& k : kept) out += t.substr(k.at, k.len);
  return out;
}

}  // namespace lexmere::text
