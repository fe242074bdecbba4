/*
 * Splits dictionary entry lines into fields and pulls every entry of a headword out of a block
 * text. parseRussianEntry and parseEnglishEntry cut fields with field(), so their views point into
 * the line passed in and last only as long as it. findEntries copies each entry out and asks the
 * caller's callback for more text when an entry runs past the end of the text.
 */
#include "lang/dictionary_entry.h"

namespace lang {

namespace {

// The next blank-separated field of s from `at`; moves `at` past its blank.
LegacyView field(LegacyView s, size_t& at) {
  if (at >= s.size()) return {};
  size_t end = s.find(' ', at);
  if (end == LegacyView::npos) end = s.size();
  LegacyView f = s.substr(at, end - at);
  // For the last field this steps one past the end; the size check at the start then yields empty
  // fields.
  at = end + 1;
  return f;
}

}  // namespace

RussianEntry parseRussianEntry(LegacyView entry) {
  RussianEntry e;
  size_t at = 0;
  e.headword = field(entry, at);
  e.accentCode = field(entry, at);
  // A line holding only a headword or accent code leaves rest empty, so grammar is empty and
  // hasTranslation stays false.
  LegacyView rest = at < entry.size() ? entry.substr(at) : LegacyView();
  size_t mark = rest.find(kTranslationMark);
  e.grammar = rest.substr(0, mark);
  if (mark != LegacyView::npos) {
    e.hasTranslation = true;
    e.translation = rest.substr(mark + 1);
  }
  return e;
}

LegacyText markedTranslation(const RussianEntry& e) {
  return e.hasTranslation ? kTranslationMark + LegacyText(e.translation) : LegacyText();
}

EnglishEntry parseEnglishEntry(LegacyView entry) {
  EnglishEntry e;
  size_t at = 0;
  e.headword = field(entry, at);
  LegacyView rest = at < entry.size() ? entry.substr(at) : LegacyView();
  if (!rest.empty() && rest[0] == '+') {
    e.capital = true;
    rest.remove_prefix(1);
  }
  size_t hash = rest.find('#');
  e.text = rest.substr(0, hash);
  if (hash != LegacyView::npos) e.remark = rest.substr(hash);
  return e;
}

std::vector<LegacyText> findEntries(LegacyText& text, LegacyView headword,
                                    const std::function<bool(LegacyText&)>& more) {
  std::vector<LegacyText> found;
  if (headword.empty()) return found;
  LegacyText key = "\r\n" + LegacyText(headword) + " ";
  size_t from = 0;
  for (;;) {
    size_t at = text.find(key, from);
    if (at == LegacyText::npos) break;
    // Skip the CR LF so that the entry starts at its headword.
    size_t start = at + 2;
    size_t cr = text.find('\r', start);
    while (cr == LegacyText::npos && more && more(text)) cr = text.find('\r', start);
    found.emplace_back(text.substr(start, cr == LegacyText::npos ? LegacyText::npos : cr - start));
    if (cr == LegacyText::npos) break;
    // The next search starts at this CR, which begins the next entry's CR LF key, so consecutive
    // homonyms are found; starting past it would miss them.
    from = cr;
  }
  return found;
}

}  // namespace lang
