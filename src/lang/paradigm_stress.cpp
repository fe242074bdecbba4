#include "lang/paradigm_stress.h"

#include <algorithm>
#include <optional>

#include "lang/letter_tests.h"
#include "lang/stress.h"
#include "lang/stress_conversions.h"

namespace lang {

namespace {

using letters::fromEnd;
using letters::in;

bool hasStress(LegacyView s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (isStressed(byteAt(s, i))) return true;
  return false;
}

bool isPlainVowel(uchar c) { return LegacyView("аеиоуыэюя"_ru).find(static_cast<char>(c)) != LegacyView::npos; }

// 1-based position of the last vowel; for a form in "ею"/"ою" the vowel of
// that ending.
size_t lastVowel(LegacyView f) {
  size_t end = f.size();
  if (f.ends_with("ею"_ru) || f.ends_with("ою"_ru)) end -= 1;
  for (size_t i = end; i > 0; --i)
    if (isPlainVowel(byteAt(f, i - 1))) return i;
  return 0;
}
// The vowel before the one at position p.
size_t vowelBefore(LegacyView f, size_t p) {
  for (size_t i = p > 1 ? p - 1 : 0; i > 0; --i)
    if (isPlainVowel(byteAt(f, i - 1))) return i;
  return 0;
}
size_t firstVowelAfter(LegacyView f, size_t from) {
  for (size_t i = from; i < f.size(); ++i)
    if (isPlainVowel(byteAt(f, i))) return i + 1;
  return 0;
}
size_t lastVowelAtOrBefore(LegacyView f, size_t p) {
  for (size_t i = std::min(p, f.size()); i > 0; --i)
    if (isPlainVowel(byteAt(f, i - 1))) return i;
  return 0;
}

// The ordinal (1 = first) of the vowel with the primary stress in the first
// variant of a form; 0 when it has none.
size_t stressedVowel(LegacyView f) {
  size_t n = 0;
  for (size_t i = 0; i < f.size() && !f.substr(i).starts_with("//"); ++i) {
    if (!isVowel(byteAt(f, i))) continue;
    ++n;
    if (isPrimaryStressed(byteAt(f, i))) return n;
  }
  return 0;
}
// 1-based position of the n-th vowel; 0 when the form has fewer.
size_t nthVowel(LegacyView f, size_t n) {
  for (size_t i = 0; i < f.size(); ++i)
    if (isVowel(byteAt(f, i)) && --n == 0) return i + 1;
  return 0;
}

void stressAt(LegacyText& f, size_t p) {
  if (p >= 1 && p <= f.size() && isPlainVowel(byteAt(f, p - 1)))
    f[p - 1] = static_cast<char>(primaryStressed(byteAt(f, p - 1)));
}

class StressPlacer {
 public:
  explicit StressPlacer(const StressRequest& r) : r_(r), ac_(parseAccentCode(r.accentCode)) {
    LegacyText padded = " " + LegacyText(r.info) + " ";
    yoWord_ = ac_.yo != 0 || padded.find(" " + LegacyText("ё"_ru) + " ") != LegacyText::npos;
    letter_ = r.schema.empty() ? 0 : byteAt(r.schema, 0);
    size_t slash = r.schema.find('/');
    LegacyView shortSchema = slash == LegacyView::npos ? r.schema : r.schema.substr(slash + 1);
    shortLetter_ = shortSchema.empty() ? 0 : byteAt(shortSchema, 0);
    shortPrimes_ = std::count(shortSchema.begin(), shortSchema.end(), '\'');
    LegacyView main = slash == LegacyView::npos ? r.schema : r.schema.substr(0, slash);
    primes_ = std::count(main.begin(), main.end(), '\'');
    endStressedAdjective_ = LegacyView(removePrimaryStress(r.word)).ends_with("ой"_ru);
    timeClass_ = LegacyView(r.info).find("8**") != LegacyView::npos;
  }

  void place(ParadigmSlot& s) {
    stressSlot(s);
    if (s.code.starts_with("Ssm")) masculineShortVowel_ = stressedVowel(s.form);
  }

