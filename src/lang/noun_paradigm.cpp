/*
 * Builds a word's paradigm, a list of (code, form) slots, either from a coded ending table or from
 * a ready line, and then prints it or searches it. Generator::run derives the stem from the
 * dictionary word and chooses the table, which is a special table, a pronominal or possessive one,
 * or the request's own. It then walks the table cell by cell: keep and genitivePluralAllowed drop
 * slots, and form joins the stem, after vowelTreatment, to the ending as realise writes it.
 * Remarks in the grammatical information then override short, comparative and plural forms, and
 * placeStress runs last on the finished slots. The printed text depends on a file-wide flag that
 * omitParadigmCodes sets.
 */
#include "lang/noun_paradigm.h"

#include <array>

#include "lang/ending_tables.h"
#include "lang/letter_tests.h"
#include "lang/noun_confirmation.h"
#include "lang/paradigm_stress.h"
#include "lang/stress.h"
#include "lang/stress_conversions.h"

namespace lang {

namespace {

using namespace letters;

// Hushing consonants; they change the ending letters in realise and the fleeting vowel in
// vowelTreatment.
constexpr LegacyView kHushing = "чжшщ"_ru;
constexpr LegacyView kVelars = "кгх"_ru;

// MORPHON: the first letter of an ending after the stem's last letter. The
// key is the stem type ("0" hard, "ь" soft) and the ending's first letter;
// the answer is the realised letter, "" for none.
LegacyText realise(uchar stemLast, bool soft, uchar first, LegacyView schema, bool type3Special) {
  // Only the schema's first letter matters; "а", "с" or "е" change the letter written after a
  // hushing stem and after "ц".
  uchar s0 = schema.empty() ? 0 : byteAt(schema, 0);
  bool ace = in(s0, "асе"_ru);
  auto one = [](LegacyView v) { return LegacyText(v); };
  bool zero = first == '0';
  uchar a = letter("а"_ru), u = letter("у"_ru), e = letter("е"_ru), y = letter("ы"_ru), i = letter("и"_ru), o = letter("о"_ru), ss = letter("ь"_ru);
  // Endings that start with any other letter are appended unchanged; only "0", "ь" and the vowels
  // listed here are realised.
  if (first != '0' && first != a && first != u && first != e && first != y && first != i && first != o &&
      first != ss)
    return LegacyText(1, static_cast<char>(first));
  // Special young-animal tables after a hushing stem write both "е" and "о" as "о", and write
  // nothing for the zero ending.
  if (in(stemLast, kHushing) && ace && type3Special) {
    if (zero) return "";
    if (first == a) return one("а"_ru);
    if (first == u) return one("у"_ru);
    if (first == e || first == o) return one("о"_ru);
    if (first == y || first == i) return one("и"_ru);
    return "";
  }
  // With those schemas, a hushing stem turns both "е" and "о" into "е"; a soft stem gets "ь" for
  // the zero ending.
  if (in(stemLast, kHushing) && ace) {
    if (zero) return soft ? one("ь"_ru) : "";
    if (first == a) return one("а"_ru);
    if (first == u) return one("у"_ru);
    if (first == e || first == o) return one("е"_ru);
    if (first == y || first == i) return one("и"_ru);
    return soft ? one("ь"_ru) : "";
  }
  // After a velar or hushing stem "ы" is written "и", so stem "рук" with "ы" gives "руки".
  if (in(stemLast, kVelars) || in(stemLast, kHushing)) {
    if (zero) return soft ? one("ь"_ru) : "";
    if (first == a) return one("а"_ru);
    if (first == u) return one("у"_ru);
    if (first == e) return one("е"_ru);
    if (first == y || first == i) return one("и"_ru);
    if (first == o) return one("о"_ru);
    return soft ? one("ь"_ru) : "";
  }
  // A stem ending in a vowel or "ь": a hard type keeps the letter except for "ы", and a soft type
  // gives я/ю/е/и; "е" after "и" becomes "и", so "здани" with "е" gives "здании".
  bool vowelStem = in(stemLast, "аеиоуыэюяь"_ru);
  if (vowelStem) {
    bool iStem = stemLast == i;
    if (!soft) {
      if (zero) return "";
      if (first == y) return one("ы"_ru);
      return LegacyText(1, static_cast<char>(first));
    }
    // The soft zero ending is "й" unless the stem already ends in "ь".
    if (zero) return stemLast == ss ? "" : one("й"_ru);
    if (first == a) return one("я"_ru);
    if (first == u) return one("ю"_ru);
    if (first == e) return iStem ? one("и"_ru) : one("е"_ru);
    if (first == y || first == i) return one("и"_ru);
    if (first == o) return one("е"_ru);
    return stemLast == ss ? "" : one("й"_ru);
  }
  // After "ц": "и" is written "ы" only for soft stems and is dropped otherwise; "о" becomes "е"
  // under the а/с/е schemas.
  if (stemLast == letter("ц"_ru)) {
    if (zero) return "";
    if (first == a) return one("а"_ru);
    if (first == u) return one("у"_ru);
    if (first == e) return one("е"_ru);
    if (first == y) return one("ы"_ru);
    if (first == i) return soft ? one("ы"_ru) : "";
    if (first == o) return ace ? one("е"_ru) : one("о"_ru);
    return "";
  }
  // A hard consonant stem keeps the ending's first letter; the zero ending adds nothing.
  if (!soft) {
    if (zero) return "";
    return LegacyText(1, static_cast<char>(first));
  }
  // A soft consonant stem: zero gives "ь", "а" gives "я", "у" gives "ю", "о" gives "е"; stem "дын"
  // with "а" gives "дыня".
  if (zero) return one("ь"_ru);
  if (first == a) return one("я"_ru);
  if (first == u) return one("ю"_ru);
  if (first == e) return one("е"_ru);
  if (first == y || first == i) return one("и"_ru);
  if (first == o) return one("е"_ru);
  return one("ь"_ru);
}

// What the generator reads from the grammatical information.
struct WordClass {
  LegacyText info;
  EntryClass cls;
  bool adjective = false;
  char gender = 0;  // 'm', 'f', 'n' for gendered nouns and adjectives
  bool fleeting = false;
  bool masculineFleeting = false;  // VOCTRANS drops the vowel outside the zero ending
  SpecialMark m1, m2;
};

WordClass readWordClass(LegacyView info) {
  WordClass w;
  // Everything from the first \x04 byte on is ignored.
  w.info = LegacyText(info.substr(0, info.find('\x04')));
  LegacyView I = w.info;
  w.cls = readEntryClass(I);
  w.adjective = w.cls.classTag == "п"_ru;
  LegacyView t = w.cls.classText;
  // Gender comes from the class text's first letters; "мс" is not counted as masculine.
  if (t.starts_with("ж"_ru)) w.gender = 'f';
  else if (t.starts_with("м"_ru) && !t.starts_with("мс"_ru)) w.gender = 'm';
  else if (t.starts_with("с"_ru)) w.gender = 'n';
  // A fleeting vowel is noted by a "*" that is not part of "**", with the exception that "3**"
  // also counts.
  w.fleeting = (has(I, "*") && !has(I, "**")) || has(I, "3**");
  // The leading space lets a tag such as " м " match at the very start of the information.
  LegacyText padded = " " + w.info;
  bool masculine = (has(padded, " м "_ru) || has(padded, " мо "_ru)) && !has(padded, " ж "_ru) &&
                   !has(padded, " жо "_ru) && !has(padded, " м с "_ru) && !has(padded, "мо мс"_ru) &&
                   !has(padded, "мо со "_ru) && !has(padded, "_кф м "_ru);
  bool feminine8 = (has(padded, " ж "_ru) || has(padded, " жо "_ru)) && has(I, "8*");
  // Masculine words, and feminine words with "8*", lose the vowel outside the zero ending; other
  // fleeting words gain a vowel only in the zero ending.
  w.masculineFleeting = w.fleeting && (masculine || feminine8);
  w.m1 = findMark(I, '1');
  w.m2 = findMark(I, '2');
  return w;
}

// The explicit forms of the remarks.
struct Remarks {
  std::array<LegacyText, 6> plural;  // Np Gp Dp Ap Ip Lp, "" when not given
  std::vector<LegacyText> shortForms;  // Ssm Ssf Ssn Sp ("" for an empty item)
  // Set by "_кф м_": only the masculine short form is given.
  bool shortMasculineOnly = false;
  LegacyText comparative;
};

// Same order as Remarks::plural and as the case letters read in readRemarks.
constexpr std::array<const char*, 6> kPluralCodes = {"Np", "Gp", "Dp", "Ap", "Ip", "Lp"};

LegacyText cleanForm(LegacyView s) {
  LegacyText out;
  for (char c : s)
    if (c != '_' && c != ' ') out += c;
  return out;
}

// Cuts the text at the first stop character and splits it on commas; empty items are kept, so ""
// gives {""} and "а," gives {"а", ""}.
std::vector<LegacyText> splitForms(LegacyView text, LegacyView stops) {
  std::vector<LegacyText> out;
  size_t end = text.find_first_of(stops);
  text = text.substr(0, end);
  for (size_t p = 0; p <= text.size();) {
    size_t e = text.find(',', p);
    if (e == LegacyView::npos) e = text.size();
    out.push_back(cleanForm(text.substr(p, e - p)));
    p = e + 1;
  }
  return out;
}

Remarks readRemarks(LegacyView info, bool animate) {
  Remarks r;
  // The offset skips the key itself; the comparative is the text up to the first comma, semicolon
  // or underscore.
  if (size_t at = info.find("_сравн._"_ru); at != LegacyView::npos) {
    std::vector<LegacyText> f = splitForms(info.substr(at + 8), ",;_");
    if (!f.empty()) r.comparative = f[0];
  }
  if (size_t at = info.find("_кф"_ru); at != LegacyView::npos) {
    LegacyView rest = trimmed(info.substr(at + 3));
    if (rest.starts_with("м_"_ru)) {
      r.shortMasculineOnly = true;
      // Only one item is read here, up to the first ",", ";" or "_".
      r.shortForms = {cleanForm(trimmed(rest.substr(2)).substr(0, trimmed(rest.substr(2)).find_first_of(",;_")))};
    } else if (rest.starts_with("мн."_ru)) {
      // Only the plural short form is named.
      LegacyView after = rest.substr(3);
      while (!after.empty() && (after[0] == '_' || after[0] == ' ')) after.remove_prefix(1);
      std::vector<LegacyText> f = splitForms(after, ";_");
      // The one named form goes to the Sp slot; the empty slots leave the generated forms in
      // place.
      r.shortForms = {"", "", "", f.empty() ? LegacyText() : f[0]};
    } else {
      if (rest.starts_with("_")) rest.remove_prefix(1);
      // Otherwise the items fill Ssm, Ssf, Ssn and Sp in order, up to ";" or "_".
      r.shortForms = splitForms(rest, ";_");
    }
  }
  if (size_t at = info.find("_мн._"_ru); at != LegacyView::npos) {
    std::vector<LegacyText> f = splitForms(info.substr(at + 5), ";_%");
    // Only the first three items are read, as Np, Gp and Dp; "%" also ends the list.
    for (size_t i = 0; i < f.size() && i < 3; ++i) r.plural[i] = f[i];
    // When Ap is not given, it copies Gp for animate words and Np for the rest.
    if (!r.plural[0].empty() && r.plural[3].empty()) r.plural[3] = animate && !r.plural[1].empty() ? r.plural[1] : r.plural[0];
    LegacyView dative = r.plural[2];
    // A dative in "м" also yields the instrumental and the locative: "людям" gives "людями" and
    // "людях".
    if (dative.ends_with("м"_ru)) {
      r.plural[4] = LegacyText(dative.substr(0, dative.size() - 1)) + "ми"_ru;
      r.plural[5] = LegacyText(dative.substr(0, dative.size() - 1)) + "х"_ru;
    }
  }
  // Keys such as "Р. мн" name a single plural form; they are read after "_мн._", so they win.
  static constexpr std::array<LegacyView, 6> kLetters = {"И"_ru, "Р"_ru, "Д"_ru, "В"_ru, "Т"_ru, "П"_ru};
  for (size_t i = 0; i < kLetters.size(); ++i) {
    LegacyText key = LegacyText(kLetters[i]) + ". мн"_ru;
    size_t at = info.find(key);
    if (at == LegacyView::npos) continue;
    LegacyView rest = info.substr(at + key.size());
    while (!rest.empty() && (rest[0] == '.' || rest[0] == '_' || rest[0] == ' ')) rest.remove_prefix(1);
    std::vector<LegacyText> f = splitForms(rest, ",;%");
    if (!f.empty() && !f[0].empty()) r.plural[i] = f[0];
  }
  return r;
}

bool isShortOrComparative(LegacyView code) { return code.starts_with("S") || code.starts_with("Cmp"); }

// Generates the slots for one request. run sets stem_, soft_, type3Special_ and reflexive_ before
// any form is built, and form and its helpers read them. r_ is a reference, so the request must
// outlive the generator.
class Generator {
 public:
  explicit Generator(const ParadigmRequest& r) : r_(r), w_(readWordClass(r.info)) {}
  Paradigm run();

