#include "lang/text_tokens.h"

namespace lang {

namespace {

LegacyView trimmed(LegacyView s) {
  while (!s.empty() && isTextSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isTextSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The spacing of a run of white space: blanks, with each CR LF kept; after
// the last CR every white-space character (its LF too) is one blank.
LegacyText spacingOf(LegacyView run) {
  LegacyText out;
  size_t blanks = 0;
  for (size_t i = 0; i < run.size(); ++i) {
    if (run[i] == '\r' && i + 1 < run.size() && run[i + 1] == '\n') {
      out.append(blanks, ' ');
      out += "\r\n";
      blanks = 0;
      size_t nextCr = run.find("\r\n", i + 2);
      if (nextCr == LegacyView::npos) {
        out.append(run.size() - i - 1, ' ');
        return out;
      }
      i += 1;  // the LF of this pair
      continue;
    }
    ++blanks;
  }
  out.append(blanks, ' ');
  return out;
}

}  // namespace

bool isTextSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

TokenizedText tokenizeText(LegacyView text) {
  TokenizedText out;
  size_t start = 0;
  while (start < text.size() && isTextSpace(text[start])) ++start;
  out.leadingBlanks = start;
  LegacyText rest = LegacyText(text.substr(start)) + " ";
  LegacyView r = rest;
  size_t p = 0;
  while (p < r.size()) {
    size_t blank = r.find(' ', p);
    LegacyView token = r.substr(p, blank - p);
    size_t next = blank;
    TextToken t;
    size_t lineBreak = token.find("\r\n");
    if (lineBreak != LegacyView::npos) {
      next = p + lineBreak + 2;
      token = trimmed(token.substr(0, lineBreak));
      t.after = "\r\n";
    }
    t.token = LegacyText(token);
    t.word = t.token;
    if (lineBreak != LegacyView::npos && token.ends_with("-")) {
      // The second half of the word: up to the next blank or line break,
      // white space in front of it copied as it stands.
      size_t q = next;
      while (q < r.size() && isTextSpace(r[q])) ++q;
      size_t end = q;
      while (end < r.size() && r[end] != ' ' && !(r[end] == '\r' && end + 1 < r.size() && r[end + 1] == '\n')) ++end;
      t.word = LegacyText(token.substr(0, token.size() - 1)) + LegacyText(r.substr(q, end - q));
      t.after += r.substr(next, end - next);
      next = end;
    }
    size_t spaceEnd = next;
    while (spaceEnd < r.size() && isTextSpace(r[spaceEnd])) ++spaceEnd;
    t.after += spacingOf(r.substr(next, spaceEnd - next));
    p = spaceEnd;
    if (t.token.empty() && t.after.empty()) continue;
    out.tokens.push_back(std::move(t));
  }
  return out;
}

}  // namespace lang