 private:
  void stressSlot(ParadigmSlot& s) const {
    if (s.form.empty() || s.form == " - " || hasStress(s.form)) return;
    if (s.code.starts_with("Cmp")) {
      s.form = comparative(s.form);
      return;
    }
    LegacyText out;
    LegacyView f = s.form;
    for (size_t p = 0; p <= f.size();) {
      size_t e = f.find("//", p);
      if (e == LegacyView::npos) e = f.size();
      if (!out.empty()) out += "//";
      out += variant(LegacyText(f.substr(p, e - p)), s.code);
      p = e + 2;
    }
    s.form = out;
  }

  bool singular(LegacyView code) const { return code.size() >= 2 && code[1] == 's'; }

  // ACCTRANS: the accent code on one form.
  LegacyText withAccentCode(LegacyText f, LegacyView code, size_t shift) const {
    size_t P = ac_.primary ? ac_.primary + shift : 0, S = ac_.secondary ? ac_.secondary + shift : 0;
    size_t E = ac_.yo ? ac_.yo + shift : 0;
    if (E && E <= f.size()) {
      if (byteAt(f, E - 1) == letter("е"_ru)) {
        f[E - 1] = static_cast<char>(kLegacyYo);
        if ((letter_ == letter("а"_ru) || letter_ == letter("с"_ru) || letter_ == letter("е"_ru)) && singular(code)) return f;
      } else {
        stressAt(f, lastVowelAtOrBefore(f, E));
        return f;
      }
    }
    placePrimary(f, P, code, E == 0);
    if (S && S <= f.size() && isPlainVowel(byteAt(f, S - 1)))
      f[S - 1] = static_cast<char>(secondaryStressed(byteAt(f, S - 1)));
    return f;
  }

  // The primary stress at P with the "ё" rules of the slot: a fleeting "е"
  // next to the end of Gp or Ssm, an "е" of a "ё" word (yoAllowed: no "ё"
  // placed from the accent code yet), and the stressed endings "ём"/"ёй"/"ёю"
  // of Is, "ёв" of Gp and Apa, "ён" of Gp of the время nouns, "о" of Ssn.
  void placePrimary(LegacyText& f, size_t P, LegacyView code, bool yoAllowed) const {
    if (!P || P > f.size() || !isPlainVowel(byteAt(f, P - 1))) return;
    const uchar e = letter("е"_ru);
    const size_t n = f.size();
    bool gp = code.starts_with("Gp") || code.starts_with("Apa");
    if (byteAt(f, P - 1) == e && r_.fleeting && (code.starts_with("Gp") || code.starts_with("Ssm")) && P + 1 == n &&
        !in(fromEnd(f), "цй"_ru)) {
      if (P >= 2 && byteAt(f, P - 2) == letter("ц"_ru)) f[P - 1] = static_cast<char>(primaryStressed(letter("о"_ru)));
      else if (yoWord_) f[P - 1] = static_cast<char>(kLegacyYo);
      else stressAt(f, P);
      return;
    }
    if (byteAt(f, P - 1) == e && yoWord_ && yoAllowed) {
      bool lastOfDsLs = P == n && (code.starts_with("Ds") || code.starts_with("Ls"));
      bool beforeEiEe = P + 1 == n && (LegacyView(f).ends_with("ей"_ru) || LegacyView(f).ends_with("ее"_ru)) &&
                        (gp || code.starts_with("Cmp"));
      bool eTwoLater = P + 2 <= n && byteAt(f, P + 1) == e && !code.starts_with("Gp");
      if (lastOfDsLs || beforeEiEe || eTwoLater) stressAt(f, P);
      else f[P - 1] = static_cast<char>(kLegacyYo);
      return;
    }
    stressAt(f, P);
    const uchar stressedE = primaryStressed(e);
    if (n < 2 || byteAt(f, n - 2) != stressedE) {
      if (code.starts_with("Ssn") && fromEnd(f) == stressedE) f.back() = static_cast<char>(primaryStressed(letter("о"_ru)));
      return;
    }
    bool isEnding = code.starts_with("Is") && in(fromEnd(f), "мйю"_ru);
    bool gpEnding = gp && fromEnd(f) == letter("в"_ru) && n >= 3 &&
                    (fromEnd(f, 3) == letter("ь"_ru) || isPlainVowel(fromEnd(f, 3)));
    // The stressed genitive plural of the время nouns: времён, имён.
    bool timeGp = timeClass_ && code.starts_with("Gp") && fromEnd(f) == letter("н"_ru);
    if (isEnding || gpEnding || timeGp) f[n - 2] = static_cast<char>(kLegacyYo);
  }

