#include "text/rtf_flatten.h"

#include <glib.h>

#include "text/rtf_scan.h"

namespace lexmere::text {
namespace {

// Matches only when no letter follows, so "\field" does not match a longer word such as "\fieldx".
bool word_at(std::string_view s, size_t pos, std::string_view word) {
  if (s.compare(pos, word.size(), word) != 0) return false;
  const size_t after = pos + word.size();
  return after >= s.size() || !g_ascii_isalpha(s[after]);
}

// The instruction of an EQ field: the overlaid characters, the braces and
// the other words that stand for characters.
std::optional<std::string> eq_instruction(std::string_view in) {
  // Before "eq " only braces, line ends, blanks and control words may appear; any other character
  // means the instruction is not an EQ field.
  std::string out;
  const size_t n = in.size();
  size_t i = 0;
  // Up to "eq ": braces, blanks and formatting words come first.
  for (;;) {
    if (i >= n) return std::nullopt;
    const char c = in[i];
    if (c == '{' || c == '}' || c == '\r' || c == '\n') {
      out += c;
      ++i;
    } else if (c == ' ') {
      ++i;
    } else if (c == '\\') {
      // Control words before "eq" are formatting and are dropped.
      i = rtf_read_control(in, i).end;
    } else if (i + 3 <= n && g_ascii_strncasecmp(in.data() + i, "eq ", 3) == 0) {
      i += 3;
      break;
    } else {
      return std::nullopt;
    }
  }
  // overstrikes counts open "\o(" parentheses; pending_o holds from an \o switch until its '(';
  // separated is set by the first ';' or ',' inside an overstrike.
  int overstrikes = 0;
  bool pending_o = false, separated = false;
  while (i < n) {
    const char c = in[i];
    if (c == '\\') {
      const rtf_control w = rtf_read_control(in, i);
      // Inside a field instruction a switch is written with an escaped backslash, so the control
      // reads as the symbol "\\" and the switch letters follow it.
      if (w.word == "\\") {  // a field switch: "\\o", "\\ac" ...
        size_t k = w.end;
        const size_t start = k;
        while (k < n && g_ascii_isalpha(in[k])) ++k;
        const std::string_view sw = in.substr(start, k - start);
        if (sw == "o" || sw == "O") {
          pending_o = true;
        } else if (sw == "ac" || sw == "al" || sw == "ar") {
          // alignment of the overlaid parts: nothing to write
        } else if (sw.size() == 1) {
          out += "\\\\";
          out += sw;
        } else if ((sw == "up" || sw == "dn") && separated) {
          while (k < n && (g_ascii_isdigit(in[k]) || in[k] == ' ')) ++k;
        } else {
          out += "\\\\";
          out += sw;
        }
        i = k;
        continue;
      }
      if ((w.word == "up" || w.word == "dn") && separated) {
        i = w.end;
        continue;
      }
      // A "\'xx" is copied with its two hex digits, clamped at the end of the input.
      if (w.word == "'") {
        out.append(in.substr(i, std::min(n, w.end + 2) - i));
        i = std::min(n, w.end + 2);
        continue;
      }
      out.append(in.substr(i, w.end - i));
      i = w.end;
      continue;
    }
    // A nested field becomes its own flattened result, or is copied whole when rtf_field declines
    // it.
    if (c == '{' && word_at(in, i + 1, "\\field")) {
      const size_t end = rtf_skip_group(in, i + 1);
      const std::string_view sub = in.substr(i, end - i);
      const std::optional<std::string> r = rtf_field(sub);
      out += r ? *r : std::string(sub);
      i = end;
      continue;
    }
    // Example: "\\o(a;b)" sets pending_o, '(' opens one overstrike, 'a' is kept, ';' is dropped,
    // 'b' is kept and ')' closes it, giving "ab".
    if (pending_o && c == '(') {
      ++overstrikes;
      pending_o = false;
    } else if (pending_o && c == ' ') {
      // blanks between the switch and its parenthesis
    } else if (overstrikes > 0 && (c == ';' || c == ',')) {
      separated = true;
    } else if (overstrikes > 0 && c == ')') {
      --overstrikes;
    } else if (c == ' ' && overstrikes > 0) {
      // blanks around the overlaid parts
    } else {
      out += c;
    }
    ++i;
  }
  return out;
}

}  // namespace

// Walks the field's own level: control words and non-instruction groups are skipped. A "\fldrslt"
// group reached before the instruction, the field's closing brace, or the end of the text gives
// nullopt.
std::optional<std::string> rtf_field(std::string_view field) {
  const size_t n = field.size();
  if (n < 2 || field[0] != '{') return std::nullopt;
  size_t i = 1;
  while (i < n) {
    const char c = field[i];
    if (c == '\\') {
      i = rtf_read_control(field, i).end;  // \field, \fldedit, \fldlock, \fldpriv, \flddirty ...
      continue;
    }
    if (c == '{') {
      if (word_at(field, i + 1, "\\fldrslt")) return std::nullopt;
      // "\*\fldinst" is ten characters, so i + 11 is right after it and must hold no letter.
      if (field.compare(i + 1, 10, "\\*\\fldinst") == 0 && (i + 11 >= n || !g_ascii_isalpha(field[i + 11]))) {
        size_t body = i + 11;
        // One blank ends the word and is not part of the instruction.
        if (body < n && field[body] == ' ') ++body;
        const size_t end = rtf_skip_group(field, i + 1);
        // The body stops before the instruction group's closing brace when rtf_skip_group returned
        // past one.
        const size_t body_end = end > body && field[end - 1] == '}' ? end - 1 : end;
        const std::optional<std::string> r = eq_instruction(field.substr(body, body_end > body ? body_end - body : 0));
        if (!r) return std::nullopt;
        // The characters are wrapped in braces, so they remain one group where the field stood.
        return "{" + *r + "}";
      }
      i = rtf_skip_group(field, i + 1);
      continue;
    }
    if (c == '}') return std::nullopt;
    ++i;
  }
  return std::nullopt;
}

// The result is always true; rtf is replaced with the rewritten copy.
bool rtf_preprocess_flat(std::string& rtf) {
  constexpr std::string_view kBookmark = "{\\*\\bkmkstart BooM_";
  const std::string_view in = rtf;
  std::string out;
  out.reserve(in.size());
  const size_t n = in.size();
  size_t i = 0;
  while (i < n) {
    const char c = in[i];
    if (c == '{' && in.compare(i, kBookmark.size(), kBookmark) == 0) {
      out += "{\\u61708?}";
      i = rtf_skip_group(in, i + 1);
      continue;
    }
    if (c == '{' && word_at(in, i + 1, "\\field")) {
      const size_t end = rtf_skip_group(in, i + 1);
      if (const std::optional<std::string> r = rtf_field(in.substr(i, end - i))) {
        out += *r;
        i = end;
        continue;
      }
      // Only the field's opening brace is copied; the scan continues inside, so fields nested in
      // its groups can still be flattened.
      out += c;  // another field: its groups are flattened one by one
      ++i;
      continue;
    }
    if (c == '\\') {
      const rtf_control w = rtf_read_control(in, i);
      // Control words are copied whole so that an escaped brace such as "\{" is not taken as a
      // group; "\'" keeps its two hex digits.
      const size_t end = w.word == "'" ? std::min(n, w.end + 2) : w.end;
      out.append(in.substr(i, end - i));
      i = end;
      continue;
    }
    out += c;
    ++i;
  }
  rtf = std::move(out);
  return true;
}

}  // namespace lexmere::text
