/*
 * Builds the labelled text of a Russian verb's whole paradigm from its infinitive, its dictionary
 * information and its accent code. A VerbParadigm reads the information once when it is built.
 * text() then derives the past and present stems, fills the form slots group by group, and formats
 * each slot with its grammatical label. Every form gets its stress from vacc, which chooses a
 * stressed vowel from the accent schema, the infinitive's accent position and the kind of form.
 * verbParadigmText keeps the last verb it builds in a static CurrentVerb. The free stress
 * functions at the end of the file read that stored verb's schema, accent position and "ё" state,
 * so they depend on which verb was generated last.
 */
#include "lang/verb_paradigm.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "lang/dictionary_entry.h"
#include "lang/letter_tests.h"
#include "lang/noun_confirmation.h"
#include "lang/noun_paradigm.h"
#include "lang/stress.h"
#include "lang/stress_conversions.h"
#include "lang/verb_candidates.h"
#include "lang/verb_confirmation.h"

namespace lang {

namespace {

using namespace letters;

// Plain vowels only: the stress tests in this file look for a primary-stressed byte separately, so
// this set alone does not find a stressed vowel.
constexpr LegacyView kVowels = "аеиоуыэюя"_ru;
constexpr LegacyView kHushing = "чжшщ"_ru;
// Two placeholders: kMissing marks a form the verb lacks ("буд. нет", "1 ед. нет_"), and kNone
// marks a slot excluded by a remark or a non-passive passive slot. withReflexive and item leave
// both as they are.
const LegacyText kMissing = "-";
const LegacyText kNone = " - ";

bool vowel(uchar c) { return in(c, kVowels); }
// Drops the last k bytes, or returns an empty view when the string is shorter, so the size never
// underflows; cut("писать", 3) is "пис".
LegacyView cut(LegacyView s, size_t k) { return s.substr(0, s.size() >= k ? s.size() - k : 0); }
LegacyText cat(LegacyView a, LegacyView b) { return LegacyText(a) + LegacyText(b); }

// Used by stressByMode so that a stem or ending that already carries a primary stress keeps it
// unchanged.
bool hasPrimary(LegacyView s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (isPrimaryStressed(byteAt(s, i))) return true;
  return false;
}

// 1-based position of the last plain vowel at or before p, 0 when none.
size_t vowelAtOrBefore(LegacyView f, size_t p) {
  for (size_t i = std::min(p, f.size()); i > 0; --i)
    if (vowel(byteAt(f, i - 1))) return i;
  return 0;
}
// 1-based position of the form's last plain vowel, or 0 when it has none.
size_t lastVowel(LegacyView f) { return vowelAtOrBefore(f, f.size()); }

// Stresses the vowel at 1-based position p. When p is 0, out of range, or not on a plain vowel,
// the form comes back unstressed, so a failed vowel search gives no stress at all.
LegacyText stressAt(LegacyView f, size_t p) {
  LegacyText out(f);
  if (p >= 1 && p <= out.size() && vowel(byteAt(out, p - 1)))
    out[p - 1] = static_cast<char>(primaryStressed(byteAt(out, p - 1)));
  return out;
}

// The form with its stress moved to the previous (step -1) or next (+1)
// vowel; unchanged when there is none. A stressed "ё" gives up its stress as
// a plain "е".
LegacyText shiftedStress(LegacyView f, int step) {
  // Keeps the last primary-stressed byte when there are several; with none the form is returned
  // unchanged.
  size_t at = LegacyView::npos;
  for (size_t i = 0; i < f.size(); ++i)
    if (isPrimaryStressed(byteAt(f, i))) at = i;
  if (at == LegacyView::npos) return LegacyText(f);
  LegacyText plain = removePrimaryStress(f);
  if (byteAt(f, at) == kLegacyYo) plain[at] = static_cast<char>(letter("е"_ru));
  // The loop tests its bound before it steps, so i stays inside the plain form in both directions.
  // If no vowel is found, the original stressed form is returned, not the plain one.
  for (size_t i = at; step < 0 ? i > 0 : i + 1 < plain.size();) {
    i = step < 0 ? i - 1 : i + 1;
    if (vowel(byteAt(plain, i))) return stressAt(plain, i + 1);
  }
  return LegacyText(f);
}

// Forms of the paradigm, by label.
enum Form : size_t {
  kPresent,       // 6: s.1 s.2 s.3 p.1 p.2 p.3
  kPast = 6,      // 4: s.m. s.f. s.n. p.
  kImperative = 10,  // 2: s. p.
  kPresentActiveParticiple = 12,
  kPresentGerund,
  kPastActiveParticiple,
  kPastGerund,
  kPresentPassiveParticiple,
  kPastPassiveParticiple,
  kFormCount
};
constexpr std::array<const char*, 6> kPersons = {"s.1", "s.2", "s.3", "p.1", "p.2", "p.3"};
constexpr std::array<const char*, 4> kPastLabels = {"s.m.", "s.f.", "s.n.", "p."};

// The numeric order is also the external numbering: stressedVerbForm casts an int to Mode and
// rejects anything above PastPassiveParticiple.
enum class Mode { Present, FirstPerson, Infinitive, Participle, Imperative, Past, PastPassiveParticiple };

// One verb's paradigm. The constructor only reads the index, and text() builds every form. The
// public accessors serve the script-level stress functions through CurrentVerb.
class VerbParadigm {
 public:
  VerbParadigm(LegacyView infinitive, LegacyView info, LegacyView accentCode);
  LegacyText text();
  LegacyText vacc(LegacyView stem, LegacyView ending, Mode mode) const;
  bool yoVerb() const { return yo_; }
  bool yoFromAccentCode() const { return yoFromAccentCode_; }
  size_t accentPosition() const { return accent_; }
  const LegacyText& infinitive() const { return infinitive_; }

 private:
  void readIndex();
  void pastStems();
  void presentStems();
  void stemsFromSecondPerson(LegacyView form);
  void present();
  void presentParticiplesAndGerund();
  void imperative();
  void past();
  void pastPassiveParticiple();
  LegacyText partner();
  LegacyText perfectivePartner(LegacyView remark);
  LegacyText imperfectivePartner(LegacyView remark);
  LegacyText derivedImperfectivePartner(LegacyView cls) const;
  static LegacyText withO(LegacyText partner, bool stressed);
  LegacyText withEnding(LegacyView partner, LegacyView ending) const;
  LegacyText stressByMode(LegacyView stem, LegacyView ending, Mode mode) const;
  size_t presentStemAccent() const;
  LegacyText withReflexive(LegacyView form, bool reflexive) const;
  LegacyText item(LegacyView label, LegacyView form, bool participleSlot, bool reflexive) const;