  LegacyText variant(LegacyText f, LegacyView code) const {
    size_t shift = 0;
    LegacyText mark;
    if (!f.empty() && f[0] == '*') {
      mark = "*";
      f.erase(0, 1);
      shift = 1;
    }
    LegacyText first = mark + stressed(f, code, shift);
    std::optional<LegacyText> second = addedVariant(f, code, shift);
    if (second && mark + *second != first) return first + "//" + mark + *second;
    return first;
  }

  LegacyText stressed(LegacyText f, LegacyView code, size_t shift) const {
    bool full = !code.starts_with("S");
    if ((r_.adjective && full) || code == "Ns" || (code.starts_with("Asi") && r_.word.size() && !LegacyView(r_.word).ends_with("а"_ru) && !LegacyView(r_.word).ends_with("я"_ru)))
      return withAccentCode(f, code, shift);
    size_t pos = schemaPosition(f, code);
    if (pos == 0) return withAccentCode(f, code, shift);
    size_t yo = ac_.yo ? ac_.yo + shift : 0;
    if (yo && yo <= f.size() && byteAt(f, yo - 1) == letter("е"_ru) && yo == pos) {
      f[pos - 1] = static_cast<char>(kLegacyYo);
      return f;
    }
    placePrimary(f, pos, code, true);
    return f;
  }

  // The second variant some primed schemas add: "а'" the end of Ssf, "в'"
  // the vowel before the last in Sp, "с''" the end of Ssn and Sp, "с'" the
  // end of Sp, "F''" the accent code in Gs, Ds and Ls.
  std::optional<LegacyText> addedVariant(LegacyText f, LegacyView code, size_t shift) const {
    size_t pos = 0;
    if (code.starts_with("S")) {
      bool sp = code.starts_with("Sp");
      if (shortLetter_ == letter("а"_ru) && shortPrimes_ == 1 && code.starts_with("Ssf")) pos = lastVowel(f);
      else if (shortLetter_ == letter("в"_ru) && shortPrimes_ == 1 && sp) pos = vowelBefore(f, lastVowel(f));
      else if (shortLetter_ == letter("с"_ru) && (sp || (shortPrimes_ >= 2 && code.starts_with("Ssn"))) && shortPrimes_ >= 1)
        pos = lastVowel(f);
    } else if (letter_ == 'F' && primes_ >= 2 && !r_.adjective &&
               (code.starts_with("Gs") || code.starts_with("Ds") || code.starts_with("Ls"))) {
      return withAccentCode(f, code, shift);
    }
    if (pos == 0) return std::nullopt;
    placePrimary(f, pos, code, true);
    return f;
  }

  // The stem stress of a short form: the full form's (the accent code), but
  // for an adjective stressed on "ой" the first vowel, after a leading "не"
  // or "полу" (мо́лод, мо́лодо of молодо́й).
  size_t shortStemStress(LegacyView f) const {
    if (!endStressedAdjective_) return 0;
    size_t from = f.starts_with("не"_ru) ? 2 : f.starts_with("полу"_ru) ? 4 : 0;
    return firstVowelAfter(f, from);
  }

