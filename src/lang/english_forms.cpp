/*
 * Lists plain base forms that an English word may come from: the word itself first, then the stems
 * left by removing -ly, -'s, -s/-es/-ies, -ed or -ing. The rules resemble the analyser's spelling
 * rules of final e, y and consonant doubling. No ending or flag is recorded, and there is no -er
 * or -est. A word containing a space is returned alone. `englishForms` picks one rule set by the
 * word's ending, lets it append forms, and then drops empty forms and repeats, keeping the first
 * occurrence.
 */
#include "lang/english_forms.h"

#include <algorithm>
#include <array>

namespace lang {

namespace {

bool endsWith(std::string_view s, std::string_view tail) { return s.size() >= tail.size() && s.ends_with(tail); }

bool isVowel(char c) { return std::string_view("aeiou").find(c) != std::string_view::npos; }

std::string_view cut(std::string_view s, size_t n) { return s.substr(0, s.size() - std::min(n, s.size())); }

// "-ly": happily gives happy, fully full, possibly possible.
void adverbForms(std::string_view word, std::vector<std::string>& out) {
  std::string stem(cut(word, 2));
  if (endsWith(stem, "i")) {
    out.push_back(std::string(cut(stem, 1)) + "y");
  } else {
    out.push_back(stem);
  }
  if (endsWith(stem, "l")) out.push_back(stem + "l");
  if (endsWith(stem, "b")) out.push_back(stem + "le");
}

// "-s" and "-es": cities gives citie and city, boxes box.
void pluralForms(std::string_view word, std::vector<std::string>& out) {
  static constexpr std::array<std::string_view, 6> kKeptS = {"os", "ss", "xs", "shs", "chs", "zs"};
  static constexpr std::array<std::string_view, 6> kEs = {"ses", "xes", "shes", "ches", "zes", "oes"};
  // "days" ends in "ys" after the vowel a and so gives "day".
  bool ysAfterVowel = word.size() >= 3 && endsWith(word, "ys") && isVowel(word[word.size() - 3]);
  bool keptS = std::any_of(kKeptS.begin(), kKeptS.end(), [&](auto t) { return endsWith(word, t); });
  // "boxes" gives "boxe" here; a word ending in "ss", such as "kiss", gives no stem.
  if (ysAfterVowel || (endsWith(word, "s") && !keptS)) out.emplace_back(cut(word, 1));
  // "boxes" gives "box", and "heroes" gives "hero".
  if (std::any_of(kEs.begin(), kEs.end(), [&](auto t) { return endsWith(word, t); })) out.emplace_back(cut(word, 2));
  if (endsWith(word, "ies")) out.push_back(std::string(cut(word, 3)) + "y");
}

// "-ed" and "-ing": stopped gives stoppe, stopp and stop; tried try; dying
// dy and die.
void verbForms(std::string_view word, std::vector<std::string>& out) {
  // Only these five whole words skip stem+"e", so "seed" does not give "see" and "shed" does not
  // give "she".
  static constexpr std::array<std::string_view, 5> kEdWords = {"weed", "shed", "heed", "seed", "feed"};
  bool ed = endsWith(word, "ed");
  // This relies on `englishForms` calling it only for words ending in "ed" or "ing": the cut is 2
  // characters for "ed" and 3 otherwise.
  std::string stem(cut(word, ed ? 2 : 3));
  if (std::find(kEdWords.begin(), kEdWords.end(), word) == kEdWords.end()) out.push_back(stem + "e");
  // "tried" gives "trie" and then "try". "dying" gives "dye", "dy" and "die". No bare stem
  // follows.
  if (endsWith(word, "ied") || endsWith(word, "ying")) {
    std::string shorter(cut(stem, 1));
    out.push_back(shorter + "y");
    if (endsWith(word, "ying")) out.push_back(shorter + "ie");
    return;
  }
  // "played" keeps "play" because a precedes y. A y after a consonant drops the bare stem.
  bool yedAfterConsonant = word.size() >= 4 && endsWith(word, "yed") && !isVowel(word[word.size() - 4]);
  if (!yedAfterConsonant) out.push_back(stem);
  size_t n = stem.size();
  // "stopped" gives the stem "stopp" and then "stop". A preceding u counts as a single vowel, so
  // "equipped" gives "equip". Non-vowels, including punctuation, count as consonants here.
  if (n >= 3 && stem[n - 1] == stem[n - 2] && !isVowel(stem[n - 1]) && isVowel(stem[n - 3])) {
    bool vowelAfterVowel = n >= 4 && isVowel(stem[n - 4]);
    if (!vowelAfterVowel || stem[n - 4] == 'u') out.emplace_back(cut(stem, 1));
  }
}

}  // namespace

std::vector<std::string> englishForms(std::string_view word) {
  std::vector<std::string> forms{std::string(word)};
  if (word.find(' ') != std::string_view::npos) return forms;
  if (endsWith(word, "ly") && !endsWith(word, "yly")) {
    adverbForms(word, forms);
  } else if (endsWith(word, "'s")) {
    forms.emplace_back(cut(word, 2));
  } else if (endsWith(word, "s")) {
    pluralForms(word, forms);
  } else if ((endsWith(word, "ed") && !endsWith(word, "ieed")) || (endsWith(word, "ing") && !endsWith(word, "ieing"))) {
    verbForms(word, forms);
  }
  std::vector<std::string> unique;
  for (auto& f : forms) {
    // An empty form is dropped: "s" cut by 1 gives "".
    if (!f.empty() && std::find(unique.begin(), unique.end(), f) == unique.end()) unique.push_back(std::move(f));
  }
  return unique;
}

}  // namespace lang
