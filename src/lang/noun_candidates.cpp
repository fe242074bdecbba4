/*
 * Guesses the dictionary forms that a Russian noun or adjective form may come from, by its ending,
 * and registers each guess with an ending key in the AnalysisContext's candidate list, capped at
 * kMaxCandidates. run dispatches on the ending to one ending method, adds zero-ending guesses,
 * then calls confirmNouns. A stem found in a stem_lists list replaces the last guess and can end
 * the analysis early, or count as valid at once in validity-check mode. Guesses sent as hypotheses
 * also set the context's single adjectival hypothesis. The free functions at the end build a
 * throwaway CandidateGenerator, so all lasting state lives in the context.
 */
#include "lang/noun_candidates.h"

#include <optional>

#include "lang/declension_lists.h"
#include "lang/letter_tests.h"
#include "lang/fleeting_vowels.h"
#include "lang/noun_confirmation.h"

namespace lang {

namespace {

using namespace letters;

// Letter sets tested one byte at a time with in(). Most branches below choose a suffix by which
// set the stem's last letter falls in.
constexpr LegacyView kVowels = "аеиоуыэюя"_ru;
constexpr LegacyView kVelars = "кгх"_ru;
constexpr LegacyView kHushing = "чжшщ"_ru;
constexpr LegacyView kHushingTse = "чжшщц"_ru;
constexpr LegacyView kVelarsHushing = "кгхчжшщ"_ru;

// Drops k trailing bytes. When k exceeds the length the result is empty rather than wrapping, so
// cut("дом", 5) is "".
LegacyView cut(LegacyView s, size_t k) { return s.substr(0, s.size() >= k ? s.size() - k : 0); }
LegacyText cat(LegacyView a, LegacyView b) { return LegacyText(a) + LegacyText(b); }

struct ListHit {
  LegacyView source;
  size_t position;  // 1-based character position of the stem in the list
};

// oblique and source are parallel space-separated word lists: the index-th oblique stem maps to
// the index-th source form. An empty stem is refused up front, since it could match an empty word
// between two spaces. Example: oblique "a b", source "x y", stem "b" gives source "y" at position
// 3.
std::optional<ListHit> findStem(const StemAlternation& list, LegacyView stem) {
  if (stem.empty()) return std::nullopt;
  LegacyView ob = list.oblique;
  size_t index = 0;
  // p <= size lets the last word, which has no trailing space, be compared. After it, p becomes
  // size + 1 and the loop stops.
  for (size_t p = 0; p <= ob.size();) {
    size_t e = ob.find(' ', p);
    if (e == LegacyView::npos) e = ob.size();
    if (ob.substr(p, e - p) == stem) {
      LegacyView src = list.source;
      size_t q = 0;
      // Skips index spaces in source to reach the word paired with the matched stem.
      for (size_t i = 0; i < index; ++i) q = src.find(' ', q) + 1;
      size_t qe = src.find(' ', q);
      return ListHit{src.substr(q, qe == LegacyView::npos ? LegacyView::npos : qe - q), p + 1};
    }
    ++index;
    p = e + 1;
  }
  return std::nullopt;
}

// The noun analysis of one form: the candidates by ending (NOUN), then the
// zero-ending candidates (DOTHEREST), then the confirmation.
class CandidateGenerator {
 public:
  // Every method takes views of f_, the generator's own text built from ctx.form, rather than of
  // the context.
  explicit CandidateGenerator(AnalysisContext& ctx) : c_(ctx), f_(ctx.form) {}
  void run();
  void zeroEnding();
  void adjectivesInN(LegacyView stem);
  void participleHypothesis(LegacyView form, LegacyView stem, LegacyView key);

 private:
  // Answers whether the candidate was accepted. fl marks a fleeting-vowel guess, and hyp also
  // makes it the adjectival hypothesis.
  bool send(LegacyView src, LegacyView key, bool fl = false, bool hyp = false) {
    return registerCandidate(c_, src, key, fl, hyp);
  }
  // The adjectival hypothesis; when it is the candidate registered just
  // before, that one is only marked (a second copy would read the word
  // twice).
  void sendHypothesis(LegacyView src, LegacyView key) {
    if (!c_.nouns.empty()) {
      const NounCandidate& last = c_.nouns.back();
      // Only a non-fleeting last candidate with the same source and key is reused. Any other match
      // registers a new hypothesis candidate.
      if (last.source == src && last.key == key && !last.fleeting) {
        c_.hypothesis = AdjectivalHypothesis{LegacyText(src), LegacyText(key)};
        return;
      }
    }
    send(src, key, false, true);
  }
  // The stem with a fleeting vowel (PLENE, and PLENO unless YER holds), each
  // + suffix.
  void sendFleeting(LegacyView stem, LegacyView suffix, LegacyView key, bool useE = true, bool useO = true) {
    if (useE) {
      LegacyText e = insertFleetingE(stem);
      if (!e.empty()) send(cat(e, suffix), key, true);
    }
    // The O variant is skipped when yerBeforeLast holds for the stem, and either variant is
    // skipped when its insert function returns empty.
    if (useO && !yerBeforeLast(stem)) {
      LegacyText o = insertFleetingO(stem);
      if (!o.empty()) send(cat(o, suffix), key, true);
    }
  }
  // A listed source form takes the place of the candidate registered just
  // before it.
  void replaceLast(LegacyView src, LegacyView key, bool fl = false) {
    // When the list is empty or the last entry is irregular, the listed form is appended instead.
    // Otherwise the last entry is rebuilt from scratch, which clears every other field.
    // Overwriting keeps the count the same, so neither the cap nor the vowel test of
    // registerCandidate applies.
    if (c_.nouns.empty() || c_.nouns.back().irregular) {
      send(src, key, fl);
      return;
    }
    NounCandidate& n = c_.nouns.back();
    n = NounCandidate{};
    n.source = LegacyText(src);
    n.key = LegacyText(key);
    n.fleeting = fl;
  }
  // A form recognised through a stem-alternation list: in validity-check
  // mode it is valid at once; answers whether the analysis ends so.
  bool validAtOnce() {
    // In validity-check mode a listed form settles the question. Success is set and the analysis
    // ends without registering or confirming anything.
    if (!c_.validityCheck) return false;
    c_.success = true;
    c_.nounAnalysisEnded = true;
    return true;
  }
  // A listed source form confirmed at once: it replaces the candidate before
  // it, the confirmation runs and the noun analysis ends.
  void confirmAtOnce(LegacyView src, LegacyView key, bool fl = false) {
    // The order matters: the validity check must come first, and replaceLast must run before
    // end(true), so that confirmNouns sees the listed form.
    if (validAtOnce()) return;
    replaceLast(src, key, fl);
    end(true);
  }
  // Setting nounAnalysisEnded stops run before its zero-ending and confirmation steps, so
  // end(false) leaves the candidates unconfirmed.
  void end(bool confirm) {
    c_.nounAnalysisEnded = true;
    if (confirm) confirmNouns(c_);
  }

  void zeroOrTwoLetters();
  void pluralDativeHard(LegacyView ending);
  void pluralDativeSoft(LegacyView ending, LegacyView key);
  void adjectivePluralHard(LegacyView key);
  void adjectivePluralSoft(LegacyView ending, LegacyView key);
  void endingA();
  void endingV();
  void endingE();
  void endingI();
  void endingShortI();
  void endingM();
  void endingO();
  void endingT();
  void endingU();
  void endingY();
  void endingSoftSign();
  void endingYu();
  void endingYa();
  void reflexiveParticiple();
  void sendAdjectiveInN(LegacyView stem);

