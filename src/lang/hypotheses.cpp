/*
 * Builds grammatical-index hypotheses for a Russian word form that the dictionaries lack.
 * nominalIndex reads the form's ending and the analyser's ending key. From them it guesses a
 * compact index, which may hold two alternatives "{a},{b}", an optional fleeting vowel "[*]" and
 * an animacy choice "(о)". buildIndexes expands that index into every concrete index, and
 * withCases appends the matching ending and code tables to each one. buildVerbIndexes does the
 * same for an infinitive, working from its conjugation classes and consonant alternation and
 * crossing each index with four aspect markers. Every builder appends through addUnique, so the
 * shared list keeps first-seen order without exact duplicates.
 */
#include "lang/hypotheses.h"

#include "lang/ending_tables.h"
#include "lang/letter_tests.h"
#include "lang/noun_paradigm.h"
#include "lang/stress.h"
#include "lang/user_dictionary.h"
#include "lang/verb_paradigm.h"
#include "text/string_functions.h"

namespace lang {

using letters::endsWithOneOf;
using letters::fromEnd;
using letters::has;
using letters::in;

namespace {

// k counts from the end and is 1-based, as fromEnd is used throughout: vowelAt(s, 1) tests the
// last letter.
bool vowelAt(LegacyView s, size_t k) { return isVowel(fromEnd(s, k)); }

// Whether the ending is one of the table's blank-separated endings.
bool tableHas(LegacyView table, LegacyView key) {
  // Tokens are cut at single blanks; a trailing blank ends the scan without producing an extra
  // empty token.
  for (size_t p = 0; p < table.size();) {
    size_t b = table.find(' ', p);
    if (b == LegacyView::npos) b = table.size();
    if (table.substr(p, b - p) == key) return true;
    p = b + 1;
  }
  return false;
}

// Replaces every non-overlapping occurrence, left to right, resuming just past each replacement;
// an empty `what` matches nothing, so the result is a copy of s.
LegacyText replaced(LegacyView s, LegacyView what, LegacyView with) {
  LegacyText out;
  for (size_t p = 0;;) {
    size_t at = what.empty() ? LegacyView::npos : s.find(what, p);
    if (at == LegacyView::npos) return out.append(s.substr(p));
    out.append(s.substr(p, at - p)).append(with);
    p = at + what.size();
  }
}

LegacyText num(int64_t n) { return std::to_string(n); }

// The stem type of an adjective in "ий" (and of the plural hypotheses in
// "ие"): by the letter before the ending.
int softAdjectiveType(LegacyView source) {
  // The third letter from the end is the one before the two-letter ending: "тихий" has "х" and
  // gets 3, "синий" has "н" and gets 2.
  uchar c = fromEnd(source, 3);
  if (isVowel(c)) return 6;
  if (in(c, "кгх"_ru)) return 3;
  if (in(c, "чжшщ"_ru)) return 4;
  return 2;
}

// The stem type of an adjective in "ой", "ая", "ое".
int hardAdjectiveType(LegacyView source) {
  // Same consonant tests as softAdjectiveType, but the default is the hard type 1: "большой" ("ш")
  // gives 4, "молодой" ("д") gives 1.
  uchar c = fromEnd(source, 3);
  if (in(c, "кгх"_ru)) return 3;
  if (in(c, "чжшщ"_ru)) return 4;
  return 1;
}

// Two alternatives, animate and inanimate plural adjective, in the "{a},{b}" shape that
// buildIndexes splits. The mark follows the type with no blank, so type 2 with "[*]" gives
// "2[*]x".
LegacyText pluralAdjectives(int t, LegacyView m) {
  return "{"_ru + LegacyText("мн. одуш. п "_ru) + num(t) + LegacyText(m) + "x}," + "{" +
         LegacyText("мн. неод. п "_ru) + num(t) + LegacyText(m) + "x}";
}

}  // namespace

// Linear scan, so filling a list of n entries costs O(n²) comparisons; the first copy keeps its
// place.
void addUnique(std::vector<LegacyText>& list, LegacyView text) {
  for (const LegacyText& e : list)
    if (e == text) return;
  list.emplace_back(text);
}

int stemType(LegacyView form, size_t offset, uchar lastLetter) {
  // Reads the 0-based byte at size - offset - 1: offset 0 is the last letter and offset 1 the
  // letter before it. When offset reaches past the start, c is 0.
  uchar c = offset < form.size() ? byteAt(form, form.size() - offset - 1) : 0;
  if (isVowel(c)) return c == letter("и"_ru) ? 7 : 6;
  if (c == letter("ц"_ru)) return 5;
  if (in(c, "чжшщ"_ru)) return 4;
  if (in(c, "кгх"_ru)) return 3;
  if (in(c, "йь"_ru)) return 6;
  // A plain consonant gets type 2 when the word ends in "я", "е" or "ь", else 1. For "стол" with
  // offset 0, the tested letter is "л", so the result is 1.
  return in(lastLetter, "яеь"_ru) ? 2 : 1;
}

LegacyText nominalIndex(LegacyView s, LegacyView key, bool fleeting) {
  if (s.size() < 2) return "";
  uchar last = fromEnd(s);
  bool adjectival = endsWithOneOf(s, {"ый"_ru, "ий"_ru, "ой"_ru});
  LegacyText m;
  // m is the fleeting-vowel mark appended after the stem type: "*" when the analyser found one,
  // "[*]" when one may be there, "" otherwise.
  if (fleeting) {
    m = "*";
  } else if (isVowel(last) || adjectival) {
    size_t ending = adjectival ? 2 : 1;
    // Two consonants right before the ending (as "т" and "р" in "сестра") make a fleeting vowel
    // possible, except when the key is "0".
    if (key != "0" && s.size() >= ending + 2 && !vowelAt(s, ending + 1) && !vowelAt(s, ending + 2)) m = "[*]";
  } else if ((fromEnd(s, 2) == letter("о"_ru) && s.size() >= 3 && !isVowel(fromEnd(s, 3))) ||
             fromEnd(s, 2) == letter("е"_ru)) {
    // A consonant-final form whose second-to-last letter is "е", or is "о" after a consonant as in
    // "сон", may lose that vowel.
    m = "[*]";
  }
  // The branches below are tried in order and the first match returns. Whether the key is an
  // adjective ending decides between the adjective readings and the noun readings further down.
  bool adjectiveKey = tableHas(endings::kAdjective, key);
  auto t1 = [&](size_t offset) { return num(stemType(s, offset, last)); };

  // A form in "ие" reads as a neuter noun such as "здание" when its key is neuter, and as a plural
  // adjective when its key is an adjective ending.
  if (s.ends_with("ие"_ru) && tableHas(endings::kNeuter, key)) return "с(о) "_ru + t1(1) + m + "x";
  if (s.ends_with("ие"_ru) && adjectiveKey) return pluralAdjectives(softAdjectiveType(s), m);
  if (adjectival && adjectiveKey) {
    // "ый" is always type 1; "ий" and "ой" take their type from the letter before the ending.
    int t = s.ends_with("ый"_ru) ? 1 : s.ends_with("ий"_ru) ? softAdjectiveType(s) : hardAdjectiveType(s);
    LegacyText marks;
    // "ский" and "цкий" drop the fleeting mark and take "!"; they and "енький"/"онький" also take
    // "~". Trace: "русский" with key "ий" has type 2 ("с") and returns "п 2а!~".
    if (endsWithOneOf(s, {"ский"_ru, "цкий"_ru})) {
      marks = "!";
      m.clear();
    } else if (s.ends_with("ской"_ru)) {
      marks = "?";
    }
    if (endsWithOneOf(s, {"ский"_ru, "цкий"_ru, "енький"_ru, "онький"_ru})) marks += "~";
    // The schema letter stands where other indexes have "x": "в" for forms in "ой", "а" for the
    // rest.
    LegacyText tail = " " + num(t) + m + (s.ends_with("ой"_ru) ? LegacyText("в"_ru) : LegacyText("а"_ru)) + marks;
    // These keys are also masculine noun endings, so the form gets a second reading as a masculine
    // with adjective endings, with animacy left open by "(о)".
    if (letters::oneOf(key, {"ый"_ru, "ого"_ru, "ому"_ru, "ом"_ru, "ые"_ru, "ых"_ru, "ым"_ru, "ыми"_ru}))
      return "{"_ru + LegacyText("м(о) п"_ru) + tail + "},{" + LegacyText("п"_ru) + tail + "}";
    return "п"_ru + tail;
  }
  if (endsWithOneOf(s, {"ая"_ru, "яя"_ru}) && adjectiveKey) {
    // "яя" is soft: type 6 after a vowel, else 2.
    int t = s.ends_with("ая"_ru) ? hardAdjectiveType(s) : isVowel(fromEnd(s, 3)) ? 6 : 2;
    return "ж(о) п "_ru + num(t) + m + "x";
  }
  if (endsWithOneOf(s, {"ое"_ru, "ее"_ru}) && adjectiveKey) {
    bool ee = s.ends_with("ее"_ru);
    int t = ee ? softAdjectiveType(s) : hardAdjectiveType(s);
    // A neuter in "ее" gets schema "а" at once; one in "ое" keeps "x".
    return "с(о) п "_ru + num(t) + m + (ee ? LegacyText("а"_ru) : LegacyText("x"));
  }
  if (s.ends_with("ые"_ru) && adjectiveKey) return pluralAdjectives(1, m);
  // An adjective-like ending whose key is not an adjective ending reads as a type-6 noun, with the
  // gender taken from the last letter.
  if (endsWithOneOf(s, {"ие"_ru, "ый"_ru, "ий"_ru, "ой"_ru, "ая"_ru, "яя"_ru, "ое"_ru, "ее"_ru, "ые"_ru})) {
    LegacyView gender = last == letter("й"_ru) ? "м(о) 6"_ru : last == letter("я"_ru) ? "ж(о) 6"_ru : "с(о) 6"_ru;
    return LegacyText(gender) + m + "x";
  }
  // Plural-only nouns: key "ов" or "ей" means masculine, "0" means feminine, and any other key
  // leaves both readings.
  if (in(last, "ыи"_ru)) {
    LegacyText masc = "мн. м "_ru + t1(1) + m + "x", fem = "мн. ж "_ru + t1(1) + m + "x";
    if (key == "ов"_ru || key == "ей"_ru) return masc;
    if (key == "0") return fem;
    return "{" + masc + "},{" + fem + "}";
  }
  if (in(last, "ая"_ru)) {
    LegacyText h = "ж(о) "_ru + t1(1) + m + "x";
    // Forms in "ина", "ына", "ова" and "ева" get the second reading "жо мс 1x", which withCases
    // declines with the adjective tables.
    if (endsWithOneOf(s, {"ина"_ru, "ына"_ru, "ова"_ru, "ева"_ru})) return "{" + h + "},{" + LegacyText("жо мс 1x"_ru) + "}";
    return h;
  }
  if (in(last, "ое"_ru)) {
    // A final "е" gives no hypothesis unless one of "чжшщцлр" precedes it; "о" always reads as
    // neuter.
    if (last == letter("е"_ru) && !in(fromEnd(s, 2), "чжшщцлр"_ru)) return "";
    return "с(о) "_ru + t1(1) + m + "x";
  }
  if (last == letter("ь"_ru)) {
    // A soft-sign noun is masculine when its key is in the masculine table, and feminine type 8
    // otherwise. It gets both readings when the key is in both tables.
    bool masculine = tableHas(endings::kMasculine, key), feminine8 = tableHas(endings::kFeminine8, key);
    LegacyText masc = "м(о) "_ru + t1(1) + m + "x", fem = "ж(о) 8"_ru + m + "x";
    if (masculine && feminine8) return "{" + masc + "},{" + fem + "}";
    return masculine ? masc : fem;
  }
  // Any remaining vowel gives no hypothesis. Consonant-final forms are masculine and take the type
  // of the last letter itself (offset 0).
  if (isVowel(last)) return "";
  LegacyText h = "м(о) "_ru + t1(0) + m + "x";
  if (endsWithOneOf(s, {"ин"_ru, "ын"_ru, "ов"_ru, "ев"_ru})) return "{" + h + "},{" + LegacyText("мо мс 1x"_ru) + "}";
  return h;
}

size_t buildIndexes(LegacyView source, LegacyView text, std::vector<LegacyText>& list) {
  std::vector<LegacyText> alternatives;
  // The text splits only at its first "},{", and only when it is braced at both ends; any other
  // text is a single alternative.
  size_t split = text.find("},{");
  if (text.starts_with("{") && text.ends_with("}") && split != LegacyView::npos) {
    alternatives.emplace_back(text.substr(1, split - 1));
    alternatives.emplace_back(text.substr(split + 3, text.size() - split - 4));
  } else {
    alternatives.emplace_back(text);
  }
  // An adjective read also as a masculine noun takes no optional fleeting
  // vowel in either reading.
  bool noOptionalVowel = alternatives.size() == 2 && has(alternatives[0], "м(о) п"_ru);
  // Expansion runs optional vowel, then animacy, then tables. For "сон", "м(о) 1[*]x" yields "сон
  // м 1*x", "сон мо 1*x", "сон м 1x" and "сон мо 1x", each with its endings and codes.
  for (const LegacyText& a : alternatives) {
    std::vector<LegacyText> starred;
    if (!has(a, "[*]")) starred.push_back(a);
    else if (noOptionalVowel) starred.push_back(replaced(a, "[*]", ""));
    else starred = {replaced(a, "[*]", "*"), replaced(a, "[*]", "")};
    for (const LegacyText& i : starred) {
      std::vector<LegacyText> genders;
      // "(о)" stands for inanimate (removed) and animate ("о" appended to the gender letter), so
      // "м(о)" gives "м" and "мо".
      if (has(i, "(о)"_ru)) genders = {replaced(i, "(о)"_ru, ""), replaced(i, "(о)"_ru, "о"_ru)};
      else genders = {i};
      for (const LegacyText& g : genders) addUnique(list, withCases(LegacyText(source) + " " + g));
    }
  }
  // Answers the whole list's length, counting entries that were there before the call.
  return list.size();
}

LegacyText withCases(LegacyView h) {
  size_t blank = h.find(' ');
  // The index is everything after the first blank, padded with a blank on each side so that token
  // tests such as " п " also match at its ends.
  LegacyText index = " " + LegacyText(blank == LegacyView::npos ? LegacyView() : h.substr(blank + 1)) + " ";
  // An index ending in the token "н" is indeclinable, so it gets empty endings and codes.
  if (index.ends_with("н "_ru)) return LegacyText(h) + "<>{}";
  bool plural = has(index, " мн."_ru);
  LegacyText codes, ends;
  // Adjectives and "мс" words use the adjective tables. Plurals drop the first
  // kAdjectivePluralStart characters of both strings, clamped to their length.
  if (has(index, " п "_ru) || has(index, " мс "_ru)) {
    codes = LegacyText(endings::kAdjectiveCodes);
    ends = LegacyText(endings::kAdjective);
    if (plural) {
      codes = codes.substr(std::min(codes.size(), endings::kAdjectivePluralStart));
      ends = ends.substr(std::min(ends.size(), endings::kAdjectivePluralStart));
    } else if (has(index, " м "_ru) || has(index, " мо "_ru) || has(index, " ж"_ru) || has(index, " с"_ru)) {
      ends.resize(ends.size() > endings::kShortFormsAndComparative ? ends.size() - endings::kShortFormsAndComparative
                                                                   : 0);
    }
  } else {
    codes = LegacyText(endings::kNounCodes);
    // The table is chosen by gender token in this order: " м "/" мо " masculine, " с" neuter, "8"
    // type 8, anything else feminine. " мн. м " also matches " м ".
    LegacyView table = has(index, " м "_ru) || has(index, " мо "_ru) ? endings::kMasculine
                       : has(index, " с"_ru)                          ? endings::kNeuter
                       : has(index, "8")                              ? endings::kFeminine8
                                                                      : endings::kFeminine;
    ends = LegacyText(table);
    if (plural) {
      codes = codes.substr(std::min(codes.size(), endings::kNounPluralStart));
      ends = ends.substr(std::min(ends.size(), endings::kNounPluralStart));
    }
  }
  // The result is hypothesis + "<" + endings + ">{" + codes + "}", the shape that splitNoun takes
  // apart again.
  return LegacyText(h) + "<" + ends + ">{" + codes + "}";
}

size_t buildVerbIndexes(LegacyView inf, LegacyView classes, LegacyView alternation, std::vector<LegacyText>& list) {
  LegacyText cls(classes), alt(alternation);
  // With no classes given, both classes and alternation are guessed from the ending.
  // "овать"/"евать" is tested before the more general "ать".
  if (cls.empty()) {
    if (endsWithOneOf(inf, {"овать"_ru, "евать"_ru})) {
      cls = "2 ";
    } else if (endsWithOneOf(inf, {"ать"_ru, "ять"_ru})) {
      cls = "1 5 6 ";
      // fromEnd(inf, 4) is the letter before "ать"/"ять", such as the "т" of "хватать".
      if (fromEnd(inf, 4) == letter("т"_ru)) alt = "тщ "_ru;
    } else if (inf.ends_with("еть"_ru)) {
      cls = "1 5 ";
      if (inf.ends_with("теть"_ru)) alt = "тщ "_ru;
    } else if (inf.ends_with("ить"_ru)) {
      cls = "4 ";
      if (inf.ends_with("тить"_ru)) alt = "тщ "_ru;
    } else if (inf.ends_with("нуть"_ru)) {
      cls = "3 ";
    } else if (endsWithOneOf(inf, {"сти"_ru, "сть"_ru, "зти"_ru, "зть"_ru})) {
      cls = "7 ";
      if (endsWithOneOf(inf, {"сти"_ru, "сть"_ru})) alt = "тсдб "_ru;
    } else if (inf.ends_with("чь"_ru)) {
      cls = "8 ";
      alt = "гк "_ru;
    }
  }
  // The alternation's consonants: "им" stands for "м", "ст" is one.
  std::vector<LegacyText> consonants;
  // Example: "тщ " yields "т" and "щ", and "им" yields "м".
  for (size_t p = 0; p < alt.size(); ++p) {
    LegacyView rest = LegacyView(alt).substr(p);
    if (rest.starts_with(' ')) continue;
    if (rest.starts_with("им"_ru)) {
      consonants.emplace_back("м"_ru);
      ++p;
    } else if (rest.starts_with("ст"_ru)) {
      consonants.emplace_back("ст"_ru);
      ++p;
    } else {
      consonants.emplace_back(rest.substr(0, 1));
    }
  }
  std::vector<LegacyText> texts;
  for (size_t p = 0; p < cls.size();) {
    size_t b = cls.find(' ', p);
    if (b == LegacyText::npos) b = cls.size();
    LegacyText c = cls.substr(p, b - p);
    p = b + 1;
    // Tokens that are empty or not all digits are skipped, as are classes 9 and above.
    if (c.empty() || c.find_first_not_of("0123456789") != LegacyText::npos) continue;
    int n = std::stoi(c);
    if (n >= 9) continue;
    // Each class must agree with the infinitive: 2 only for "овать"/"евать", 4 for "ить", 3 for
    // "нуть", and 5 with "ать" only after "ч", "ш", "ж", "п" or "н".
    if (n == 2 && !endsWithOneOf(inf, {"овать"_ru, "евать"_ru})) continue;
    if (n == 5 && inf.ends_with("ать"_ru) &&
        !endsWithOneOf(inf, {"чать"_ru, "шать"_ru, "жать"_ru, "пать"_ru, "нать"_ru}))
      continue;
    if (n == 4 && !inf.ends_with("ить"_ru)) continue;
    if (n == 3 && !inf.ends_with("нуть"_ru)) continue;
    LegacyText plain = c + "x";
    // Classes up to 3, and verbs without alternation, take only the plain index.
    if (n <= 3 || consonants.empty()) {
      addUnique(texts, plain);
      continue;
    }
    for (const LegacyText& k : consonants) {
      LegacyText marked = plain + " (-" + k + "-)";
      // "платить" (class 4, "тщ "): "т" adds "4x", and "щ" adds "4x (-щ-)" and "4x" again, which
      // is kept once. Classes 7 and 8 take only the marked index for a single consonant of
      // "стдбгк".
      if (k == "щ"_ru && endsWithOneOf(inf, {"тить"_ru, "тать"_ru, "теть"_ru})) {
        addUnique(texts, marked);
        addUnique(texts, plain);
      } else if (n > 6 && k.size() == 1 && in(byteAt(k, 0), "стдбгк"_ru)) {
        addUnique(texts, marked);
      } else {
        addUnique(texts, plain);
      }
    }
  }
  // Each index is crossed with four markers, so the two "платить" indexes above give eight
  // hypotheses.
  for (const LegacyText& t : texts)
    for (LegacyView aspect : {" нсв нп "_ru, " нсв "_ru, " св "_ru, " св нп "_ru})
      addUnique(list, LegacyText(inf) + LegacyText(aspect) + t);
  return list.size();
}

}  // namespace lang