 private:
  bool keep(LegacyView code, LegacyView ending) const;
  bool genitivePluralAllowed(LegacyView ending) const;
  LegacyText vowelTreatment(LegacyView stem, LegacyView code, LegacyView ending) const;
  LegacyText form(LegacyView stem, LegacyView code, LegacyView ending) const;
  void shortFormsAndComparative(Paradigm& p, const Remarks& remarks) const;

  const ParadigmRequest& r_;
  WordClass w_;
  LegacyText stem_;
  bool soft_ = false;
  bool type3Special_ = false;
  bool reflexive_ = false;
};

// A slot with an empty code or ending is dropped, as are slots whose kind the information negates;
// G2 and L2 are kept only when "Р2" or "П2"/"п2" is noted.
bool Generator::keep(LegacyView code, LegacyView ending) const {
  LegacyView I = w_.info;
  if (ending.empty() || code.empty()) return false;
  bool shortOrCmp = isShortOrComparative(code);
  if (has(I, "пф нет_"_ru) && !shortOrCmp) return false;
  if (has(I, "кф м нет_"_ru) && code.starts_with("Ssm")) return false;
  if (has(I, "кф и сравн"_ru) && has(I, "нет_"_ru) && shortOrCmp) return false;
  if (code.starts_with("G2") && !has(I, "Р2"_ru)) return false;
  if (code.starts_with("L2") && !has(I, "П2"_ru) && !has(I, "п2"_ru)) return false;
  if (!w_.adjective) {
    if (shortOrCmp) return false;
    // The third code letter is the animacy variant: an inanimate noun keeps "Api" and drops "Apa".
    if (code.size() >= 3 && code[2] == 'i' && w_.cls.animate) return false;
    if (code.size() >= 3 && code[2] == 'a' && !w_.cls.animate) return false;
  } else if (w_.cls.genderFilter && w_.gender && code.size() >= 3 && (code[2] == 'm' || code[2] == 'f' || code[2] == 'n')) {
    if (code[2] != w_.gender) return false;
  }
  return true;
}

// The genitive plural of feminine and neuter nouns: which of the zero ending
// and "ей" the word takes.
bool Generator::genitivePluralAllowed(LegacyView ending) const {
  // Only feminine and neuter nouns are checked; a "8" anywhere in the request's information lets
  // every ending through.
  bool fn = w_.gender == 'f' || w_.gender == 'n' || w_.cls.classTag == "жо"_ru || w_.cls.classTag == "со"_ru;
  if (!fn || has(r_.info, "8")) return true;
  bool zero = ending == "0";
  bool ej = ending == "ей"_ru;
  if (!zero && !ej) return true;
  LegacyView word = r_.word;
  uchar s0 = r_.schema.empty() ? 0 : byteAt(r_.schema, 0);
  // For schemas "а" and "D", "ей" needs mark 2; the zero ending needs no mark 2 or a bracketed
  // one, so a bracketed mark allows both.
  if (s0 == letter("а"_ru) || s0 == 'D') {
    if (ej) return w_.m2.present;
    return !w_.m2.present || w_.m2.bracketAfter || w_.m2.bracketBefore;
  }
  // Other schemas: soft stems and hushing stems take "ей" (after "ц" the
  // zero ending), hard stems the zero ending.
  bool takesEj = (endsWithOneOf(word, {"я"_ru, "е"_ru}) && !word.ends_with("це"_ru)) ||
                 endsWithOneOf(word, {"ча"_ru, "жа"_ru, "ша"_ru, "ща"_ru, "чо"_ru, "жо"_ru, "шо"_ru, "що"_ru});
  // For example "туча" takes "ей" and not the zero ending, while "лампа" and "сердце" take the
  // zero ending.
  return ej ? takesEj : !takesEj;
}

// VOCTRANS: the stem of one form with its fleeting vowel treated.
LegacyText Generator::vowelTreatment(LegacyView stem, LegacyView code, LegacyView ending) const {
  LegacyText s(stem);
  // "6*" turns the treatment off, and stems shorter than two letters are returned unchanged.
  if (!w_.fleeting || has(w_.info, "6*") || s.size() < 2) return s;
  bool zero = ending == "0";
  size_t n = s.size();
  if (w_.masculineFleeting) {
    // These words keep the vowel in the zero ending and in endings that start with "ь" or "ю".
    bool keepVowel = zero || ending.starts_with("ь"_ru) || ending.starts_with("ю"_ru);
    bool gp = code.starts_with("Gp") || code.starts_with("Apa");
    // A genitive plural with "3*" and mark 2 gets its vowel back before the last letter: "е" after
    // a hushing letter under schema "а" or "D", otherwise "о".
    if (gp && has(w_.info, "3*") && w_.m2.present) {
      uchar s0 = r_.schema.empty() ? 0 : byteAt(r_.schema, 0);
      uchar before = n >= 3 ? byteAt(s, n - 3) : 0;
      LegacyView v = in(before, kHushing) && (s0 == letter("а"_ru) || s0 == 'D') ? "е"_ru : "о"_ru;
      if (in(byteAt(s, n - 2), "аеиоуыэюя"_ru)) s.erase(n - 2, 1);
      s.insert(s.size() - 1, LegacyText(v));
      return s;
    }
    if (keepVowel) return s;
    // Otherwise the letter before the last is treated: "кусок" gives "куск", and the "е" of "лев"
    // becomes "ь" after "л", giving "льв".
    uchar v = byteAt(s, n - 2);
    uchar before = n >= 3 ? byteAt(s, n - 3) : 0;
    if (v == letter("о"_ru)) {
      s.erase(n - 2, 1);
    } else if (in(v, "еая"_ru)) {
      if (in(before, "аеиоуыэюя"_ru)) s[n - 2] = static_cast<char>(letter("й"_ru));
      else if (before == letter("л"_ru) || (in(byteAt(s, n - 1), kVelars) && !in(before, "чшжщц"_ru)))
        s[n - 2] = static_cast<char>(letter("ь"_ru));
      else s.erase(n - 2, 1);
    }
    return s;
  }
  // Other fleeting words change only in the zero ending, where a vowel goes before the last
  // letter.
  if (!zero) return s;
  uchar last = byteAt(s, n - 1), before = byteAt(s, n - 2);
  if (in(before, "аеиоуыэюя"_ru)) return s;
  // A "ь" or "й" there becomes "е": "письм" gives "писем".
  if (in(before, "ьй"_ru)) {
    s[n - 2] = static_cast<char>(letter("е"_ru));
    return s;
  }
  uchar s0 = r_.schema.empty() ? 0 : byteAt(r_.schema, 0);
  LegacyView v = "е"_ru;
  // "о" is used next to a velar, so "кукл" gives "кукол"; after "ч", "ш", "ж", "щ" or "ц" the
  // schema chooses; otherwise "е", so "сестр" gives "сестер".
  if ((in(before, kVelars) || in(last, kVelars)) && !in(before, "чшжщц"_ru)) v = "о"_ru;
  else if (in(before, "чшжщц"_ru)) v = (s0 == letter("в"_ru) || s0 == letter("е"_ru) || s0 == 'F') ? "о"_ru : "е"_ru;
  s.insert(n - 1, LegacyText(v));
  return s;
}

LegacyText Generator::form(LegacyView stem, LegacyView code, LegacyView ending) const {
  LegacyText s = vowelTreatment(stem, code, ending);
  uchar last = fromEnd(s);
  LegacyView rest = ending == "0" ? ""_ru : ending.substr(1);
  uchar first = ending == "0" ? '0' : byteAt(ending, 0);
  // After hushing or soft stems, "ов" becomes "ев" after a vowel or with mark 2, else "ей": "геро"
  // gives "героев", "ключ" gives "ключей".
  if (ending == "ов"_ru && (in(last, kHushing) || soft_)) {
    bool afterVowel = endsWithOneOf(r_.word, {"ий"_ru, "й"_ru}) && (in(last, "аеиоуыэюя"_ru));
    if (afterVowel || w_.m2.present) return s + "ев"_ru;
    if (in(last, "аеиоуыэюя"_ru)) return s + "ев"_ru;
    return s + "ей"_ru;
  }
  // Only the ending's first letter is realised; the rest of the ending is appended as it stands,
  // and "0" adds nothing of its own.
  LegacyText r = realise(last, soft_, first, r_.schema, type3Special_);
  // A soft stem whose zero ending follows an inserted vowel after "н" ends
  // without the soft sign (песен).
  if (first == '0' && soft_ && w_.fleeting && !w_.masculineFleeting && last == letter("н"_ru) && s.size() > stem.size())
    r.clear();
  return s + r + LegacyText(rest);
}

void Generator::shortFormsAndComparative(Paradigm& p, const Remarks& remarks) const {
  LegacyView I = w_.info;
  // Counts the short codes seen so far, in step with Ssm, Ssf, Ssn and Sp in remarks.shortForms.
  size_t explicitIndex = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    ParadigmSlot& s = p[i];
    if (s.code.starts_with("S")) {
      bool masculine = s.code.starts_with("Ssm");
      if (s.code.starts_with("Ssf") && has(I, "_кф ж "_ru)) s.form = "*" + s.form;
      if (masculine) {
        // A "?" in the information leaves no masculine short form.
        if (has(I, "?")) {
          s.form = " - ";
        } else {
          // Mark 1 followed by "]" keeps the full form and inserts a second Ssm slot cut by two
          // letters, or by three when the form ends in "ень".
          if (w_.m1.present && w_.m1.bracketAfter) {
            LegacyText cutForm = s.form.substr(0, s.form.size() - (LegacyView(s.form).ends_with("ень"_ru) ? 3 : 2));
            p.insert(p.begin() + static_cast<long>(i) + 1, ParadigmSlot{s.code, cutForm});
          } else if (w_.m1.present || w_.m2.present) {
            size_t k = w_.m1.present && LegacyView(s.form).ends_with("ень"_ru) ? 3 : 2;
            if (s.form.size() > k) s.form.resize(s.form.size() - k);
          }
          if (has(I, "-") || has(I, "!") || reflexive_) s.form = "*" + s.form;
        }
      } else if (w_.m2.present && !w_.m1.present && s.form.size() >= 2 &&
                 byteAt(s.form, s.form.size() - 2) == letter("н"_ru)) {
        s.form.erase(s.form.size() - 2, 1);
      }
      if (!remarks.shortForms.empty()) {
        size_t slot = masculine ? 0 : explicitIndex;
        if (remarks.shortMasculineOnly) {
          if (masculine) s.form = remarks.shortForms[0];
        } else if (slot < remarks.shortForms.size() && !remarks.shortForms[slot].empty()) {
          s.form = remarks.shortForms[slot];
        }
      }
      // The inserted duplicate Ssm slot is skipped through i, so it keeps its cut form and the
      // index still moves only once for the code.
      if (!masculine || !(w_.m1.present && w_.m1.bracketAfter)) ++explicitIndex;
      else if (masculine && i + 1 < p.size() && p[i + 1].code == s.code) {
        ++i;
        ++explicitIndex;
      }
    } else if (s.code.starts_with("Cmp")) {
      // "~" or a reflexive adjective leaves no comparative; without an explicit one, a velar
      // before "ее" alternates, so "мягкее" becomes "мягче".
      if (has(I, "~") || reflexive_) {
        s.form = " - ";
      } else if (!remarks.comparative.empty()) {
        s.form = remarks.comparative;
      } else {
        LegacyView f = s.form;
        for (auto [from, to] : {std::pair{"кее"_ru, "че"_ru}, {"гее"_ru, "же"_ru}, {"хее"_ru, "ше"_ru}})
          if (f.ends_with(from)) {
            s.form = LegacyText(f.substr(0, f.size() - 3)) + LegacyText(to);
            break;
          }
      }
    }
  }
}

Paradigm Generator::run() {
  using namespace endings;
  // Works on the word without its primary stress; reflexive adjectives lose "ся" here and get it
  // back on every form at the end.
  LegacyText word = removePrimaryStress(r_.word);
  if (word.ends_with("ся"_ru) && w_.adjective) {
    reflexive_ = true;
    word.resize(word.size() - 2);
  }
  LegacyView I = w_.info;
  LegacyView codes = r_.codes, ends = r_.endings;
  LegacyText ownCodes, ownEndings;
  // The cell width depends on whether the request's codes look like an adjective table.
  size_t cell = codes.find("AsimAsam") != LegacyView::npos || codes.starts_with("Nsm") ||
                        codes.starts_with("Np  ") || codes.starts_with("Ssm ")
                    ? kAdjectiveCell
                    : kNounCell;
  size_t cut = 0;
  bool longPossessive = false;
  const SpecialTable* special = nullptr;
  // Special tables replace the table and cell width, and they set how many letters are cut from
  // the word.
  if (has(I, "8**")) special = &kTime8;
  else if (has(I, "1**")) special = &kPluralIn;
  else if (has(I, "3**")) special = LegacyView(word).ends_with("нок"_ru) ? &kYoungOnok : &kYoungOnochek;
  if (special) {
    codes = special->codes;
    ends = special->endings;
    cell = special->cell;
    cut = special->replaced;
    type3Special_ = special == &kYoungOnok || special == &kYoungOnochek;
    soft_ = LegacyView(word).ends_with("енок"_ru) || LegacyView(word).ends_with("еночек"_ru) || special == &kTime8;
  } else if (w_.adjective && has(I, " мс "_ru) && has(I, "6*")) {
    ownCodes = LegacyText(kAdjectiveCodes.substr(0, kAdjectiveCodes.size() - kShortFormsAndComparative));
    ownEndings = LegacyText(kPronominal6);
    codes = ownCodes;
    ends = ownEndings;
    cell = kAdjectiveCell;
    cut = 2;
    soft_ = true;
  } else if (w_.adjective && has(I, " 1") && !has(I, "@") && has(I, " мс "_ru)) {
    ownCodes = LegacyText(kAdjectiveCodes.substr(0, kAdjectiveCodes.size() - kShortFormsAndComparative));
    ownEndings = possessiveEndings(!has(I, "п "_ru));
    longPossessive = has(I, "п мс "_ru) && LegacyView(word).ends_with("н"_ru);
    codes = ownCodes;
    ends = ownEndings;
    cell = kAdjectiveCell;
    cut = LegacyView(word).ends_with("ий"_ru) || LegacyView(word).ends_with("ый"_ru) ? 2 : 0;
  }
  // Otherwise the cut and the soft type come from the word's ending: "тетрадь" becomes the soft
  // stem "тетрад", and a word ending in a consonant keeps all its letters.
  if (!special && cut == 0) {
    LegacyView wv = word;
    uchar last = fromEnd(wv), before = fromEnd(wv, 2);
    if (w_.cls.pluralOnly) {
      if (in(last, "ыиая"_ru)) cut = 1;
      soft_ = last == letter("и"_ru) && !in(before, kVelars) && !in(before, kHushing);
    } else if (w_.adjective) {
      if (endsWithOneOf(wv, {"ый"_ru, "ой"_ru, "ое"_ru, "ая"_ru, "ые"_ru})) {
        cut = 2;
      } else if (endsWithOneOf(wv, {"ий"_ru, "яя"_ru, "ее"_ru, "ие"_ru})) {
        cut = 2;
        bool mc = has(I, " мс "_ru);
        soft_ = !in(fromEnd(wv, 3), kVelars) && (mc || !in(fromEnd(wv, 3), kHushing));
      }
    } else if (last == letter("а"_ru) || last == letter("о"_ru)) {
      cut = 1;
    } else if (last == letter("я"_ru) || last == letter("ь"_ru) || last == letter("й"_ru)) {
      cut = 1;
      soft_ = true;
    } else if (last == letter("е"_ru)) {
      cut = 1;
      soft_ = !in(before, "чжшщц"_ru);
    }
  }
  // The min keeps a word shorter than the cut from going out of range.
  stem_ = LegacyText(LegacyView(word).substr(0, word.size() - std::min(cut, word.size())));
  // A stem ending in a velar is always treated as hard, whichever branch set soft_.
  if (soft_ && in(fromEnd(stem_), kVelars)) soft_ = false;

  Remarks remarks = readRemarks(I, w_.cls.animate);
  Paradigm p;
  // Codes and endings are read in cells of the same width; the walk stops at the end of either
  // table or after kMaxGeneratedSlots slots.
  for (size_t pos = 0; pos + 1 <= ends.size() && pos < codes.size() && p.size() < kMaxGeneratedSlots; pos += cell) {
    LegacyView code = trimmed(codes.substr(pos, cell));
    LegacyView ending = trimmed(ends.substr(pos, cell));
    if (!keep(code, ending)) continue;
    bool gp = code.starts_with("Gp") || code.starts_with("Apa");
    if (gp && !w_.adjective && !genitivePluralAllowed(ending)) continue;
    LegacyText f;
    // A stem holding "//" has two variants; each gets its own form, and the two are joined by
    // "//".
    size_t slash = stem_.find("//");
    if (slash != LegacyText::npos) {
      f = form(LegacyView(stem_).substr(0, slash), code, ending) + "//" +
          form(LegacyView(stem_).substr(slash + 2), code, ending);
    } else {
      f = form(stem_, code, ending);
    }
    // With "-", noun plural forms get a "*" in front, except for "мо-жо" and "мс-п".
    if (has(I, "-") && !w_.adjective && code.size() >= 2 && code[1] == 'p' && !has(I, "мо-жо"_ru) &&
        !has(I, "мс-п"_ru))
      f = "*" + f;
    // Possessives in "н" also have the long adjectival forms (маминого).
    if (longPossessive && (code == "Gsm" || code == "Gsn" || code == "Asam")) f += "//" + stem_ + "ого"_ru;
    else if (longPossessive && (code == "Dsm" || code == "Dsn")) f += "//" + stem_ + "ому"_ru;
    // An adjective stressed on the ending keeps its own "ой" in Nsm and Asim.
    if (w_.adjective && LegacyView(word).ends_with("ой"_ru) && (code == "Nsm" || code == "Asim") && ending == "ый"_ru)
      f = stem_ + "ой"_ru;
    p.push_back(ParadigmSlot{LegacyText(code), f});
  }
  if (w_.adjective) shortFormsAndComparative(p, remarks);
  // Explicit plural forms replace the generated ones of their code.
  for (size_t i = 0; i < remarks.plural.size(); ++i) {
    if (remarks.plural[i].empty()) continue;
    LegacyView want = kPluralCodes[i];
    for (ParadigmSlot& s : p) {
      LegacyView c = s.code;
      // A code matches exactly or by its first two letters; for "Ap" only the variant of the
      // word's animacy is replaced.
      if (c == want || (c.size() == 3 && c.starts_with(want) && ((c[2] == 'a') == w_.cls.animate || want != "Ap")))
        s.form = remarks.plural[i];
    }
  }
  if (reflexive_)
    for (ParadigmSlot& s : p)
      if (s.form != " - ") s.form += "ся"_ru;
  // Stress is placed last, on the finished forms, from the stressed dictionary word.
  placeStress(p, StressRequest{r_.word, w_.info, r_.schema, r_.accentCode, w_.adjective, w_.fleeting});
  return p;
}

// A ready paradigm line: class tag, then (codes, form) pairs.
Paradigm readyParadigm(LegacyView line) {
  // Splits on single spaces and skips empty tokens; token 0 is the class tag, then pairs follow,
  // and an unpaired last token is dropped.
  Paradigm p;
  std::vector<LegacyView> tokens;
  for (size_t pos = 0; pos < line.size();) {
    size_t e = line.find(' ', pos);
    if (e == LegacyView::npos) e = line.size();
    if (e > pos) tokens.push_back(line.substr(pos, e - pos));
    pos = e + 1;
  }
  for (size_t i = 1; i + 1 < tokens.size() && p.size() < kMaxReadySlots; i += 2)
    p.push_back(ParadigmSlot{LegacyText(tokens[i]), LegacyText(tokens[i + 1])});
  return p;
}

// Process-wide flag read by paradigmText; omitParadigmCodes sets it and only the test reset clears
// it.
bool g_omitCodes = false;

}  // namespace

