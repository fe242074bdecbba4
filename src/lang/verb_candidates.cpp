/*
 * Proposes infinitive and verb-class candidates for a Russian word form and hands them to
 * confirmVerbs. analyseVerb builds one VerbGenerator per pass. run strips a reflexive ending,
 * rewrites a participle into a finite form of its stem, and then byLastLetter dispatches on the
 * ending to presentTest, pastTest or participleTest. Each of these sets the mood, tense, person,
 * number and gender fields before calling send. send appends a VerbCandidate to ctx.verbs, or
 * merges classes into an equal candidate of the same pass; the pass's candidates start at
 * ctx.verbPassStart. The free functions convert prefixes and reflexive endings for other callers.
 */
#include "lang/verb_candidates.h"

#include "lang/letter_tests.h"
#include "lang/stress.h"
#include "lang/verb_confirmation.h"
#include "shell/log.h"

namespace lang {

namespace {

using namespace letters;

constexpr LegacyView kVowels = "аеиоуыэюя"_ru;
constexpr LegacyView kHushing = "чжшщ"_ru;
constexpr LegacyView kHushingTse = "чжшщц"_ru;
constexpr LegacyView kLabials = "бпвфм"_ru;

// Classes a candidate may be tested against when its form says nothing of
// the class (infinitives).
constexpr LegacyView kAnyClass = "1 2 3 3** 4 5 6 6** 7 8 9 10 11 12 13 14 15 16 @ ";
// Class list sent with the short passive reading in the -т branch of byLastLetter, where gender is
// "p.".
constexpr LegacyView kShortPassiveClasses = " 3 9 10 11 12 14 15 16 ";

// Present stems of the compounds of "есть" and "дать", and the stems that
// take the irregular present of -брить, -по-, -уть and -чуять verbs.
constexpr LegacyView kEatFirst = " заед наед понаед поднадоед недоед уед выед отъед подъед разъед съед изъед "_ru;
constexpr LegacyView kEatSecond = " переед проед поед приед "_ru;
constexpr LegacyView kGive =
    " задад обдад наддад поддад передад предад раздад переиздад воздад недодад преподад запродад перепродад "
    "допродад пораспродад пересдад отдад вдад выдад придад удад пересоздад воссоздад "_ru;
constexpr LegacyView kShave = " бре забре подбре перебре обре побре пробре сбре отбре выбре добре "_ru;
constexpr LegacyView kDrink = " запо напо подпо перепо допо попо пропо спо распо воспо отпо выпо "_ru;
constexpr LegacyView kBlow = " переобу заду наду поднаду обду вду подду переду разду взду поду проду сду отду выду разу "_ru;
constexpr LegacyView kSense = " зачу почу прочу учу "_ru;

// Membership is tested with blanks on both sides, so only whole entries match. For example, "заед"
// matches " заед ", but "ед" matches no entry of kEatFirst.
bool listed(LegacyView list, LegacyView word) {
  LegacyText key = " " + LegacyText(word) + " ";
  return list.find(key) != LegacyView::npos;
}
// Drops k bytes from the end, giving an empty view when s is shorter than k.
LegacyView cut(LegacyView s, size_t k) { return s.substr(0, s.size() >= k ? s.size() - k : 0); }
LegacyText cat(LegacyView a, LegacyView b) { return LegacyText(a) + LegacyText(b); }
bool vowel(uchar c) { return in(c, kVowels); }
// Excludes zero, the vowels, ь, ъ and й, so these never take the consonant branches.
bool consonant(uchar c) { return c != 0 && !vowel(c) && c != letter("ь"_ru) && c != letter("ъ"_ru) && c != letter("й"_ru); }

// A present stem of "есть" ("ед" and its compounds) or "дать" ("дад").
bool eatStem(LegacyView s) {
  // The "ъед" suffix test also accepts ъ-compounds that are not in either list.
  return s == "ед"_ru || listed(kEatFirst, s) || listed(kEatSecond, s) || s.ends_with("ъед"_ru);
}
bool giveStem(LegacyView s) { return s == "дад"_ru || listed(kGive, s); }

// Holds the form and the current grammatical fields for one pass. The test methods overwrite those
// fields, and send copies them into each candidate, so the fields must be set before each send.
class VerbGenerator {
 public:
  VerbGenerator(AnalysisContext& ctx, const VerbPass& pass) : c_(ctx), pass_(pass) {}
  bool run();

 private:
  // VSEND with the current mood, tense, person, number, gender.
  void send(LegacyView infinitive, LegacyView classes, LegacyView alternation = "");
  void setPresent(LegacyView mood, LegacyView person, LegacyView number);
  bool presentTest(LegacyView stem, LegacyView ending, LegacyView mood = "");
  void pastTest(LegacyView stem, LegacyView ending);
  void participleTest(LegacyView stem);
  void presentByStem(LegacyView s, LegacyView e);
  void presentSecondConjugation(LegacyView s, LegacyView e);
  void presentL(LegacyView s, LegacyView e);
  void byLastLetter();

