/*
 * Confirms the verb candidates registered after position `from` against dictionary entries.
 * readVerbIndex splits an entry's grammar text into aspect, transitivity, conjugation class and
 * stress schema, and alternationOf and passiveParticipleAllowed read its remarks.
 * VerbConfirmer::run looks up each candidate's infinitive, with its reflexive ending when it has
 * one, through the cursor. A reflexive form with no entry of its own falls back to the plain
 * headword as a passive reading. accept filters each entry by the candidate's mood, tense,
 * participle type and class, and each accepted entry is appended as a confirmed copy after the
 * candidates, or overwrites an "@" candidate in place.
 */
#include "lang/verb_confirmation.h"

#include <algorithm>

#include "lang/dictionary_entry.h"
#include "lang/letter_tests.h"
#include "lang/noun_confirmation.h"
#include "lang/stress.h"
#include "lang/stress_conversions.h"
#include "lang/verb_candidates.h"
#include "shell/log.h"

namespace lang {

namespace {

using namespace letters;

constexpr LegacyView kVowels = "аеиоуыэюя"_ru;
// Blanks pad both sides of every number, so a search for " cls " matches whole class numbers only:
// " 1 " is not found inside " 11 ".
constexpr LegacyView kShortPassiveClasses = " 3 9 10 11 12 14 15 16 ";

bool vowel(uchar c) { return in(c, kVowels); }

// The text after a remark up to the next underscore, de-accented.
LegacyText remarkText(LegacyView info, LegacyView remark) {
  // Only the first occurrence of the remark is read, and a missing remark gives empty text. When
  // no underscore follows, the text runs to the end of info.
  size_t at = info.find(remark);
  if (at == LegacyView::npos) return {};
  LegacyView rest = info.substr(at + remark.size());
  return removePrimaryStress(rest.substr(0, rest.find('_')));
}

}  // namespace

// info counts as a verb whenever "св" occurs anywhere in it, which includes inside "нсв". The
// class is read after the aspect token or after a standalone "нп". For "св 3**а", sv is 0, so at
// becomes 2 and then 3 past the blank, giving class "3**" and schema "а".
VerbIndex readVerbIndex(LegacyView info) {
  VerbIndex v;
  v.verb = has(info, "св"_ru);
  if (!v.verb) return v;
  size_t firstEnd = info.find_first_of(" ,");
  v.aspectToken = LegacyText(info.substr(0, firstEnd));
  v.imperfective = has(v.aspectToken, "нсв"_ru);
  v.perfective = v.aspectToken.starts_with("св"_ru);
  size_t nsv = info.find("нсв"_ru), sv = info.find("св"_ru), np = info.find("нп"_ru);
  // "нп" counts only as a whole token: it must be at the start or after a blank, and be followed
  // by the end, a blank or a comma.
  v.intransitive = np != LegacyView::npos && (np == 0 || info[np - 1] == ' ') &&
                   (np + 2 == info.size() || info[np + 2] == ' ' || info[np + 2] == ',');
  size_t at;
  // "нп" marks where the class starts only when it comes after "св", otherwise the class follows
  // "нсв" or "св".
  if (v.intransitive && np > sv) at = np + 2;
  else if (nsv != LegacyView::npos) at = nsv + 3;
  else at = sv + 2;
  if (at < info.size() && info[at] == ',') ++at;
  // The std::min keeps at within the text, so the substr calls below never start past its end.
  at = std::min(at + 1, info.size());  // after the blank
  size_t p = at;
  while (p < info.size() && ((info[p] >= '0' && info[p] <= '9') || info[p] == '@')) ++p;
  v.verbClass = LegacyText(info.substr(at, p - at));
  // A double star stays part of the class (the "3**" and "6**" cases in accept), and any further
  // stars are skipped.
  if (info.substr(p).starts_with("**")) {
    v.verbClass += "**";
    p += 2;
  }
  while (p < info.size() && info[p] == '*') ++p;
  size_t s = p;
  // Letter + primes, or letter "/" letter + primes.
  auto schemaLetter = [&](size_t i) { return i < info.size() && in(byteAt(info, i), "авсе"_ru); };
  // The schema is one letter, or two letters joined by "/", followed by any number of primes.
  // Without a leading schema letter it stays empty.
  if (schemaLetter(p)) {
    ++p;
    if (p + 1 < info.size() && info[p] == '/' && schemaLetter(p + 1)) p += 2;
    while (p < info.size() && info[p] == '\'') ++p;
  }
  v.schema = LegacyText(info.substr(s, p - s));
  v.afterClass = p;
  return v;
}

// Scans "(-…-)" groups in order and returns the inside of the first non-empty one that has no
// vowel and no stressed letter. An unclosed group ends the search with empty text.
LegacyText alternationOf(LegacyView info) {
  for (size_t at = info.find("(-"); at != LegacyView::npos; at = info.find("(-", at + 2)) {
    size_t end = info.find("-)", at + 2);
    if (end == LegacyView::npos) return {};
    LegacyView inside = info.substr(at + 2, end - at - 2);
    bool consonants = !inside.empty();
    for (char c : inside)
      if (vowel(static_cast<uchar>(c)) || isStressed(static_cast<uchar>(c))) consonants = false;
    if (consonants) return LegacyText(inside);
  }
  return {};
}

// Without the remark every passive participle is allowed. With it, the form must either be listed
// in the remark, compared without the primary stress, or the remark's first token must be "-жд-".
// Each "//" becomes a blank before the token is cut.
bool passiveParticipleAllowed(LegacyView form, LegacyView info) {
  static constexpr LegacyView kRemark = "_прич. страд._"_ru;
  if (!has(info, kRemark)) return true;
  LegacyText t = remarkText(info, kRemark);
  for (size_t p = t.find("//"); p != LegacyText::npos; p = t.find("//")) t.replace(p, 2, " ");
  size_t b = t.find_first_not_of(' ');
  LegacyView token = b == LegacyText::npos ? LegacyView() : LegacyView(t).substr(b);
  token = token.substr(0, token.find(' '));
  return token == "-жд-"_ru || has(t, removePrimaryStress(form));
}

namespace {

class VerbConfirmer {
 public:
  VerbConfirmer(AnalysisContext& ctx, size_t from, LegacyView form) : c_(ctx), from_(from), form_(form) {}
  bool run();