  AnalysisContext& c_;
  LegacyText f_;
};

void CandidateGenerator::run() {
  LegacyView f = f_;
  size_t n = f.size();
  // Forms longer than four letters with a verbal ending (second person -ишь/-ешь apart from the
  // listed nouns, or a reflexive -ся/-сь ending) get no candidates and no confirmation at all. For
  // example, "любишь" returns here.
  if (n > 4 && ((endsWithOneOf(f, {"ишь"_ru, "ешь"_ru}) &&
                 !oneOf(f, {"плешь"_ru, "флешь"_ru, "брешь"_ru, "тишь"_ru})) ||
                endsWithOneOf(f, {"ься"_ru, "тся"_ru, "лся"_ru, "тесь"_ru, "лась"_ru, "лось"_ru, "лись"_ru})))
    return;
  // The form itself is the first guess, with key "0". Most list hits below replace this entry
  // through replaceLast.
  send(f, "0");
  if (n <= 2 && f != "щи"_ru) {
    zeroOrTwoLetters();
  } else if (f.ends_with("ами"_ru) || f.ends_with("ам"_ru) || f.ends_with("ах"_ru)) {
    LegacyView e = f.ends_with("ами"_ru) ? "ами"_ru : f.ends_with("ам"_ru) ? "ам"_ru : "ах"_ru;
    pluralDativeHard(e);
  } else if (f.ends_with("ями"_ru) || f.ends_with("ям"_ru) || f.ends_with("ях"_ru)) {
    if (f.ends_with("ями"_ru)) pluralDativeSoft("ями"_ru, "ами"_ru);
    else if (f.ends_with("ям"_ru)) pluralDativeSoft("ям"_ru, "ам"_ru);
    else pluralDativeSoft("ях"_ru, "ах"_ru);
  } else if (f.ends_with("ыми"_ru) || f.ends_with("ых"_ru) || f.ends_with("ым"_ru)) {
    adjectivePluralHard(f.ends_with("ыми"_ru) ? "ыми"_ru : f.ends_with("ых"_ru) ? "ых"_ru : "ым"_ru);
  } else if (f.ends_with("ими"_ru) || f.ends_with("их"_ru) || f.ends_with("им"_ru)) {
    if (f.ends_with("ими"_ru)) adjectivePluralSoft("ими"_ru, "ыми"_ru);
    else if (f.ends_with("их"_ru)) adjectivePluralSoft("их"_ru, "ых"_ru);
    else adjectivePluralSoft("им"_ru, "ым"_ru);
  } else {
    // "й" is handled only after a vowel, and "м" only in "ем"/"ом". Other last letters get no
    // ending guesses and go straight to the zero-ending step.
    uchar last = fromEnd(f);
    if (last == letter("а"_ru)) endingA();
    else if (last == letter("в"_ru)) endingV();
    else if (last == letter("е"_ru)) endingE();
    else if (last == letter("и"_ru)) endingI();
    else if (last == letter("й"_ru) && in(fromEnd(f, 2), kVowels)) endingShortI();
    else if (last == letter("м"_ru) && (f.ends_with("ем"_ru) || f.ends_with("ом"_ru))) endingM();
    else if (last == letter("о"_ru)) endingO();
    else if (last == letter("т"_ru)) endingT();
    else if (last == letter("у"_ru)) endingU();
    else if (last == letter("ы"_ru)) endingY();
    else if (last == letter("ь"_ru)) endingSoftSign();
    else if (last == letter("ю"_ru)) endingYu();
    else if (last == letter("я"_ru)) endingYa();
  }
  if (c_.nounAnalysisEnded) return;
  // Zero-ending guesses apply only to forms longer than two letters that end in a consonant other
  // than "й"/"ь". This is the same test as registerZeroEndingCandidates.
  if (n > 2 && !in(fromEnd(f), kVowels) && !in(fromEnd(f), "йь"_ru)) zeroEnding();
  if (c_.nounAnalysisEnded) return;
  confirmNouns(c_);
}

void CandidateGenerator::zeroOrTwoLetters() {
  LegacyView f = f_;
  // The one-letter forms listed here are pushed directly. They have no vowel, so registerCandidate
  // would reject them.
  if (f.size() == 1 && in(byteAt(f, 0), "бвжкс"_ru)) {
    if (c_.nouns.size() < kMaxCandidates) {
      NounCandidate n;
      n.source = f_;
      n.key = "0";
      c_.nouns.push_back(std::move(n));
    }
  } else {
    send(cat(f, "а"_ru), "0");
  }
}

void CandidateGenerator::pluralDativeHard(LegacyView key) {
  LegacyView s = cut(f_, key.size());
  uchar v = fromEnd(s);
  // Stems that are empty or end in a vowel, "ь" or "й" give no guesses for these endings. The
  // form's own candidate from run stays.
  if (s.empty() || in(v, kVowels) || in(v, "ьй"_ru)) return;
  if (auto hit = findStem(stem_lists::kDativePlural, s)) {
    // Only the listed sources are marked as fleeting-vowel forms.
    bool fl = oneOf(hit->source, {"цветок"_ru, "церковь"_ru, "ребеночек"_ru, "бесенок"_ru, "чертенок"_ru, "щенок"_ru,
                                  "щеночек"_ru});
    if (validAtOnce()) return;
    replaceLast(hit->source, key, fl);
    // For this stem the form's own stem is kept as a candidate as well as the listed source.
    if (s == "суд"_ru) send(s, key);
    end(true);
    return;
  }
  send(s, key);
  sendFleeting(s, "", key);
  send(cat(s, "а"_ru), key);
  send(cat(s, "о"_ru), key);
  // Velar stems take plural "и", hushing stems neither "и" nor "ы" here, and all other stems take
  // "ы".
  if (in(v, kVelars)) send(cat(s, "и"_ru), key);
  else if (!in(v, kHushing)) send(cat(s, "ы"_ru), key);
  if (in(v, kHushing)) {
    send(cat(s, "ь"_ru), key);
    send(cat(s, "и"_ru), key);
    sendFleeting(s, "ь"_ru, key);
    send(cat(s, "е"_ru), key);
  }
  if (v == letter("ц"_ru)) send(cat(s, "е"_ru), key);
  // Diminutive plurals: "котятам" has stem "котят", which gives "котенок", marked as fleeting.
  if (s.ends_with("ят"_ru)) send(cat(cut(s, 2), "енок"_ru), key, true);
  if (s.ends_with("ат"_ru)) send(cat(cut(s, 2), "онок"_ru), key, true);
  if (s.ends_with("ятк"_ru)) send(cat(cut(s, 3), "еночек"_ru), key, true);
  if (s.ends_with("атк"_ru)) send(cat(cut(s, 3), "оночек"_ru), key, true);
  // "именам" has stem "имен", which gives "имя".
  if (s.ends_with("мен"_ru)) send(cat(cut(s, 3), "мя"_ru), key);
  // The key gets a "*" for the "-ин" singular of these plural stems.
  if (endsWithOneOf(s, {"ан"_ru, "ян"_ru, "ар"_ru, "яр"_ru}) || s == "господ"_ru)
    send(cat(s, "ин"_ru), cat(key, "*"));
}

void CandidateGenerator::pluralDativeSoft(LegacyView ending, LegacyView key) {
  LegacyView s = cut(f_, ending.size());
  uchar v = fromEnd(s);
  // Stems ending in a velar or hushing letter are left to the hard-ending branches. They get
  // nothing here.
  if (s.empty() || in(v, kVelarsHushing)) return;
  if (s != "детк"_ru && s != "щенятк"_ru) {
    // For these stems with "ями", the analysis ends without confirmation.
    if ((s == "дет"_ru || s == "люд"_ru) && ending == "ями"_ru) {
      end(false);
      return;
    }
    if (auto hit = findStem(stem_lists::kSoftDativePlural, s)) {
      // A listed source counts as fleeting when it ends in "ок", "нь" or "ье".
      bool fl = endsWithOneOf(hit->source, {"ок"_ru, "нь"_ru, "ье"_ru});
      // Every listed stem but "зор" is confirmed at once. For "зор" the listed form replaces the
      // last guess, and the regular guesses below still follow.
      if (s != "зор"_ru) {
        confirmAtOnce(hit->source, key, fl);
        return;
      }
      if (validAtOnce()) return;
      replaceLast(hit->source, key, fl);
    }
  }
  // A stem in "ь" is looked up without the "ь" among the plurals in "-ья". "дно" is fleeting and
  // brings "донья" as well.
  if (v == letter("ь"_ru)) {
    LegacyView base = cut(s, 1);
    if (auto hit = findStem(stem_lists::kPluralsInYa, base)) {
      bool bottom = hit->source == "дно"_ru;
      send(hit->source, key, bottom);
      if (bottom) send("донья"_ru, key);
    } else {
      sendFleeting(base, "ей"_ru, key);
      send(cat(s, "е"_ru), key);
      send(cat(s, "я"_ru), key);
    }
    return;
  }
  // "землям" has stem "земл", giving "земль", fleeting guesses, then "земля", "земле" and "земли".
  // A stem ending in a vowel takes "й" instead of "ь".
  send(cat(s, in(v, kVowels) ? "й"_ru : "ь"_ru), key);
  sendFleeting(s, "ь"_ru, key);
  send(cat(s, "я"_ru), key);
  send(cat(s, "е"_ru), key);
  send(cat(s, "и"_ru), key);
}

void CandidateGenerator::adjectivePluralHard(LegacyView key) {
  LegacyView s = cut(f_, key.size());
  if (s.empty()) return;
  // Stems ending in a velar or hushing letter take no hard adjective endings. Only the possessive
  // check below can apply to them.
  if (!in(fromEnd(s), kVelarsHushing)) {
    // The masculine "-ый" guess is also the adjectival hypothesis.
    send(cat(s, "ый"_ru), key, false, true);
    send(cat(s, "ой"_ru), key);
    send(cat(s, "ая"_ru), key);
    send(cat(s, "ое"_ru), key);
    send(cat(s, "ые"_ru), key);
  }
  // Possessive stems in "-ин"/"-ын"/"-ов"/"-ев" are also their own candidate.
  if (endsWithOneOf(s, {"ин"_ru, "ын"_ru, "ов"_ru, "ев"_ru})) send(s, key);
}

void CandidateGenerator::adjectivePluralSoft(LegacyView ending, LegacyView key) {
  LegacyView s = cut(f_, ending.size());
  if (s.empty()) return;
  bool soft = fromEnd(s) == letter("ь"_ru);
  // "синими" gives s = base = "син", which yields "синий", the participle hypothesis, "синяя",
  // "синее" and "синие". A stem in "ь" is guessed both without it and, through the two sends at
  // the end, with it.
  LegacyView base = soft ? cut(s, 1) : s;
  uchar v = fromEnd(base);
  send(cat(base, "ий"_ru), key);
  // The participle check gets the full form and the stem with any "ь" kept, not base.
  participleHypothesis(f_, s, key);
  send(cat(base, in(v, kVelarsHushing) ? "ая"_ru : "яя"_ru), key);
  send(cat(base, in(v, kVelars) ? "ое"_ru : "ее"_ru), key);
  send(cat(base, "ие"_ru), key);
  if (in(v, "кгхчшж"_ru)) send(cat(base, "ой"_ru), key);
  if (soft) {
    send(cat(s, "я"_ru), key);
    send(cat(s, "е"_ru), key);
  }
}

// SECF, the participle hypothesis: a form in "им" other than "-щим" (and
// the listed "-щим" forms) may be a short passive participle (любим:
// любимый); any other form is hypothesised as stem + "ий" (бьющих, бившими:
// бьющий, бивший).
void CandidateGenerator::participleHypothesis(LegacyView f, LegacyView stem, LegacyView key) {
  // Any form in "им" that does not end in "щим", or ends in one of the listed "-щим" forms, is
  // taken as a short passive participle. For example, "любим" gives "любимый" with key "0".
  // Others, such as "бьющим", give stem + "ий", here "бьющий".
  bool shortPassive = f.ends_with("им"_ru) &&
                      (endsWithOneOf(f, {"ращим"_ru, "тащим"_ru, "ощим"_ru, "рщим"_ru, "лущим"_ru}) ||
                       f == "плющим"_ru || !f.ends_with("щим"_ru));
  if (shortPassive) send(cat(f, "ый"_ru), "0", false, true);
  else sendHypothesis(cat(stem, "ий"_ru), key);
}

// SENDN: a form in "н" may be the short form of an adjective in "-нный" or
// "-ний", or a possessive in "-ин"/"-ын".
void CandidateGenerator::adjectivesInN(LegacyView stem) {
  // Only the "-нный" guess becomes the hypothesis. The possessive guess uses key "ый".
  send(cat(stem, "ный"_ru), "0", false, true);
  send(cat(stem, "ний"_ru), "0");
  if (endsWithOneOf(stem, {"ин"_ru, "ын"_ru})) send(stem, "ый"_ru);
}

void CandidateGenerator::sendAdjectiveInN(LegacyView stem) { send(cat(stem, "ный"_ru), "0", false, true); }

void CandidateGenerator::endingA() {
  LegacyView f = f_;
  LegacyView s = cut(f, 1);
  uchar v = fromEnd(s);
  // A vowel or "ь" before "а" ends the analysis unconfirmed, which also skips the zero-ending
  // step.
  if (in(v, kVowels) || v == letter("ь"_ru)) {
    end(false);
    return;
  }
  send(f, "а"_ru);
  // On a list hit the form's own "а" guess just sent is replaced. Unless validity mode ends the
  // analysis, the regular guesses below still follow.
  if (auto hit = findStem(stem_lists::kNominativePluralA, s)) {
    if (validAtOnce()) return;
    if (s == "господ"_ru) {
      replaceLast("господин"_ru, "ы"_ru);
      send("господь"_ru, "а"_ru);
    } else {
      replaceLast(hit->source, "а"_ru, oneOf(hit->source, {"бесенок"_ru, "чертенок"_ru, "щенок"_ru}));
    }
  }
  // Stems in "й" stop after the list check.
  if (v == letter("й"_ru)) return;
  if (s == "суд"_ru) send("судно"_ru, "а"_ru);
  send(s, "а"_ru);
  send(cat(s, "о"_ru), "а"_ru);
  if (in(v, kHushingTse)) send(cat(s, "е"_ru), "а"_ru);
  sendFleeting(s, "", "а"_ru);
  if (f == "мала"_ru) send("маленький"_ru, "а"_ru);
  if (f == "солона"_ru) send("соленый"_ru, "а"_ru);
  if (f.ends_with("ята"_ru)) send(cat(cut(f, 3), "енок"_ru), "ы"_ru, true);
  if (f.ends_with("ата"_ru)) send(cat(cut(f, 3), "онок"_ru), "ы"_ru, true);
  if (f.ends_with("мена"_ru)) send(cat(cut(f, 4), "мя"_ru), "на"_ru);
  send(cat(s, "ой"_ru), "а"_ru);
  // The adjective guess becomes the hypothesis only when the stem ends in "т" or "м".
  send(cat(s, in(v, kVelarsHushing) ? "ий"_ru : "ый"_ru), "а"_ru, false, in(v, "тм"_ru));
  if (v == letter("н"_ru)) sendAdjectiveInN(s);
  if (endsWithOneOf(s, {"ин"_ru, "ын"_ru, "ов"_ru, "ев"_ru})) {
    send(s, "ого"_ru);
    send(s, "ая"_ru);
  }
}

void CandidateGenerator::endingV() {
  LegacyView f = f_;
  // These three forms are looked up with "ов"/"ев" removed. "судно" is keyed "0" and "цветок" is
  // fleeting. There is no return, so the regular guesses follow.
  if (oneOf(f, {"цветов"_ru, "хозяев"_ru, "судов"_ru})) {
    if (validAtOnce()) return;
    auto hit = findStem(stem_lists::kGenitivePluralOv, cut(f, 2));
    if (hit) replaceLast(hit->source, hit->source == "судно"_ru ? "0"_ru : "ов"_ru, hit->source == "цветок"_ru);
  }
  const LegacyView key = "ов"_ru;
  // "ев" counts as this ending only when no hushing letter comes before it. After a hushing
  // letter, such forms are skipped here.
  if (f.ends_with("ев"_ru) && !in(fromEnd(f, 3), kHushing)) {
    LegacyView s = cut(f, 2);
    uchar v = fromEnd(s);
    if (in(v, kVowels)) {
      send(cat(s, "й"_ru), key);
      send(cat(s, "и"_ru), key);
      // For a stem in "и" the form minus its final "в" is also sent.
      if (v == letter("и"_ru)) send(cut(f, 1), key);
    } else if (v == letter("ь"_ru)) {
      LegacyView base = cut(s, 1);
      auto hit = findStem(stem_lists::kPluralsInYa, base);
      // Plurals in "-ьев" are found in the "-ья" list, except the four listed stems. A listed
      // position of 168 or more selects key "0", and "шур" is confirmed as "шурин".
      if (hit && !oneOf(base, {"муж"_ru, "девер"_ru, "друз"_ru, "сынов"_ru})) {
        confirmAtOnce(base == "шур"_ru ? "шурин"_ru : hit->source, hit->position >= 168 ? "0"_ru : key);
        return;
      }
      sendFleeting(base, "ей"_ru, key);
      send(cut(f, 1), key);
      send(cat(s, "я"_ru), key);
    } else if (v == letter("ц"_ru)) {
      send(s, key);
      sendFleeting(s, "", key);
      send(cut(f, 1), key);
      send(cat(s, "ы"_ru), key);
      send(cat(s, "а"_ru), key);
    }
    // The whole form is also guessed as a possessive in "-ев", keyed "ый".
    send(f, "ый"_ru);
  } else if (f.ends_with("ов"_ru) && !in(fromEnd(f, 3), "чжшщь"_ru)) {
    LegacyView s = cut(f, 2);
    send(s, key);
    send(cut(f, 1), key);
    send(cat(s, "а"_ru), key);
    send(cat(s, in(fromEnd(s), kVelars) ? "и"_ru : "ы"_ru), key);
    sendFleeting(s, "", key);
    if (fromEnd(s) == letter("ц"_ru)) send(cat(s, "е"_ru), key);
  }
}

void CandidateGenerator::endingE() {
  LegacyView f = f_;
  // A comparative recognised by positiveOfComparative sets the comparative flag and returns. Its
  // positive is sent once for each irregular pair whose comparative equals the form, which may be
  // never.
  if (auto positive = positiveOfComparative(f)) {
    c_.comparative = true;
    if (validAtOnce()) return;
    for (const ComparativePair& p : irregularComparatives())
      if (p.comparative == f) send(*positive, "ее"_ru);
    return;
  }
  // p is the letter before the final "е". The key chosen below is used exactly as written,
  // trailing blank included.
  uchar p = fromEnd(f, 2);
  LegacyView s = cut(f, 1);
  LegacyView base = cut(f, 2);
  if (in(p, "иыоежлрцчшщ"_ru)) send(f, p == letter("о"_ru) ? "ое"_ru : p == letter("ы"_ru) ? "ые"_ru : "о "_ru);
  // A vowel before "е" means an adjective ending "ые"/"ое"/"ее"/"ие". Each ending has its own
  // guesses, and the branch returns without the noun guesses below.
  if (in(p, kVowels)) {
    if (in(p, "аеоу"_ru)) {
      send(cat(s, "я"_ru), "е"_ru);
      send(cat(s, "й"_ru), "е"_ru);
    }
    uchar b = fromEnd(base);
    if (f.ends_with("ые"_ru)) {
      if (f == "вые"_ru) {
        send("выя"_ru, "ые"_ru);
      } else if (!in(b, "кгхцчжшщ"_ru)) {
        send(cat(base, "ый"_ru), "ые"_ru, false, true);
        send(cat(base, "ой"_ru), "ые"_ru);
        send(cat(base, "ая"_ru), "ые"_ru);
        send(cat(base, "ое"_ru), "ые"_ru);
      }
    } else if (f.ends_with("ое"_ru)) {
      if (!in(b, kHushing)) {
        send(cat(base, in(b, kVelars) ? "ий"_ru : "ый"_ru), "ое"_ru, false, true);
        send(cat(base, "ой"_ru), "е"_ru);
      }
      send(cat(base, "ой"_ru), "ое"_ru);
    } else if (f.ends_with("ее"_ru)) {
      // "-ее" after a non-velar may be a comparative, so the flag is set before its guesses.
      if (!in(b, kVelars)) {
        c_.comparative = true;
        send(cat(base, "ий"_ru), "ое"_ru, false, true);
        send(cat(base, "ее"_ru), "ое"_ru);
        send(cat(base, "ий"_ru), "ее"_ru);
        send(cat(base, "ый"_ru), "ее"_ru);
        send(cat(base, "ой"_ru), "ее"_ru);
      }
    } else if (f.ends_with("ие"_ru)) {
      if (f == "кие"_ru) {
        send("кий"_ru, "е"_ru);
      } else {
        send(cat(base, "ий"_ru), "ые"_ru, false, true);
        send(cat(base, in(b, kVelarsHushing) ? "ая"_ru : "яя"_ru), "ые"_ru);
        send(cat(base, in(b, kVelars) ? "ое"_ru : "ее"_ru), "ые"_ru);
        if (in(b, kVelarsHushing)) {
          send(f, "ые"_ru);
          send(cat(base, "ой"_ru), "ые"_ru);
        }
      }
    }
    return;
  }
  // "статье" gives s "стать" and base "стат", which yields "статья" and an E-only fleeting "-ей"
  // guess.
  if (p == letter("ь"_ru)) {
    sendFleeting(base, "ей"_ru, "е"_ru, true, false);
    send(cat(s, "я"_ru), "е"_ru);
    send(cat(base, "ий"_ru), "ое"_ru);
    send(f, "е"_ru);
    send(f, "о"_ru);
    send(f, "ое"_ru);
    return;
  }
  send(s, "е"_ru);
  if (!in(p, kVelars)) send(cat(s, "ь"_ru), "е"_ru);
  if (s == "христ"_ru) send("христос"_ru, "е"_ru);
  if (s == "цыган"_ru) send(s, "ы"_ru);
  else if (endsWithOneOf(s, {"ан"_ru, "ян"_ru, "ар"_ru, "яр"_ru})) send(cat(s, "ин"_ru), "ы*"_ru);
  // Fleeting guesses apply only when the stem's second-last letter is a consonant.
  if (!in(fromEnd(s, 2), kVowels)) {
    sendFleeting(s, "", "е"_ru);
    sendFleeting(s, "ь"_ru, "е"_ru);
  }
  send(cat(s, "о"_ru), "е"_ru);
  send(cat(s, "а"_ru), "е"_ru);
  if (in(p, "чжшщцрл"_ru)) {
    send(cat(s, "е"_ru), "е"_ru);
    if (p == letter("щ"_ru)) send(cat(s, "ий"_ru), "о "_ru, false, true);
  }
  if (!in(p, "чжшщцкгх"_ru)) send(cat(s, "я"_ru), "е"_ru);
  if (in(p, "чжш"_ru)) {
    c_.comparative = true;
    // A comparative in "-че"/"-же"/"-ше" maps the consonant back through depalatalize: "жарче"
    // gives "жарк", which yields "жаркий" and "жаркой", keyed "ее".
    LegacyText soft = LegacyText(cut(s, 1)) + static_cast<char>(depalatalize(p));
    send(cat(soft, "ий"_ru), "ее"_ru);
    send(cat(soft, "ой"_ru), "ее"_ru);
  }
  if (in(p, "нжчшщ"_ru)) send(cat(s, "ий"_ru), "о "_ru);
}

void CandidateGenerator::endingI() {
  LegacyView f = f_;
  LegacyView s = cut(f, 1);
  uchar v = fromEnd(s);
  send(f, "ы"_ru);
  if (auto hit = findStem(stem_lists::kSoftDativePlural, s)) {
    // The key depends on the listed source: "е" for the two "забытье" forms, "а" for
    // "ухо"/"око"/"колено", and "ы" for any other.
    LegacyView key = oneOf(hit->source, {"полузабытье"_ru, "забытье"_ru}) ? "е"_ru
                     : oneOf(hit->source, {"ухо"_ru, "око"_ru, "колено"_ru}) ? "а"_ru
                                                                             : "ы"_ru;
    bool fl = oneOf(hit->source, {"щеночек"_ru, "ребеночек"_ru, "ребенок"_ru});
    if (s != "зор"_ru) {
      confirmAtOnce(hit->source, key, fl);
      return;
    }
    if (validAtOnce()) return;
    replaceLast(hit->source, key, fl);
  }
  // Instrumental plurals in "-ьми" end the analysis with confirmation, whether or not the stem is
  // listed. A listed stem first replaces the last guess.
  if (f.ends_with("ьми"_ru)) {
    LegacyView stem = cut(f, 3);
    std::optional<ListHit> hit = findStem(stem_lists::kInstrumentalPluralMi, stem);
    if (hit) {
      if (validAtOnce()) return;
      replaceLast(hit->source, "ами"_ru, hit->source == "ребенок"_ru);
    }
    end(true);
    return;
  }
  if (f.ends_with("атки"_ru)) send(cat(cut(f, 4), "оночек"_ru), "ы"_ru, true);
  if (f.ends_with("ятки"_ru)) send(cat(cut(f, 4), "еночек"_ru), "ы"_ru, true);
  // "времени" minus three letters gives "врем" + "я", which yields "время".
  if (f.ends_with("мени"_ru)) send(cat(cut(f, 3), "я"_ru), "ы"_ru);
  // A vowel before "и": "линии" gives "линий" and "линия". A stem in "и" also gives "е"-keyed
  // guesses.
  if (in(v, kVowels)) {
    send(cat(s, "й"_ru), "ы"_ru);
    send(cat(s, "я"_ru), "ы"_ru);
    if (v == letter("и"_ru)) {
      send(cat(s, "й"_ru), "е"_ru);
      send(cat(s, "е"_ru), "е"_ru);
      send(cat(s, "я"_ru), "е"_ru);
    }
    return;
  }
  if (v == letter("ь"_ru)) {
    LegacyView base = cut(s, 1);
    sendFleeting(base, "ей"_ru, "ы"_ru, true, false);
    send(cat(s, "я"_ru), "ы"_ru);
    send(cat(base, "ий"_ru), "ые"_ru);
    send(cat(s, "е"_ru), "ые"_ru);
    send(cat(s, "я"_ru), "ые"_ru);
    return;
  }
  // Velar stems are their own candidate. Other stems get a "ь" form, and hushing stems are their
  // own candidate as well.
  if (in(v, kVelars)) {
    send(s, "ы"_ru);
  } else {
    send(cat(s, "ь"_ru), "ы"_ru);
    if (in(v, kHushing)) send(s, "ы"_ru);
  }
  if (!in(fromEnd(s, 2), kVowels)) {
    sendFleeting(s, "", "ы"_ru);
    if (!in(v, kVelars)) sendFleeting(s, "ь"_ru, "ы"_ru);
  }
  send(cat(s, in(v, kVelarsHushing) ? "а"_ru : "я"_ru), "ы"_ru);
  if (in(v, kVelarsHushing)) {
    send(cat(s, "о"_ru), "ы"_ru);
    send(cat(s, "ий"_ru), "ы"_ru, false, true);
    send(cat(s, "ой"_ru), "ы"_ru);
  }
}

void CandidateGenerator::endingShortI() {
  LegacyView f = f_;
  LegacyView s = cut(f, 1);
  uchar p = fromEnd(s);
  // A form in "ой"/"ый"/"ий" is also its own masculine adjective and the hypothesis.
  if (endsWithOneOf(f, {"ой"_ru, "ый"_ru, "ий"_ru})) send(f, "ый"_ru, false, true);
  if (p != letter("ы"_ru) || f == "вый"_ru) send(cat(s, "я"_ru), "0");
  if (p == letter("и"_ru)) send(cat(s, "е"_ru), "0");
  // Genitive plural "-ей" is handled apart from "-ьей". A stem in kSoftDativePlural ends the
  // analysis: the listed exceptions end it unconfirmed, and any other stem is confirmed at once.
  if (f.ends_with("ей"_ru) && !f.ends_with("ьей"_ru)) {
    LegacyView st = cut(f, 2);
    uchar v = fromEnd(st);
    if (auto hit = findStem(stem_lists::kSoftDativePlural, st)) {
      if (oneOf(st, {"забыть"_ru, "детк"_ru, "щенятк"_ru, "зор"_ru})) {
        end(false);
        return;
      }
      // A listed position of 36 or less selects key "ов", and a greater one "ей".
      confirmAtOnce(hit->source, hit->position <= 36 ? "ов"_ru : "ей"_ru,
                    oneOf(hit->source, {"полдень"_ru, "ребенок"_ru}));
      return;
    }
    if (in(v, kVowels)) {
      send(cat(st, "я"_ru), "ой"_ru);
      send(cat(st, "ий"_ru), "ее"_ru);
      send(cat(st, "ий"_ru), "ой"_ru);
      return;
    }
    // These three stems replace the "ь"/"и" guesses with their own source. The guesses that follow
    // are still sent for them.
    if (st == "друз"_ru) send("друг"_ru, "ов"_ru);
    else if (st == "сынов"_ru) send("сын"_ru, "ов"_ru);
    else if (st == "колен"_ru) send("колено"_ru, "ей"_ru);
    else {
      send(cat(st, "ь"_ru), "ов"_ru);
      send(cat(st, "и"_ru), "ов"_ru);
      send(cat(st, "и"_ru), "ей"_ru);
    }
    send(cat(st, "ье"_ru), "0", true);
    send(cat(st, "ья"_ru), "0", true);
    sendFleeting(st, "ь"_ru, "ов"_ru);
    LegacyText fem = cat(st, in(v, kHushingTse) ? "а"_ru : "я"_ru);
    send(fem, "ой"_ru);
    send(fem, "ей"_ru);
    if (in(v, kHushingTse)) send(st, "ов"_ru);
    send(cat(st, "е"_ru), "ей"_ru);
    send(cat(st, "ий"_ru), "ее"_ru);
    send(cat(st, "ий"_ru), "ой"_ru, false, true);
    if (!in(v, "чжшщцкгх"_ru)) {
      send(cat(st, "ый"_ru), "ее"_ru);
      send(cat(st, "ой"_ru), "ее"_ru);
    }
    if (in(v, kHushing)) send(cat(st, "ая"_ru), "ой"_ru);
  } else if (f.ends_with("ьей"_ru)) {
    LegacyView base = cut(f, 3);
    send(cat(base, "ий"_ru), "ой"_ru);
    send(cat(base, "ья"_ru), "ой"_ru);
  } else if (f.ends_with("ой"_ru)) {
    LegacyView st = cut(f, 2);
    uchar v = fromEnd(st);
    if (in(v, kVowels) || v == letter("ь"_ru)) return;
    send(cat(st, "а"_ru), "ой"_ru);
    // The adjective guess is a hypothesis only for the participle-like endings listed, and never
    // for "-стой".
    bool hyp = endsWithOneOf(f, {"емой"_ru, "имой"_ru, "нной"_ru, "той"_ru}) && !f.ends_with("стой"_ru);
    send(cat(st, in(v, kVelarsHushing) ? "ий"_ru : "ый"_ru), "ой"_ru, false, hyp);
    send(cat(st, "ая"_ru), "ой"_ru);
    if (endsWithOneOf(st, {"ин"_ru, "ын"_ru, "ов"_ru, "ев"_ru})) send(st, "ой"_ru);
  } else if (f.ends_with("ий"_ru)) {
    LegacyView st = cut(f, 2);
    send(cat(st, "ья"_ru), "0", true);
    send(cat(st, "ье"_ru), "0", true);
  }
}

void CandidateGenerator::endingM() {
  LegacyView f = f_;
  const LegacyView key = "ом"_ru;
  LegacyView s = cut(f, 2);
  uchar v = fromEnd(s);
  if (auto hit = findStem(stem_lists::kInstrumentalSingular, s)) {
    bool soft = f.ends_with("ем"_ru);
    // Most listed stems confirm only in "-ом". "полудн" and "полым" confirm only in "-ем". A
    // mismatched ending falls through to the regular guesses.
    if (soft == (s == "полудн"_ru || s == "полым"_ru)) {
      confirmAtOnce(hit->source, key, hit->source == "полдень"_ru);
      return;
    }
  }
  if (f.ends_with("ем"_ru)) {
    // "именем" minus "енем" gives "и" + "мя", which yields "имя".
    if (f.ends_with("менем"_ru)) send(cat(cut(f, 5), "мя"_ru), key);
    if (in(v, kVowels)) {
      send(cat(s, "й"_ru), key);
      if (v == letter("и"_ru)) send(cat(s, "е"_ru), key);
      return;
    }
    if (v == letter("ь"_ru)) {
      LegacyView base = cut(s, 1);
      send(cat(s, "е"_ru), key);
      send(cat(base, "ий"_ru), key);
      send(cat(base, "ье"_ru), key);
      sendFleeting(base, "ей"_ru, key, true, false);
      return;
    }
    // "конем" gives stem "кон", which yields "конь". Hushing and "ц" stems are sent bare instead.
    send(in(v, kHushingTse) ? LegacyText(s) : cat(s, "ь"_ru), key);
    if (v == letter("ц"_ru)) {
      send(cat(s, "ый"_ru), key);
    } else if (s.size() > 1) {
      send(cat(s, "ий"_ru), key, false, true);
      if (in(v, "чжшщн"_ru)) send(cat(s, "ее"_ru), key);
    }
    send(cat(s, "е"_ru), key);
    if (!in(fromEnd(s, 2), kVowels)) {
      // The E variant takes "ь" (bare after "ц") and the O variant "ь"; the O variant is skipped
      // after a hushing letter or "ц".
      sendFleeting(s, v == letter("ц"_ru) ? ""_ru : "ь"_ru, key, true, false);
      if (!in(v, kHushingTse)) sendFleeting(s, "ь"_ru, key, false, true);
    }
    return;
  }
  // "-ом" forms stop on an empty stem or one ending in a vowel or "ь". "столом" gives "стол",
  // fleeting guesses, "столо", "столый", "столой" and "столое".
  if (in(v, kVowels) || v == letter("ь"_ru) || s.empty()) return;
  send(s, key);
  sendFleeting(s, "", key);
  send(cat(s, "о"_ru), key);
  if (!in(v, kHushingTse)) {
    LegacyText adj = cat(s, in(v, kVelars) ? "ий"_ru : "ый"_ru);
    // The adjective guess is a hypothesis when it ends "-нный", "-мый" or "-тый".
    send(adj, key, false, endsWithOneOf(adj, {"нный"_ru, "мый"_ru, "тый"_ru}));
  }
  send(cat(s, "ой"_ru), key);
  send(cat(s, "ое"_ru), key);
}

void CandidateGenerator::endingO() {
  LegacyView f = f_;
  LegacyView s = cut(f, 1);
  uchar v = fromEnd(s);
  if (f.ends_with("ого"_ru) || f.ends_with("его"_ru)) {
    LegacyView base = cut(f, 3);
    uchar b = fromEnd(base);
    const LegacyView key = "ого"_ru;
    if (f.ends_with("ого"_ru)) {
      // A vowel or "ь" before "ого" ends the analysis unconfirmed.
      if (in(b, kVowels) || b == letter("ь"_ru)) {
        end(false);
        return;
      }
      send(cat(base, "ой"_ru), key);
      send(cat(base, "ое"_ru), key);
      // "нового" gives base "нов", which yields "новой", "новое" and the hypothesis "новый".
      send(cat(base, in(b, kVelars) ? "ий"_ru : "ый"_ru), key, false, true);
      if (endsWithOneOf(base, {"ин"_ru, "ын"_ru})) send(base, key);
    } else if (b == letter("ь"_ru)) {
      send(cat(cut(base, 1), "ий"_ru), key);
      send(cat(cut(base, 1), "ье"_ru), key);
    } else {
      if (b == letter("ц"_ru)) send(cat(base, "ый"_ru), key);
      else send(cat(base, "ий"_ru), key, false, true);
      send(cat(base, "ее"_ru), key);
    }
    return;
  }
  // Short neuter forms: "хорошо" ends in "ш" after the stem, so it gives "хороший". The hypothesis
  // is set only for stems in "т" or "м".
  send(f, "о "_ru);
  send(cat(s, in(v, kVelarsHushing) ? "ий"_ru : "ый"_ru), "о "_ru, false, in(v, "тм"_ru));
  if (f == "мало"_ru) send("маленький"_ru, "о"_ru);
  if (f == "солоно"_ru) send("соленый"_ru, "о"_ru);
  send(cat(s, "ой"_ru), "о "_ru);
  if (v == letter("н"_ru)) {
    sendAdjectiveInN(s);
    // Neuter possessives in "-ино"/"-ыно", like "-ово"/"-ево" below, are keyed "ое" on the stem.
    if (endsWithOneOf(f, {"ино"_ru, "ыно"_ru})) send(s, "ое"_ru);
  }
  if (endsWithOneOf(f, {"ово"_ru, "ево"_ru})) send(s, "ое"_ru);
}

void CandidateGenerator::endingT() {
  LegacyView f = f_;
  if (!endsWithOneOf(f, {"ят"_ru, "ат"_ru})) return;
  // "щенят" minus four letters gives "щ" + "енок", which yields "щенок". "бесенят" gives
  // "бесенок".
  if (oneOf(f, {"бесенят"_ru, "чертенят"_ru, "щенят"_ru})) {
    if (validAtOnce()) return;
    send(cat(cut(f, 4), "енок"_ru), "ов"_ru, true);
    return;
  }
  // "котят" gives "котенок", and "-ат" forms take "-онок". Both are keyed "ов" and fleeting.
  send(cat(cut(f, 2), f.ends_with("ят"_ru) ? "енок"_ru : "онок"_ru), "ов"_ru, true);
}

void CandidateGenerator::endingU() {
  LegacyView f = f_;
  LegacyView s = cut(f, 1);
  uchar v = fromEnd(s);
  // A vowel or "ь" before "у" ends the analysis unconfirmed.
  if (in(v, kVowels) || v == letter("ь"_ru)) {
    end(false);
    return;
  }
  if (s == "господ"_ru || s == "христ"_ru) {
    // These two stems take their source from the instrumental-singular list and are confirmed at
    // once.
    confirmAtOnce(findStem(stem_lists::kInstrumentalSingular, s)->source, "у"_ru);
    return;
  }
  const LegacyView key = "у"_ru;
  send(s, key);
  sendFleeting(s, "", key);
  send(cat(s, "а"_ru), key);
  send(cat(s, "о"_ru), key);
  if (in(v, kHushingTse)) send(cat(s, "е"_ru), key);
  if (endsWithOneOf(s, {"ин"_ru, "ын"_ru, "ов"_ru, "ев"_ru})) {
    send(s, "ому"_ru);
    send(s, "ую"_ru);
  }
  // "новому" gets the noun guesses above from stem "новом", then the adjective guesses from base
  // "нов": "новой", "новый" and "новое".
  if (f.ends_with("ому"_ru)) {
    LegacyView base = cut(f, 3);
    send(cat(base, "ой"_ru), "ому"_ru);
    send(cat(base, in(fromEnd(base), kVelarsHushing) ? "ий"_ru : "ый"_ru), "ому"_ru);
    send(cat(base, "ое"_ru), "ому"_ru);
    if (endsWithOneOf(base, {"ин"_ru, "ын"_ru})) send(base, "ому"_ru);
  } else if (f.ends_with("ему"_ru)) {
    LegacyView base = cut(f, 3);
    uchar b = fromEnd(base);
    if (b == letter("ц"_ru)) {
      send(cat(base, "ый"_ru), "ому"_ru);
    } else if (b == letter("ь"_ru)) {
      send(cat(cut(base, 1), "ий"_ru), "ому"_ru);
      send(cat(cut(base, 1), "ье"_ru), "ому"_ru);
    } else {
      send(cat(base, "ий"_ru), "ому"_ru);
      send(cat(base, "ее"_ru), "ому"_ru);
    }
  }
}

void CandidateGenerator::endingY() {
  LegacyView f = f_;
  LegacyView s = cut(f, 1);
  uchar v = fromEnd(s);
  send(f, "ы"_ru);
  // After a vowel, "ь", "й", a velar or a hushing letter, only the form's own "ы" guess is kept.
  if (in(v, kVowels) || v == letter("ь"_ru) || v == letter("й"_ru) || in(v, kVelarsHushing)) return;
  if (auto hit = findStem(stem_lists::kNominativePluralY, s)) {
    confirmAtOnce(hit->source, "ы"_ru, hit->source == "цветок"_ru);
    return;
  }
  send(s, "ы"_ru);
  sendFleeting(s, "", "ы"_ru);
  send(cat(s, "а"_ru), "ы"_ru);
  send(cat(s, "ый"_ru), "ы"_ru, false, true);
  send(cat(s, "ой"_ru), "ы"_ru);
  // A stem in "н" also gets the "-нный" hypothesis.
  if (v == letter("н"_ru)) send(cat(s, "ный"_ru), "ы"_ru, false, true);
  if (endsWithOneOf(s, {"ин"_ru, "ын"_ru, "ев"_ru, "ов"_ru})) send(s, "ые"_ru);
}

void CandidateGenerator::endingSoftSign() {
  LegacyView f = f_;
  LegacyView s = cut(f, 1);
  uchar v = fromEnd(s);
  // After velars and hushing letters the soft sign gives no guesses.
  if (in(v, "чжшщкгх"_ru)) return;
  send(cat(s, "я"_ru), "0");
  if (s == "кухон"_ru) send("кухня"_ru, "0", true);
  if (s == "зор"_ru) send("заря"_ru, "0");
  // An "е" before the stem's last consonant may be fleeting: "земель" gives "земл", which yields
  // "земля" and "земли".
  if (fromEnd(s, 2) == letter("е"_ru)) {
    LegacyText without = LegacyText(cut(s, 2)) + static_cast<char>(v);
    send(cat(without, "я"_ru), "0", true);
    send(cat(without, "и"_ru), "0", true);
  }
  if (v == letter("н"_ru)) send(cat(s, "ий"_ru), "0");
}

void CandidateGenerator::endingYu() {
  LegacyView f = f_;
  LegacyView s = cut(f, 1);
  LegacyView base = cut(f, 2);
  uchar v = fromEnd(s);
  if (in(v, "чшжщкгх"_ru)) return;
  // With a vowel before "ю", the noun guesses come first, then adjective guesses by the two-letter
  // ending. Each of these branches returns.
  if (in(v, kVowels)) {
    send(cat(s, "й"_ru), "у"_ru);
    send(cat(s, "я"_ru), "у"_ru);
    send(cat(s, "е"_ru), "у"_ru);
    uchar b = fromEnd(base);
    if (f.ends_with("ую"_ru)) {
      send(cat(base, in(b, kVelarsHushing) ? "ий"_ru : "ый"_ru), "ую"_ru, false, true);
      send(cat(base, "ой"_ru), "ую"_ru);
      send(cat(base, "ая"_ru), "ую"_ru);
    } else if (f.ends_with("юю"_ru)) {
      send(cat(base, "ий"_ru), "ую"_ru);
      send(cat(base, "яя"_ru), "ую"_ru);
    } else if (f.ends_with("ею"_ru)) {
      if (b == letter("ц"_ru)) {
        send(cat(base, "ый"_ru), "ою"_ru);
        send(cat(base, "а"_ru), "ою"_ru);
      } else {
        if (b == letter("ь"_ru)) send(cat(cut(base, 1), "ий"_ru), "ою"_ru);
        send(cat(base, "ий"_ru), "ою"_ru, false, true);
        send(cat(base, "яя"_ru), "ою"_ru);
        send(cat(base, in(b, kHushing) ? "а"_ru : "я"_ru), "ою"_ru);
      }
    } else if (f.ends_with("ою"_ru)) {
      // A participle-like "-ою" form becomes the hypothesis only when the form is longer than
      // three letters. "-стою" is excluded.
      bool hyp = f.size() > 3 && endsWithOneOf(f, {"емою"_ru, "имою"_ru, "нною"_ru, "тою"_ru}) &&
                 !f.ends_with("стою"_ru);
      send(cat(base, in(b, kVelarsHushing) ? "ий"_ru : "ый"_ru), "ою"_ru, false, hyp);
      send(cat(base, "ой"_ru), "ою"_ru);
      send(cat(base, "ая"_ru), "ою"_ru);
      send(cat(base, "а"_ru), "ою"_ru);
    }
    return;
  }
  if (v == letter("ь"_ru)) {
    // "тысячью" is confirmed at once as "тысяча".
    if (f == "тысячью"_ru) {
      confirmAtOnce("тысяча"_ru, "ою"_ru);
      return;
    }
    send(cat(base, "ий"_ru), "ую"_ru);
    send(cat(s, "я"_ru), "ую"_ru);
    send(cat(s, "я"_ru), "у"_ru);
    send(s, "ью"_ru);
    send(cat(s, "е"_ru), "у"_ru);
    sendFleeting(base, "ей"_ru, "у"_ru, true, false);
    return;
  }
  send(cat(s, "ь"_ru), "у"_ru);
  send(cat(s, "я"_ru), "у"_ru);
  send(cat(s, "е"_ru), "у"_ru);
  // "землю" gives "земль", "земля", "земле" and fleeting guesses, unless the stem's second-last
  // letter is a vowel.
  if (!in(fromEnd(s, 2), kVowels)) sendFleeting(s, "ь"_ru, "у"_ru);
  if (s == "полудн"_ru) send("полдень"_ru, "у"_ru, true);
}

void CandidateGenerator::reflexiveParticiple() {
  LegacyView f = f_;
  // Takes the six letters before the final two: for "бьющийся" that is "бьющий". The last "щ" (or
  // else "ш") in it marks where the ending starts.
  LegacyView tail = cut(f, 2).substr(f.size() > 8 ? f.size() - 8 : 0);
  size_t at = tail.rfind(static_cast<char>(letter("щ"_ru)));
  if (at == LegacyView::npos) at = tail.rfind(static_cast<char>(letter("ш"_ru)));
  LegacyView ending = tail.substr(at + 1);
  LegacyText key(ending);
  // The ending is mapped to the key's hard spelling: "ий" becomes "ый" and "ее" becomes "ое".
  if (!key.empty() && byteAt(key, 0) == letter("и"_ru)) key[0] = letter("ы"_ru);
  if (!key.empty() && byteAt(key, 0) == letter("е"_ru)) key[0] = letter("о"_ru);
  LegacyView base = cut(f, ending.size() + 2);
  c_.reflexiveParticiple = true;
  // Each form is sent unless the key occurs in its exclusion list. "бьющийся" (key "ый") gives
  // only "бьющийся", the hypothesis. "бьющаяся" (key "ая") gives only "бьющаяся".
  auto within = [&](LegacyView list) { return list.find(key) != LegacyView::npos; };
  if (!within("ая ой ую ою ое"_ru)) send(cat(base, "ийся"_ru), key, false, true);
  if (!within("ый ое ого ому"_ru)) send(cat(base, "аяся"_ru), key);
  if (!within("ая ый ой ую ою"_ru)) send(cat(base, "ееся"_ru), key);
  if (!within("ый ая ое ой ого ому ым ою"_ru)) send(cat(base, "иеся"_ru), key);
}

void CandidateGenerator::endingYa() {
  LegacyView f = f_;
  LegacyView s = cut(f, 1);
  LegacyView base = cut(f, 2);
  uchar v = fromEnd(s);
  if (in(v, "чшжщкгх"_ru)) return;
  if (f.ends_with("ся"_ru)) {
    LegacyView last6 = f.substr(f.size() > 6 ? f.size() - 6 : 0);
    // A "щ" or "ш" among the last six letters of a "-ся" form marks a reflexive participle. The
    // form is then left to reflexiveParticiple, or gets nothing for the listed endings, and no
    // other guesses follow.
    if (last6.find_first_of("щш"_ru) != LegacyView::npos) {
      if (!endsWithOneOf(f, {"ася"_ru, "ыся"_ru, "эся"_ru})) reflexiveParticiple();
      return;
    }
  }
  send(f, "а"_ru);
  if (in(v, kVowels)) {
    send(cat(s, "й"_ru), "а"_ru);
    uchar b = fromEnd(base);
    // "новая" gives "новый" as the hypothesis, "новая" and "новой". Velar and hushing bases take
    // "ий".
    if (f.ends_with("ая"_ru)) {
      send(cat(base, in(b, kVelarsHushing) ? "ий"_ru : "ый"_ru), "ая"_ru, false, true);
      send(f, "ая"_ru);
      send(cat(base, "ой"_ru), "ая"_ru);
    } else if (f.ends_with("яя"_ru)) {
      send(cat(base, "ий"_ru), "ая"_ru);
      send(f, "ая"_ru);
    }
  } else if (v == letter("ь"_ru)) {
    if (auto hit = findStem(stem_lists::kPluralsInYa, base)) {
      if (validAtOnce()) return;
      bool bottom = hit->source == "дно"_ru;
      // "статья" looks up "стат". A listed position below 168 selects key "ы", and any other "а".
      replaceLast(hit->source, hit->position < 168 ? "ы"_ru : "а"_ru, bottom);
      if (bottom) send("донья"_ru, "а"_ru);
    }
    send(cat(base, "ий"_ru), "ая"_ru);
    sendFleeting(base, "ей"_ru, "а"_ru, true, false);
    send(cat(s, "е"_ru), "а"_ru);
    send(cat(base, "ья"_ru), "ая"_ru);
    return;
  } else {
    send(cat(s, "ь"_ru), "а"_ru);
    if (!in(fromEnd(s, 2), kVowels)) sendFleeting(s, "ь"_ru, "а"_ru);
    if (s == "полудн"_ru) send("полдень"_ru, "а"_ru, true);
  }
  // These two tests are reached after the vowel and consonant branches. Among vowels, only "и"
  // passes the first, and only "е" or "и" pass the second.
  if (!in(v, "аеоуыэюя"_ru)) send(cat(s, "е"_ru), "а"_ru);
  if (!in(v, "аоуыэюя"_ru)) send(cat(cut(f, 1), "ий"_ru), "а"_ru);
}

// DOTHEREST: the zero-ending candidates of a form ending in a consonant.
void CandidateGenerator::zeroEnding() {
  LegacyView f = f_;
  uchar k = fromEnd(f);
  LegacyView s = cut(f, 1);
  uchar v = fromEnd(s), p = fromEnd(s, 2);
  LegacyView b = cut(f, 2);
  const LegacyView zero = "0";
  // The whole form is looked up as a zero-ending stem. A hit ends the analysis with confirmation.
  if (auto hit = findStem(stem_lists::kZeroEnding, f)) {
    if (validAtOnce()) return;
    if (f == "небес"_ru || f == "чудес"_ru) {
      replaceLast(cat(f, "а"_ru), zero);
    } else {
      replaceLast(hit->source, zero,
                  oneOf(f, {"деток"_ru, "щеняток"_ru, "достоин"_ru, "недостоин"_ru}));
    }
    end(true);
    return;
  }
  send(cat(f, "а"_ru), zero);
  send(cat(f, "о"_ru), zero);
  send(cat(f, in(k, kVelarsHushing) ? "и"_ru : "ы"_ru), zero);
  if (in(k, "чжщц"_ru)) {
    if (f == "яиц"_ru) send("яйцо"_ru, zero, true);
    else send(cat(f, "е"_ru), zero);
  }
  LegacyText adj = cat(f, in(k, "кгхжчшщ"_ru) ? "ий"_ru : "ый"_ru);
  // "-ый"/"-ий" becomes the hypothesis when none is set yet, or when it ends "-омый"/"-емый"
  // outside the excluded endings. Either way, the guess itself must have been accepted.
  bool hyp = !c_.hypothesis || (endsWithOneOf(adj, {"омый"_ru, "емый"_ru}) &&
                                !endsWithOneOf(adj, {"номый"_ru, "томый"_ru, "момый"_ru, "шемый"_ru, "щемый"_ru}));
  if (send(adj, zero) && hyp) c_.hypothesis = AdjectivalHypothesis{adj, LegacyText(zero)};
  send(cat(f, "ой"_ru), zero);
  if (endsWithOneOf(f, {"ан"_ru, "ян"_ru, "ар"_ru, "яр"_ru}) || f == "господ"_ru)
    send(cat(f, "ин"_ru), "ов*"_ru);
  else if (endsWithOneOf(f, {"ын"_ru, "ин"_ru, "ов"_ru, "ев"_ru}))
    send(f, "ый"_ru);
  // Fleeting-vowel removal needs more than three letters, except for "зол".
  bool longEnough = f.size() > 3 || f == "зол"_ru;
  if (longEnough && v == letter("о"_ru)) {
    LegacyText bk = LegacyText(b) + static_cast<char>(k);
    // "палок" gives b "пал" and k "к", which yields "палка", "палки", "палко" and "палкий", all
    // fleeting.
    if (k == letter("к"_ru) || (in(k, "глн"_ru) && in(p, "лрхкг"_ru))) {
      send(cat(bk, "а"_ru), zero, true);
      send(cat(bk, in(k, kVelarsHushing) ? "и"_ru : "ы"_ru), zero, true);
      send(cat(bk, "о"_ru), zero, true);
      send(cat(bk, in(k, kVelarsHushing) ? "ий"_ru : "ый"_ru), zero, true);
    }
    if (f == "зол"_ru) {
      send("зло"_ru, zero, true);
      send("злой"_ru, zero, true);
    }
    if (k == letter("н"_ru) && p == letter("ш"_ru)) send(cat(bk, "ой"_ru), zero, true);
    if (f.ends_with("яток"_ru)) send(cat(cut(f, 4), "еночек"_ru), "ов"_ru, true);
    if (f.ends_with("аток"_ru)) send(cat(cut(f, 4), "оночек"_ru), "ов"_ru, true);
  } else if (longEnough && v == letter("е"_ru) && k == letter("н"_ru)) {
    LegacyView x = p == letter("л"_ru) ? "ь"_ru : in(p, kVowels) ? "й"_ru : ""_ru;
    LegacyText bx = cat(b, x) + static_cast<char>(k);
    for (LegacyView e : {"я"_ru, "а"_ru, "ий"_ru, "ый"_ru, "ой"_ru, "о"_ru, "ы"_ru}) send(cat(bx, e), zero, true);
  } else if (longEnough && v == letter("е"_ru) && p != 0 && !in(p, kVowels) && !in(p, "чжщшцкгхйь"_ru)) {
    LegacyText bk = LegacyText(b) + static_cast<char>(k);
    LegacyText bsk = LegacyText(b) + "ь"_ru + static_cast<char>(k);
    if (in(k, "бмкгц"_ru)) {
      send(cat(bsk, "а"_ru), zero, true);
      if (f == "писем"_ru) send("письмо"_ru, zero, true);
      send(cat(bsk, in(k, "кг"_ru) ? "и"_ru : "ы"_ru), zero, true);
      send(cat(bk, in(k, "кг"_ru) ? "и"_ru : "ы"_ru), zero, true);
    }
    if (k == letter("к"_ru) && in(p, "рн"_ru)) send(cat(bsk, "ий"_ru), zero, true);
    // "сестер" gives bk "сестр", which yields "сестро", "сестра" and "сестрый".
    if (in(k, "глрц"_ru) && in(p, "пбвдзнрст"_ru)) {
      send(cat(bk, "о"_ru), zero, true);
      send(cat(bk, "а"_ru), zero, true);
      send(cat(bk, "ый"_ru), zero, true);
    }
    if (k == letter("ц"_ru)) {
      send(cat(bsk, "о"_ru), zero, true);
      send(cat(bsk, "е"_ru), zero, true);
      send(cat(bk, "е"_ru), zero, true);
    }
  } else if (longEnough && v == letter("е"_ru)) {
    LegacyView x = in(p, kVowels) ? "й"_ru : ""_ru;
    LegacyText bxk = cat(b, x) + static_cast<char>(k);
    send(cat(bxk, "а"_ru), zero, true);
    send(cat(bxk, "о"_ru), zero, true);
    send(cat(bxk, in(k, kVelars) ? "и"_ru : "ы"_ru), zero, true);
    send(cat(bxk, in(k, kVelarsHushing) ? "ий"_ru : "ый"_ru), zero, true);
    if (in(fromEnd(b), "жчш"_ru)) send(cat(b, "о"_ru) + static_cast<char>(k), zero, true);
  }
  if (f == "семян"_ru || f == "стремян"_ru) {
    send(cut(f, 1), "ов"_ru);
  } else if (f.ends_with("мен"_ru) && !oneOf(f, {"семен"_ru, "темен"_ru, "стремен"_ru})) {
    send(cat(cut(f, 3), "мя"_ru), "ов"_ru);
  }
  if (k == letter("н"_ru)) adjectivesInN(f);
}

}  // namespace

// Maps "ч", "ж" and "ш" to "к", "г" and "х". Any other letter is returned unchanged.
uchar depalatalize(uchar c) {
  if (c == letter("ч"_ru)) return letter("к"_ru);
  if (c == letter("ж"_ru)) return letter("г"_ru);
  if (c == letter("ш"_ru)) return letter("х"_ru);
  return c;
}

bool registerCandidate(AnalysisContext& ctx, LegacyView source, LegacyView key, bool fleeting, bool hypothesis) {
  // A source for which hasPlainVowel fails is refused, as is any source once the list holds
  // kMaxCandidates. Duplicates are not checked, so the same source and key sent twice take two
  // slots.
  if (!hasPlainVowel(source) || ctx.nouns.size() >= kMaxCandidates) return false;
  NounCandidate n;
  n.source = LegacyText(source);
  n.key = LegacyText(key);
  n.fleeting = fleeting;
  ctx.nouns.push_back(std::move(n));
  if (hypothesis) ctx.hypothesis = AdjectivalHypothesis{LegacyText(source), LegacyText(key)};
  return true;
}

// Each call builds a fresh generator. Between calls only the context keeps state.
void analyseNoun(AnalysisContext& ctx) { CandidateGenerator(ctx).run(); }

void registerAdjectivesInN(AnalysisContext& ctx, LegacyView stem) { CandidateGenerator(ctx).adjectivesInN(stem); }

void registerParticipleHypothesis(AnalysisContext& ctx, LegacyView form, LegacyView stem, LegacyView key) {
  CandidateGenerator(ctx).participleHypothesis(form, stem, key);
}

void registerZeroEndingCandidates(AnalysisContext& ctx) {
  // The same consonant test that run applies before its zero-ending step.
  if (ctx.form.size() > 2 && !letters::in(letters::fromEnd(ctx.form), "аеиоуыэюяйь"_ru)) CandidateGenerator(ctx).zeroEnding();
}

}  // namespace lang