  AnalysisContext& c_;
  const VerbPass& pass_;
  LegacyText w_;  // the form being classified
  // reflexive_ is set once in run, and participle_ is set in run or for "енный" forms. Both are
  // copied unchanged into every candidate of the pass.
  bool reflexive_ = false, participle_ = false;
  LegacyText participleType_;
  // mood_, tense_, person_, number_ and gender_ are the grammatical fields of the form under test;
  // send copies them into each new candidate.
  LegacyText mood_, tense_, person_, number_, gender_;
};

void VerbGenerator::send(LegacyView infinitive, LegacyView classes, LegacyView alternation) {
  if (infinitive.empty()) return;
  // Once the limit is reached, every further send logs a warning and adds nothing.
  if (c_.verbs.size() >= kMaxVerbPositions) {
    lexmere::shell::log_text("WARNING: too many verb readings of \"" + c_.form + "\"; further candidates are dropped");
    return;
  }
  // One candidate per infinitive and form: further classes join its list.
  LegacyText voice = participleType_.empty() && gender_ != "p." ? "act." : "pass.";
  // Only this pass's candidates, from verbPassStart onward, are searched, so candidates of an
  // earlier pass never absorb classes.
  for (size_t i = c_.verbPassStart; i < c_.verbs.size(); ++i) {
    VerbCandidate& o = c_.verbs[i];
    // Merging needs every field except the class list to match. A "@" list on either side blocks
    // merging, so a "@" candidate always stays on its own.
    if (o.infinitive != infinitive || o.mood != mood_ || o.tense != tense_ || o.person != person_ ||
        o.number != number_ || o.gender != gender_ || o.voice != voice || o.classes == "@" || classes == "@" ||
        o.alternation != alternation)
      continue;
    // Splits classes into blank-terminated tokens and appends each token that o.classes lacks; a
    // trailing piece without a blank is ignored. The leading blanks stop "3" from matching inside
    // "13": for o.classes "13 " and classes "3 3** ", " 3 " is absent from " 13 ", so the result
    // is "13 3 3** ".
    for (size_t p = 0; p < classes.size();) {
      size_t e = classes.find(' ', p);
      if (e == LegacyView::npos) break;
      LegacyText one(classes.substr(p, e - p + 1));
      if (!has(" " + o.classes, " " + one)) o.classes += one;
      p = e + 1;
    }
    return;
  }
  VerbCandidate v;
  v.infinitive = LegacyText(infinitive);
  v.classes = LegacyText(classes);
  v.alternation = LegacyText(alternation);
  v.mood = mood_;
  v.tense = tense_;
  v.person = person_;
  v.number = number_;
  v.gender = gender_;
  v.voice = voice;
  v.reflexive = reflexive_;
  v.participle = participle_;
  v.participleType = participleType_;
  // Case codes are taken from the pass only for participles.
  if (participle_) v.caseCodes = LegacyText(pass_.caseCodes);
  c_.verbs.push_back(std::move(v));
}

void VerbGenerator::setPresent(LegacyView mood, LegacyView person, LegacyView number) {
  mood_ = LegacyText(mood);
  // The imperative gets no tense; the indicative and gerund readings get "p./f.".
  tense_ = mood == "imp." ? "" : "p./f.";
  person_ = LegacyText(person);
  number_ = LegacyText(number);
  gender_.clear();
}

// PRESTEST: present/future, imperative and present gerund forms. `mood`
// chooses between the indicative and the imperative of "ите".
bool VerbGenerator::presentTest(LegacyView s, LegacyView e, LegacyView mood) {
  if (s.empty()) return false;
  // Maps the ending to mood, person and number. "ите" alone depends on the caller's mood, so
  // byLastLetter tries it once as indicative and once as imperative. Any ending outside these
  // lists returns false before any candidate is sent.
  if (oneOf(e, {"и"_ru, "й"_ru, "ь"_ru})) setPresent("imp.", "2", "s.");
  else if (oneOf(e, {"у"_ru, "ю"_ru})) setPresent("ind.", "1", "s.");
  else if (oneOf(e, {"ешь"_ru, "ишь"_ru})) setPresent("ind.", "2", "s.");
  else if (oneOf(e, {"ет"_ru, "ит"_ru})) setPresent("ind.", "3", "s.");
  else if (oneOf(e, {"ем"_ru, "им"_ru})) setPresent("ind.", "1", "pl.");
  else if (oneOf(e, {"ете"_ru, "ите"_ru})) setPresent(mood.empty() ? "ind." : mood, "2", "pl.");
  else if (oneOf(e, {"йте"_ru, "ьте"_ru})) setPresent("imp.", "2", "pl.");
  else if (oneOf(e, {"я"_ru, "а"_ru})) setPresent("ger.", "", "");
  else if (oneOf(e, {"ут"_ru, "ют"_ru, "ат"_ru, "ят"_ru})) setPresent("ind.", "3", "pl.");
  else return false;
  // Rejects some stem and ending pairs: у after a vowel, п, л or ь; the gerund а other than after
  // ч, ж, ш or щ; ю or ят after a hushing consonant or ц; and ю after a consonant other than л, р
  // or н.
  uchar b = fromEnd(s);
  if (e == "у"_ru && (vowel(b) || in(b, "пль"_ru))) return false;
  if (e == "а"_ru && !in(b, kHushing)) return false;
  if (consonant(b) || b == letter("ь"_ru)) {
    if ((e == "ю"_ru || e == "ят"_ru) && in(b, kHushingTse)) return false;
    if (e == "ю"_ru && !in(b, "лрнь"_ru)) return false;
  }
  presentByStem(s, e);
  // true means the ending was accepted, even if no branch sent a candidate.
  return true;
}

void VerbGenerator::presentByStem(LegacyView s, LegacyView e) {
  // An ending that starts with и, or the ending ят, counts as second conjugation, and every other
  // ending counts as first.
  const bool second = e.starts_with("и"_ru) || e == "ят"_ru;
  const bool first = !second;
  const bool ind = mood_ == "ind.";
  const bool imp = mood_ == "imp.";
  const bool ger = mood_ == "ger.";
  const bool nonInd = !ind;
  // This is a substring test, so among the endings presentTest accepts it is true for ю, я, й and
  // йте.
  const bool yuya = LegacyView("юяйте"_ru).find(e) != LegacyView::npos;
  const bool eEnding = e.starts_with("е"_ru);
  const bool passivePresent = participleType_ == "мый"_ru;
  const uchar last = fromEnd(s);
  auto stemLess = [&](size_t k) { return cut(s, k); };

  // Stems in а. For example, "читаю" gives s "чита" and e "ю": it sends "читать" with class 1 and
  // "читаять" with class 6, and confirmVerbs handles the rest.
  if (last == letter("а"_ru)) {
    // A stem that gives a дать stem when д is added. For example, "раздаю" gives s "разда", and
    // "раздад" is listed, so the indicative sends "раздавать" with class 13 as well as "раздать"
    // with class 1.
    if (s.ends_with("да"_ru) && giveStem(cat(s, "д"_ru))) {
      if (first && imp) send(cat(s, "ть"_ru), "@");
      if (first && !imp && !ger && !passivePresent) send(cat(s, "вать"_ru), "13 ");
    }
    if (s == "поезжа"_ru) send("поехать"_ru, "@");
    if (first) {
      send(cat(s, "ть"_ru), ger && (s.ends_with("жажда"_ru) || s.ends_with("стона"_ru)) ? "6 " : "1 ");
      if (ind && !passivePresent && endsWithOneOf(s, {"да"_ru, "зна"_ru, "ста"_ru})) send(cat(s, "вать"_ru), "13 ");
      send(cat(s, "ять"_ru), "6 ");
    }
    if (endsWithOneOf(s, {"дра"_ru, "та"_ru}) && (second || yuya)) send(cat(s, "ить"_ru), "4 ");
    if (s.ends_with("муча"_ru) && yuya) send(cat(cut(s, 1), "ить"_ru), "4 ");
    if (s.ends_with("ава"_ru) && (!ind || passivePresent)) send(cat(s, "ть"_ru), "13 ");
    return;
  }
  // Stems in е. A listed -брить stem such as "бре" (from "брею") sends "брить" with class 12
  // instead of the general guesses.
  if (last == letter("е"_ru)) {
    if (first) {
      if (listed(kShave, s)) {
        send(cat(stemLess(1), "ить"_ru), "12 ");
        if (s == "добре"_ru) send(cat(s, "ть"_ru), "1 ");
      } else {
        send(cat(s, "ть"_ru), "1 ");
        if (s.ends_with("гре"_ru)) send(cat(s, "ть"_ru), "12 ");
        else send(cat(s, "ять"_ru), "6 ");
        if (e.starts_with("й"_ru)) send(cat(stemLess(1), "ить"_ru), "11 ");
        if (yuya) send(cat(s, "ить"_ru), "4 ");
      }
    } else {
      send(cat(s, "ить"_ru), "4 ");
    }
    return;
  }
  // Stems in и take class 12 and stems in я take class 1, and only with first-conjugation endings.
  if (last == letter("и"_ru) || last == letter("я"_ru)) {
    if (first) {
      if (s.ends_with("вопи"_ru)) send(cat(s, "ять"_ru), "6 ");
      send(cat(s, "ть"_ru), last == letter("и"_ru) ? "12 " : "1 ");
      if (s.ends_with("меря"_ru)) send(cat(stemLess(1), "ить"_ru), "4 ");
    }
    return;
  }
  // Stems in о. The "ите" test is a substring test, so endings и, ит, ите and т... among those
  // accepted, and also "те" pieces, send both the -ить and the -ять guess.
  if (last == letter("о"_ru)) {
    if (LegacyView("ите"_ru).find(e) != LegacyView::npos) {
      send(cat(s, "ить"_ru), "4 ");
      send(cat(s, "ять"_ru), "5 ");
    }
    if (s == "по"_ru || listed(kDrink, s)) {
      if (second) send(cat(s, "ить"_ru), "4 ");
      else send(cat(stemLess(1), "еть"_ru), "12 ");
      if (e == "ю"_ru || e == "я"_ru) send(cat(s, "ить"_ru), "4 ");
    } else if (endsWithOneOf(s, {"сто"_ru, "бо"_ru})) {
      if (!oneOf(e, {"ешь"_ru, "ет"_ru, "ем"_ru, "ете"_ru, "ют"_ru})) send(cat(s, "ять"_ru), "5 ");
      if (second || yuya) send(cat(s, "ить"_ru), "4 ");
    } else {
      if (first && in(fromEnd(s, 2), "вмнр"_ru)) send(cat(stemLess(1), "ыть"_ru), "12 ");
      if (second || yuya) send(cat(s, "ить"_ru), "4 ");
    }
    return;
  }
  // Stems in у. For example, "рисую" gives s "рису", which is not in any list, so it sends "рис" +
  // "овать" = "рисовать" with class 2; because ю sets yuya, it also sends "рисуить" with class 4.
  if (last == letter("у"_ru)) {
    if (first) {
      if (s.ends_with("живопису"_ru) || s.ends_with("хиротонису"_ru)) send(cat(stemLess(1), "ать"_ru), "1 ");
      else if (s.ends_with("обязу"_ru)) send(cat(stemLess(1), "ывать"_ru), "1 ");
      else if (listed(kBlow, s)) send(cat(s, "ть"_ru), "12 ");
      else if (listed(kSense, s)) send(cat(s, "ять"_ru), "6 ");
      else send(cat(stemLess(1), in(fromEnd(s, 2), "чжшц"_ru) ? "евать"_ru : "овать"_ru), "2 ");
    }
    if (yuya || second) send(cat(s, "ить"_ru), "4 ");
    return;
  }
  if (last == letter("ю"_ru)) {
    if (first) send(cat(stemLess(1), "евать"_ru), "2 ");
    return;
  }
  // For example, "бью" gives s "бь". The prefix is empty and the cluster is "б", so it sends
  // "бить" with class 11. A gerund, or a stem shorter than two bytes, sends nothing.
  if (last == letter("ь"_ru)) {
    if (ger || s.size() < 2) return;
    LegacyView prefix = stemLess(2);
    LegacyText cluster(s.substr(s.size() - 2, 1));
    send(devocalisedPrefix(prefix, cluster) + cluster + "ить"_ru, "11 ");
    return;
  }
  // Other final letters that are not consonants, such as й, ы or ъ, send nothing.
  if (!consonant(last)) return;

  const LegacyText tail(1, static_cast<char>(last));
  if (last == letter("б"_ru)) {
    if (ind) {
      send(cat(stemLess(1), "сти"_ru), "7 ");
      if (s.ends_with("шиб"_ru)) send(cat(s, "ить"_ru), "@");
    } else {
      send(cat(stemLess(1), "сти"_ru), "7 ");
      send(cat(s, "ить"_ru), s.ends_with("шиб"_ru) ? "@" : "4 ");
      send(cat(s, "еть"_ru), "5 ");
    }
  } else if (last == letter("в"_ru)) {
    if (s.ends_with("рв"_ru)) send(cat(s, "ать"_ru), "6 ");
    else if (s.ends_with("зов"_ru)) send(cat(stemLess(3), "звать"_ru), "6 ");
    else if (s.ends_with("рев"_ru)) send(cat(s, "еть"_ru), "@");
    else if (endsWithOneOf(s, {"ив"_ru, "ыв"_ru})) send(cat(stemLess(1), "ть"_ru), "16 ");
    if (nonInd) send(cat(s, "ить"_ru), "4 ");
  } else if (last == letter("г"_ru)) {
    if (!e.starts_with("е"_ru) && !e.starts_with("я"_ru)) {
      if (s.ends_with("бег"_ru)) send(cat(stemLess(3), "бежать"_ru), "5 ");
      else if (s.ends_with("жг"_ru))
        send(devocalisedPrefix(stemLess(2), "жг"_ru) + "жечь"_ru, "8 ", "г"_ru);
      else if (s.ends_with("ляг"_ru)) send(cat(stemLess(3), "лечь"_ru), "8 ", "г"_ru);
      else send(cat(stemLess(1), "чь"_ru), "8 ", "г"_ru);
      if (s.ends_with("лг"_ru)) send(cat(stemLess(1), "гать"_ru), "6 ");
    }
  } else if (last == letter("д"_ru)) {
    if (!s.ends_with("сед"_ru)) {
      if (s.ends_with("зижд"_ru)) {
        send(cat(s, "ить"_ru), "@");
      } else if (s.ends_with("жд"_ru)) {
        if (!ger) send(cat(s, "ать"_ru), "6 ");
      } else if (s.ends_with("сяд"_ru)) {
        send(cat(stemLess(3), "сесть"_ru), "7 ");
      } else if (s.ends_with("буд"_ru)) {
        send(cat(stemLess(3), "быть"_ru), "@");
        if (nonInd && oneOf(e, {"я"_ru, "и"_ru, "ите"_ru, "йте"_ru})) send(cat(s, "ить"_ru), "4 ");
      } else if (eatStem(s)) {
        if (!imp) send(cat(stemLess(2), "ехать"_ru), "@");
      } else if (s == "ид"_ru) {
        send("идти"_ru, "@");
      } else if (s.ends_with("прид"_ru) || s.ends_with("йд"_ru)) {
        // Perfective: the gerund and the imperative of these stems read as past.
        LegacyText tense = tense_;
        // Saved above and restored below, so only this send carries the past tense.
        if (!ind) tense_ = "past";
        send(s.ends_with("прид"_ru) ? cat(stemLess(4), "прийти"_ru) : cat(stemLess(2), "йти"_ru), "@");
        tense_ = tense;
      } else if (s.ends_with("обкрад"_ru)) {
        send(cat(stemLess(6), "обокрасть"_ru), "7 ");
      } else if (giveStem(s)) {
        if (ind) send(cat(stemLess(3), "дать"_ru), "@");
      } else {
        send(cat(stemLess(1), "сти"_ru), "7 ");
        send(cat(stemLess(1), "сть"_ru), "7 ");
        if (nonInd) {
          send(cat(s, "ить"_ru), "4 ");
          send(cat(s, "еть"_ru), "5 ");
        }
      }
    }
  } else if (last == letter("ж"_ru)) {
    LegacyView b = stemLess(1);
    if (e == "ут"_ru) {
      for (LegacyView x : {"зать"_ru, "гать"_ru, "дать"_ru, "жать"_ru}) send(cat(b, x), "6 ");
    } else if (eEnding && !s.ends_with("леж"_ru)) {
      if (s.ends_with("жж"_ru)) send(cat(cut(s, 2), "жечь"_ru), "8 ", "г"_ru);
      else if (s.ends_with("ляж"_ru)) send(cat(cut(s, 3), "лечь"_ru), "8 ", "г"_ru);
      else if (ind) {
        send(cat(b, "чь"_ru), "8 ", "г"_ru);
        for (LegacyView x : {"гать"_ru, "зать"_ru, "жать"_ru, "дать"_ru}) send(cat(b, x), "6 ");
      }
    } else {
      LegacyView whole = w_;
      // Forms of -бежать stay out of the -жать class 5 guess: those ending бежу or бежи, and those
      // ending бежите outside the imperative.
      bool run = !(whole.ends_with("бежу"_ru) || whole.ends_with("бежи"_ru)) &&
                 !(whole.ends_with("бежите"_ru) && !imp);
      if (run) send(cat(s, "ать"_ru), "5 ");
      send(cat(s, "ить"_ru), "4 ");
      send(cat(b, "зать"_ru), "6 ");
      if (!in(fromEnd(b), "жл"_ru)) {
        send(cat(b, "дать"_ru), "6 ");
        send(cat(b, "гать"_ru), "6 ");
      }
      if (ind) {
        send(cat(b, "зить"_ru), "4 ");
        send(cat(b, "дить"_ru), "4 ");
        send(cat(b, "деть"_ru), "5 ");
      }
      if (imp) send(cat(s, "ать"_ru), "6 ");
    }
  } else if (last == letter("з"_ru)) {
    send(cat(s, "ти"_ru), "7 ");
    send(cat(s, "ть"_ru), "7 ");
    if (nonInd) send(cat(s, "ить"_ru), "4 ");
  } else if (last == letter("к"_ru)) {
    if (!ger) {
      if (s.ends_with("тк"_ru)) send(cat(s, "ать"_ru), "6 ");
      else if (!eEnding) {
        if (s.ends_with("толк"_ru)) send(cat(stemLess(4), "толочь"_ru), "8 ", "к"_ru);
        else send(cat(stemLess(1), "чь"_ru), "8 ", "к"_ru);
      }
    }
  } else if (last == letter("м"_ru)) {
    if (!ger) {
      if (s.ends_with("жм"_ru)) send(cat(stemLess(2), "жать"_ru), "14 ");
      else if (s.ends_with("изым"_ru)) send(cat(stemLess(4), "изъять"_ru), "14 ");
      else if (s.ends_with("дым"_ru)) send(cat(stemLess(2), "нять"_ru), "14 ", "им"_ru);
      else if (s.ends_with("йм"_ru)) send(cat(stemLess(2), "нять"_ru), "14 ", "им"_ru);
      else if (s.ends_with("возьм"_ru)) send(cat(stemLess(5), "взять"_ru), "14 ");
      else if (s.ends_with("ним"_ru)) send(cat(stemLess(3), "нять"_ru), "14 ", "им"_ru);
      else if (s.ends_with("прим"_ru)) send(cat(stemLess(1), "нять"_ru), "14 ");
      if (nonInd) {
        send(cat(s, "ить"_ru), "4 ");
        send(cat(s, "еть"_ru), "5 ");
      }
    }
  } else if (last == letter("н"_ru)) {
    if (s.ends_with("гон"_ru) && e == "я"_ru) {
      send(cat(stemLess(3), "гнать"_ru), "5 ");
    } else if (s.ends_with("гон"_ru) && (e == "ю"_ru || e == "ите"_ru)) {
      send(cat(stemLess(3), "гнать"_ru), "5 ");
    } else if (e == "ю"_ru) {
      send(cat(s, "ить"_ru), "4 ");
      send(cat(s, "еть"_ru), "5 ");
    } else {
      if (nonInd) {
        send(cat(s, "ить"_ru), "4 ");
        send(cat(s, "еть"_ru), "5 ");
      }
      if (s.ends_with("стон"_ru)) send(cat(s, "ать"_ru), "6 ");
      else if (s.ends_with("клян"_ru)) send(cat(stemLess(4), "клясть"_ru), "@ ");
      else if (endsWithOneOf(s, {"ачн"_ru, "почн"_ru, "жн"_ru})) send(cat(stemLess(1), "ать"_ru), "14 ");
      else if (s == "пропн"_ru || s == "распн"_ru) send(cat(stemLess(2), "пять"_ru), "14 ");
      else if (s.ends_with("вздремн"_ru)) send(cat(s, "уть"_ru), "3 ");
      else if (s.ends_with("мн"_ru)) send(cat(stemLess(2), "мять"_ru), "14 ");
      else if (s.ends_with("тян"_ru)) send(cat(s, "уть"_ru), "3 ");
      else {
        send(cat(s, "уть"_ru), "3 3** ");
        send(cat(stemLess(1), "ть"_ru), "15 ");
      }
    }
  } else if (last == letter("п"_ru)) {
    if (s.ends_with("сып"_ru)) send(cat(s, "ать"_ru), "6 ");
    if (nonInd) {
      send(cat(s, "ить"_ru), "4 ");
      send(cat(s, "еть"_ru), "5 ");
      if (s.ends_with("сп"_ru)) send(cat(s, "ать"_ru), "5 ");
    }
  } else if (last == letter("ф"_ru)) {
    if (nonInd) send(cat(s, "ить"_ru), "4 ");
  } else if (last == letter("р"_ru)) {
    // gerundToo decides whether the -ереть guesses for stems in мр, тр or пр are also made for a
    // gerund. Only u-endings pass true.
    auto asU = [&](bool gerundToo) {
      if (endsWithOneOf(s, {"бер"_ru, "дер"_ru})) {
        if (s.ends_with("избер"_ru)) send(cat(stemLess(5), "избрать"_ru), "6 ");
        else send(cat(stemLess(3), s.ends_with("бер"_ru) ? "брать"_ru : "драть"_ru), "6 ");
      } else if (endsWithOneOf(s, {"мр"_ru, "тр"_ru, "пр"_ru})) {
        if (!gerundToo && ger) return;
        if (s.ends_with("обопр"_ru)) send(cat(stemLess(5), "опереть"_ru), "9 ");
        else if (s.ends_with("припр"_ru)) send(cat(stemLess(5), "припереть"_ru), "9 ");
        else {
          // "тру" sends "тереть". For "сотру", the vocalised prefix "со" becomes "с", so "стереть"
          // is sent as well.
          send(cat(stemLess(1), "ереть"_ru), "9 ");
          // A prefix vocalised before the vowel-less root (сотру, разотру)
          // is plain in the infinitive (стереть, растереть).
          LegacyView prefix = stemLess(2), cluster = s.substr(s.size() - 2);
          LegacyText plain = devocalisedPrefix(prefix, cluster);
          if (plain != prefix) send(plain + cluster.substr(0, 1) + "ереть"_ru, "9 ");
        }
      } else if (!endsWithOneOf(s, {"бр"_ru, "др"_ru})) {
        send(cat(s, "ать"_ru), "6 ");
      }
    };
    if (e.starts_with("у"_ru)) {
      asU(true);
    } else if (e.starts_with("ю"_ru)) {
      send(cat(s, "оть"_ru), "10 ");
      if (e != "ют"_ru) {
        send(cat(s, "ить"_ru), "4 ");
        send(cat(s, "еть"_ru), "5 ");
      }
    } else {
      asU(false);
      if (endsWithOneOf(s, {"пор"_ru, "бор"_ru})) send(cat(s, "оть"_ru), "10 ");
      if (nonInd) {
        send(cat(s, "ить"_ru), "4 ");
        send(cat(s, "еть"_ru), "5 ");
      }
    }
  } else if (last == letter("с"_ru)) {
    if (s.ends_with("сос"_ru)) send(cat(s, "ать"_ru), "6 ");
    else send(cat(s, "ти"_ru), "7 ");
    if (nonInd) {
      send(cat(s, "ить"_ru), "4 ");
      send(cat(s, "еть"_ru), "5 ");
    }
  } else if (last == letter("т"_ru)) {
    // Stems in чт. Only forms ending почтут, почти or чтя also try the -чтить reading, with the
    // "тщ " alternation.
    if (s.ends_with("чт"_ru)) {
      LegacyView whole = w_;
      if (endsWithOneOf(whole, {"почтут"_ru, "почти"_ru, "чтя"_ru})) {
        send(cat(s, "ить"_ru), "4 ", "тщ "_ru);
        send(cat(stemLess(2), "честь"_ru), "7 ");
      } else {
        send(devocalisedPrefix(stemLess(2), "чт"_ru) + "честь"_ru, "7 ");
      }
    } else if (s.ends_with("раст"_ru)) {
      send(cat(stemLess(4), "расти"_ru), "7 ", "ст"_ru);
      if (nonInd) send(cat(s, "ить"_ru), "4 ");
    } else {
      if (vowel(fromEnd(s, 2))) send(cat(stemLess(1), "сти"_ru), "7 ");
      if (nonInd) {
        send(cat(s, "ить"_ru), "4 ", "тщ "_ru);
        send(cat(s, "еть"_ru), "5 ");
      }
    }
  } else if (last == letter("ч"_ru)) {
    // Stems in ч. Stems ending in тч or чч send nothing; other stems try the к and т alternations,
    // with their present -ать and -ить readings when the ending starts with neither е nor ут.
    if (!endsWithOneOf(s, {"тч"_ru, "чч"_ru})) {
      LegacyView b = stemLess(1);
      if (e == "ут"_ru) {
        send(cat(b, "кать"_ru), "6 ");
        send(cat(b, "тать"_ru), "6 ");
      } else if (eEnding) {
        if (s.ends_with("хоч"_ru)) send(cat(b, "теть"_ru), "5 ");
        else if (s.ends_with("толч"_ru)) send(cat(cut(s, 4), "толочь"_ru), "8 ", "к"_ru);
        else {
          send(cat(b, "кать"_ru), "6 ");
          send(cat(b, "тать"_ru), "6 ");
          send(cat(s, "ь"_ru), "8 ", "к"_ru);
        }
      } else {
        send(cat(b, "кать"_ru), "6 ");
        send(cat(b, "тать"_ru), "6 ");
        send(cat(s, "ать"_ru), "5 ");
        send(cat(s, "ить"_ru), "4 ");
        if (ind) {
          send(cat(b, "тить"_ru), "4 ");
          send(cat(b, "теть"_ru), "5 ");
        }
      }
    }
  } else if (last == letter("ш"_ru)) {
    LegacyView b = stemLess(1);
    if (e == "ут"_ru || eEnding) {
      send(cat(b, "сать"_ru), "6 ");
      send(cat(b, "хать"_ru), "6 ");
    } else if (s.ends_with("киш"_ru)) {
      send(cat(s, "еть"_ru), "5 ");
    } else {
      send(cat(b, "сать"_ru), "6 ");
      send(cat(b, "хать"_ru), "6 ");
      send(cat(s, "ать"_ru), "5 ");
      send(cat(s, "ить"_ru), "4 ");
      if (ind) {
        send(cat(b, "сить"_ru), "4 ");
        send(cat(b, "сеть"_ru), "5 ");
      }
    }
  } else if (last == letter("щ"_ru)) {
    // Stems in щ other than "блищ" try т, ст and ск. "блещ" maps to "блистать" rather than to a
    // -стать guess.
    if (!s.ends_with("блищ"_ru)) {
      LegacyView b = stemLess(1);
      send(cat(b, "тать"_ru), "6 ");
      if (s.ends_with("блещ"_ru)) send(cat(cut(s, 4), "блистать"_ru), "6 ");
      else send(cat(b, "стать"_ru), "6 ");
      send(cat(b, "скать"_ru), "6 ");
      if (!eEnding && e != "ут"_ru) {
        send(cat(s, "ать"_ru), "5 ");
        send(cat(s, "ить"_ru), "4 ");
        if (ind) {
          send(cat(b, "стить"_ru), "4 ");
          send(cat(b, "тить"_ru), "4 ");
          send(cat(b, "стеть"_ru), "5 ");
        }
      }
    }
  } else if (last == letter("л"_ru)) {
    presentL(s, e);
  }
  // Runs after the letter branch for every stem; the imperative is excluded.
  if (second && !imp) presentSecondConjugation(s, e);
}

// For example, "люблю" gives s "любл", where б is a labial before л. The ending ю sends "любить"
// with class 4, and because the mood is indicative it also sends "любеть" with class 5 and
// "любать" with class 6.
void VerbGenerator::presentL(LegacyView s, LegacyView e) {
  const bool ind = mood_ == "ind.";
  const bool iEnding = e.starts_with("и"_ru);
  const uchar before = fromEnd(s, 2);
  LegacyView b = cut(s, 1);
  if (s.ends_with("умерщвл"_ru)) {
    if (e == "ю"_ru) send(cat(cut(s, 7), "умертвить"_ru), "@");
  } else if (s.ends_with("зыбл"_ru)) {
    send(cat(cut(s, 4), "зыбить"_ru), "@");
  } else if (s.ends_with("стел"_ru)) {
    send(vocalisedPrefix(cut(s, 4)) + "стлать"_ru, "6 ");
    if (iEnding) send(cat(s, "ить"_ru), "4 ");
  } else if (s.ends_with("глагол"_ru)) {
    send(cat(s, "ать"_ru), "6 ");
  } else if (s.ends_with("мел"_ru)) {
    send(cat(cut(s, 3), "молоть"_ru), "10 ");
    if (iEnding || e.starts_with("ю"_ru)) send(cat(s, "ить"_ru), "4 ");
  } else if (vowel(before)) {
    if (endsWithOneOf(s, {"кол"_ru, "пол"_ru})) send(cat(s, "оть"_ru), "10 ");
    // A substring test: among accepted endings it matches я, ю, и, ит, ите, ь and ьте.
    if (LegacyView("яюитеьте"_ru).find(e) != LegacyView::npos) {
      send(cat(s, "ить"_ru), "4 ");
      send(cat(s, "еть"_ru), "5 ");
    }
  } else if (s.ends_with("шл"_ru)) {
    send(cat(cut(s, 2), "слать"_ru), "6 ");
    // A substring test that matches ю, и, ит and ите.
    if (LegacyView("юите"_ru).find(e) != LegacyView::npos) send(cat(s, "ить"_ru), "4 ");
  } else if (in(before, kLabials)) {
    // After a labial, most е-, и- and я-endings and ют point to -ать with class 6. ит and ят are
    // kept out of this case.
    bool eiya = e.starts_with("е"_ru) || e.starts_with("и"_ru) || e.starts_with("я"_ru);
    if ((eiya || e == "ют"_ru) && e != "ит"_ru && e != "ят"_ru) {
      send(cat(b, "ать"_ru), "6 ");
    } else if (s.ends_with("спл"_ru) && e == "ю"_ru) {
      send(cat(b, "ать"_ru), "5 ");
    } else {
      send(cat(b, "ить"_ru), "4 ");
      if (ind) {
        send(cat(b, "еть"_ru), "5 ");
        send(cat(b, "ать"_ru), "6 ");
      }
    }
  } else if ((iEnding || e.starts_with("ю"_ru) || e.starts_with("я"_ru)) && e != "ют"_ru) {
    send(cat(s, "ить"_ru), "4 ");
  }
}

// Second-conjugation endings after a consonant (not the imperative).
void VerbGenerator::presentSecondConjugation(LegacyView s, LegacyView e) {
  // Only the consonant stems with the endings ит, ишь, им, ите, ат or ят take this step. For
  // example, "видит" gives s "вид" and sends "видить" with class 4 and "видеть" with class 5.
  if (!consonant(fromEnd(s)) || !oneOf(e, {"ит"_ru, "ишь"_ru, "им"_ru, "ите"_ru, "ат"_ru, "ят"_ru})) return;
  // ит, ишь and ат are not forms of есть or дать, so those irregular readings are skipped for
  // them.
  bool eatExcluded = oneOf(e, {"ит"_ru, "ишь"_ru, "ат"_ru});
  if (eatStem(s)) {
    if (!eatExcluded) send(cat(cut(s, 2), "есть"_ru), "@");
  } else if (giveStem(s)) {
    if (!eatExcluded && e != "ят"_ru) send(cat(cut(s, 3), "дать"_ru), "@");
  } else if (s.ends_with("киш"_ru)) {
    send(cat(s, "еть"_ru), "5 ");
  } else if (s.ends_with("сп"_ru)) {
    send(cat(s, "ать"_ru), "5 ");
  } else if (s.ends_with("гон"_ru)) {
    send(cat(cut(s, 3), "гнать"_ru), "5 ");
  } else {
    // A stem in т carries the "тщ " alternation. For example, "платит" sends "платить" with "тщ ".
    send(cat(s, "ить"_ru), "4 ", fromEnd(s) == letter("т"_ru) ? "тщ "_ru : "");
    LegacyView whole = w_;
    bool excluded = endsWithOneOf(whole, {"хотит"_ru, "хотишь"_ru, "бежат"_ru, "бежащий"_ru});
    // After ч, ш, щ, ж or ц the class 5 guess ends in -ать, and otherwise in -еть. The listed
    // хотеть and бежать forms are left out.
    if (!excluded) send(cat(s, in(fromEnd(s), "чшщжц"_ru) ? "ать"_ru : "еть"_ru), "5 ");
  }
}

// PASTTEST: past forms and past gerunds.
void VerbGenerator::pastTest(LegacyView s, LegacyView e) {
  if (s.empty()) return;
  // The endings в, вши and ши mark a past gerund, which has no number or gender.
  const bool gerund = e == "в"_ru || e == "вши"_ru || e == "ши"_ru;
  mood_ = gerund ? "ger." : "ind.";
  tense_ = "past";
  person_.clear();
  number_.clear();
  gender_.clear();
  if (!gerund) {
    if (e == "ли"_ru) number_ = "pl.";
    else {
      number_ = "s.";
      // ла gives feminine, ло neuter, and any other ending (л or empty) masculine. For example,
      // "нес" enters with an empty ending and is masculine.
      gender_ = e == "ла"_ru ? "f." : e == "ло"_ru ? "n." : "m.";
    }
  }
  const bool masculine = gender_ == "m.";
  const uchar last = fromEnd(s);
  LegacyView b = cut(s, 1);
  // Stems in a consonant. For example, "нес" sends "нести" with class 7 and "неснуть" with class
  // 3**.
  if (consonant(last)) {
    if (last == letter("б"_ru)) {
      send(cat(b, "сти"_ru), "7 ");
      send(cat(s, "нуть"_ru), "3** ");
      if (s.ends_with("шиб"_ru) && !gerund) send(cat(s, "ить"_ru), "@");
    } else if (last == letter("г"_ru) || last == letter("к"_ru)) {
      LegacyText alt(1, static_cast<char>(last));
      if (s.ends_with("жг"_ru)) send(cat(cut(s, 2), "жечь"_ru), "8 ", alt);
      else if (s.ends_with("толк"_ru)) {
        if (e != "л"_ru) send(cat(cut(s, 4), "толочь"_ru), "8 ", alt);
      } else {
        send(cat(b, "чь"_ru), "8 ", alt);
        send(cat(s, "нуть"_ru), "3** ");
      }
    } else if (last == letter("д"_ru) || last == letter("т"_ru)) {
      if (gerund) {
        if (s.ends_with("шед"_ru)) {
          if (s == "шед"_ru) send("идти"_ru, "@");
          else if (participle_) send(cat(cut(s, 3), "йти"_ru), "@");
        } else if (s.ends_with("чет"_ru)) {
          send(cat(cut(s, 3), "честь"_ru), "7 ");
        } else {
          send(cat(b, "сти"_ru), "7 ");
        }
      }
    } else if (last == letter("з"_ru)) {
      send(cat(s, "ть"_ru), "7 ");
      send(cat(s, "ти"_ru), "7 ");
      send(cat(s, "нуть"_ru), "3** ");
    } else if (last == letter("р"_ru)) {
      send(cat(s, "еть"_ru), "9 ");
    } else if (last == letter("с"_ru)) {
      if (s.ends_with("рос"_ru)) send(cat(cut(s, 3), "расти"_ru), "7 ", "ст"_ru);
      else {
        send(cat(s, "ти"_ru), "7 ");
        send(cat(s, "нуть"_ru), "3** ");
      }
    } else if (last == letter("п"_ru) || last == letter("х"_ru)) {
      send(cat(s, "нуть"_ru), "3** ");
    } else if (last == letter("ш"_ru)) {
      if (s == "ш"_ru) send("идти"_ru, "@");
      else send(cat(b, "йти"_ru), "@");
    } else if (last == letter("ч"_ru)) {
      // For example, "прочла" gives s "проч", which is feminine, so it sends "прочесть" with class
      // 7 and alternation т. A masculine form sends nothing here.
      if (!masculine) send(cat(b, "есть"_ru), "7 ", "т"_ru);
    }
    return;
  }
  if (in(last, "еая"_ru)) {
    if (last == letter("е"_ru) && eatStem(cat(s, "д"_ru))) send(cat(s, "сть"_ru), "@");
    if (last == letter("а"_ru) && giveStem(cat(s, "д"_ru))) send(cat(s, "ть"_ru), "@");
    if (s.ends_with("ше"_ru) && !endsWithOneOf(s, {"кише"_ru, "мше"_ru, "хороше"_ru}) && !gerund &&
        !oneOf(e, {"ла"_ru, "ло"_ru, "ли"_ru})) {
      if (s == "ше"_ru) send("идти"_ru, "@");
      else send(cat(cut(s, 2), "йти"_ru), "@");
    }
    if (s.ends_with("кля"_ru)) send(cat(s, "сть"_ru), "@");
    if (s.ends_with("еха"_ru)) send(cat(s, "ть"_ru), "@");
    bool nnParticiple = participleType_ == "нный"_ru;
    if (endsWithOneOf(s, {"па"_ru, "се"_ru, "че"_ru, "кра"_ru, "пря"_ru, "кла"_ru}) && !nnParticiple &&
        !(s.ends_with("че"_ru) && (e == "в"_ru || oneOf(e, {"ла"_ru, "ло"_ru, "ли"_ru}))))
      send(cat(s, "сть"_ru), "7 ", "тд"_ru);
    if (endsWithOneOf(s, {"ме"_ru, "ве"_ru, "цве"_ru, "пле"_ru, "бре"_ru, "гря"_ru}) && !gerund)
      send(cat(s, "сти"_ru), "7 ", "тд"_ru);
    if (s.ends_with("реве"_ru) && !s.ends_with("ереве"_ru)) send(cat(s, "ть"_ru), "@");
    if (!s.ends_with("ье"_ru)) send(cat(s, "ть"_ru), "1 2 5 6 12 13 14 15 ", "имнщ"_ru);
    if (gerund && s.ends_with("ре"_ru) && !participle_) send(cat(s, "ть"_ru), "1 5 9 ");
    if (s.ends_with("вя"_ru)) send(cat(s, "нуть"_ru), "3** ");
    return;
  }
  // Other vowel stems. бы, зыби and ижди send a "@" infinitive, ро and ло send class 10, and the
  // rest send a broad class list, with "тщ " when т precedes the vowel.
  if (endsWithOneOf(s, {"бы"_ru, "зыби"_ru, "ижди"_ru})) {
    send(cat(s, "ть"_ru), "@");
  } else if (endsWithOneOf(s, {"ро"_ru, "ло"_ru})) {
    send(cat(s, "ть"_ru), "10 ");
  } else if (vowel(last)) {
    send(cat(s, "ть"_ru), "3 3** 4 11 12 16 ", fromEnd(s, 2) == letter("т"_ru) ? "тщ "_ru : "");
  }
  if (s.ends_with("сты"_ru)) send(cat(s, "нуть"_ru), "3** ");
  if (s.ends_with("блю"_ru) && !gerund) send(cat(s, "сти"_ru), "7 ", "тд"_ru);
}

// PARTTEST: -енный participles (the stem before "енный").
void VerbGenerator::participleTest(LegacyView s) {
  // For example, "решенный" gives s "реш", which sends "решить" and "ресить", both with class 4.
  // The forms are past indicative, with no person, number or gender.
  if (s.empty()) return;
  mood_ = "ind.";
  tense_ = "past";
  person_.clear();
  number_.clear();
  gender_.clear();
  const uchar last = fromEnd(s);
  LegacyView b = cut(s, 1);
  if (vowel(last)) {
    send(cat(s, "ить"_ru), "4 ");
  } else if (last == letter("б"_ru)) {
    send(cat(b, "сти"_ru), "7 ");
  } else if (last == letter("д"_ru)) {
    if (s.ends_with("вид"_ru)) send(cat(s, "еть"_ru), "5 ");
    else if (eatStem(s)) send(cat(cut(s, 2), "есть"_ru), "@");
    else if (s.ends_with("йд"_ru)) send(cat(cut(s, 2), "йти"_ru), "@");
    else if (s.ends_with("обкрад"_ru)) send(cat(cut(s, 6), "обокрасть"_ru), "7 ");
    else if (s.ends_with("сбонд"_ru)) send(cat(s, "ить"_ru), "4 ");
    else if (s.ends_with("жд"_ru)) {
      send(cat(cut(s, 2), "дить"_ru), "4 ");
      send(cat(cut(s, 2), "здить"_ru), "4 ");
    } else {
      send(cat(b, "сть"_ru), "7 ");
      send(cat(b, "сти"_ru), "7 ");
    }
  } else if (last == letter("ж"_ru)) {
    // These stems in ж send nothing.
    bool excluded = endsWithOneOf(s, {"вонж"_ru, "пронж"_ru, "обуржуаж"_ru, "обремиж"_ru, "сбонж"_ru, "виж"_ru});
    if (!excluded) {
      if (s.ends_with("жж"_ru)) send(cat(cut(s, 2), "жечь"_ru), "8 ", "г"_ru);
      else {
        send(cat(s, "ить"_ru), "4 ");
        send(cat(b, "дить"_ru), "4 ");
        send(cat(b, "деть"_ru), "5 ");
        send(cat(b, "зить"_ru), "4 ");
        send(cat(b, "чь"_ru), "8 ", "г"_ru);
      }
    }
  } else if (last == letter("з"_ru)) {
    if (endsWithOneOf(s, {"вонз"_ru, "пронз"_ru, "обуржуаз"_ru, "обремиз"_ru, "слямз"_ru})) {
      send(cat(s, "ить"_ru), "4 ");
    } else {
      send(cat(s, "ть"_ru), "7 ");
      send(cat(s, "ти"_ru), "7 ");
    }
  } else if (last == letter("р"_ru) || last == letter("л"_ru)) {
    if (endsWithOneOf(s, {"клеймл"_ru, "мертвл"_ru})) {
      if (s.ends_with("умерщвл"_ru)) send(cat(cut(s, 7), "умертвить"_ru), "4 ");
    } else if (s.ends_with("поколебл"_ru)) {
      send(cat(cut(s, 8), "поколебать"_ru), "6 ");
    } else if (last == letter("л"_ru) && in(fromEnd(s, 2), kLabials)) {
      if (s.ends_with("умерщвл"_ru)) send(cat(cut(s, 7), "умертвить"_ru), "4 ");
      else if (s.ends_with("шибл"_ru)) send(cat(b, "ить"_ru), "@");
      else {
        send(cat(b, "ить"_ru), "4 ");
        send(cat(b, "еть"_ru), "5 ");
      }
    } else {
      send(cat(s, "ить"_ru), "4 ");
      send(cat(s, "еть"_ru), "5 ");
      // The same infinitive is sent with class 5 and again with class 1, and send merges the two
      // into one class list.
      send(cat(s, "еть"_ru), "1 ");
      if (s.ends_with("мышл"_ru)) send(cat(cut(s, 2), "слить"_ru), "4 ");
    }
  } else if (last == letter("м"_ru)) {
    if (s.ends_with("клейм"_ru)) send(cat(s, "ить"_ru), "4 ");
  } else if (last == letter("н"_ru)) {
    if (endsWithOneOf(s, {"равн"_ru, "ровн"_ru})) send(cat(s, "ять"_ru), "1 ");
    if (s.ends_with("мутн"_ru)) send(cat(b, "тить"_ru), "4 ");
    else send(cat(s, "ить"_ru), "4 ");
  } else if (last == letter("с"_ru)) {
    if (endsWithOneOf(s, {"обезопас"_ru, "облес"_ru, "обезлес"_ru, "пропылесос"_ru, "сляпс"_ru}))
      send(cat(s, "ить"_ru), "4 ");
    else send(cat(b, "сти"_ru), "7 ");
  } else if (last == letter("т"_ru)) {
    if (s.ends_with("чт"_ru)) {
      send(cat(cut(s, 2), "честь"_ru), "7 ");
      send(cat(s, "ить"_ru), "4 ");
    } else {
      send(cat(b, "сти"_ru), "7 ");
    }
  } else if (last == letter("ч"_ru)) {
    if (s.ends_with("щекоч"_ru)) send(cat(b, "тать"_ru), "6 ");
    else if (s.ends_with("толч"_ru)) send(cat(cut(s, 4), "толочь"_ru), "8 ", "к"_ru);
    else {
      send(cat(s, "ить"_ru), "4 ");
      send(cat(b, "тить"_ru), "4 ");
      send(cat(b, "теть"_ru), "5 ");
      send(cat(s, "ь"_ru), "8 ", "к"_ru);
    }
  } else if (last == letter("ш"_ru)) {
    if (!endsWithOneOf(s, {"обезопаш"_ru, "обезлеш"_ru, "облеш"_ru, "пропылесош"_ru, "сляпш"_ru})) {
      send(cat(s, "ить"_ru), "4 ");
      send(cat(b, "сить"_ru), "4 ");
    }
  } else if (last == letter("щ"_ru)) {
    send(cat(s, "ить"_ru), "4 ");
    send(cat(b, "стить"_ru), "4 ");
    send(cat(b, "тить"_ru), "4 ");
  }
}

void VerbGenerator::byLastLetter() {
  LegacyView w = w_;
  // The order of these tests decides the reading, because earlier suffixes shadow later ones. For
  // example, "ла" is tested before the gerund а, so "дрожала" is read as feminine past.
  const uchar last = fromEnd(w), before = fromEnd(w, 2);
  if (w.ends_with("ла"_ru)) return pastTest(cut(w, 2), "ла"_ru);
  // The gerund а is tried only after ч, ж, ш or щ, as in "дрожа", which gives stem "дрож".
  if (last == letter("а"_ru) && in(before, kHushing)) {
    presentTest(cut(w, 1), "а"_ru);
    return;
  }
  // For example, "прочитав" becomes a past gerund of stem "прочита".
  if (last == letter("в"_ru) && vowel(before)) return pastTest(cut(w, 1), "в"_ru);
  if (in(last, "бгзклпрсх"_ru)) {
    // "ляг" also gives the singular imperative of -лечь, and then still falls through to the past
    // test.
    if (w.ends_with("ляг"_ru)) {
      setPresent("imp.", "2", "s.");
      send(cat(cut(w, 3), "лечь"_ru), "8 ", "г"_ru);
    }
    if (last == letter("л"_ru)) return pastTest(cut(w, 1), "л"_ru);
    return pastTest(w, "");
  }
  // Both moods are sent separately, because each presentTest call sets its own fields before
  // sending.
  if (w.ends_with("ите"_ru)) {
    presentTest(cut(w, 3), "ите"_ru, "ind.");
    presentTest(cut(w, 3), "ите"_ru, "imp.");
    return;
  }
  if (w.ends_with("ете"_ru)) {
    presentTest(cut(w, 3), "ете"_ru);
    return;
  }
  if (w.ends_with("те"_ru)) {
    if (w.ends_with("лягте"_ru)) {
      setPresent("imp.", "2", "pl.");
      send(cat(cut(w, 5), "лечь"_ru), "8 ", "г"_ru);
    } else if (w.ends_with("ешьте"_ru) && eatStem(cat(cut(w, 4), "д"_ru))) {
      setPresent("imp.", "2", "pl.");
      send(cat(cut(w, 4), "сть"_ru), "@");
    } else if (w.ends_with("йте"_ru) || w.ends_with("ьте"_ru)) {
      presentTest(cut(w, 3), w.substr(w.size() - 3));
    }
    return;
  }
  // A -ти infinitive says nothing of its class, so every class in kAnyClass is offered.
  if (endsWithOneOf(w, {"зти"_ru, "йти"_ru, "сти"_ru, "дти"_ru})) {
    mood_ = "inf.";
    tense_.clear();
    person_.clear();
    number_.clear();
    gender_.clear();
    send(w, kAnyClass);
    return;
  }
  if (w.ends_with("ли"_ru)) {
    // Also the imperative of a stem in "л" (коли, вели).
    pastTest(cut(w, 2), "ли"_ru);
    presentTest(cut(w, 1), "и"_ru);
    return;
  }
  if (w.ends_with("вши"_ru)) return pastTest(cut(w, 3), "вши"_ru);
  // For example, "пиши" is tried as the past gerund of "пи" and as the imperative of "пиш". Forms
  // ending рши or мши skip the imperative reading.
  if (w.ends_with("ши"_ru)) {
    pastTest(cut(w, 2), "ши"_ru);
    if (!endsWithOneOf(w, {"рши"_ru, "мши"_ru})) presentTest(cut(w, 1), "и"_ru);
    return;
  }
  if (last == letter("и"_ru)) {
    presentTest(cut(w, 1), "и"_ru);
    return;
  }
  if (w.ends_with("енный"_ru)) {
    participle_ = true;
    participleType_ = "нный"_ru;
    return participleTest(cut(w, 5));
  }
  // For example, "читай" is the imperative of "чита".
  if (last == letter("й"_ru) && vowel(before)) {
    presentTest(cut(w, 1), "й"_ru);
    return;
  }
  if (last == letter("м"_ru) && in(before, "аеи"_ru)) {
    LegacyView s = cut(w, 2);
    if (w == "поем"_ru) {
      setPresent("ind.", "1", "s.");
      send("поесть"_ru, "@");
      setPresent("ind.", "1", "pl.");
      send("петь"_ru, "@");
      return;
    }
    // For example, "съем" gives s "съ", and "съед" ends in ъед, so only "съесть" is sent, as first
    // person singular.
    if (before == letter("е"_ru) && eatStem(cat(s, "ед"_ru))) {
      setPresent("ind.", "1", "s.");
      send(cat(s, "есть"_ru), "@");
      return;
    }
    if (before == letter("а"_ru) && giveStem(cat(s, "ад"_ru))) {
      setPresent("ind.", "1", "s.");
      send(cat(s, "ать"_ru), "@");
      return;
    }
    presentTest(s, w.substr(w.size() - 2));
    return;
  }
  if (w.ends_with("ло"_ru)) return pastTest(cut(w, 2), "ло"_ru);
  if (last == letter("т"_ru)) {
    LegacyView s = cut(w, 3);
    // For example, "съест" sends "съесть" as third person singular. Forms ending аст with a дать
    // stem send the -дать infinitive instead.
    if (w.ends_with("ест"_ru) && eatStem(cat(s, "ед"_ru))) {
      setPresent("ind.", "3", "s.");
      send(cat(s, "есть"_ru), "@");
    } else if (w.ends_with("аст"_ru) && giveStem(cat(s, "ад"_ru))) {
      setPresent("ind.", "3", "s.");
      send(cat(s, "ать"_ru), "@");
    } else if (endsWithOneOf(w, {"ит"_ru, "ет"_ru, "ут"_ru, "ют"_ru, "ат"_ru, "ят"_ru})) {
      presentTest(cut(w, 2), w.substr(w.size() - 2));
    }
    // Every form in т is also tried as a short passive, except reflexive forms and forms ending
    // перет or терет. For example, "стерт" has р before т and sends "стереть", while "вымыт" sends
    // "вымыть".
    if (!w.ends_with("перет"_ru) && !w.ends_with("терет"_ru) && !reflexive_) {
      mood_ = "ind.";
      tense_ = "past";
      person_.clear();
      number_.clear();
      gender_ = "p.";
      if (before == letter("р"_ru)) send(cat(cut(w, 1), "еть"_ru), kShortPassiveClasses);
      else send(cat(w, "ь"_ru), kShortPassiveClasses);
      gender_.clear();
    }
    return;
  }
  if (last == letter("у"_ru) || last == letter("ю"_ru)) {
    presentTest(cut(w, 1), w.substr(w.size() - 1));
    return;
  }
  // An infinitive is offered with every class and is also tried as an imperative in ь of the same
  // stem.
  if (w.ends_with("ть"_ru) || w.ends_with("чь"_ru)) {
    mood_ = "inf.";
    tense_.clear();
    person_.clear();
    number_.clear();
    gender_.clear();
    send(w, kAnyClass);
    presentTest(cut(w, 1), "ь"_ru);
    return;
  }
  if (w.ends_with("шь"_ru)) {
    if (w == "поешь"_ru) {
      setPresent("ind.", "2", "s.");
      send("поесть"_ru, "@");
      send("петь"_ru, "@");
      setPresent("imp.", "2", "s.");
      send("поесть"_ru, "@");
    } else if (w.ends_with("ешь"_ru) && eatStem(cat(cut(w, 3), "ед"_ru))) {
      setPresent("ind.", "2", "s.");
      send(cat(cut(w, 3), "есть"_ru), "@");
      // "ешь" is also the imperative, as "ешьте" is its plural.
      setPresent("imp.", "2", "s.");
      send(cat(cut(w, 3), "есть"_ru), "@");
    } else if (w.ends_with("ашь"_ru) && giveStem(cat(cut(w, 3), "ад"_ru))) {
      setPresent("ind.", "2", "s.");
      send(cat(cut(w, 3), "ать"_ru), "@");
    } else if (endsWithOneOf(w, {"ешь"_ru, "ишь"_ru})) {
      presentTest(cut(w, 3), w.substr(w.size() - 3));
    }
    // Every form in шь is also tried as an imperative in ь.
    presentTest(cut(w, 1), "ь"_ru);
    return;
  }
  if (last == letter("ь"_ru)) {
    presentTest(cut(w, 1), "ь"_ru);
    return;
  }
  // The gerund я is not tried after г, ж, й, к, х, ц, ч, ш, щ, ъ, ы or э.
  if (last == letter("я"_ru) && !in(before, "гжйкхцчшщъыэ"_ru)) presentTest(cut(w, 1), "я"_ru);
}

bool VerbGenerator::run() {
  w_ = LegacyText(pass_.form);
  // An empty or one-byte form gives no candidates.
  if (w_.size() <= 1) return false;
  LegacyView w = w_;
  static constexpr LegacyView kNotReflexive[] = {"крась"_ru, "квась"_ru, "удесь"_ru, "весь"_ru, "сось"_ru, "рось"_ru,
                                                 "бась"_ru,  "пась"_ru,  "лесь"_ru,  "дось"_ru, "высь"_ru};
  // Forms ending in one of the listed words stay whole. For other forms in сь, the letter before
  // сь must be a vowel: for example, "училась" becomes "учила", and any other such form ends the
  // pass with false.
  if (!pass_.keepReflexive && w.ends_with("сь"_ru)) {
    bool listedForm = false;
    for (LegacyView x : kNotReflexive) listedForm = listedForm || w.ends_with(x);
    if (!listedForm) {
      if (!vowel(fromEnd(w, 3))) return false;
      reflexive_ = true;
      w_.resize(w_.size() - 2);
    }
  } else if (!pass_.keepReflexive && w.ends_with("ся"_ru)) {
    // ся is stripped only after a non-vowel, apart from forms ending акся, орся or япся. For
    // example, "учился" becomes "учил".
    if (!vowel(fromEnd(w, 3)) && !endsWithOneOf(w, {"акся"_ru, "орся"_ru, "япся"_ru})) {
      reflexive_ = true;
      w_.resize(w_.size() - 2);
    }
  }
  w = w_;
  // Participles become a finite form of their stem.
  if (w.ends_with("щий"_ru)) {
    participle_ = true;
    w_ = cat(cut(w, 3), "т"_ru);
  } else if (w.ends_with("ший"_ru)) {
    participle_ = true;
    w_.resize(w_.size() - 1);
  } else if (!reflexive_ && w.ends_with("мый"_ru) && w != "емый"_ru) {
    participle_ = true;
    participleType_ = "мый"_ru;
    if (w.ends_with("омый"_ru)) {
      LegacyView stem = cut(w, 4);
      if (stem.ends_with("влек"_ru)) w_ = cat(cut(w, 5), "чем"_ru);
      else if (in(fromEnd(stem), "дсз"_ru)) w_ = cat(stem, "ем"_ru);
    } else {
      w_.resize(w_.size() - 2);
    }
  } else if (!reflexive_ && w.ends_with("тый"_ru) && w.size() > 3) {
    LegacyView stem = cut(w, 3);
    uchar b = fromEnd(stem);
    bool give = giveStem(cat(stem, "д"_ru));
    // For example, "мытый" has a vowel stem and becomes "мыл", a past form. "тертый" becomes
    // "тер". A vowel stem that gives a дать stem when д is added is left unchanged.
    if ((vowel(b) && !give) || b == letter("р"_ru)) {
      participle_ = true;
      participleType_ = "тый"_ru;
      w_ = vowel(b) ? cat(stem, "л"_ru) : LegacyText(stem);
    }
  } else if (!reflexive_ && (w.ends_with("анный"_ru) || w.ends_with("янный"_ru))) {
    participle_ = true;
    participleType_ = "анный"_ru;
    // For example, "прочитанный" becomes "прочитал".
    if (w.ends_with("цованный"_ru)) w_ = cat(cut(w, 8), "цевал"_ru);
    else w_ = cat(cut(w, 4), "л"_ru);
  }
  size_t from = c_.verbs.size();
  // Set before byLastLetter, so send merges only within this pass.
  c_.verbPassStart = from;
  byLastLetter();
  // A pass that sends nothing returns false without calling confirmVerbs.
  if (c_.verbs.size() == from) return false;
  return confirmVerbs(c_, from, pass_.form);
}

}  // namespace

// Needs a vowel before the two-letter ending. For example, "училась" is true and "учился" is
// false.
bool hasReflexiveEnding(LegacyView form) {
  return (form.ends_with("сь"_ru) || form.ends_with("ся"_ru)) && form.size() > 2 && vowel(fromEnd(form, 3));
}

// Removes the о that a prefix takes before a vowel-less cluster. "во" and "со" become one letter,
// and "ото", "обо", "подо", "надо" and "редо" lose their final о. A prefix ending разо, низо,
// возо, изо or взо also turns its з into с before a voiceless cluster: for example, "разо" with
// "тр" gives "рас", so "разотру" yields "растереть".
LegacyText devocalisedPrefix(LegacyView prefix, LegacyView cluster) {
  LegacyText p(prefix);
  if (p == "во"_ru || p == "со"_ru) return p.substr(0, 1);
  for (LegacyView x : {"ото"_ru, "обо"_ru, "подо"_ru, "надо"_ru, "редо"_ru})
    if (LegacyView(p).ends_with(x) && p.size() > 2) return p.substr(0, p.size() - 1);
  for (LegacyView x : {"разо"_ru, "низо"_ru, "возо"_ru, "изо"_ru, "взо"_ru}) {
    if (!LegacyView(p).ends_with(x)) continue;
    p.resize(p.size() - 1);
    if (!cluster.empty() && in(byteAt(cluster, 0), "кпстфхцчшщ"_ru)) p.back() = static_cast<char>(letter("с"_ru));
    return p;
  }
  return p;
}

// Gives the vocalised prefix used before "стлать". Whole-prefix matches only: for example,
// "расстелю" has prefix "рас", which becomes "разо" and gives "разостлать", while "под" becomes
// "подо".
LegacyText vocalisedPrefix(LegacyView prefix) {
  LegacyText p(prefix);
  for (LegacyView x : {"рас"_ru, "нис"_ru, "вос"_ru, "вс"_ru, "ис"_ru})
    if (p == x) return p.substr(0, p.size() - 1) + "зо"_ru;
  for (LegacyView x : {"под"_ru, "раз"_ru, "над"_ru, "ред"_ru, "воз"_ru, "низ"_ru, "в"_ru, "с"_ru, "от"_ru, "об"_ru,
                       "из"_ru, "вз"_ru})
    if (p == x) return p + "о"_ru;
  return p;
}

// A form that is empty or "-" gets no ending. Otherwise a last byte that is a vowel, or that
// isStressed accepts, takes "сь", and any other takes "ся".
LegacyText reflexiveEnding(LegacyView form, bool reflexive) {
  if (!reflexive || form.empty() || form == "-") return {};
  uchar last = fromEnd(form);
  return LegacyText(vowel(last) || isStressed(last) ? "сь"_ru : "ся"_ru);
}

LegacyText withoutReflexiveEnding(LegacyView form, bool reflexive) {
  // The last two bytes are dropped without checking that they form сь or ся.
  if (!reflexive || form.size() < 2) return LegacyText(form);
  return LegacyText(form.substr(0, form.size() - 2));
}

bool analyseVerb(AnalysisContext& ctx, const VerbPass& pass) { return VerbGenerator(ctx, pass).run(); }

}  // namespace lang
