/*
 * Compares two word forms by their sound keys from `lexmere::text::trimsound`, at three levels of
 * strictness. `similarShape` and `laxShape` drop "H" from both keys. They accept equal keys, or
 * equal first letters in the lax case, or a letter pair from the start of the first key found
 * anywhere in the second. `strictShape` first removes a bracketed part and hyphens and rewrites
 * "ts" and "dz". It then asks for equal keys or the same first two characters, with and without
 * "H". A blank form never matches.
 */
#include "lang/form_compare.h"

#include <algorithm>
#include <optional>
#include <string>

#include "text/sound_keys.h"

namespace lang {

namespace {

std::string soundKey(std::string_view form) {
  return lexmere::text::trimsound(form, false, std::nullopt, std::nullopt);
}

std::string withoutH(std::string key) {
  key.erase(std::remove(key.begin(), key.end(), 'H'), key.end());
  return key;
}

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// A letter pair of k1 at position 1 or 2 occurs somewhere in k2.
bool pairFound(const std::string& k1, const std::string& k2) {
  // Example: k1 "ABC" and k2 "XBCY". "AB" is not found, but "BC" is, so the result is true. Only
  // pairs of k1 are searched in k2.
  if (k1.size() < 2 || k2.size() < 2) return false;
  if (k2.find(k1.substr(0, 2)) != std::string::npos) return true;
  return k1.size() >= 3 && k2.find(k1.substr(1, 2)) != std::string::npos;
}

bool keysMatch(std::string_view form1, std::string_view form2, bool firstLetterOnly) {
  if (blank(form1) || blank(form2)) return false;
  std::string k1 = withoutH(soundKey(form1)), k2 = withoutH(soundKey(form2));
  if (k1.empty() || k2.empty()) return false;
  if (firstLetterOnly ? k1[0] == k2[0] : k1 == k2) return true;
  return pairFound(k1, k2);
}

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  // The search resumes past the inserted text. Without that, replacing "," by ", " would find the
  // same comma again without end.
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
}

std::string strictPrepared(std::string_view form) {
  std::string s(form);
  size_t open = s.find('[');
  if (open != std::string::npos) {
    // An unclosed "[" erases everything from it to the end.
    size_t close = s.find(']', open);
    s.erase(open, close == std::string::npos ? std::string::npos : close - open + 1);
  }
  s.erase(std::remove(s.begin(), s.end(), '-'), s.end());
  replaceAll(s, ",", ", ");
  replaceAll(s, "ts", "c");
  replaceAll(s, "dz", "z");
  return s;
}

bool equalOrSameStart(const std::string& k1, const std::string& k2) {
  if (k1.empty() || k2.empty()) return false;
  // "KAT" and "KAR" share "KA" and so match.
  return k1 == k2 || (k1.size() >= 2 && k2.size() >= 2 && k1.compare(0, 2, k2, 0, 2) == 0);
}

}  // namespace

bool similarShape(std::string_view form1, std::string_view form2) { return keysMatch(form1, form2, false); }

bool laxShape(std::string_view form1, std::string_view form2) { return keysMatch(form1, form2, true); }

bool strictShape(std::string_view form1, std::string_view form2) {
  if (blank(form1) || blank(form2)) return false;
  std::string k1 = soundKey(strictPrepared(form1)), k2 = soundKey(strictPrepared(form2));
  // A pair that differs only by "H" characters still matches through the second comparison.
  return equalOrSameStart(k1, k2) || equalOrSameStart(withoutH(k1), withoutH(k2));
}

}  // namespace lang