 private:
  bool accept(const VerbCandidate& cand, LegacyView info);
  bool imperativeAllowed(LegacyView info, const VerbIndex& index);
  bool place(VerbCandidate entry);
  bool hasPassiveReading(const VerbCandidate& cand, LegacyView entryText);
  void passiveReading(size_t reserved, const VerbCandidate& cand, LegacyView entryText);

  AnalysisContext& c_;
  size_t from_;
  LegacyView form_;
  // Set by run for each candidate before accept and imperativeAllowed read it.
  LegacyText bare_;  // the form without its reflexive ending
};

// Splits the imperative ending from the bare form: "ите" and "и" are i-endings, while "йте",
// "ьте", "й" and "ь" are the others. A form with none of these endings passes. b is the stem's
// last letter and a the one before it, and marks 2 and 3 of the entry decide most of the
// exceptions.
bool VerbConfirmer::imperativeAllowed(LegacyView I, const VerbIndex& index) {
  LegacyView f = bare_;
  SpecialMark m2 = findMark(I, '2'), m3 = findMark(I, '3');
  size_t endingSize = 0;
  bool iEnding = false;
  if (f.ends_with("ите"_ru)) endingSize = 3, iEnding = true;
  else if (f.ends_with("йте"_ru) || f.ends_with("ьте"_ru)) endingSize = 3;
  else if (f.ends_with("и"_ru)) endingSize = 1, iEnding = true;
  else if (f.ends_with("й"_ru) || f.ends_with("ь"_ru)) endingSize = 1;
  else return true;
  LegacyView stem = f.substr(0, f.size() - endingSize);
  uchar b = fromEnd(stem), a = fromEnd(stem, 2);
  // Only the schema's first letter counts, so "а/в" is treated as "а".
  LegacyView schema = LegacyView(index.schema).substr(0, index.schema.empty() ? 0 : 1);
  bool schemaBC = schema == "в"_ru || schema == "с"_ru;
  bool vy = has(f, "вы"_ru);
  bool bVowel = vowel(b);
  bool aVowel = vowel(a);
  if (iEnding) {
    // With an i-ending, a vowel-final stem is allowed only for class 4 with schema в or с, or when
    // the form contains "вы".
    if (m3.present && f.ends_with("ите"_ru)) return false;
    if (m2.present && !m2.bracketBefore) return false;
    if (!bVowel) {
      if (schema == "а"_ru && !vy && aVowel && b != letter("щ"_ru) && !(f.ends_with("и"_ru) && m3.present) &&
          !(m2.present && m2.bracketBefore))
        return false;
    } else if (!(index.verbClass == "4" && schemaBC) && !vy) {
      return false;
    }
    return true;
  }
  // Without an i-ending, a consonant-final stem is rejected when neither mark is present and the
  // schema is в or с, the stem ends in two consonants, the last is "щ", or "вы" occurs.
  if (f.ends_with("ь"_ru) && m3.present && !m3.bracketAfter) return false;
  if (!bVowel) {
    if (!m2.present && !m3.present &&
        (schemaBC || (!aVowel && a != 0) || b == letter("щ"_ru) || vy))
      return false;
  } else if (index.verbClass == "4" && (schemaBC || vy) && !m2.present) {
    return false;
  }
  return true;
}

// Checks run from cheapest to most specific: entry kind, "нет_" remarks, voice and aspect limits,
// impersonal limits, then class checks, which "@" candidates skip.
bool VerbConfirmer::accept(const VerbCandidate& cand, LegacyView I) {
  VerbIndex index = readVerbIndex(I);
  if (!index.verb) return false;
  LegacyView f = bare_;
  const bool participle = cand.participle;
  const bool past = cand.tense == "past";
  const bool present = cand.tense == "p./f.";
  const bool gerund = cand.mood == "ger.";
  const bool shortPassive = cand.gender == "p.";
  const LegacyView type = cand.participleType;
  const bool pastPassive = type == "тый"_ru || type == "анный"_ru;

  // "нет_" remarks.
  if (has(I, "нет_"_ru)) {
    if (has(I, "деепр. нет_"_ru) && gerund && present && !participle) return false;
    // "прич. прош. нет_" contains "прош. нет_", so it is tested first. When it is present, only
    // active past participles are rejected and plain past forms survive.
    if (has(I, "прич. прош. нет_"_ru)) {
      if (participle && past && !pastPassive) return false;
    } else if (has(I, "прош. нет_"_ru) && past) {
      return false;
    }
    if ((has(I, "_буд. нет_"_ru) || has(I, "_буд. в лит. языке нет_"_ru)) && present) return false;
    if (has(I, "1 ед. нет_"_ru) && present && cand.person == "1" && cand.number == "s.") return false;
    if (has(I, "страд. нет_"_ru) && (cand.voice == "pass." || participle)) return false;
    if (has(I, "повел. нет_"_ru) && cand.mood == "imp.") return false;
  }
  // (a) past passive participles and short passive forms.
  if (pastPassive || shortPassive) {
    // Intransitive entries, imperfectives marked "$" and entries with "?" need an explicit
    // "имеется" remark or "$ ". A remark about present passive participles does not count.
    bool limited = index.intransitive || (index.imperfective && has(I, "$")) || has(I, "?");
    bool allowed = has(I, "_имеется прич."_ru) || has(I, "_имеется страд"_ru) || has(I, "$ ");
    if (limited && (!allowed || has(I, "_имеется прич. страд. наст."_ru))) return false;
  }
  // (b) present passive participles.
  if (type == "мый"_ru) {
    if (!index.imperfective) return false;
    if (index.intransitive && !has(I, "_имеется страд"_ru) && !has(I, "_имеется прич. страд."_ru)) return false;
  }
  // (c) present participles of perfectives.
  if (participle && present && index.perfective && !index.imperfective) return false;
  // (d) impersonal verbs.
  if (has(I, "безл."_ru) && !(pastPassive && has(I, "имеется прич. страд."_ru))) {
    if (cand.mood == "imp.") return false;
    // Impersonal verbs keep only the third person singular in the present and the neuter singular
    // in the past.
    if (present && !participle && !gerund && !(cand.person == "3" && cand.number == "s.")) return false;
    if (past && !participle && !gerund && !(cand.gender == "n." && cand.number == "s.")) return false;
  }
  if (cand.classes == "@") return true;
  // Present gerunds of perfectives.
  if (gerund && present && !participle && index.perfective && !index.imperfective) {
    if (!findMark(I, '9').present &&
        endsWithOneOf(f, {"ая"_ru, "яя"_ru, "уя"_ru, "юя"_ru}))
      return false;
  }
  // The class.
  const LegacyText cls = index.verbClass == "6**" ? LegacyText("6") : index.verbClass;
  if (cls.empty() || !has(cand.classes, cls + " ")) return false;
  const LegacyText padded = " " + cls + " ";
  const bool swaddle = cand.infinitive.ends_with("пеленать"_ru);
  // "тый" participles and short passives exist only in the listed classes, and "анный" only
  // outside them. Infinitives ending in "пеленать" are exempt from both rules.
  if ((type == "тый"_ru || shortPassive) && !has(kShortPassiveClasses, padded) && !swaddle) return false;
  if (type == "анный"_ru && (!passiveParticipleAllowed(f, I) || (has(kShortPassiveClasses, padded) && !swaddle)))
    return false;
  if (type == "нный"_ru) {
    if (!passiveParticipleAllowed(f, I)) return false;
    // A "-жд-" remark requires "жденный", and without it "жденный" is rejected. With the remark, a
    // plain "женный" is rejected.
    bool jd = has(I, "_прич. страд._ -жд-"_ru);
    if (f.ends_with("жденный"_ru) && !jd) return false;
    if (f.ends_with("женный"_ru) && !f.ends_with("жденный"_ru) && jd) return false;
  }
  if (type == "мый"_ru) {
    LegacyView schema = index.schema;
    // The classes allowed for "мый" depend on whether the schema begins with "а".
    LegacyText list = schema.starts_with("а"_ru) ? LegacyText("1 2 4 5 7 12 13 ") : LegacyText("4 5 6 7 8 13 ");
    bool extra = schema.starts_with("а"_ru) &&
                 ((cls == "6" && cand.infinitive.ends_with("ять"_ru)) || cand.infinitive.ends_with("колебать"_ru));
    if (!has(list, cls + " ") && !extra) return false;
  }
  // For class "3**", past forms with "ну" and forms in "ул-" need a 5 in the entry, and "нув"
  // gerunds and participles need a 6. Marks 5 and 6 reject the other forms unless they are
  // bracketed.
  if (cls == "3**") {
    SpecialMark m5 = findMark(I, '5'), m6 = findMark(I, '6');
    if (past && !gerund && !participle) {
      if (endsWithOneOf(f, {"нула"_ru, "нуло"_ru, "нули"_ru})) return false;
      if (f.ends_with("нул"_ru)) {
        if (!has(I, "5")) return false;
      } else if (endsWithOneOf(f, {"ула"_ru, "уло"_ru, "ули"_ru})) {
        if (!has(I, "5")) return false;
      } else if (cand.gender == "m." && m5.present && !m5.bracketBefore) {
        return false;
      }
    }
    if (gerund || participle) {
      bool nuv = f.ends_with("нув"_ru) || f.ends_with("нувши"_ru) || f.ends_with("нувший"_ru);
      if (!nuv && m6.present && !m6.bracketAfter && past) return false;
      if (nuv && !has(I, "6")) return false;
    }
  }
  if (cand.mood == "imp." && !imperativeAllowed(I, index)) return false;
  LegacyText alternation = alternationOf(I);
  // A candidate that assumes no alternation leaves the entry's unchecked.
  if (!alternation.empty() && !cand.alternation.empty() && !has(cand.alternation, alternation)) return false;
  return true;
}

// Readings beyond kMaxVerbPositions are logged and dropped, and callers carry on without them.
bool VerbConfirmer::place(VerbCandidate entry) {
  if (c_.verbs.size() >= kMaxVerbPositions) {
    lexmere::shell::log_text("WARNING: too many verb readings of \"" + c_.form + "\"; further readings are dropped");
    return false;
  }
  c_.verbs.push_back(std::move(entry));
  return true;
}

// PASS_TEST: the reserved position receives the passive reading of the plain
// verb when that verb is an imperfective transitive one.
bool VerbConfirmer::hasPassiveReading(const VerbCandidate& cand, LegacyView entryText) {
  RussianEntry entry = parseRussianEntry(entryText);
  LegacyView I = entry.grammar;
  VerbIndex index = readVerbIndex(I);
  if (!index.imperfective) return false;
  if (cand.mood == "ger." && !cand.participle) return false;
  // A passive reading needs an imperfective entry that either states a passive or is transitive
  // and not impersonal. A gerund that is not a participle has none.
  return has(I, "_имеется страд."_ru) || (index.imperfective && !index.intransitive && !has(I, "безл."_ru));
}

// Fills the slot that run reserved just before, and passiveReading appends nothing, so the
// reference stays valid.
void VerbConfirmer::passiveReading(size_t reserved, const VerbCandidate& cand, LegacyView entryText) {
  if (!hasPassiveReading(cand, entryText)) return;
  RussianEntry entry = parseRussianEntry(entryText);
  LegacyView I = entry.grammar;
  VerbCandidate& r = c_.verbs[reserved];
  r = cand;
  r.reserved = false;
  r.confirmed = true;
  r.voice = "pass.";
  r.accentCode = LegacyText(entry.accentCode);
  r.info = LegacyText(I);
  r.translation = markedTranslation(entry);
}

bool VerbConfirmer::run() {
  bool any = false;
  // The count is fixed at entry so that the copies appended below are not themselves looked up.
  const size_t count = c_.verbs.size();
  for (size_t i = from_; i < count; ++i) {
    // The candidate is taken as a copy because place may reallocate c_.verbs.
    VerbCandidate cand = c_.verbs[i];
    if (cand.confirmed || cand.reserved) continue;
    bare_ = withoutReflexiveEnding(form_, cand.reflexive);
    LegacyText name = cand.infinitive + reflexiveEnding(cand.infinitive, cand.reflexive);
    if (!c_.cursor.fixed()) c_.cursor.locate(name);
    std::vector<LegacyText> entries = findEntries(c_.cursor.text(), name);
    bool plain = false;
    // A reflexive form missing from the dictionary is tried as the passive of the plain verb.
    if (entries.empty() && cand.reflexive) {
      name = cand.infinitive;
      if (!c_.cursor.fixed()) c_.cursor.locate(name);
      entries = findEntries(c_.cursor.text(), name);
      plain = true;
      cand.voice = "pass.";
    }
    for (const LegacyText& text : entries) {
      RussianEntry entry = parseRussianEntry(text);
      LegacyText info(entry.grammar);
      if (!accept(cand, info)) continue;
      // A reflexive form matched against the plain headword is no reading of
      // its own: it counts only through the plain verb's passive reading.
      const bool confirms = !plain || hasPassiveReading(cand, text);
      // In validity-check mode the first entry that confirms settles the answer and nothing is
      // stored.
      if (c_.validityCheck) {
        if (!confirms) continue;
        c_.success = true;
        return true;
      }
      VerbCandidate confirmed = cand;
      confirmed.confirmed = true;
      confirmed.accentCode = LegacyText(entry.accentCode);
      confirmed.info = info;
      confirmed.translation = markedTranslation(entry);
      // An "@" candidate is replaced in place by its first accepted entry. When matched through
      // the plain verb, it stays unconfirmed and its passive reading goes into a newly reserved
      // slot.
      if (cand.classes == "@") {
        c_.verbs[i] = confirmed;
        if (cand.reflexive && plain) {
          c_.verbs[i].confirmed = false;
          if (place(VerbCandidate{})) {
            c_.verbs.back().reserved = true;
            passiveReading(c_.verbs.size() - 1, cand, text);
          }
        }
        break;
      }
      // Each reflexive match reserves a slot ahead of its confirmed copy. The slot is filled only
      // for plain-headword matches and otherwise stays reserved and unconfirmed.
      if (cand.reflexive) {
        if (place(VerbCandidate{})) {
          c_.verbs.back().reserved = true;
          if (plain) passiveReading(c_.verbs.size() - 1, cand, text);
        }
      }
      if (!plain) place(std::move(confirmed));
    }
  }
  // Only what stands confirmed counts: a candidate or a copy after them.
  for (size_t i = from_; i < c_.verbs.size(); ++i)
    if (c_.verbs[i].confirmed) any = true;
  if (any) c_.success = true;
  return any;
}

}  // namespace

bool confirmVerbs(AnalysisContext& ctx, size_t from, LegacyView form) { return VerbConfirmer(ctx, from, form).run(); }

}  // namespace lang