Paradigm generateParadigm(const ParadigmRequest& request) {
  // A request without codes carries a ready paradigm line in its information.
  if (request.codes.empty()) return readyParadigm(request.info);
  return Generator(request).run();
}

LegacyText paradigmText(const Paradigm& paradigm) {
  LegacyText out;
  for (const ParadigmSlot& s : paradigm) {
    // Empty forms are skipped; spaces are removed except in the " - " placeholder; each entry ends
    // with "; ", with two spaces after the code when the form is a "//" pair.
    if (s.form.empty()) continue;
    LegacyText f;
    for (char c : s.form)
      if (c != ' ') f += c;
    if (s.form == " - ") f = " - ";
    f = stressToPlusNotation(f);
    bool pair = f.find("//") != LegacyText::npos;
    if (!g_omitCodes) out += s.code + (pair ? "  " : " ");
    out += f + "; ";
  }
  return out;
}

// Lists ",code" once for each slot that has the form as a whole variant, compared without stress;
// a match must start the form or follow "*" or "/", and end the form or precede "/", so "стола"
// matches "стола//столу".
LegacyText matchParadigm(const Paradigm& paradigm, LegacyView form) {
  LegacyText out;
  if (form.empty()) return out;
  for (const ParadigmSlot& s : paradigm) {
    LegacyText plain = removePrimaryStress(s.form);
    for (char& c : plain)
      if (isStressed(static_cast<uchar>(c))) c = static_cast<char>(plainVowel(static_cast<uchar>(c)));
    for (size_t at = plain.find(form); at != LegacyText::npos; at = plain.find(form, at + 1)) {
      bool startOk = at == 0 || plain[at - 1] == '*' || plain[at - 1] == '/';
      size_t end = at + form.size();
      bool endOk = end == plain.size() || plain[end] == '/';
      if (startOk && endOk) {
        out += "," + s.code;
        break;
      }
    }
  }
  return out;
}