  // The stored infinitive has had "сь"/"ся" cut off, and for class 3/6 verbs in -стичь it is
  // rewritten by readIndex, so every stem rule below sees that reduced form.
  LegacyText infinitive_;  // without the reflexive ending
  LegacyText info_;
  LegacyText accentCode_;
  // A 1-based byte position taken from the accent code; 0 means no usable primary accent. Several
  // rules treat 0 as "stress by schema letter а".
  size_t accent_ = 0;      // position of the infinitive's stress
  bool reflexive_ = false, yo_ = false, intransitive_ = false, impersonal_ = false;
  LegacyText aspect_;
  VerbIndex index_;
  LegacyText cls_, schema_, alternation_;
  // The vowel of the 2nd and 3rd person endings and of the plural ones: "и" for second
  // conjugation, otherwise "е". A given second person singular can override it.
  uchar thematic_ = 0;
  bool secondConjugation_ = false;
  // pastMasculineStem_ and pastStem_ differ only when the past remark gives a second form (the
  // feminine). firstStem_ carries the 1st singular, and otherStem_ the other persons.
  LegacyText pastMasculineStem_, pastStem_, firstStem_, otherStem_;
  bool noPresent_ = false;
  bool yoFromAccentCode_ = false;  // the accent code names a "ё" position
  std::array<LegacyText, 6> givenPresent_;  // present forms a remark gives
  LegacyText presentFirstWord_;             // the first word common to them
  std::array<LegacyText, kFormCount> forms_;
};

// Primary stresses are removed from the infinitive, so the accent code alone decides its stress.
VerbParadigm::VerbParadigm(LegacyView infinitive, LegacyView info, LegacyView accentCode)
    : infinitive_(removePrimaryStress(infinitive)), accentCode_(accentCode) {
  // Everything from the translation mark on is dropped. With "=>" in the information, the first
  // "#16" is also erased, so the class-16 special cases below no longer fire.
  info_ = LegacyText(info.substr(0, info.find(kTranslationMark)));
  if (has(info_, "=>")) {
    size_t at = info_.find("#16");
    if (at != LegacyText::npos) info_.erase(at, 3);
  }
  LegacyView inf = infinitive_;
  // The reflexive ending is two letters: "писаться" is kept as "писать" with reflexive_ set, and
  // text() appends the ending again.
  if (inf.ends_with("сь"_ru) || inf.ends_with("ся"_ru)) {
    reflexive_ = true;
    infinitive_.resize(infinitive_.size() - 2);
  }
  AccentCode ac = parseAccentCode(accentCode);
  // A missing or negative primary accent becomes 0.
  accent_ = static_cast<size_t>(ac.primary > 0 ? ac.primary : 0);
  // A comma anywhere in the accent code also makes the verb a "ё" verb; the past forms and the
  // past active participle then turn a stressed "е" into "ё".
  yo_ = has(info_, " ё"_ru) || accentCode.find(',') != LegacyView::npos;
  yoFromAccentCode_ = ac.yo > 0;
  impersonal_ = has(info_, "безл."_ru);
  readIndex();
}

// Must run after the reflexive ending has been cut, because the -стичь rewrite and the stem rules
// test the bare infinitive.
void VerbParadigm::readIndex() {
  index_ = readVerbIndex(info_);
  LegacyView I = info_;
  // "св-нсв" is tested first because it also starts with "св".
  aspect_ = I.starts_with("св-нсв"_ru) ? "imperf./perf." : index_.imperfective ? "imperf." : "perf.";
  // A reflexive verb counts as intransitive unless the information notes that a passive or a
  // participle exists. The flag then suppresses both passive participles and the passive
  // indicative.
  intransitive_ = (reflexive_ || index_.intransitive) && !has(I, "_имеется страд"_ru) && !has(I, "_имеется прич."_ru);
  cls_ = index_.verbClass;
  // For classes 3, 3**, 6 and 6**: "достичь" loses "чь" and gains "гнуть", giving "достигнуть", so
  // the stem rules work on the -нуть form.
  if ((cls_ == "3" || cls_ == "6" || cls_ == "3**" || cls_ == "6**") && LegacyView(infinitive_).ends_with("стичь"_ru))
    infinitive_ = cat(cut(infinitive_, 2), "гнуть"_ru);
  schema_ = index_.schema;
  bool sixteen = has(I, "#16");
  // Only classes 4 and 5 without "#16" start as second conjugation. stemsFromSecondPerson may
  // still change this when a remark gives the 2nd person singular.
  thematic_ = (cls_ == "4" || cls_ == "5") && !sixteen ? letter("и"_ru) : letter("е"_ru);
  secondConjugation_ = thematic_ == letter("и"_ru);
  // The first "(-…-)" in the information is the consonant alternation: "(-т-)" gives "т". An
  // unclosed "(-" leaves the alternation empty.
  size_t open = I.find("(-");
  if (open != LegacyView::npos) {
    size_t close = I.find("-)", open + 2);
    if (close != LegacyView::npos) alternation_ = LegacyText(I.substr(open + 2, close - open - 2));
  }
}

// Both marks have four letters, so skipping kSingularMark.size() also passes over a plural mark.
constexpr LegacyView kSingularMark = "ед._"_ru, kPluralMark = "мн._"_ru;

// The items of a remark as written: comma-separated, trimmed, up to ";",
// "$" or the next remark; with `numberMarks` the marks "ед._" and "мн._"
// belong to the items.
std::vector<LegacyText> remarkItems(LegacyView info, LegacyView remark, bool numberMarks = false) {
  std::vector<LegacyText> out;
  size_t at = info.find(remark);
  if (at == LegacyView::npos) return out;
  LegacyView rest = info.substr(at + remark.size());
  size_t end = 0;
  while (end < rest.size() && rest[end] != ';' && rest[end] != '$') {
    LegacyView r = rest.substr(end);
    if (numberMarks && (r.starts_with(kSingularMark) || r.starts_with(kPluralMark))) end += kSingularMark.size();
    else if (rest[end] == '_') break;
    else ++end;
  }
  rest = rest.substr(0, end);
  // The bound p <= size lets the item after the last comma be read. find returns npos there, and
  // min turns that into the rest's size.
  for (size_t p = 0; p <= rest.size();) {
    size_t e = std::min(rest.find(',', p), rest.size());
    LegacyView item = trimmed(rest.substr(p, e - p));
    if (!item.empty()) out.emplace_back(item);
    p = e + 1;
  }
  return out;
}

LegacyText withoutBlanks(LegacyView s) {
  LegacyText out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

// The forms of a remark, blanks removed.
std::vector<LegacyText> remarkForms(LegacyView info, LegacyView remark) {
  std::vector<LegacyText> out;
  for (const LegacyText& item : remarkItems(info, remark)) out.push_back(withoutBlanks(item));
  return out;
}

// The first word of a form written with a blank ("не хочу"), which the
// forms of the remark written with a leading "-" continue; "" for a form
// of one word.
LegacyText commonFirstWord(LegacyView form) {
  size_t blank = form.find(' ');
  return blank == LegacyView::npos ? LegacyText() : LegacyText(form.substr(0, blank));
}

// A form with a leading "-" continued from the common first word; blanks
// removed.
LegacyText completedForm(LegacyView form, LegacyView firstWord) {
  if (!firstWord.empty() && form.starts_with("-")) return withoutBlanks(LegacyText(firstWord) + LegacyText(form.substr(1)));
  return withoutBlanks(form);
}

// The present (future) remark: each form with its slot 0-5 when marked with
// number and person ("ед._1 хочу, мн._3 хотят"), and the first word common
// to its forms.
struct PresentRemark {
  std::vector<LegacyText> forms;                            // in order, unmarked
  std::vector<std::pair<size_t, LegacyText>> markedForms;   // slot, form
  LegacyText firstWord;
};

// "_наст._" is used when present, otherwise "_буд._". When any item carries a number mark, only
// the marked items count and the plain ones are ignored.
PresentRemark presentRemark(LegacyView info) {
  LegacyView remark = info.find("_наст._"_ru) != LegacyView::npos ? "_наст._"_ru : "_буд._"_ru;
  PresentRemark out;
  std::vector<LegacyText> items = remarkItems(info, remark, true);
  std::vector<std::pair<size_t, LegacyText>> marked;
  std::vector<LegacyText> plain;
  for (const LegacyText& item : items) {
    LegacyView v = item;
    bool singular = v.starts_with(kSingularMark);
    if (!singular && !v.starts_with(kPluralMark)) {
      plain.push_back(item);
      continue;
    }
    v = trimmed(v.substr(kSingularMark.size()));
    // The item is dropped unless a person digit 1–3 follows the mark together with at least one
    // more byte.
    if (v.size() < 2 || v[0] < '1' || v[0] > '3') continue;
    // The slot is the person offset by 0 for singular and 3 for plural: "мн._3 хотят" goes into
    // slot 5 (3rd plural).
    marked.emplace_back((singular ? 0 : 3) + static_cast<size_t>(v[0] - '1'), LegacyText(trimmed(v.substr(1))));
  }
  if (!marked.empty()) {
    // The common first word comes from the first marked form only, even when later forms begin
    // with other words.
    out.firstWord = commonFirstWord(marked.front().second);
    for (auto& [slot, form] : marked) out.markedForms.emplace_back(slot, completedForm(form, out.firstWord));
    return out;
  }
  if (!plain.empty()) out.firstWord = commonFirstWord(plain.front());
  for (const LegacyText& form : plain) {
    LegacyText f = completedForm(form, out.firstWord);
    if (!f.empty()) out.forms.push_back(f);
  }
  return out;
}

// Must run before presentStems, because classes 1 and 7 take their present stems from pastStem_.
void VerbParadigm::pastStems() {
  LegacyView inf = infinitive_;
  std::vector<LegacyText> items = remarkItems(info_, "_прош._"_ru);
  if (!items.empty()) {
    // A first form of two words ("не был") gives a second form written
    // with "-" its first word.
    LegacyText firstWord = commonFirstWord(items[0]);
    std::vector<LegacyText> remark;
    for (const LegacyText& item : items) remark.push_back(withoutBlanks(item));
    if (remark.size() > 1 && !firstWord.empty()) remark[1] = completedForm(items[1], firstWord);
    // The masculine stem is the first remark form without stress, reflexive ending or final "л". A
    // result ending in "ше" has its last letter replaced by "ё" unless it contains "вы".
    LegacyText m = removePrimaryStress(remark[0]);
    m = withoutReflexiveEnding(m, reflexive_ && hasReflexiveEnding(m));
    if (LegacyView(m).ends_with("л"_ru)) m.pop_back();
    if (LegacyView(m).ends_with("ше"_ru) && !has(m, "вы"_ru)) m.back() = static_cast<char>(kLegacyYo);
    pastMasculineStem_ = m;
    pastStem_ = m;
    // A second form not written with "-" gives the other past forms, minus its last two letters:
    // "шла" leaves "ш" for "шла", "шло", "шли".
    if (remark.size() > 1 && !remark[1].starts_with("-")) {
      LegacyText o = removePrimaryStress(remark[1]);
      o = withoutReflexiveEnding(o, reflexive_ && hasReflexiveEnding(o));
      pastStem_ = LegacyText(cut(o, 2));
    }
    return;
  }
  LegacyText stem;
  // With no remark the stem comes from the class. Class 8 "печь" with alternation "к" gives "пе" +
  // "к" = "пек"; class 7 "нести" with "с" gives "нес"; the default "писать" gives "писа".
  if (cls_ == "8") stem = cat(cut(inf, 2), alternation_);
  else if (cls_ == "7") {
    if (inf.ends_with("зти"_ru) || inf.ends_with("зть"_ru)) stem = LegacyText(cut(inf, 2));
    else if (alternation_ == "б"_ru || alternation_ == "с"_ru) stem = cat(cut(inf, 3), alternation_);
    else stem = LegacyText(cut(inf, 3));
  } else if (cls_ == "3**") stem = LegacyText(cut(inf, 4));
  else if (cls_ == "9") stem = LegacyText(cut(inf, 3));
  else stem = LegacyText(cut(inf, 2));
  pastMasculineStem_ = pastStem_ = stem;
}

void VerbParadigm::presentStems() {
  LegacyView inf = infinitive_;
  LegacyView I = info_;
  // Reads the present remark before the class rules so that its first word is kept for
  // imperative(), even when the class stems are then replaced.
  PresentRemark given = presentRemark(I);
  presentFirstWord_ = given.firstWord;
  const std::vector<LegacyText>& remark = given.forms;
  if (has(I, "буд. нет"_ru)) noPresent_ = true;
  auto prefixOf = [&](size_t letters) { return LegacyText(cut(inf, letters)); };
  // Class 1 reuses the past stem, so pastStems must already have run.
  if (cls_ == "1") firstStem_ = otherStem_ = pastStem_;
  else if (cls_ == "2") {
    // Class 2 swaps the suffix: "рисовать" → "рис" + "у" = "рису". A stem ending in ч, ж, ш, щ or
    // ц also takes "у"; the others take "ю".
    LegacyView s = cut(inf, 5);
    LegacyText st(s);
    st += inf.ends_with("овать"_ru) || in(fromEnd(s), "чжшщц"_ru) ? "у"_ru : "ю"_ru;
    firstStem_ = otherStem_ = st;
  } else if (cls_ == "3" || cls_ == "3**" || cls_ == "6**" || cls_ == "10") {
    firstStem_ = otherStem_ = prefixOf(3);
  } else if (cls_ == "4" || cls_ == "5") {
    // Classes 4 and 5 alternate only in the 1st singular: "просить" keeps "прос" for the other
    // persons and gets "прош" for "прошу".
    otherStem_ = prefixOf(3);
    firstStem_ = palatalized(otherStem_, alternation_);
  } else if (cls_ == "6") {
    firstStem_ = otherStem_ = palatalized(prefixOf(3), alternation_);
  } else if (cls_ == "7") {
    if (fromEnd(pastStem_) == letter("з"_ru)) firstStem_ = otherStem_ = pastStem_;
    else firstStem_ = otherStem_ = cat(cut(inf, 3), alternation_);
  } else if (cls_ == "8") {
    firstStem_ = cat(cut(inf, 2), alternation_);
    otherStem_ = palatalized(firstStem_, alternation_);
  } else if (cls_ == "9") {
    // Class 9 keeps the prefix and the sixth-from-last letter, then adds "р": "тереть" gives "" +
    // "т" + "р" = "тр" ("тру"). Only "простереть" skips vocalisedPrefix.
    LegacyText prefix = inf.size() >= 6 ? LegacyText(cut(inf, 6)) : LegacyText();
    if (!inf.ends_with("простереть"_ru)) prefix = vocalisedPrefix(prefix);
    LegacyText s = inf.size() >= 6 ? prefix + LegacyText(1, inf[inf.size() - 6]) : LegacyText();
    firstStem_ = otherStem_ = s + "р"_ru;
  } else if (cls_ == "11") {
    // Class 11: "бить" gives "б" + "ь" = "бь" ("бью"). An infinitive shorter than four bytes
    // leaves both stems empty.
    if (inf.size() >= 4) firstStem_ = otherStem_ = vocalisedPrefix(cut(inf, 4)) + LegacyText(1, inf[inf.size() - 4]) + "ь"_ru;
  } else if (cls_ == "12") {
    LegacyView s = cut(inf, 2);
    // Class 12 maps the vowel before "ть": "мыть" → "мо", "петь" → "по", "брить" → "бре"; anything
    // else keeps the stem as it is.
    if (s.ends_with("ы"_ru)) firstStem_ = cat(cut(s, 1), "о"_ru);
    else if (s.ends_with("пе"_ru)) firstStem_ = cat(cut(s, 2), "по"_ru);
    else if (s.ends_with("бри"_ru)) firstStem_ = cat(cut(s, 3), "бре"_ru);
    else firstStem_ = LegacyText(s);
    otherStem_ = firstStem_;
  } else if (cls_ == "13") {
    firstStem_ = otherStem_ = prefixOf(4);
  } else if (cls_ == "14") {
    // Class 14 with "им" appends it directly; otherwise the letter before "ать" is followed by the
    // alternation, so "жать" with "м" gives "жм".
    if (alternation_ == "им"_ru) firstStem_ = cat(cut(inf, 3), "им"_ru);
    else if (inf.size() >= 4) firstStem_ = vocalisedPrefix(cut(inf, 4)) + LegacyText(1, inf[inf.size() - 4]) + alternation_;
    otherStem_ = firstStem_;
  } else if (cls_ == "15" || cls_ == "16") {
    // Classes 15 and 16 add "н" or "в" to the infinitive minus "ть": "стать" → "стан", "жить" →
    // "жив".
    firstStem_ = otherStem_ = cat(cut(inf, 2), cls_ == "15" ? "н"_ru : "в"_ru);
  } else {
    firstStem_ = otherStem_ = prefixOf(2);
  }
  // Marked remark forms fill their own slots and end the method. Only a marked 1st or 2nd singular
  // changes the class-derived stems.
  if (!given.markedForms.empty()) {
    // Forms marked with their number and person: each fills its own slot;
    // the first persons singular give the stems.
    for (const auto& [slot, form] : given.markedForms)
      givenPresent_[slot] = withoutReflexiveEnding(form, reflexive_ && hasReflexiveEnding(form));
    // The 1st singular minus its final letter ("хочу" → "хоч") becomes the 1st-person stem.
    if (!givenPresent_[0].empty()) firstStem_ = LegacyText(cut(removePrimaryStress(givenPresent_[0]), 1));
    if (!givenPresent_[1].empty()) stemsFromSecondPerson(givenPresent_[1]);
    return;
  }
  // With neither marked nor plain forms, the class stems stand.
  if (remark.empty()) return;
  // Forms of the remark: all six, or the stems from the first two.
  LegacyText first = removePrimaryStress(remark[0]);
  first = withoutReflexiveEnding(first, reflexive_ && hasReflexiveEnding(first));
  // Only a complete list of six fills the slots. Shorter lists give stems alone, except the single
  // form of an impersonal verb, which becomes the 3rd singular.
  if (remark.size() >= 6)
    for (size_t i = 0; i < 6; ++i)
      givenPresent_[i] = withoutReflexiveEnding(remark[i], reflexive_ && hasReflexiveEnding(remark[i]));
  if (impersonal_ && remark.size() == 1) givenPresent_[2] = remark[0];
  firstStem_ = LegacyText(cut(first, 1));
  // With a single form, the other persons share the 1st-person stem.
  if (remark.size() >= 2) stemsFromSecondPerson(remark[1]);
  else otherStem_ = firstStem_;
}

// The stem of the other persons and the thematic vowel from a given second
// person singular.
void VerbParadigm::stemsFromSecondPerson(LegacyView form) {
  LegacyText second = removePrimaryStress(form);
  second = withoutReflexiveEnding(second, reflexive_ && hasReflexiveEnding(second));
  if (!LegacyView(second).ends_with("шь"_ru) || second.size() < 3) return;
  uchar t = fromEnd(second, 3);
  thematic_ = t == letter("и"_ru) ? t : letter("е"_ru);
  secondConjugation_ = t == letter("и"_ru);
  otherStem_ = LegacyText(cut(second, 3));
}

// VACC; with a "ё" position in the accent code the stressed "е" of every
// form is "ё" (VTRANS).
LegacyText VerbParadigm::vacc(LegacyView stem, LegacyView ending, Mode mode) const {
  LegacyText f = stressByMode(stem, ending, mode);
  if (!yoFromAccentCode_) return f;
  size_t at = f.find(static_cast<char>(primaryStressed(letter("е"_ru))));
  if (at != LegacyText::npos) f[at] = static_cast<char>(kLegacyYo);
  return f;
}

// The accent position for the forms built on the present stem. Class 2
// gives up the suffix -ова-/-ева- for the one vowel of -у-/-ю- (рисова́ть,
// рису́ю): a stress inside the suffix stays on that vowel.
size_t VerbParadigm::presentStemAccent() const {
  size_t vowelOfSuffix = infinitive_.size() >= 4 ? infinitive_.size() - 4 : 0;
  if (cls_ == "2" && vowelOfSuffix && accent_ > vowelOfSuffix) return vowelOfSuffix;
  return accent_;
}

LegacyText VerbParadigm::stressByMode(LegacyView stem, LegacyView ending, Mode mode) const {
  LegacyText f = cat(stem, ending);
  // A form that already carries a primary stress, or contains the byte 0xB5, is returned as it is;
  // given remark forms pass through vacc with an empty ending and keep their stress this way.
  if (hasPrimary(f) || has(f, LegacyView("\xB5", 1))) return f;
  if (mode == Mode::Infinitive) return stressAt(f, vowelAtOrBefore(f, accent_));
  // The schema letter before "/" governs present, imperative and participle forms, and the letter
  // after it governs the past modes. "с'" without a slash is treated as "в" outside the past.
  LegacyView schema = schema_;
  size_t slash = schema.find('/');
  uchar letterOf = schema.empty() ? letter("а"_ru) : byteAt(schema, 0);
  bool cPrime = false;
  bool pastSchema = mode == Mode::Past || mode == Mode::PastPassiveParticiple;
  if (pastSchema) {
    // With no slash, or nothing after it, past modes fall back to schema "а".
    letterOf = slash != LegacyView::npos && slash + 1 < schema.size() ? byteAt(schema, slash + 1) : letter("а"_ru);
    cPrime = slash != LegacyView::npos && schema.substr(slash + 1).starts_with("с'"_ru);
  } else if (schema.starts_with("с'"_ru) && slash == LegacyView::npos) {
    letterOf = letter("в"_ru);
  }
  LegacyView fv = f;
  // The fallback vowel is the stem's last vowel, or the whole form's when the stem has none.
  size_t stemVowel = lastVowel(stem) ? lastVowel(stem) : lastVowel(f);
  // Schema "а", or no accent at all: stress stays at the infinitive's accent position (adjusted
  // for class 2). Participles cap it at the stem's end, and a past passive in "нный" caps it at
  // the vowel just before that ending. With no vowel found, the stem vowel is used.
  if (letterOf == letter("а"_ru) || accent_ == 0) {
    // Participles: before the suffix (the vowel of -анный, -енный counts to it).
    bool participle = mode == Mode::Participle || mode == Mode::PastPassiveParticiple;
    size_t accent = pastSchema ? accent_ : presentStemAccent();
    size_t limit = participle ? std::min(accent, stem.size()) : accent;
    if (mode == Mode::PastPassiveParticiple && fv.ends_with("нный"_ru)) limit = std::min(accent_, f.size() - 5);
    size_t p = vowelAtOrBefore(f, limit);
    return stressAt(f, p ? p : stemVowel);
  }
  if (mode == Mode::PastPassiveParticiple) {
    // Schema "в" with "-енный" stresses the ending's "е": "прош" + "енный" has 9 bytes, and
    // position 5 is that "е".
    if (letterOf == letter("в"_ru) && fv.ends_with("енный"_ru)) return stressAt(f, f.size() - 4);
    return stressAt(f, stemVowel);
  }
  // Schema "в" stresses the last vowel of the ending, skipping a final "е" and a final "ий"/"ый".
  // "нес" + "ете" ends in "е", so the search starts at 5 and finds the "е" at 4; present() then
  // turns that into "несёте".
  if (letterOf == letter("в"_ru) && mode != Mode::Past) {
    size_t end = f.size();
    if (fv.ends_with("е"_ru)) end -= 1;
    else if (fv.ends_with("ий"_ru) || fv.ends_with("ый"_ru)) end -= 2;
    // A gerund in "-ши" passed as FirstPerson moves the search back one byte more.
    if (mode == Mode::FirstPerson && fv.ends_with("ши"_ru)) end -= 1;
    return stressAt(f, vowelAtOrBefore(f, end));
  }
  if (mode == Mode::Past) {
    // Past schema "с'": the feminine in "а" is stressed on its last letter. A vowel-final form is
    // stressed two bytes before its end: in "брало" that is the "а" at 3. Forms in "тый"/"вший"
    // are stressed before that ending, and others one byte back.
    if (cPrime) {
      if (fv.ends_with("а"_ru)) return stressAt(f, f.size());
      if (vowel(fromEnd(f))) return stressAt(f, vowelAtOrBefore(f, f.size() - 2));
      for (LegacyView s : {"тый"_ru, "вший"_ru})
        if (fv.ends_with(s)) return stressAt(f, vowelAtOrBefore(f, f.size() - s.size()));
      return stressAt(f, vowelAtOrBefore(f, f.size() - 1));
    }
    // Past schema "в": an active participle in "ший" is stressed before that ending, and every
    // other form on its last vowel.
    if (letterOf == letter("в"_ru)) {
      if (fv.ends_with("ший"_ru)) return stressAt(f, vowelAtOrBefore(f, f.size() - 3));
      return stressAt(f, lastVowel(f));
    }
    // Past schema "с": the feminine -а is end-stressed; "тый" steps back 3, a final vowel 2, a
    // final consonant 1 before looking for a vowel.
    if (fv.ends_with("а"_ru)) return stressAt(f, f.size());
    if (fv.ends_with("ший"_ru)) return stressAt(f, vowelAtOrBefore(f, f.size() - 3));
    size_t back = fv.ends_with("тый"_ru) ? 3 : vowel(fromEnd(f)) ? 2 : 1;
    return stressAt(f, vowelAtOrBefore(f, f.size() - back));
  }
  // Schema "с".
  if (mode == Mode::FirstPerson) return stressAt(f, lastVowel(f));
  // Schema "с" in the imperative: a plural in "те" is stressed before that ending, so "пишите" (6
  // bytes) searches from 4 and finds the "и" at 4.
  if (mode == Mode::Imperative) return stressAt(f, vowelAtOrBefore(f, fv.ends_with("е"_ru) ? f.size() - 2 : f.size()));
  // Second-conjugation present participles put the stress before "щий" or "ый"; every remaining
  // case falls back to the stem vowel.
  if (mode == Mode::Participle && secondConjugation_) {
    for (LegacyView s : {"щий"_ru, "ый"_ru})
      if (fv.ends_with(s)) return stressAt(f, vowelAtOrBefore(f, f.size() - s.size()));
  }
  return stressAt(f, stemVowel);
}

// Must follow presentStems. imperative, the participles, perfectivePartner and the passive slots
// all read the present forms built here.
void VerbParadigm::present() {
  if (noPresent_) {
    for (size_t i = 0; i < 6; ++i) forms_[kPresent + i] = kMissing;
    return;
  }
  LegacyView first = firstStem_, other = otherStem_;
  static constexpr LegacyView kUYuClasses = " 1 2 4 5 6 10 11 12 13 ";
  bool uYu = has(kUYuClasses, " " + cls_ + " ");
  const LegacyText t(1, static_cast<char>(thematic_));
  // The classes in the list take "у" after ч, ж, ш, щ and "ю" otherwise; the rest take "ю" only
  // after "л". A final vowel or "ь" always takes "ю", so class 4 "прош" gives "прошу" and class 11
  // "бь" gives "бью".
  LegacyView e1 = uYu ? (in(fromEnd(first), kHushing) ? "у"_ru : "ю"_ru) : (fromEnd(first) == letter("л"_ru) ? "ю"_ru : "у"_ru);
  if (vowel(fromEnd(first)) || fromEnd(first) == letter("ь"_ru)) e1 = "ю"_ru;
  forms_[kPresent] = vacc(first, e1, Mode::FirstPerson);
  forms_[kPresent + 1] = vacc(other, t + "шь"_ru, Mode::Present);
  forms_[kPresent + 2] = vacc(other, t + "т"_ru, Mode::Present);
  forms_[kPresent + 3] = vacc(other, t + "м"_ru, Mode::Present);
  forms_[kPresent + 4] = vacc(other, t + "те"_ru, Mode::Present);
  // The 3rd plural of the second conjugation uses the other stem ("ат" after ч, ш, ж, щ, otherwise
  // "ят"). The first conjugation uses the 1st-person stem, with "ют" for class 10 and after a
  // vowel, "л" or "ь".
  if (secondConjugation_) {
    forms_[kPresent + 5] = vacc(other, in(fromEnd(other), "чшжщ"_ru) ? "ат"_ru : "ят"_ru, Mode::Present);
  } else {
    uchar l = fromEnd(first);
    bool yu = cls_ == "10" || vowel(l) || l == letter("л"_ru) || l == letter("ь"_ru);
    forms_[kPresent + 5] = vacc(first, yu ? "ют"_ru : "ут"_ru, Mode::Present);
  }
  // Each form a remark gives replaces the derived one.
  for (size_t i = 0; i < 6; ++i)
    if (!givenPresent_[i].empty())
      forms_[kPresent + i] = vacc(givenPresent_[i], "", i == 0 ? Mode::FirstPerson : Mode::Present);
  // A stressed "е" before the ending -т, -м, -те, -шь is "ё".
  uchar stressedE = primaryStressed(letter("е"_ru));
  // Checked on the 1st singular after remark forms are applied. When it contains a stressed "е"
  // directly before "м", the 2nd singular's "ешь" keeps "е" while the other persons still get "ё".
  bool firstHasEm = forms_[kPresent].find(LegacyText(1, static_cast<char>(stressedE)) + "м"_ru) != LegacyText::npos;
  // Only slots 1–4 are checked, so the 1st singular and the 3rd plural never receive "ё" here.
  for (size_t i = 1; i < 5; ++i) {
    LegacyText& f = forms_[kPresent + i];
    for (LegacyView e : {"т"_ru, "м"_ru, "те"_ru, "шь"_ru}) {
      if (!LegacyView(f).ends_with(e) || f.size() <= e.size()) continue;
      if (byteAt(f, f.size() - e.size() - 1) != stressedE) continue;
      if (e == "шь"_ru && firstHasEm) continue;
      f = yoTransform(f);
    }
  }
  // Applied last, so the remark overrides both derived and given 1st-singular forms.
  if (has(info_, "1 ед. нет_"_ru)) forms_[kPresent] = kMissing;
}

// Must run after present(): the participles take their stems from the 1st and 3rd plural, and the
// gerund from otherStem_.
void VerbParadigm::presentParticiplesAndGerund() {
  LegacyView I = info_;
  bool imperfective = index_.imperfective;
  if (noPresent_) {
    forms_[kPresentActiveParticiple] = forms_[kPresentGerund] = kMissing;
    return;
  }
  LegacyText p1 = removePrimaryStress(forms_[kPresent + 3]);
  LegacyText p3 = removePrimaryStress(forms_[kPresent + 5]);
  // Present active participle: the 3rd plural's stem and its ending's vowel
  // + "щий", so that a stem-stressed 3rd plural (пи́шут) keeps its stress
  // (пи́шущий).
  if (imperfective && p3.size() >= 2 && p3 != kMissing) {
    // Keeps the 3rd plural's stem and the vowel of its ending: "пишут" gives "пиш" + "у" + "щий" =
    // "пишущий".
    LegacyText participle = vacc(cut(p3, 2), cat(p3.substr(p3.size() - 2, 1), "щий"_ru), Mode::Participle);
    // Mark 4: the stress four letters from the end ("[" or "]": a variant).
    SpecialMark m4 = findMark(I, '4');
    if (m4.present) {
      LegacyText plain = removePrimaryStress(participle);
      // Mark 4 puts the stress on the vowel at or before four bytes from the end. With a bracket
      // on either side, this is added as a second variant after "//".
      LegacyText shifted = stressAt(plain, vowelAtOrBefore(plain, plain.size() - 4));
      participle = m4.bracketBefore || m4.bracketAfter ? participle + "//" + shifted : shifted;
    }
    forms_[kPresentActiveParticiple] = participle;
  }
  if (infinitive_ == "быть"_ru) forms_[kPresentActiveParticiple] = "бу́дущий"_ru;
  // Present gerund.
  static constexpr LegacyView kGerundClasses = " 1 2 4 5 6 6** 7 10 12 16 ";
  // Perfectives of classes 1, 2 and 12 get no present gerund; the other listed classes take "а"
  // after a hushing consonant and "я" otherwise.
  bool perfectiveExcluded = !imperfective && (cls_ == "1" || cls_ == "2" || cls_ == "12");
  if (!has(I, "_деепр. нет_"_ru)) {
    if (has(kGerundClasses, " " + cls_ + " ") && !perfectiveExcluded)
      forms_[kPresentGerund] = vacc(otherStem_, in(fromEnd(otherStem_), kHushing) ? "а"_ru : "я"_ru, Mode::FirstPerson);
    else if (cls_ == "13" && imperfective)
      forms_[kPresentGerund] = vacc(cut(infinitive_, 2), "я"_ru, Mode::Infinitive);
    // A gerund given in the remark replaces the derived one, and "деепр. затрудн." then prefixes
    // "*" to whichever stands. Neither applies when "_деепр. нет_" is present.
    std::vector<LegacyText> given = remarkForms(I, "_деепр._"_ru);
    if (!given.empty()) forms_[kPresentGerund] = given[0];
    if (has(I, "деепр. затрудн."_ru) && !forms_[kPresentGerund].empty()) forms_[kPresentGerund] = "*" + forms_[kPresentGerund];
  }
  // Present passive participle: transitive imperfectives.
  if (!imperfective || intransitive_ || p1.empty() || p1 == kMissing) return;
  LegacyView schema = schema_;
  bool a = schema.starts_with("а"_ru);
  LegacyText f;
  bool six = cls_ == "6" && LegacyView(infinitive_).ends_with("ять"_ru);
  // Classes 1, 2, 12 and class 6 in -ять with schema "а" add "ый" to the unstressed 1st plural:
  // "читаем" → "читаемый".
  if ((cls_ == "1" || cls_ == "2" || cls_ == "12" || six) && a) f = vacc(p1, "ый"_ru, Mode::Participle);
  else if (cls_ == "13") f = vacc(cut(infinitive_, 2), "емый"_ru, Mode::Participle);
  else if (firstStem_.ends_with("влек"_ru)) f = vacc(firstStem_, "о́мый"_ru, Mode::Participle);
  else if (cls_ == "4" || cls_ == "5" || cls_ == "6" || cls_ == "7") {
    // The "*" prefix marks a rare form. item strips it before expansion, and markedRare then stars
    // every form of the expanded text.
    if (!secondConjugation_ && schema.starts_with("в"_ru)) f = "*" + vacc(otherStem_, "о́мый"_ru, Mode::Participle);
    else if (!secondConjugation_) f = "*" + LegacyText(forms_[kPresent + 3]) + "ый"_ru;
    else f = "*" + vacc(p1, "ый"_ru, Mode::Participle);
  }
  // Classes that match no branch store an empty form, and item skips it.
  forms_[kPresentPassiveParticiple] = f;
}

// Reads forms_ from present(), so it must follow it; "повел. нет" takes precedence over a missing
// present.
void VerbParadigm::imperative() {
  LegacyView I = info_;
  if (has(I, "повел. нет"_ru)) {
    forms_[kImperative] = forms_[kImperative + 1] = kNone;
    return;
  }
  if (noPresent_) {
    forms_[kImperative] = forms_[kImperative + 1] = kMissing;
    return;
  }
  std::vector<LegacyText> given = remarkItems(I, "_повел._"_ru);
  if (!given.empty()) {
    // Only the given form's first word, cut at a blank, ";" or ",", is used; its plural adds "те".
    LegacyText s = given[0].substr(0, given[0].find_first_of(" ;,"));
    s = withoutReflexiveEnding(s, reflexive_ && hasReflexiveEnding(s));
    // "-и": the ending after the present remark's common first word, or
    // after the first person singular's stem.
    LegacyView first = forms_[kPresent];
    // A given "-и" continues the present remark's common first word when there is one, or else the
    // 1st singular minus its last letter.
    if (s.starts_with("-") && !presentFirstWord_.empty())
      s = completedForm(s, presentFirstWord_);
    else if (s.starts_with("-") && first.size() > 1 && first != kMissing)
      s = removePrimaryStress(cut(first, 1)) + s.substr(1);
    forms_[kImperative] = vacc(s, "", Mode::Imperative);
    forms_[kImperative + 1] = vacc(s, "те"_ru, Mode::Imperative);
    return;
  }
  // Derived imperatives start from the 3rd plural minus its ending, with "ё" turned back into "е"
  // so that vacc can stress the stem afresh: "читают" → "чита".
  LegacyText stem = removePrimaryStress(cut(forms_[kPresent + 5], 2));
  for (char& c : stem)
    if (static_cast<uchar>(c) == kLegacyYo) c = static_cast<char>(letter("е"_ru));
  LegacyView s = stem;
  SpecialMark m2 = findMark(I, '2'), m3 = findMark(I, '3');
  LegacyView schema = schema_;
  bool bc = schema.starts_with("в"_ru) || schema.starts_with("с"_ru);
  bool vy = s.starts_with("вы"_ru);
  auto imp = [&](LegacyView st, LegacyView e) { return vacc(st, e, Mode::Imperative); };
  LegacyText singular, plural;
  // Mark 2 preceded by a bracket gives two variants, in "-и" and in "-й"/"-ь", for both numbers.
  // Without the bracket only the short form in "й"/"ь" remains.
  if (m2.present && m2.bracketBefore) {
    LegacyText second = vowel(fromEnd(s)) ? cat(s, "й"_ru) : cat(s, "ь"_ru);
    singular = imp(s, "и"_ru) + "//" + imp(second, "");
    plural = imp(s, "ите"_ru) + "//" + imp(second, "те"_ru);
  } else if (m2.present) {
    singular = imp(s, vowel(fromEnd(s)) ? "й"_ru : "ь"_ru);
  } else if (m3.present && m3.bracketAfter) {
    singular = imp(s, "и"_ru) + "//" + imp(s, "ь"_ru);
    plural = imp(s, "ьте"_ru);
  } else if (m3.present) {
    singular = imp(s, "и"_ru);
    plural = imp(s, "ьте"_ru);
  } else if (vowel(fromEnd(s))) {
    // A vowel-final stem normally takes "й" ("читай"). Class 4 without "#16" takes "и" under
    // schema в/с or after "вы"; class 13 builds on the infinitive minus "ть".
    if (cls_ == "4" && !has(I, "#16") && (bc || vy)) singular = imp(s, "и"_ru);
    else if (cls_ == "13") singular = imp(cut(infinitive_, 2), "й"_ru);
    else singular = imp(s, "й"_ru);
  } else if (fromEnd(s) == letter("ь"_ru)) {
    // A stem ending in "ь" rebuilds the imperative from the infinitive minus three letters: "бьют"
    // → "бь", and "бить" gives "б" + "ей" = "бей".
    singular = imp(cut(infinitive_, 3), "ей"_ru);
  } else if (bc) {
    singular = imp(s, "и"_ru);
  } else if ((!vowel(fromEnd(s, 2)) && fromEnd(s, 2) != 0) || fromEnd(s) == letter("щ"_ru) || vy) {
    singular = imp(s, "и"_ru);
  } else {
    singular = imp(s, "ь"_ru);
  }
  // Only branches that produce "//" variants set the plural themselves; the others add "те" to the
  // singular.
  if (plural.empty()) plural = singular + "те"_ru;
  forms_[kImperative] = singular;
  forms_[kImperative + 1] = plural;
}

// Runs after imperative and the present participles because mark 9 copies the present gerund into
// the past gerund.
void VerbParadigm::past() {
  LegacyView I = info_;
  if (!has(I, "_прош. нет"_ru)) {
    LegacyView m = pastMasculineStem_;
    // "л" is added to the masculine only after a vowel or "ё", so a consonant stem such as "нёс"
    // stays bare.
    LegacyText masculine = vowel(fromEnd(m)) || fromEnd(m) == kLegacyYo ? cat(m, "л"_ru) : LegacyText(m);
    SpecialMark m5 = findMark(I, '5');
    // Mark 5 on class 3** gives the masculine built on the infinitive minus "ть" plus "л", as a
    // replacement or, with a bracket, as a second variant.
    if (m5.present && cls_ == "3**") {
      LegacyText nul = cat(cut(infinitive_, 2), "л"_ru);
      masculine = m5.bracketBefore || m5.bracketAfter ? masculine + "//" + nul : nul;
    }
    // Each "//" variant is stressed on its own, because vacc handles one word at a time.
    auto stressed = [&](LegacyView f) {
      if (f.find("//") != LegacyView::npos) {
        size_t at = f.find("//");
        return vacc(f.substr(0, at), "", Mode::Past) + "//" + vacc(f.substr(at + 2), "", Mode::Past);
      }
      return vacc(f, "", Mode::Past);
    };
    forms_[kPast] = stressed(masculine);
    forms_[kPast + 1] = vacc(pastStem_, "ла"_ru, Mode::Past);
    forms_[kPast + 2] = vacc(pastStem_, "ло"_ru, Mode::Past);
    forms_[kPast + 3] = vacc(pastStem_, "ли"_ru, Mode::Past);
    // Mark 1 with the past schema "с": the stress of the forms not in -а two
    // letters further back ("[" before the mark: as a second variant).
    SpecialMark m1 = findMark(I, '1');
    // Mark 1 applies only when the past schema after "/" is exactly "с". Forms already holding
    // "//" and stresses in the first two bytes are left alone; in "было" the stress would move two
    // bytes back.
    size_t slash = schema_.find('/');
    bool pastC = slash != LegacyText::npos && LegacyView(schema_).substr(slash + 1) == "с"_ru;
    if (m1.present && pastC)
      for (size_t i : {0u, 2u, 3u}) {
        LegacyText& f = forms_[kPast + i];
        if (f.find("//") != LegacyText::npos) continue;
        size_t at = 0;
        for (size_t k = 0; k < f.size(); ++k)
          if (isPrimaryStressed(byteAt(f, k))) at = k + 1;
        if (at <= 2) continue;
        LegacyText plain = removePrimaryStress(f);
        LegacyText moved = stressAt(plain, vowelAtOrBefore(plain, at - 2));
        f = m1.bracketBefore ? f + "//" + moved : moved;
      }
    // Schema с'' of a reflexive verb: neuter and plural also stressed on
    // the ending.
    if (reflexive_ && has(schema_, "с''"_ru))
      for (size_t i = 2; i < 4; ++i) {
        LegacyText plain = removePrimaryStress(forms_[kPast + i]);
        LegacyText end = stressAt(plain, lastVowel(plain));
        if (end != forms_[kPast + i]) forms_[kPast + i] += "//" + end;
      }
    // For a "ё" verb the last stressed "е" of each past form becomes "ё", after all stress
    // adjustments above.
    if (yo_)
      for (size_t i = 0; i < 4; ++i) {
        LegacyText& f = forms_[kPast + i];
        uchar stressedE = primaryStressed(letter("е"_ru));
        if (f.find(static_cast<char>(stressedE)) != LegacyText::npos) f = yoTransform(f);
      }
  }
  // Past active participle and past gerund.
  std::vector<LegacyText> participle = remarkForms(I, "прич. прош._"_ru);
  if (!participle.empty()) {
    forms_[kPastActiveParticiple] = participle[0];
    std::vector<LegacyText> gerund = remarkForms(I, "деепр. прош._"_ru);
    forms_[kPastGerund] = gerund.empty() ? LegacyText(cut(participle[0], 1)) : gerund[0];
  } else {
    LegacyView m = pastMasculineStem_;
    // Class 7 in -сти with alternation "т" or "д" builds both forms on the present stem: "вести"
    // with "д" gives "ведший", "ведши".
    bool tdSeven = cls_ == "7" && LegacyView(infinitive_).ends_with("сти"_ru) &&
                   (alternation_ == "т"_ru || alternation_ == "д"_ru);
    if (tdSeven) {
      forms_[kPastActiveParticiple] = vacc(otherStem_, "ший"_ru, Mode::Participle);
      forms_[kPastGerund] = vacc(otherStem_, "ши"_ru, Mode::FirstPerson);
    } else if ((m.size() >= 2 && fromEnd(m) == kLegacyYo && fromEnd(m, 2) == letter("ш"_ru)) || m == "выше"_ru) {
      // A masculine stem ending in "шё", or exactly "выше", forms its participle and gerund in
      // "-едший"/"-едши" after its last letter is dropped.
      forms_[kPastActiveParticiple] = vacc(cut(m, 1), "е́дший"_ru, Mode::Participle);
      forms_[kPastGerund] = vacc(cut(m, 1), "е́дши"_ru, Mode::FirstPerson);
    } else if (cls_ == "9") {
      // Class 9's gerund is built without vacc, so it keeps only the stress written in its ending.
      forms_[kPastActiveParticiple] = vacc(m, "ший"_ru, Mode::Past);
      forms_[kPastGerund] = cat(m, "е́в"_ru);
    } else if (vowel(fromEnd(m))) {
      // A vowel-final stem gets "-вший" and two gerund variants, "-в" and "-вши".
      forms_[kPastActiveParticiple] = vacc(m, "вший"_ru, Mode::Past);
      forms_[kPastGerund] = vacc(m, "в"_ru, Mode::Past) + "//" + vacc(m, "вши"_ru, Mode::Past);
    } else {
      forms_[kPastActiveParticiple] = vacc(m, "ший"_ru, Mode::Past);
      forms_[kPastGerund] = vacc(m, "ши"_ru, Mode::Past);
    }
    if (yo_ && !tdSeven) {
      uchar stressedE = primaryStressed(letter("е"_ru));
      LegacyText& pp = forms_[kPastActiveParticiple];
      if (pp.find(static_cast<char>(stressedE)) != LegacyText::npos) pp = yoTransform(pp);
    }
    // Mark 6 on class 3** replaces both forms with ones built on the infinitive minus "ть".
    SpecialMark m6 = findMark(I, '6');
    if (m6.present && cls_ == "3**") {
      LegacyView nu = cut(infinitive_, 2);
      forms_[kPastActiveParticiple] = vacc(nu, "вший"_ru, Mode::Past);
      forms_[kPastGerund] = vacc(nu, "в"_ru, Mode::Past);
    }
    if (findMark(I, '9').present && !forms_[kPresentGerund].empty()) forms_[kPastGerund] = forms_[kPresentGerund];
  }
  // The prohibition is applied last and clears the participle even when the remark gave one; the
  // gerund stays.
  if (has(I, "_прич. прош. нет"_ru)) forms_[kPastActiveParticiple].clear();
}

// Runs last of the builders because it reads firstStem_ and otherStem_ and does not depend on any
// other slot.
void VerbParadigm::pastPassiveParticiple() {
  LegacyView I = info_;
  // Transitive verbs only, and no "?" in the information. Also needed: a perfective aspect, no "$"
  // partner remark, or two aspects.
  bool allowed = !intransitive_ && (index_.perfective || !has(I, "$") || LegacyView(aspect_) == "imperf./perf.") &&
                 !has(I, "?");
  if (!allowed) return;
  LegacyView inf = infinitive_;
  LegacyText f;
  std::vector<LegacyText> given = remarkForms(I, "_прич. страд._"_ru);
  static constexpr LegacyView kTyClasses = " 9 11 12 14 15 16 ";
  if (!given.empty() && given[0] != "-жд-"_ru) {
    f = given[0];
  } else if (!given.empty()) {
    // The given "-жд-" means the stem plus "денный" on the 1st-person stem, rather than a literal
    // form.
    f = vacc(firstStem_, "денный"_ru, Mode::PastPassiveParticiple);
  } else if (has(kTyClasses, " " + cls_ + " ")) {
    // Classes 9, 11, 12, 14, 15 and 16 form "-тый" on the past stem; classes 3, 3** and 10 add
    // "ый" to the infinitive minus its last letter.
    f = vacc(pastStem_, "тый"_ru, Mode::PastPassiveParticiple);
  } else if (cls_ == "3" || cls_ == "3**" || cls_ == "10") {
    f = vacc(cut(inf, 1), "ый"_ru, Mode::PastPassiveParticiple);
  } else if (cls_ == "7" || cls_ == "8") {
    f = vacc(otherStem_, "енный"_ru, Mode::PastPassiveParticiple);
  } else if (inf.ends_with("цевать"_ru)) {
    // Verbs in "-цевать" get "-ованный" with a written stress, so vacc is bypassed.
    f = cat(cut(inf, 5), "о́ванный"_ru);
  } else if (inf.ends_with("ать"_ru) || inf.ends_with("ять"_ru)) {
    // For -ать/-ять the infinitive minus "ть" takes "нный"; vacc then caps the stress at the vowel
    // before "нный".
    f = vacc(cut(inf, 2), "нный"_ru, Mode::PastPassiveParticiple);
  } else if (inf.ends_with("еть"_ru) && cls_ == "1") {
    f = cat(cut(inf, 3), "ённый"_ru);
  } else if (cls_ == "4") {
    f = vacc(firstStem_, "енный"_ru, Mode::PastPassiveParticiple);
  } else {
    f = vacc(otherStem_, "енный"_ru, Mode::PastPassiveParticiple);
  }
  // Marks 7 and 8: the stress one vowel nearer the start or the end
  // (bracketed: as a second variant).
  for (auto [digit, step] : {std::pair{'7', -1}, std::pair{'8', 1}}) {
    // Marks 7 and 8 apply in that order. When both are present, mark 8 shifts the result of mark
    // 7, and when a shift finds no vowel it is skipped.
    SpecialMark m = findMark(I, digit);
    if (!m.present) continue;
    LegacyText shifted = shiftedStress(f, step);
    if (shifted == f) continue;
    f = m.bracketBefore || m.bracketAfter ? f + "//" + shifted : shifted;
  }
  // A stressed "е" of -енный is "ё".
  uchar stressedE = primaryStressed(letter("е"_ru));
  // Every "нный" in the result is checked, so each variant of a "//" pair can receive its "ё".
  for (size_t end = f.find("нный"_ru); end != LegacyText::npos; end = f.find("нный"_ru, end + 1))
    if (end >= 1 && byteAt(f, end - 1) == stressedE) f[end - 1] = static_cast<char>(kLegacyYo);
  // "!" in the information marks the participle as rare; item later stars its expanded forms.
  if (has(I, "!")) f = "*" + f;
  forms_[kPastPassiveParticiple] = f;
}

// The aspect partner of a perfective ("$" remark).
LegacyText VerbParadigm::perfectivePartner(LegacyView remark) {
  if (!has(remark, "I")) return LegacyText(remark);
  size_t open = remark.find('(');
  if (open != LegacyView::npos && remark.substr(open).find("(-") != 0) {
    size_t close = remark.find(')', open);
    return LegacyText(remark.substr(open + 1, close == LegacyView::npos ? LegacyView::npos : close - open - 1));
  }
  LegacyView inf = infinitive_;
  LegacyText plainInf = removePrimaryStress(inf);
  // "III" gives "-вать" on the infinitive minus "ть", or minus "нуть" for -нуть verbs.
  if (has(remark, "III")) return cat(cut(plainInf, inf.ends_with("нуть"_ru) ? 4 : 2), "ва́ть"_ru);
  if (has(remark, "II")) {
    if (inf.ends_with("нуть"_ru)) return cat(cut(plainInf, 4), "а́ть"_ru);
    if (inf.ends_with("ать"_ru)) return stressAt(plainInf, plainInf.size() - 2);
    // "II" for other verbs takes the 1st singular minus its last letter: "-ять" after "ю",
    // otherwise "-ать".
    LegacyText s1 = removePrimaryStress(forms_[kPresent]);
    return cat(cut(s1, 1), fromEnd(s1) == letter("ю"_ru) ? "я́ть"_ru : "а́ть"_ru);
  }
  LegacyText stem;
  auto suffix = [](uchar c) { return in(c, "кгхчшжщ"_ru) ? "ивать"_ru : "ывать"_ru; };
  // Without a numbered type, the suffix follows the infinitive's ending. After к, г, х or a
  // hushing consonant it is "ивать", otherwise "ывать". Other verbs build on the 1st singular:
  // "спросить" gives "спрош" + "ивать".
  if (inf.ends_with("ять"_ru)) stem = cat(cut(plainInf, 3), "ивать"_ru);
  else if (inf.ends_with("ьнуть"_ru)) stem = cat(cut(plainInf, 5), "ивать"_ru);
  else if (inf.ends_with("нуть"_ru)) stem = cat(cut(plainInf, 4), suffix(fromEnd(cut(plainInf, 4))));
  else if (inf.ends_with("цевать"_ru)) stem = cat(cut(plainInf, 5), "овывать"_ru);
  else if (inf.ends_with("ать"_ru) || inf.ends_with("оть"_ru)) stem = cat(cut(plainInf, 3), suffix(fromEnd(cut(plainInf, 3))));
  else {
    LegacyText s1 = removePrimaryStress(forms_[kPresent]);
    LegacyView base = cut(s1, has(info_, "#16") ? 2 : 1);
    bool i = fromEnd(s1) == letter("ю"_ru) || in(fromEnd(firstStem_), "кгхчшжщ"_ru);
    stem = cat(base, i ? "ивать"_ru : "ывать"_ru);
  }
  // before is the stem length without its five-letter suffix. With the mark "(-а́-)", the last "о"
  // in that part becomes a stressed "а": "спрошивать" has its "о" at index 3 and becomes
  // "спрашивать".
  size_t before = stem.size() - 5;
  // The mark (-а-) with a stressed а: the last "о" of the stem becomes a
  // stressed "а" (спросить: спрашивать).
  if (has(remark, "(-"_ru + LegacyText("а́"_ru))) {
    size_t o = LegacyView(stem).substr(0, before).rfind(static_cast<char>(letter("о"_ru)));
    if (o != LegacyView::npos) {
      stem[o] = static_cast<char>(primaryStressed(letter("а"_ru)));
      return stem;
    }
  }
  // An infinitive stressed on "вы" or on its ending (or without an accent
  // code) puts the stress on the syllable before the suffix ("ё" for a "ё"
  // verb or the mark (-ё-)); others keep the perfective's own stress
  // position.
  bool endStressed = accent_ == 0 || accent_ + 2 == inf.size() || (inf.starts_with("вы"_ru) && accent_ == 2);
  // Infinitives stressed elsewhere keep the same byte position in the new stem. Otherwise the
  // stress goes to the last vowel before the suffix, or to "ё" there when the verb or remark calls
  // for it.
  if (!endStressed || vowelAtOrBefore(stem, before) == 0) return stressAt(stem, vowelAtOrBefore(stem, accent_));
  size_t at = vowelAtOrBefore(stem, before);
  if (byteAt(stem, at - 1) == letter("е"_ru) && (yo_ || has(remark, "(-ё-)"_ru))) {
    stem[at - 1] = static_cast<char>(kLegacyYo);
    return stem;
  }
  return stressAt(stem, at);
}

// The aspect partner of an imperfective: the remark starts with the
// partner's class; the partner derived by class is then adjusted by the
// remark's marks.
LegacyText VerbParadigm::imperfectivePartner(LegacyView remark) {
  // The leading digits give the partner's class; with none, the remark is taken as the partner
  // itself.
  size_t digits = 0;
  while (digits < remark.size() && remark[digits] >= '0' && remark[digits] <= '9') ++digits;
  if (digits == 0) return LegacyText(remark);
  LegacyText p = derivedImperfectivePartner(remark.substr(0, digits));
  bool stressedO = has(remark, "(-"_ru + LegacyText("о́"_ru));
  // The "о" marks take precedence over every other mark in the remark.
  if (has(remark, "(-о-)"_ru) || stressedO) return withO(p, stressedO);
  size_t open = remark.find('(');
  if (open != LegacyView::npos) {
    // A parenthesis names the partner or its ending, unless it holds a
    // stressed ending or the mark -ё- (then the derived partner stands).
    for (LegacyView mark : {"-ать"_ru, "-а́ть"_ru, "-нуть"_ru, "-ну́ть"_ru, "-ить"_ru, "-и́ть"_ru, "-ять"_ru, "-я́ть"_ru,
                            "-ё-"_ru})
      if (has(remark, mark)) return p;
    // The parenthesis is read up to ")" or ";", whichever comes first. A text not starting with
    // "-" is the partner, and one like "-бить" replaces the partner's ending.
    LegacyView inside = remark.substr(open + 1);
    inside = inside.substr(0, std::min(inside.find(')'), inside.find(';')));
    LegacyText named = withoutReflexiveEnding(inside, reflexive_ && hasReflexiveEnding(inside));
    if (!named.starts_with("-")) return named;
    // "(-т-)" and the like mark a stem letter, not an ending.
    return named.ends_with("-") ? p : withEnding(p, LegacyView(named).substr(1));
  }
  // Outside a parenthesis, "-ё-" turns the derived partner's first stressed "е" into "ё".
  if (has(remark, "-ё-"_ru)) {
    size_t e = p.find(static_cast<char>(primaryStressed(letter("е"_ru))));
    if (e != LegacyText::npos) p[e] = static_cast<char>(kLegacyYo);
  }
  // Any stressed а, я, и or у in the remark moves the stress to the vowel at or before two bytes
  // from the end, so "-а́ть" stresses the "а" of the ending.
  for (LegacyView v : {"а"_ru, "я"_ru, "и"_ru, "у"_ru})
    if (has(remark, LegacyText(1, static_cast<char>(primaryStressed(letter(v)))))) {
      LegacyText plain = removePrimaryStress(p);
      p = stressAt(plain, vowelAtOrBefore(plain, plain.size() >= 2 ? plain.size() - 2 : 0));
      break;
    }
  // A "вы-" imperfective always gets a partner stressed on the "ы" of "вы".
  if (LegacyView(infinitive_).starts_with("вы"_ru)) p = stressAt(removePrimaryStress(p), 2);
  return p;
}

// The partner of an imperfective by the partner's class.
LegacyText VerbParadigm::derivedImperfectivePartner(LegacyView cls) const {
  LegacyText inf = removePrimaryStress(infinitive_);
  LegacyView v = inf;
  auto lastStressed = [](LegacyView s, LegacyView end) { return cat(stressAt(s, lastVowel(s)), end); };
  bool ivat = v.ends_with("ывать"_ru) || v.ends_with("ивать"_ru);
  // Classes 11–13, 15 and 16 drop four letters and add "ть", stressing the last vowel left.
  if (cls == "11" || cls == "12" || cls == "13" || cls == "15" || cls == "16") return lastStressed(cut(v, 4), "ть"_ru);
  // Class 14: "нажимать" minus five letters is "наж", and after a hushing consonant the partner is
  // "нажать".
  if (cls == "14") return cat(cut(v, 5), in(fromEnd(cut(v, 5)), kHushing) ? "а́ть"_ru : "я́ть"_ru);
  // Class 10: "распарывать" minus seven letters is "расп", giving "распороть".
  if (cls == "10") return cat(cut(v, 7), v.ends_with("алывать"_ru) ? "оло́ть"_ru : "оро́ть"_ru);
  // Class 9: "стирать" minus five letters plus "ереть" gives "стереть".
  if (cls == "9") return cat(cut(v, 5), "ере́ть"_ru);
  if (cls == "8") {
    LegacyText f = cat(cut(v, v.ends_with("ивать"_ru) ? 6 : 4), "чь"_ru);
    // Class 8 keeps the imperfective's accent position, two bytes earlier unless it ends in
    // "ивать".
    size_t at = v.ends_with("ивать"_ru) ? accent_ : accent_ > 2 ? accent_ - 2 : 0;
    return stressAt(f, vowelAtOrBefore(f, at));
  }
  if (cls == "7") {
    LegacyText s(v.ends_with("ывать"_ru) ? cut(v, 5) : cut(v, 3));
    // Class 7 turns a final consonant other than "з" into "с".
    if (!s.empty() && fromEnd(s) != letter("з"_ru)) s.back() = static_cast<char>(letter("с"_ru));
    if (v.ends_with("ывать"_ru)) return cat(stressAt(s, vowelAtOrBefore(s, accent_)), "ть"_ru);
    return lastStressed(s, "ть"_ru);
  }
  if (cls == "3") return lastStressed(ivat ? cut(v, 5) : cut(v, 4), "нуть"_ru);
  if (cls == "4") return lastStressed(ivat ? cut(v, 5) : cut(v, 3), "ить"_ru);
  if (cls == "2") return v.ends_with("цовывать"_ru) ? cat(cut(v, 8), "цева́ть"_ru) : cat(cut(v, 5), "а́ть"_ru);
  if (v.ends_with("ывать"_ru)) return lastStressed(cut(v, 5), "ать"_ru);
  if (v.ends_with("ивать"_ru))
    return lastStressed(cut(v, 5), in(fromEnd(cut(v, 5)), "кгхчшщж"_ru) ? "ать"_ru : "ять"_ru);
  if (v.ends_with("вать"_ru)) return lastStressed(cut(v, 4), "ть"_ru);
  // With no rule for the class or ending, the infinitive keeps its letters and is stressed on the
  // vowel at or before two bytes from its end.
  return stressAt(inf, vowelAtOrBefore(inf, inf.size() >= 3 ? inf.size() - 2 : 0));
}

// The mark (-о-) or (-о́-): the last "а" of the partner before its last 3
// letters (1 for a partner in "чь") becomes "о" (stressed for (-о́-)).
LegacyText VerbParadigm::withO(LegacyText p, bool stressed) {
  // The search skips the last three bytes (one for "чь") and changes only the first "а" found
  // going backwards. With none, the partner is returned unchanged.
  size_t keep = LegacyView(p).ends_with("чь"_ru) ? 1 : 3;
  for (size_t i = p.size() > keep ? p.size() - keep : 0; i > 0; --i) {
    if (plainVowel(byteAt(p, i - 1)) != letter("а"_ru)) continue;
    if (stressed) p = removePrimaryStress(p);
    p[i - 1] = static_cast<char>(stressed ? primaryStressed(letter("о"_ru)) : letter("о"_ru));
    break;
  }
  return p;
}

// The partner with the ending a remark gives ("-бить") in place of its own:
// the endings in -бить, -пить, -фить, -мить, -вить and the partners of
// infinitives in -ждать replace one letter more (the alternated consonant),
// those in -стить one letter less; a stressed ending takes the stress.
LegacyText VerbParadigm::withEnding(LegacyView partner, LegacyView ending) const {
  LegacyText plainEnding = removePrimaryStress(ending);
  size_t replaced = ending.size();
  if (letters::endsWithOneOf(plainEnding, {"бить"_ru, "пить"_ru, "фить"_ru, "мить"_ru, "вить"_ru}) ||
      LegacyView(infinitive_).ends_with("ждать"_ru))
    ++replaced;
  else if (LegacyView(plainEnding).ends_with("стить"_ru))
    --replaced;
  LegacyText base = hasPrimary(ending) ? removePrimaryStress(partner) : LegacyText(partner);
  return cat(cut(base, replaced), ending);
}

LegacyText VerbParadigm::partner() {
  // Everything after the first "$" is the remark. Carriage returns and the first "_см._" are
  // removed, and blanks at both ends are trimmed.
  size_t at = info_.find('$');
  if (at == LegacyText::npos) return {};
  LegacyText remark;
  for (char c : LegacyView(info_).substr(at + 1))
    if (c != '\r') remark += c;
  size_t see = remark.find("_см._"_ru);
  if (see != LegacyText::npos) remark.erase(see, LegacyView("_см._"_ru).size());
  size_t b = remark.find_first_not_of(' ');
  remark = b == LegacyText::npos ? LegacyText() : remark.substr(b);
  while (!remark.empty() && remark.back() == ' ') remark.pop_back();
  if (remark.empty()) return {};
  // The partner is derived from the perfective side when the index reads perfective, and from the
  // imperfective side otherwise. A result still holding "_" is replaced by a reference text.
  LegacyText p = index_.perfective ? perfectivePartner(remark) : imperfectivePartner(remark);
  if (has(p, "_")) return "see dict. entry";
  return p;
}

// Each "//" variant gets its own reflexive ending, because the ending can depend on the form's
// last letter.
LegacyText VerbParadigm::withReflexive(LegacyView form, bool reflexive) const {
  if (!reflexive || form.empty() || form == kMissing || form == kNone) return LegacyText(form);
  LegacyText out;
  for (size_t p = 0; p <= form.size();) {
    size_t e = form.find("//", p);
    if (e == LegacyView::npos) e = form.size();
    LegacyView one = form.substr(p, e - p);
    if (!out.empty()) out += "//";
    out += LegacyText(one) + reflexiveEnding(one, true);
    p = e + 2;
  }
  return out;
}

// A rare participle: every form of its paradigm text marked "*".
LegacyText markedRare(LegacyView text) {
  LegacyText out;
  for (size_t p = 0; p < text.size();) {
    size_t e = text.find("; ", p);
    if (e == LegacyView::npos) e = text.size();
    LegacyView slot = text.substr(p, e - p);
    size_t blank = slot.rfind(' ');
    size_t at = blank == LegacyView::npos ? 0 : blank + 1;
    if (!slot.empty() && slot != ";") out += LegacyText(slot.substr(0, at)) + "*" + LegacyText(slot.substr(at));
    else out += slot;
    if (e < text.size()) out += "; ";
    p = e + 2;
  }
  return out;
}

// Empty forms produce no text, so an underived slot is skipped rather than listed.
LegacyText VerbParadigm::item(LegacyView label, LegacyView form, bool participleSlot, bool reflexive) const {
  if (form.empty()) return {};
  // Participle variants are expanded one at a time, each into its own labelled paradigm.
  if (participleSlot && form.find("//") != LegacyView::npos) {
    size_t at = form.find("//");
    return item(label, form.substr(0, at), true, reflexive) + item(label, form.substr(at + 2), true, reflexive);
  }
  LegacyText f = withReflexive(form, reflexive);
  if (participleSlot && form != kMissing && form != kNone) {
    LegacyView bare = f;
    bool rare = bare.starts_with("*");
    if (rare) bare.remove_prefix(1);
    // When paradigm codes are omitted, no label is passed and the expansion's first byte is
    // dropped; without an expansion the form is listed as a single item.
    std::optional<LegacyText> expanded = participleParadigm(paradigmCodesOmitted() ? "" : label, bare, schema_);
    if (expanded) {
      LegacyText text = paradigmCodesOmitted() ? expanded->substr(1) : *expanded;
      return rare ? markedRare(text) : text;
    }
  }
  LegacyText text = stressToPlusNotation(f);
  return paradigmCodesOmitted() ? text + "; " : LegacyText(label) + " " + text + "; ";
}

// The call order is fixed. Past stems feed class 1 and 7 present stems; present forms feed the
// participles, the imperative and the partner; the present gerund feeds mark 9 in past().
LegacyText VerbParadigm::text() {
  pastStems();
  presentStems();
  present();
  presentParticiplesAndGerund();
  imperative();
  past();
  pastPassiveParticiple();
  // The reflexive ending is put back before the accent code is applied, because the accent
  // position counts the full infinitive.
  LegacyText inf = infinitive_ + reflexiveEnding(infinitive_, reflexive_);
  LegacyText out = "Inf. " + stressToPlusNotation(applyAccentCode(inf, accentCode_)) + " (" +
                   (intransitive_ ? "intrans." : "trans.") + "," + aspect_ + ")";
  LegacyText p = partner();
  if (!p.empty())
    out += LegacyText(index_.perfective ? " (imperf. match: " : " (perf. match: ") + stressToPlusNotation(p) + ")";
  out += "; ";
  // Impersonal verbs list only the 3rd singular present and the neuter past, plus the past passive
  // participle for transitive perfectives.
  if (impersonal_) {
    out += item("act.pr.ind.s.3", forms_[kPresent + 2], false, reflexive_);
    out += item("act.pa.ind.s.n.", forms_[kPast + 2], false, reflexive_);
    if (!intransitive_ && index_.perfective) out += item("pass.part.pa.", forms_[kPastPassiveParticiple], true, false);
    return out;
  }
  for (size_t i = 0; i < 6; ++i) out += item(LegacyText("act.pr.ind.") + kPersons[i], forms_[kPresent + i], false, reflexive_);
  for (size_t i = 0; i < 4; ++i) out += item(LegacyText("act.pa.ind.") + kPastLabels[i], forms_[kPast + i], false, reflexive_);
  out += item("act.imp.s.", forms_[kImperative], false, reflexive_);
  out += item("act.imp.p.", forms_[kImperative + 1], false, reflexive_);
  out += item("act.part.pr.", forms_[kPresentActiveParticiple], true, reflexive_);
  out += item("act.ger.pr.", forms_[kPresentGerund], false, reflexive_);
  out += item("act.part.pa.", forms_[kPastActiveParticiple], true, reflexive_);
  out += item("act.ger.pa.", forms_[kPastGerund], false, reflexive_);
  // The passive indicative and imperative of a transitive imperfective are the active forms with
  // the reflexive ending forced on. Other verbs get kNone in these slots, and item prints it
  // unchanged.
  bool passive = !intransitive_ && index_.imperfective && !has(info_, "страд. нет"_ru);
  for (size_t i = 0; i < 6; ++i)
    out += item(LegacyText("pass.pr.ind.") + kPersons[i], passive ? forms_[kPresent + i] : kNone, false, passive);
  for (size_t i = 0; i < 4; ++i)
    out += item(LegacyText("pass.pa.ind.") + kPastLabels[i], passive ? forms_[kPast + i] : kNone, false, passive);
  out += item("pass.imp.s.", passive ? forms_[kImperative] : kNone, false, passive);
  out += item("pass.imp.p.", passive ? forms_[kImperative + 1] : kNone, false, passive);
  out += item("pass.part.pr.", forms_[kPresentPassiveParticiple], true, false);
  out += item("pass.part.pa.", forms_[kPastPassiveParticiple], true, false);
  return out;
}

}  // namespace

// "прост" → "прощ", "люб" → "любл", "вод" → "вож", "плак" → "плач", "пис" → "пиш". "т" gives "щ"
// only with the alternation "щ" and "ч" otherwise. Other final letters, and an empty stem, are
// returned unchanged.
LegacyText palatalized(LegacyView stem, LegacyView alternation) {
  if (stem.empty()) return {};
  LegacyView s = stem;
  if (s.ends_with("ст"_ru) || s.ends_with("ск"_ru)) return cat(cut(s, 2), "щ"_ru);
  uchar c = fromEnd(s);
  LegacyView head = cut(s, 1);
  if (in(c, "бпвфм"_ru)) return cat(s, "л"_ru);
  if (in(c, "здг"_ru)) return cat(head, "ж"_ru);
  if (c == letter("т"_ru)) return cat(head, alternation == "щ"_ru ? "щ"_ru : "ч"_ru);
  if (c == letter("к"_ru)) return cat(head, "ч"_ru);
  if (in(c, "сх"_ru)) return cat(head, "ш"_ru);
  return LegacyText(s);
}

namespace {

// The verb VERBPAR generated last, whose schema, accent position and "ё"
// the script-level stress rules use, and whether a "ё" is due: VTRANS puts
// it on the next stressed "е" after VACC made a past form or a past passive
// participle of a "ё" verb, or when the accent code names a "ё".
struct CurrentVerb {
  std::optional<VerbParadigm> verb;
  bool yoDue = false;
};

// Before any paradigm is built, the functions below see a verb with an empty infinitive,
// information and accent code.
CurrentVerb& currentVerb() {
  static CurrentVerb current;
  if (!current.verb) current.verb.emplace("", "", "");
  return current;
}

}  // namespace

// The verb is stored only after text() returns. yoDue is reset from this verb's accent code, and
// any pending "ё" from the previous verb is dropped.
LegacyText verbParadigmText(LegacyView infinitive, LegacyView info, LegacyView accentCode) {
  VerbParadigm verb(infinitive, info, accentCode);
  LegacyText text = verb.text();
  CurrentVerb& current = currentVerb();
  current.yoDue = verb.yoFromAccentCode();
  current.verb = std::move(verb);
  return text;
}

// Only the last stressed "е" is changed. A form without one comes back unchanged.
LegacyText yoTransform(LegacyView f) {
  LegacyText out(f);
  uchar stressedE = primaryStressed(letter("е"_ru));
  size_t at = out.rfind(static_cast<char>(stressedE));
  if (at != LegacyText::npos) out[at] = static_cast<char>(kLegacyYo);
  return out;
}

// Out-of-range modes give nullopt. Past and past passive requests for a "ё" verb arm yoDue before
// stressing.
std::optional<LegacyText> stressedVerbForm(LegacyView stem, LegacyView ending, int mode) {
  if (mode < 0 || mode > static_cast<int>(Mode::PastPassiveParticiple)) return std::nullopt;
  CurrentVerb& current = currentVerb();
  auto m = static_cast<Mode>(mode);
  if ((m == Mode::Past || m == Mode::PastPassiveParticiple) && current.verb->yoVerb()) current.yoDue = true;
  return current.verb->vacc(stem, ending, m);
}

// An armed "ё" goes to position only if that byte is a plain "е". yoDue is then cleared, so only
// the next such call receives "ё". Any other case stresses the position normally.
LegacyText verbStressAt(LegacyView form, size_t position) {
  CurrentVerb& current = currentVerb();
  LegacyText f = removePrimaryStress(form);
  if (position >= 1 && position <= f.size() && current.yoDue && current.verb->yoVerb() &&
      byteAt(f, position - 1) == letter("е"_ru)) {
    f[position - 1] = static_cast<char>(kLegacyYo);
    current.yoDue = false;
    return f;
  }
  return stressAt(f, position);
}

// When no vowel of the infinitive lies after the accent position, the search starts one byte
// earlier. With an accent at 4 and the last vowel at 4, the form's vowel at or before 3 is
// stressed.
LegacyText stressByAccentPosition(LegacyView form) {
  const VerbParadigm& verb = *currentVerb().verb;
  size_t p = verb.accentPosition();
  LegacyText f = removePrimaryStress(form);
  bool vowelFollows = lastVowel(verb.infinitive()) > p;
  return stressAt(f, vowelAtOrBefore(f, vowelFollows || p == 0 ? p : p - 1));
}

// A stress that would fall inside "пере" moves to the first vowel after it: in "переписать",
// position 2 becomes 6, the "и".
LegacyText stressAtOrBefore(LegacyView form, size_t position) {
  LegacyText f = removePrimaryStress(form);
  size_t floor = LegacyView(f).starts_with("пере"_ru) ? 4 : 0;
  size_t p = vowelAtOrBefore(f, position);
  if (p <= floor) {
    p = 0;
    for (size_t i = floor; i < f.size() && !p; ++i)
      if (vowel(byteAt(f, i))) p = i + 1;
  }
  return stressAt(f, p);
}

// Scans from the end and keeps only the last primary stress. Earlier stressed vowels become plain,
// and "ё" is neither counted nor changed.
LegacyText lastStressOnly(LegacyView form) {
  LegacyText f(form);
  bool last = true;
  for (size_t i = f.size(); i > 0; --i) {
    uchar c = byteAt(f, i - 1);
    if (c == kLegacyYo || !isPrimaryStressed(c)) continue;
    if (!last) f[i - 1] = static_cast<char>(plainVowel(c));
    last = false;
  }
  return f;
}

}  // namespace lang
