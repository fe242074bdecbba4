/*
 * Finds word ranges in code-point text, using GLib's Unicode classes for letters, digits and
 * marks; caretWord grows a range outward from one character, and selectedWord trims one inward,
 * both through inWord.
 */
#include "lang/caret_word.h"

#include <glib.h>

#include <algorithm>

namespace lang {

namespace {

bool isWordCharacter(char32_t c) { return g_unichar_isalnum(c) || g_unichar_ismark(c); }

bool joinsWords(char32_t c) { return c == U'-' || c == U'\'' || c == U'\u2019' || c == U'\u00AD'; }

bool inWord(std::u32string_view t, size_t i) {
  if (isWordCharacter(t[i])) return true;
  // A joiner counts only between two word characters, so "кое-как" is one word but a trailing "-"
  // is not.
  return joinsWords(t[i]) && i > 0 && i + 1 < t.size() && isWordCharacter(t[i - 1]) && isWordCharacter(t[i + 1]);
}

bool isBlank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n'; }

}  // namespace

std::optional<WordRange> caretWord(std::u32string_view line, size_t caret) {
  caret = std::min(caret, line.size());
  size_t at = caret;
  // At the end of the line or on a blank, the caret looks one character back: "дом " with caret 3
  // checks index 2, and caret 0 there gives nothing.
  if (caret == line.size() || isBlank(line[caret])) {
    if (caret == 0) return std::nullopt;
    at = caret - 1;
  }
  if (!inWord(line, at)) return std::nullopt;
  size_t start = at, end = at + 1;
  while (start > 0 && inWord(line, start - 1)) --start;
  while (end < line.size() && inWord(line, end)) ++end;
  return WordRange{start, end};
}

std::optional<WordRange> selectedWord(std::u32string_view text) {
  size_t start = 0, end = text.size();
  while (start < end && !inWord(text, start)) ++start;
  while (end > start && !inWord(text, end - 1)) --end;
  if (start == end) return std::nullopt;
  return WordRange{start, end};
}

}  // namespace lang