void omitParadigmCodes() { g_omitCodes = true; }
bool paradigmCodesOmitted() { return g_omitCodes; }
void resetParadigmCodesForTests() { g_omitCodes = false; }

std::optional<LegacyText> participleParadigm(LegacyView label, LegacyView participle, LegacyView verbSchema) {
  using namespace endings;
  LegacyView word = participle;
  bool reflexive = word.ends_with("ся"_ru);
  LegacyView bare = reflexive ? word.substr(0, word.size() - 2) : word;
  LegacyText plainBare = removePrimaryStress(bare);
  LegacyText schema, index;
  bool passive = false;
  // The ending chooses the index and schema; passive participles also get short forms, and other
  // endings yield no paradigm.
  if (LegacyView(plainBare).ends_with("нный"_ru)) {
    // A "ё" fifth from the end of the bare form, as in "нный", adds the "/в" schema.
    bool yo = bare.size() >= 5 && byteAt(bare, bare.size() - 5) == kLegacyYo;
    schema = yo ? "а/в"_ru : "а"_ru;
    index = LegacyText(yo ? "п 1*а/в"_ru : "п 1*а"_ru) + "\"2\"";
    passive = true;
  } else if (LegacyView(plainBare).ends_with("мый"_ru)) {
    schema = "а"_ru;
    index = "п 1а"_ru;
    passive = true;
  } else if (LegacyView(plainBare).ends_with("тый"_ru)) {
    schema = verbSchema.find("/с"_ru) != LegacyView::npos ? "а/с"_ru : "а"_ru;
    index = "п 1"_ru + schema;
    passive = true;
  } else if (endsWithOneOf(plainBare, {"ший"_ru, "щий"_ru})) {
    schema = "а"_ru;
    index = "п 4а"_ru;
  } else {
    return std::nullopt;
  }
  // The accent code: the position of "ё" twice, else the first primary stress.
  LegacyText form(participle);
  std::string accent;
  size_t yo = LegacyView(form).find(static_cast<char>(kLegacyYo));
  if (yo != LegacyView::npos) {
    // The accent code is 1-based: "ё" at index 3 gives "4,4", and the "ё" is written as "е".
    accent = std::to_string(yo + 1) + "," + std::to_string(yo + 1);
    form[yo] = static_cast<char>(letter("е"_ru));
  } else {
    LegacyText w = form;
    size_t p = normalizeStress(w);
    // An accent position is recorded only when it is within the word's length; otherwise the
    // accent code stays empty.
    if (p <= w.size()) accent = std::to_string(p);
    form = w;
  }
  // The table is the adjective one without its short forms and comparative; for passive
  // participles, the participle short forms are appended.
  LegacyText codes(kAdjectiveCodes.substr(0, kAdjectiveCodes.size() - kShortFormsAndComparative));
  LegacyText ends(kAdjective.substr(0, kAdjective.size() - kShortFormsAndComparative));
  if (passive) {
    codes += kParticipleShortCodes;
    ends += kParticipleShortEndings;
  }
  ParadigmRequest req{form, index, codes, ends, schema, accent};
  // The label, a space and the paradigm text, then a closing ";".
  return LegacyText(label) + " " + paradigmText(generateParadigm(req)) + ";";
}

}  // namespace lang
