/*
 * Maps between plain, primary-stressed and secondary-stressed vowel bytes through one table and
 * its byte index. It also reads and applies accent codes, counts and locates vowels, and inserts
 * display marks into words. polyvoc and the three functions after it share one process-wide flag.
 */
#include "lang/stress.h"

#include <array>

namespace lang {

namespace {

// Each row holds plain, primary and secondary bytes in that order; for "ё" the plain and primary
// bytes are the same.
constexpr std::array<StressedVowel, 10> kVowels{{
    {0xA0, 0xB0, 0xB1},  // а
    {0xA5, 0xB2, 0xB4},  // е
    {0xB5, 0xB5, 0xB6},  // ё: stressed by itself
    {0xA8, 0xB7, 0xB8},  // и
    {0xAE, 0xB9, 0xBD},  // о
    {0xE3, 0xBE, 0xC1},  // у
    {0xEB, 0xC2, 0xC3},  // ы
    {0xED, 0xC4, 0xC5},  // э
    {0xEE, 0xC6, 0xC7},  // ю
    {0xEF, 0xCA, 0xCB},  // я
}};

// Byte -> row of kVowels + 1 (0: not a vowel of the table).
constexpr std::array<uint8_t, 256> kRowOf = [] {
  // The table is built at compile time; a byte that is in no row keeps 0.
  std::array<uint8_t, 256> t{};
  for (size_t i = 0; i < kVowels.size(); ++i) {
    t[kVowels[i].plain] = static_cast<uint8_t>(i + 1);
    t[kVowels[i].primary] = static_cast<uint8_t>(i + 1);
    t[kVowels[i].secondary] = static_cast<uint8_t>(i + 1);
  }
  return t;
}();

// Shared by polyvoc, unstressedWordSeen, clearUnstressedWord and markUnstressedWord; it stays set
// until clearUnstressedWord is called.
bool unstressedSeen = false;

bool isDisplayMark(uchar b) { return b == kDisplayPrimary || b == kDisplaySecondary || b == kDisplayYo; }

}  // namespace

std::span<const StressedVowel> stressedVowels() { return kVowels; }

// Accepts any of a row's three bytes, so a stressed byte finds its own row just as the plain vowel
// does.
const StressedVowel* stressRow(uchar b) { return kRowOf[b] ? &kVowels[kRowOf[b] - 1] : nullptr; }

bool isPrimaryStressed(uchar b) {
  const StressedVowel* r = stressRow(b);
  return r && r->primary == b;
}

bool isSecondaryStressed(uchar b) {
  const StressedVowel* r = stressRow(b);
  return r && r->secondary == b;
}

// CP866 "ё" is in no table row, so it has to be tested separately.
bool isVowel(uchar b) { return kRowOf[b] != 0 || b == cp866::kYo; }

uchar plainVowel(uchar b) {
  // The two legacy "ё" bytes both become CP866 "е" here, not the plain byte of their table row.
  if (b == kLegacyYo || b == kLegacyYoSecondary) return cp866::kIe;
  const StressedVowel* r = stressRow(b);
  return r ? r->plain : b;
}

uchar primaryStressed(uchar b) {
  if (b == cp866::kYo) return kLegacyYo;
  const StressedVowel* r = stressRow(b);
  return r ? r->primary : b;
}

uchar secondaryStressed(uchar b) {
  if (b == cp866::kYo) return kLegacyYoSecondary;
  const StressedVowel* r = stressRow(b);
  return r ? r->secondary : b;
}

AccentCode parseAccentCode(std::string_view code) {
  AccentCode ac;
  size_t i = 0;
  auto number = [&]() {
    int v = 0;
    while (i < code.size() && code[i] >= '0' && code[i] <= '9') {
      // Digits are still consumed after the value passes 99999, but no longer added to it, so a
      // long digit run cannot overflow int.
      if (v < 100000) v = v * 10 + (code[i] - '0');
      ++i;
    }
    return v;
  };
  while (i < code.size() && code[i] == ' ') ++i;
  ac.primary = number();
  // A separator counts only when a digit follows it. For "3,2.5" the result is primary 3, yo 2 and
  // secondary 5; a repeated "," or "." overwrites the earlier value.
  while (i + 1 < code.size() && (code[i] == ',' || code[i] == '.') && code[i + 1] >= '0' && code[i + 1] <= '9') {
    bool yo = code[i] == ',';
    ++i;
    (yo ? ac.yo : ac.secondary) = number();
  }
  return ac;
}

LegacyText applyAccentCode(LegacyView word, std::string_view code) {
  LegacyText w(word);
  AccentCode ac = parseAccentCode(code);
  // With no primary stress the code is ignored as a whole, even when it gives a "ё" position.
  if (ac.primary == 0) return w;
  // Positions are 1-based; 0 and positions past the end give nullptr and are skipped.
  auto at = [&](int pos) -> char* { return pos >= 1 && static_cast<size_t>(pos) <= w.size() ? &w[pos - 1] : nullptr; };
  // The "ё" byte is written without first checking that a vowel is there.
  if (char* c = at(ac.yo)) *c = static_cast<char>(kLegacyYo);
  if (char* c = at(ac.primary); c && isVowel(static_cast<uchar>(*c)))
    *c = static_cast<char>(primaryStressed(static_cast<uchar>(*c)));
  // If the secondary position equals the primary one, the secondary byte replaces the primary,
  // because stressRow also accepts stressed bytes.
  if (char* c = at(ac.secondary); c && isVowel(static_cast<uchar>(*c)))
    *c = static_cast<char>(secondaryStressed(static_cast<uchar>(*c)));
  return w;
}

size_t firstVowel(LegacyView word) {
  for (size_t i = 0; i < word.size(); ++i)
    if (isVowel(byteAt(word, i))) return i + 1;
  return 0;
}

size_t vowelCount(LegacyView word) {
  size_t n = 0;
  for (size_t i = 0; i < word.size(); ++i) n += isVowel(byteAt(word, i));
  return n;
}

bool noVowelAfter(LegacyView word, size_t position) {
  for (size_t i = position; i < word.size(); ++i)
    if (isVowel(byteAt(word, i))) return false;
  return true;
}

bool noVowelBefore(LegacyView word, size_t position) {
  // Only the bytes before the 1-based position are looked at, so positions 0 and 1 always answer
  // true.
  for (size_t i = 0; i + 1 < position && i < word.size(); ++i)
    if (isVowel(byteAt(word, i))) return false;
  return true;
}

bool polyvoc(LegacyView word) {
  size_t n = vowelCount(word);
  // The flag is set here for a word without vowels but never cleared here.
  if (n == 0) unstressedSeen = true;
  return n > 1;
}

bool unstressedWordSeen() { return unstressedSeen; }
void clearUnstressedWord() { unstressedSeen = false; }
void markUnstressedWord() { unstressedSeen = true; }

LegacyText insertMark(LegacyView word, uchar mark, size_t letters) {
  LegacyText w(word);
  size_t i = 0, seen = 0;
  // Display marks already in the word do not count as letters, so the position is measured as in a
  // bare word.
  while (i < w.size() && seen < letters) {
    if (!isDisplayMark(byteAt(w, i))) ++seen;
    ++i;
  }
  // Step over the marks that already follow the letter.
  size_t at = i;
  while (at < w.size() && isDisplayMark(byteAt(w, at))) {
    // The same mark right after the letter means the word is returned unchanged, which keeps
    // repeated calls from doubling marks.
    if (byteAt(w, at) == mark) return w;
    ++at;
  }
  w.insert(w.begin() + static_cast<std::ptrdiff_t>(at), static_cast<char>(mark));
  return w;
}

bool markFromForms(LegacyText& word, LegacyView lowerWord, std::span<const LegacyText> forms) {
  bool matched = false;
  for (const LegacyText& form : forms) {
    LegacyText bare;
    for (char c : form)
      if (static_cast<uchar>(c) != kDisplayPrimary && static_cast<uchar>(c) != kDisplayYo) bare += c;
    if (bare != lowerWord) continue;
    // Every matching form adds its marks, not just the first one; insertMark leaves out the ones
    // already there.
    matched = true;
    size_t letters = 0;
    for (char c : form) {
      auto b = static_cast<uchar>(c);
      if (b == kDisplayPrimary || b == kDisplayYo)
        word = insertMark(word, b, letters);
      else if (!isDisplayMark(b))
        ++letters;
    }
  }
  return matched;
}

}  // namespace lang