  // The schema's stress position; 0 for the accent code.
  size_t schemaPosition(LegacyView f, LegacyView code) const {
    size_t n = f.size();
    uchar a = letter("а"_ru), v = letter("в"_ru), c = letter("с"_ru), e = letter("е"_ru);
    if (code.starts_with("S")) {
      if (shortLetter_ == a) return 0;
      if (shortLetter_ == v) return lastVowel(f);
      if (shortLetter_ == c) {
        if (code.starts_with("Ssf")) return lastVowel(f);
        // The stem stress of the neuter and the plural stands where the
        // masculine has it (высо́к, высо́ко; хо́лоден, хо́лодно).
        if (!code.starts_with("Ssm") && masculineShortVowel_)
          if (size_t p = nthVowel(f, masculineShortVowel_)) return p;
        return shortStemStress(f);
      }
      return 0;
    }
    if (code.starts_with("L2")) return letter_ == a ? 0 : lastVowel(f);
    bool sing = singular(code) || code.starts_with("G2");
    if (letter_ == v || letter_ == 'F') {
      if (code.starts_with("Ip")) return n >= 2 ? n - 2 : 0;
      if ((code.starts_with("Np") || code.starts_with("Api")) && (f.ends_with("ые"_ru) || f.ends_with("ие"_ru)))
        return n - 1;
      if (letter_ == v && primes_ == 1 && code.starts_with("Is")) return 0;
      if (letter_ == 'F') {
        bool stem = code.starts_with("Np") || code.starts_with("Api") ||
                    (primes_ >= 1 && code.starts_with("As")) || (primes_ >= 2 && code.starts_with("Is"));
        if (stem) return firstVowelAfter(f, 0);
      }
      return lastVowel(f);
    }
    if (letter_ == c || letter_ == e) {
      if (sing || (letter_ == e && (code.starts_with("Np") || code.starts_with("Api")))) return 0;
      if (code.starts_with("Ip")) return n >= 2 ? n - 2 : 0;
      return lastVowel(f);
    }
    if (letter_ == 'D') {
      if (sing && !(primes_ >= 1 && code.starts_with("As"))) return lastVowel(f);
      // "D'": the accusative singular is stressed on the stem (во́ду).
      if (sing) return vowelBefore(f, lastVowel(f)) ? vowelBefore(f, lastVowel(f)) : lastVowel(f);
      if (code.starts_with("Ip")) return lastVowelAtOrBefore(f, n >= 3 ? n - 3 : 0);
      bool gp = code.starts_with("Gp") || code.starts_with("Apa");
      if (gp && !f.ends_with("ев"_ru) && !f.ends_with("ей"_ru) && !f.ends_with("ов"_ru) && !r_.fleeting)
        return lastVowel(f);
      return vowelBefore(f, lastVowel(f));
    }
    return 0;
  }

  LegacyText comparative(LegacyView x) const {
    LegacyText f(x);
    if (f.ends_with("ее"_ru)) {
      // Stressed on the suffix (беле́е, горяче́е) unless the short forms keep
      // the stem stress throughout (кра́сивее).
      if (shortLetter_ == letter("а"_ru)) f = withAccentCode(f, "Cmp", 0);
      else stressAt(f, f.size() - 1);
      LegacyText y = f;
      y.back() = static_cast<char>(letter("й"_ru));
      return f + " // по"_ru + f + " // " + y + " // по"_ru + y;
    }
    stressAt(f, vowelBefore(f, lastVowel(f)) ? vowelBefore(f, lastVowel(f)) : lastVowel(f));
    return f + " // по"_ru + f;
  }

  const StressRequest& r_;
  AccentCode ac_;
  bool yoWord_ = false;
  bool endStressedAdjective_ = false;  // a full form in "ой"
  bool timeClass_ = false;             // the index 8** (время, имя)
  size_t masculineShortVowel_ = 0;     // the vowel (1 = first) stressed in Ssm
  uchar letter_ = 0, shortLetter_ = 0;
  long primes_ = 0, shortPrimes_ = 0;
};

}  // namespace

void placeStress(Paradigm& paradigm, const StressRequest& request) {
  StressPlacer placer(request);
  for (ParadigmSlot& s : paradigm) placer.place(s);
}

}  // namespace lang
