/*
 * Finds the dictionary entries behind an English word form. `englishCandidates` turns the word
 * into a list of possible base forms, flagged with the ending that was stripped. `EnglishSeek`
 * then looks up each candidate, either in the dictionary or in a text it was given. When the
 * dictionary yields nothing it tries the user dictionary, and `acceptable` filters the entries by
 * part-of-speech mark and stress. `run` joins the accepted entry lines in candidate order,
 * followed by the variant-table lines. In validity-check mode it stops at the first accepted entry
 * and returns no text.
 */
#include "lang/english_analyser.h"

#include <algorithm>
#include <optional>

#include "lang/dictionary_entry.h"
#include "lang/user_dictionary.h"
#include "lang/variant_tables.h"

namespace lang {

namespace {

constexpr LegacyView kVariantSeparator = "\x05-----------------\r\n";

bool endsWith(LegacyView s, LegacyView tail) { return s.ends_with(tail); }
bool endsWithAny(LegacyView s, std::initializer_list<LegacyView> tails) {
  return std::any_of(tails.begin(), tails.end(), [&](LegacyView t) { return s.ends_with(t); });
}
// n is clamped to the length, so cut("s", 2) gives "" rather than underflowing.
LegacyText cut(LegacyView s, size_t n) { return LegacyText(s.substr(0, s.size() - std::min(n, s.size()))); }

bool isVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }
// Only lowercase ASCII counts. Capitals, digits and apostrophes are neither vowel nor consonant,
// and y is a consonant here.
bool isConsonant(char c) { return c >= 'a' && c <= 'z' && !isVowel(c); }

// Vowels of the transcription: the Latin ones and the legacy transcription
// letters.
bool isTranscriptionVowel(uchar c) {
  return isVowel(static_cast<char>(c)) || c == 0xCC || c == 0xCE || c == 0xCF || c == 0xD1 || c == 0xF4 || c == 0xD6;
}

// The stem ends in consonant + vowel + consonant.
bool endsConsonantVowelConsonant(LegacyView s) {
  size_t n = s.size();
  // For example, "stop" (t, o, p) is true. So is "show", which is why `acceptable` also checks for
  // w, x and y.
  return n >= 3 && isConsonant(s[n - 1]) && isVowel(s[n - 2]) && isConsonant(s[n - 3]);
}

// Seeded with the word itself (ending None). `add` drops empty forms and forms already listed, so
// the first occurrence of a form keeps its ending and flags.
class CandidateList {
 public:
  explicit CandidateList(LegacyView word) { list_.push_back({LegacyText(word)}); }
  void add(LegacyText form, EnglishEnding ending, bool undoubled = false, bool bare = false) {
    if (form.empty()) return;
    for (const EnglishCandidate& c : list_)
      if (c.form == form) return;
    list_.push_back({std::move(form), ending, undoubled, bare});
  }
  std::vector<EnglishCandidate> take() { return std::move(list_); }

