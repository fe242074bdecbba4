/*
 * Finds where a word may break at a line end and joins such breaks again. hyphenBreak starts the
 * split one byte short of the width, keeping room for the "-", and moves it left until the letter
 * classes on both sides allow a break. hyphenateWord calls hyphenBreak for every width and inserts
 * a hyphen at each distinct break found. dehyphenate joins a "-" at a line end with the next word
 * when isValidWord accepts the result.
 */
#include "lang/hyphenation.h"

#include <optional>
#include <vector>

#include "lang/text_analysis.h"
#include "text/string_functions.h"

namespace lang {

namespace {

bool isLetter(LegacyView s, size_t i) { return i < s.size() && lexmere::text::is_alpha(s.substr(i, 1)); }
bool isVowel(LegacyView s, size_t i) { return i < s.size() && lexmere::text::is_vowel_byte(byteAt(s, i)); }
bool isConsonant(LegacyView s, size_t i) { return isLetter(s, i) && !isVowel(s, i); }
bool isSign(uchar c) { return c == 0xEC || c == 0xEA || c == 0x9C || c == 0x9A; }  // ь ъ Ь Ъ

// Consonant + consonant: the head must hold a vowel in its last run of
// letters; nullopt when it does not (then the word has no break at all).
std::optional<bool> vowelInHead(LegacyView head) {
  // The head's last byte is a consonant when this is called, so the scan starts one byte before
  // it. A non-letter met before any vowel gives nullopt.
  for (size_t i = head.size() - 1; i-- > 0;) {
    if (!isLetter(head, i)) return std::nullopt;
    if (isVowel(head, i)) return true;
  }
  return std::nullopt;
}

// A vowel after the tail's first character with only letters before it.
bool laterVowel(LegacyView tail) {
  // The scan starts at index 1, after the consonant that follows the split.
  for (size_t i = 1; i < tail.size(); ++i) {
    if (isVowel(tail, i)) return true;
    if (!isLetter(tail, i)) return false;
  }
  return false;
}

}  // namespace

// The first vowel decides. Any vowel but e counts at once; e counts only when a letter follows it,
// so "bed" has a syllable and "be" has none.
bool hasSyllable(LegacyView s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (!isVowel(s, i)) continue;
    if (s[i] != 'e' && s[i] != 'E') return true;
    if (i + 1 < s.size()) return isLetter(s, i + 1);
  }
  return false;
}

HyphenBreak hyphenBreak(LegacyView word, long width) {
  // Words with a backslash never break, and a negative width gives no break.
  if (width < 0 || word.find('\\') != LegacyView::npos) return {};
  if (word.size() <= static_cast<size_t>(width)) return {LegacyText(word)};
  // One byte is kept free for the "-"; width 0 leaves an empty head, so the loop does not run.
  size_t cut = width > 0 ? static_cast<size_t>(width - 1) : 0;
  LegacyText head(word.substr(0, cut)), tail(word.substr(cut));
  while (head.size() >= 2) {
    size_t last = head.size() - 1;
    // A hyphen already in the word is the break: the head comes back with a leading blank and the
    // flag set.
    if (head[last] == '-') return {" " + head, true};
    // No break before a non-letter or before a soft or hard sign.
    if (isLetter(tail, 0) && !isSign(byteAt(tail, 0))) {
      bool vowelEnd = isVowel(head, last), consonantEnd = isConsonant(head, last);
      bool before = isLetter(head, last - 1);
      if (vowelEnd && isConsonant(tail, 0)) {
        // Vowel then consonant: a letter must precede the vowel, and the consonant must be
        // followed by a vowel that begins a syllable. Example: "robot" at width 4 tries "rob|ot",
        // then "ro|bot", and gives "ro-".
        if (before && isVowel(tail, 1) && hasSyllable(LegacyView(tail).substr(1))) return {head + "-"};
      } else if (consonantEnd && isConsonant(tail, 0) && LegacyView("HhLlRr").find(tail[0]) == LegacyView::npos) {
        // A consonant pair with no vowel in the head's last run of letters means the word cannot
        // break at all.
        if (!vowelInHead(head)) return {};
        if (laterVowel(tail) && hasSyllable(tail)) return {head + "-"};
      } else if (vowelEnd && isVowel(tail, 0) && byteAt(head, last) > 127 && before && isLetter(tail, 1)) {
        return {head + "-"};
      }
    }
    // Moves the split one byte to the left.
    tail.insert(tail.begin(), head.back());
    head.pop_back();
  }
  return {};
}

// Break lengths include the "-", so each hyphen goes after len-1 bytes, and `shift` counts the
// hyphens already inserted. Repeated breaks from neighbouring widths are skipped. Example: "robot"
// gives "ro-bot".
LegacyText hyphenateWord(LegacyView word) {
  std::vector<size_t> lengths;
  for (size_t p = 1; p <= word.size(); ++p) {
    HyphenBreak b = hyphenBreak(word, static_cast<long>(p));
    if (b.existingHyphen || !b.text.ends_with("-")) continue;
    if (lengths.empty() || lengths.back() != b.text.size()) lengths.push_back(b.text.size());
  }
  LegacyText out(word);
  size_t shift = 0;
  for (size_t len : lengths) {
    out.insert(len - 1 + shift, "-");
    ++shift;
  }
  return out;
}

namespace {

bool isBreak(char c) { return c == ' ' || c == '\n' || c == '\r'; }

}  // namespace

LegacyText dehyphenate(LegacyView input) {
  LegacyText text;
  for (char c : input) {
    if (c == '\n') {
      while (!text.empty() && text.back() == ' ') text.pop_back();
      // A line ending in "-" has its newline changed into a blank, so "ro-\nbot" becomes "ro- bot"
      // for the second pass.
      if (!text.empty() && text.back() == '-') {
        text += ' ';
        continue;
      }
    }
    text += c;
  }
  LegacyText out;
  LegacyView rest = text;
  for (;;) {
    size_t at = rest.find("- ");
    if (at == LegacyView::npos) break;
    LegacyView before = rest.substr(0, at);
    LegacyView after = rest.substr(at + 1);
    while (!after.empty() && after[0] == ' ') after.remove_prefix(1);
    size_t leftStart = before.size();
    while (leftStart > 0 && !isBreak(before[leftStart - 1])) --leftStart;
    LegacyView left = before.substr(leftStart);
    size_t rightEnd = 0;
    while (rightEnd < after.size() && !isBreak(after[rightEnd])) ++rightEnd;
    LegacyView right = after.substr(0, rightEnd);
    // Joined only when both halves are non-empty and make a valid word; the "-" and the blanks are
    // then dropped.
    if (!left.empty() && !right.empty() && isValidWord(LegacyText(left) + LegacyText(right))) {
      out += LegacyText(before) + LegacyText(right);
      rest = after.substr(rightEnd);
    } else {
      // Otherwise "- " is kept and the search goes on after it.
      out += LegacyText(before) + "- ";
      rest = rest.substr(at + 2);
    }
  }
  out += rest;
  return out;
}

}  // namespace lang