 private:
  std::vector<EnglishCandidate> list_;
};

// -ly: happily gives happy, fully full, possibly possible.
void adverbCandidates(LegacyView w, CandidateList& out) {
  // Example: "happily" gives stem "happi" and adds "happy". "fully" adds "ful" and then "full".
  // "possibly" adds "possib" and then "possible".
  LegacyText stem = cut(w, 2);
  LegacyText first = stem;
  if (endsWith(first, "i")) first.back() = 'y';
  out.add(first, EnglishEnding::Ly);
  if (endsWith(stem, "l")) out.add(stem + "l", EnglishEnding::Ly);
  if (endsWith(stem, "b")) out.add(stem + "le", EnglishEnding::Ly);
}

// -s, -es, -ies: kisses gives kisse and kiss, cities citie and city; kiss
// itself has no stem.
void pluralCandidates(LegacyView w, CandidateList& out) {
  // A word ending in these pairs keeps its s, so "kiss" gets no stem. The "oos" exception lets
  // "zoos" give "zoo".
  bool keepsS = endsWithAny(w, {"os", "ss", "xs", "shs", "chs", "zs"}) && !endsWith(w, "oos");
  if (!keepsS) out.add(cut(w, 1), EnglishEnding::S);
  // "boxes" gives "boxe" (from the single-s cut above) and then "box".
  if (endsWithAny(w, {"ses", "xes", "shes", "ches", "zes", "oes"})) out.add(cut(w, 2), EnglishEnding::S);
  // "cities" gives "citie" first, then "city" here.
  if (endsWith(w, "ies")) out.add(cut(w, 3) + "y", EnglishEnding::S);
}

// -ed, -er, -ing, -est: stopped gives stoppe, stopp and stop; tried trie and
// try; dying dye, dy and die.
void suffixCandidates(LegacyView w, LegacyView suffix, EnglishEnding ending, CandidateList& out) {
  // Words ending in "ieed", "ieing" and the like get no stems at all.
  if (endsWith(w, "ie" + LegacyText(suffix))) return;
  LegacyText stem = cut(w, suffix.size());
  // "hoped" gives "hope", and "stopped" gives "stoppe".
  out.add(stem + "e", ending);
  // "tried" gives stem "tri", then "try". "dying" gives stem "dy", so it yields "dye", "dy" and
  // "die". This branch returns without a bare or undoubled stem.
  if (endsWithAny(w, {"ied", "ier", "iest", "ying"})) {
    LegacyText shorter = cut(stem, 1);
    out.add(shorter + "y", ending);
    if (endsWith(w, "ying")) out.add(shorter + "ie", ending);
    return;
  }
  size_t n = stem.size();
  // "cryed" has stem "cry", whose r makes it skip; "played" keeps its bare stem "play". After
  // "eed" only stem+"e" is kept, so "freed" gives "free" but not "fre".
  bool yAfterConsonant = endsWithAny(w, {"yed", "yer", "yest"}) && n >= 2 && !isVowel(stem[n - 2]);
  if (yAfterConsonant || endsWith(w, "eed")) return;
  // The bare stem is flagged so that `acceptable` can reject it when the stem should have doubled.
  out.add(stem, ending, false, true);
  // Example: for "stopped", the stem "stopp" has pp after the vowel o and a consonant before that.
  // It adds "stop" as undoubled. A preceding u still counts as a single vowel, so "equipped" gives
  // "equip".
  if (n >= 3 && stem[n - 1] == stem[n - 2] && isConsonant(stem[n - 1]) && isVowel(stem[n - 3])) {
    bool singleVowel = n < 4 || !isVowel(stem[n - 4]) || stem[n - 4] == 'u';
    if (singleVowel) out.add(cut(stem, 1), ending, true);
  }
}

// The part-of-speech mark: the seven characters after the transcription.
LegacyView speechMark(LegacyView text) {
  // `substr` stops at the end of the text, so the mark may be shorter than seven characters. It is
  // empty when there is no "]".
  size_t close = text.find(']');
  if (close == LegacyView::npos) return {};
  return text.substr(close + 1, 7);
}

LegacyText capitalised(LegacyView w) {
  LegacyText s(w);
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

// A field name with only its first letter capital.
std::string fieldLabel(std::string name) {
  // Lowercases ASCII letters and then raises the first, so "ABC" becomes "Abc".
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return capitalised(name);
}

class EnglishSeek {
 public:
  EnglishSeek(LegacyView word, DictionaryInstallation& inst, bool validityCheck)
      : word_(word), inst_(inst), validityCheck_(validityCheck), candidates_(englishCandidates(word)) {}

  // Only `text` is searched (a user-dictionary text), not the dictionary.
  void searchOnly(LegacyText text) { text_ = std::move(text); }

  EnglishAnalysis run() {
    EnglishAnalysis res;
    // One slot per candidate keeps the first accepted entry of each candidate in candidate order,
    // with the word itself first. Further entries go to `extra_`, which is printed after all the
    // slots.
    lines_.assign(candidates_.size(), {});
    bool found = text_ ? seek([&](LegacyView key) { return findEntries(*text_, key); })
                       : seek([&](LegacyView key) { return inst_.lookup(key, DictionaryLanguage::English).entries; });
    // The user dictionary is searched only when the dictionary accepted nothing and no text was
    // given. It is searched again key by key over every candidate.
    if (!found && !text_) {
      seek([&](LegacyView key) {
        std::optional<LegacyText> user = userDictionaryText(inst_.directory(), key);
        return user ? findEntries(*user, key) : std::vector<LegacyText>{};
      });
    }
    closeUserDictionary();
    // In validity-check mode the text stays empty and only `found` is set.
    if (validityCheck_) {
      res.found = accepted_;
      return res;
    }
    LegacyText text;
    for (const LegacyText& l : lines_) text += l;
    for (const LegacyText& l : extra_) text += l;
    LegacyText variants = variantLines();
    // The separator is written only when there are variant lines.
    if (!variants.empty()) text += kVariantSeparator + variants;
    // `found` follows the text, so variant lines alone make it true even if no entry was accepted.
    res.found = !text.empty();
    res.text = std::move(text);
    return res;
  }

 private:
  // Looks every candidate up in the entries `entriesOf` gives; answers
  // whether an entry was accepted.
  template <class EntriesOf>
  bool seek(EntriesOf entriesOf) {
    for (size_t i = 0; i < candidates_.size(); ++i) {
      const EnglishCandidate& c = candidates_[i];
      LegacyText key;
      // Hyphens and apostrophes are dropped from the lookup key, so "well-known" is looked up as
      // "wellknown".
      for (char ch : c.form)
        if (ch != '-' && ch != '\'') key += ch;
      if (key.empty()) continue;
      // Kept across the lines for one key, so a later homonym can borrow it. It is reset for each
      // candidate.
      LegacyText transcription;
      for (const LegacyText& line : entriesOf(key)) {
        EnglishEntry e = parseEnglishEntry(line);
        LegacyText text(e.text);
        while (text.ends_with(" ")) text.pop_back();  // the blank before a remark
        size_t open = text.find('['), close = text.find(']');
        if (open != LegacyText::npos && close != LegacyText::npos && close > open) {
          // The transcription is kept with its brackets.
          transcription = text.substr(open, close - open + 1);
        } else if (!transcription.empty()) {
          // A homonym without a transcription reads as the one before it.
          text = transcription + (text.starts_with(" ") ? "" : " ") + text;
        }
        // `accepted_` stays set for the rest of the run, across candidates and both lookups.
        if (!acceptable(c, text)) continue;
        accepted_ = true;
        if (validityCheck_) return true;
        LegacyText out = (e.capital ? capitalised(e.headword) : LegacyText(e.headword)) + " " + text + "\r\n";
        if (lines_[i].empty()) lines_[i] = std::move(out);
        else extra_.push_back(std::move(out));
        LegacyText head(e.headword);
        // Headwords are collected once each for `variantLines`.
        if (std::find(headwords_.begin(), headwords_.end(), head) == headwords_.end()) headwords_.push_back(head);
      }
    }
    return accepted_;
  }

  bool acceptable(const EnglishCandidate& c, LegacyView text) const {
    LegacyView mark = speechMark(text);
    bool adjective = mark.find(" a ") != LegacyView::npos;
    bool adverb = mark.find(" adv") != LegacyView::npos;
    bool irregular = mark.find(" v (") != LegacyView::npos || mark.find(" a (") != LegacyView::npos;
    bool sameAsWord = c.form == word_;
    // An adjective entry cannot be reached through a stem of a word ending in s; only the word
    // itself may match it.
    if (endsWith(word_, "s") && !sameAsWord && adjective) return false;
    bool ed = c.ending == EnglishEnding::Ed, er = c.ending == EnglishEnding::Er, est = c.ending == EnglishEnding::Est;
    // An entry marked " v (" or " a (" accepts a derived -ed, -er or -est form only if its own
    // text contains the word.
    if ((ed || er || est) && irregular && text.find(word_) == LegacyView::npos) return false;
    // A stem found by cutting -er or -est must belong to an adjective or adverb entry.
    if ((er || est) && !sameAsWord && !adjective && !adverb) return false;
    // English never doubles a final w, x or y (showed, taxed, played): a
    // stem ending in one stands bare whatever the stress.
    if (c.bareStem && endsConsonantVowelConsonant(c.form) && !endsWithAny(c.form, {"w", "x", "y"}) &&
        (stressOnLastSyllable(text) || endsWithAny(word_, {"led", "ling"})))
      return false;
    // For example, "benefitted" gives the undoubled "benefit". That is refused when the entry's
    // stress mark is not on the last syllable, unless the word ends in "lled" or "lling".
    if (c.undoubled && text.find('\'') != LegacyView::npos && !stressOnLastSyllable(text) &&
        !endsWithAny(word_, {"lled", "lling"}))
      return false;
    return true;
  }

  // The variant lines of the headwords found and of the word itself.
  LegacyText variantLines() const {
    VariantTables tables(inst_.directory());
    // With no tables available, no separator or variant lines are written.
    if (!tables.available()) return {};
    std::vector<LegacyText> words = headwords_;
    // The word itself is looked up after the headwords, and only if it is not one of them.
    if (std::find(words.begin(), words.end(), word_) == words.end()) words.push_back(word_);
    LegacyText out;
    for (const LegacyText& w : words) {
      for (const VariantRecord& v : tables.variantsOf(w)) {
        // The line reads: word [language]: followed by each non-empty gloss as Label \Ivalue\i;.
        LegacyText line = (v.upcase ? capitalised(v.word) : v.word) + " [" + v.language + "]: ";
        bool any = false;
        for (const auto& [name, value] : v.glosses) {
          if (value.empty()) continue;
          line += " " + fieldLabel(name) + " \\I" + value + "\\i;";
          any = true;
        }
        // Removes the last ";". A record with no non-empty gloss keeps the trailing ": ".
        if (any) line.pop_back();
        out += line + "\r\n";
      }
      for (const VariantRecord& v : tables.glossRecordsOf(w)) {
        // Gloss records of the headword itself are skipped; only other words are listed.
        if (v.word == w) continue;
        for (const auto& [name, value] : v.glosses)
          if (!value.empty())
            out += "[" + v.language + "] " + v.word + " : (" + fieldLabel(name) + ") \\I" + value + "\\i\r\n";
      }
    }
    return out;
  }

  LegacyText word_;
  DictionaryInstallation& inst_;
  bool validityCheck_;
  std::vector<EnglishCandidate> candidates_;
  std::optional<LegacyText> text_;
  std::vector<LegacyText> lines_, extra_, headwords_;
  bool accepted_ = false;
};

// The word without trailing bytes below "a" (punctuation, digits,
// capitals, apostrophes, hyphens).
LegacyText trailingMarksCut(LegacyView word) {
  LegacyText w(word);
  while (!w.empty() && static_cast<uchar>(w.back()) < 'a') w.pop_back();
  return w;
}

}  // namespace

std::vector<EnglishCandidate> englishCandidates(LegacyView w) {
  CandidateList out(w);
  // Only the first matching branch runs. "ly" is tested before "s" and "'s" before "s", so "dog's"
  // never gets the plural stems. A word ending in "yly" falls through to the later tests.
  if (endsWith(w, "ly") && !endsWith(w, "yly")) {
    adverbCandidates(w, out);
  } else if (endsWith(w, "'s")) {
    out.add(cut(w, 2), EnglishEnding::PossessiveS);
  } else if (endsWith(w, "s")) {
    pluralCandidates(w, out);
  } else if (endsWith(w, "ed")) {
    suffixCandidates(w, "ed", EnglishEnding::Ed, out);
  } else if (endsWith(w, "er")) {
    suffixCandidates(w, "er", EnglishEnding::Er, out);
  } else if (endsWith(w, "ing")) {
    suffixCandidates(w, "ing", EnglishEnding::Ing, out);
  } else if (endsWith(w, "est")) {
    suffixCandidates(w, "est", EnglishEnding::Est, out);
  }
  return out.take();
}

// Counts vowel groups from the first "'" (or from "[" when there is none) up to "]". Without a
// "]", it counts to the end of the text.
bool stressOnLastSyllable(LegacyView text) {
  size_t close = text.find(']');
  LegacyView t = text.substr(0, close);
  size_t from = t.find('\'');
  if (from == LegacyView::npos) from = t.find('[');
  if (from == LegacyView::npos) from = 0;
  LegacyView part = t.substr(from);
  int groups = 0;
  bool inGroup = false;
  for (char ch : part) {
    bool v = isTranscriptionVowel(static_cast<uchar>(ch));
    // A run of adjacent vowels such as "ea" counts as one group.
    if (v && !inGroup) ++groups;
    inGroup = v;
  }
  size_t n = part.size();
  // Example: in "'kitn", the i gives 1 and the final n after t adds another, making 2, so the
  // result is false.
  if (n >= 2 && (part[n - 1] == 'n' || part[n - 1] == 'l') && isConsonant(part[n - 2])) ++groups;
  return groups <= 1;
}

EnglishAnalysis analyseEnglish(LegacyView word, DictionaryInstallation& installation, bool validityCheck) {
  LegacyText w = trailingMarksCut(word);
  // An empty word gives found false and empty text, with no lookup.
  if (w.empty()) return {};
  return EnglishSeek(w, installation, validityCheck).run();
}

EnglishAnalysis analyseEnglishIn(LegacyView word, LegacyText text, DictionaryInstallation& installation,
                                 bool validityCheck) {
  LegacyText w = trailingMarksCut(word);
  if (w.empty()) return {};
  EnglishSeek seek(w, installation, validityCheck);
  // The text must be set before `run`, which is what switches the lookup away from the dictionary.
  seek.searchOnly(std::move(text));
  return seek.run();
}

}  // namespace lang
