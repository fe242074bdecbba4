/*
 * Confirms noun and adjective candidates against dictionary entries. Confirmer::run walks the
 * candidate positions counted at the start and locates each source form through the context's
 * cursor. For every entry found it calls accept, which reads the entry's grammar into an
 * EntryClass (readEntryClass) and applies a chain of rejections to the key, the form and the
 * marks. It then builds the ending row (endingTableOf) and derives case codes, either by
 * searchCase or by paradigm matching. A confirmed reading replaces its candidate, and further
 * readings of the same candidate are appended up to kMaxNounPositions; in validity-check mode the
 * first acceptance sets success and ends the run.
 */
#include "lang/noun_confirmation.h"

#include "lang/declension_lists.h"
#include "lang/letter_tests.h"
#include "lang/dictionary_entry.h"
#include "lang/ending_tables.h"
#include "lang/noun_paradigm.h"
#include "lang/stress_conversions.h"
#include "shell/log.h"

namespace lang {

namespace {

using namespace letters;

// The class tag names the gender by its first letter, animate or not ("м",
// "мо"); "п" is an adjective.
bool isMasculine(LegacyView tag) { return !tag.empty() && byteAt(tag, 0) == letter("м"_ru); }
// Unlike isMasculine, which looks only at the first letter, this needs the whole tag to be "ж" or
// "жо".
bool isFeminine(LegacyView tag) { return tag == "ж"_ru || tag == "жо"_ru; }
bool isNeuter(LegacyView tag) { return tag == "с"_ru || tag == "со"_ru; }
bool isSchemaAOrD(LegacyView schema) { return !schema.empty() && (byteAt(schema, 0) == letter("а"_ru) || schema[0] == 'D'); }

// The de-accented text after a remark, up to the next underscore.
LegacyText textAfter(LegacyView info, LegacyView remark) {
  // Returns empty when the remark is absent or only blanks follow it; with no later underscore the
  // whole rest is taken, then de-accented and stripped of leading blanks.
  size_t at = info.find(remark);
  if (at == LegacyView::npos) return {};
  LegacyView rest = info.substr(at + remark.size());
  size_t end = rest.find('_');
  LegacyText t = removePrimaryStress(rest.substr(0, end));
  size_t b = t.find_first_not_of(' ');
  return b == LegacyText::npos ? LegacyText() : t.substr(b);
}

// Whether the word stands in the blank-separated list of words of a remark.
bool listedIn(LegacyView words, LegacyView word) {
  // Padding and turning commas and semicolons into blanks makes the search whole-word:
  // "окон,ручек" holds "ручек" but not "руч".
  LegacyText padded = " " + LegacyText(words) + " ";
  for (char& ch : padded)
    if (ch == ',' || ch == ';') ch = ' ';
  return padded.find(" " + LegacyText(word) + " ") != LegacyText::npos;
}

// Digits and '*' lead the token and are skipped; letters а, в, с, е, D, F, apostrophes and any
// slash after the first kept character are collected up to the first other byte, so "1*в'" yields
// "в'" and "3а/с" yields "а/с".
LegacyText schemaOf(LegacyView rest) {
  // The stem type: the first token that starts with a digit.
  for (size_t p = 0; p < rest.size();) {
    size_t e = rest.find(' ', p);
    if (e == LegacyView::npos) e = rest.size();
    LegacyView tok = rest.substr(p, e - p);
    if (!tok.empty() && tok[0] >= '0' && tok[0] <= '9') {
      size_t i = 0;
      while (i < tok.size() && ((tok[i] >= '0' && tok[i] <= '9') || tok[i] == '*')) ++i;
      LegacyText schema;
      for (; i < tok.size(); ++i) {
        uchar c = byteAt(tok, i);
        bool letter = in(c, "авсе"_ru) || c == 'D' || c == 'F';
        if (letter || c == '\'' || (c == '/' && !schema.empty())) schema += static_cast<char>(c);
        else break;
      }
      return schema;
    }
    p = e + 1;
  }
  return {};
}

}  // namespace

// Only the first quoted digit counts; the brackets are looked for just outside its quotes, so
// ["1"] sets both flags.
SpecialMark findMark(LegacyView info, char digit) {
  SpecialMark m;
  const char mark[] = {'"', digit, '"', 0};
  size_t at = info.find(mark);
  if (at == LegacyView::npos) return m;
  m.present = true;
  m.bracketBefore = at > 0 && info[at - 1] == '[';
  m.bracketAfter = at + 3 < info.size() && info[at + 3] == ']';
  return m;
}

// A leading "мн." marks plural-only and is removed together with an "_от_" reference word (when
// that word is longer than two bytes) or an animacy word; "одуш." also makes the entry animate.
EntryClass readEntryClass(LegacyView info) {
  EntryClass c;
  LegacyView rest = info;
  if (rest.starts_with("мн."_ru)) {
    c.pluralOnly = true;
    rest.remove_prefix(3);
    while (rest.starts_with(" ")) rest.remove_prefix(1);
    if (rest.starts_with("_от_"_ru)) {
      rest.remove_prefix(4);
      while (rest.starts_with(" ")) rest.remove_prefix(1);
      size_t e = rest.find(' ');
      if (e != LegacyView::npos && e > 2) rest.remove_prefix(e + 1);
    } else if (rest.starts_with("неод."_ru)) {
      rest.remove_prefix(5);
    } else if (rest.starts_with("одуш."_ru)) {
      rest.remove_prefix(5);
      c.animate = true;
    }
    while (rest.starts_with(" ")) rest.remove_prefix(1);
  }
  size_t e = rest.find(' ');
  LegacyView first = rest.substr(0, e);
  LegacyView after = e == LegacyView::npos ? LegacyView() : rest.substr(e + 1);
  size_t slashes = first.find("//");
  if (slashes != LegacyView::npos) first = first.substr(0, slashes);
  c.classText = LegacyText(first);
  // A second token joins the class text unless it starts with a digit, so "мо ж 1а" gives class
  // text "мо ж" and then tag "мо".
  if (!after.empty() && !(after[0] >= '0' && after[0] <= '9') && after[0] != ' ') {
    size_t e2 = after.find(' ');
    c.classText += " " + LegacyText(after.substr(0, e2));
  }
  LegacyView t = c.classText;
  // A class with "п" or "мс" is adjectival; any "о" in it makes it animate, and the gender filter
  // is cleared for "-п", "п мс" or a class naming no gender letter, unless plural-only.
  if (has(t, "п"_ru) || has(t, "мс"_ru)) {
    c.classTag = "п"_ru;
    if (has(t, "о"_ru)) c.animate = true;
    if (!c.pluralOnly && (has(t, "-п"_ru) || has(t, "п мс"_ru) || (!has(t, "м"_ru) && !has(t, "ж"_ru) && !has(t, "с"_ru))))
      c.genderFilter = false;
  } else {
    // The two-letter tags are tried before "с", so "со" is not read as "с"; with none found the
    // class text minus commas becomes the tag, e.g. "ж".
    for (LegacyView tag : {"жо"_ru, "со"_ru, "мо"_ru, "с"_ru})
      if (has(t, tag)) {
        c.classTag = LegacyText(tag);
        break;
      }
    if (c.classTag.empty())
      for (char ch : t)
        if (ch != ',') c.classTag += ch;
    if (c.classTag == "жо"_ru || c.classTag == "со"_ru || c.classTag == "мо"_ru) c.animate = true;
  }
  // With a "//" in the first token the schema is sought from five bytes past it, clamped to the
  // end of the text.
  c.schema = schemaOf(slashes == LegacyView::npos ? rest : rest.substr(std::min(rest.size(), slashes + 5)));
  return c;
}

// Endings and codes are rows of kNounCell-wide cells kept at the same offsets, so a cell's ending
// and its code share a position; marks "1" and "2" and the digit 8 rewrite cells of the noun rows.
EndingTable endingTableOf(LegacyView info, const EntryClass& cls) {
  using namespace endings;
  EndingTable t;
  LegacyView tag = cls.classTag;
  bool eight = has(info, "8");
  SpecialMark m1 = findMark(info, '1'), m2 = findMark(info, '2');
  // Replaces each cell whose whole ending equals `what` (followed by a blank or the row's end),
  // padding the new ending to cell width.
  auto replaceAll = [](LegacyText& s, size_t from, size_t to, LegacyView what, LegacyView by) {
    for (size_t p = from; p + what.size() <= to && p + what.size() <= s.size(); p += kNounCell)
      if (LegacyView(s).substr(p, what.size()) == what &&
          (p + what.size() == s.size() || s[p + what.size()] == ' '))
        s.replace(p, kNounCell, LegacyText(by) + LegacyText(kNounCell - by.size(), ' '));
  };
  // Grows a short row with blanks first, so writing past its end cannot throw.
  auto setCell = [](LegacyText& s, size_t p, LegacyView e) {
    if (s.size() < p + kNounCell) s.resize(p + kNounCell, ' ');
    s.replace(p, kNounCell, LegacyText(e) + LegacyText(kNounCell - e.size(), ' '));
  };
  if (tag == "п"_ru) {
    t.codes = LegacyText(kAdjectiveCodes);
    t.endings = LegacyText(kAdjective);
    LegacyView ct = cls.classText;
    if (ct != "п"_ru && (has(ct, "м"_ru) || has(ct, "ж"_ru) || has(ct, "с"_ru) || has(ct, "-п"_ru))) {
      t.codes.resize(t.codes.size() - kShortFormsAndComparative);
      t.endings.resize(t.endings.size() - kShortFormsAndComparative);
    }
    if (cls.pluralOnly) {
      t.codes = t.codes.substr(kAdjectivePluralStart);
      t.endings = t.endings.substr(kAdjectivePluralStart);
    }
    return t;
  }
  t.codes = LegacyText(kNounCodes);
  if (isMasculine(tag)) {
    t.endings = LegacyText(kMasculine);
    // A bracketed mark 1 changes only cells 60 and 63; a plain one turns every "ы" cell into "а".
    if (m1.present && m1.bracketAfter) {
      setCell(t.endings, 60, "а"_ru);
      setCell(t.endings, 63, "а"_ru);
    } else if (m1.present) {
      replaceAll(t.endings, 0, t.endings.size(), "ы"_ru, "а"_ru);
    }
    // Likewise mark 2 sets the zero ending "0" in two cells, or in every "ов" cell.
    if (m2.present && m2.bracketAfter) {
      setCell(t.endings, 66, "0");
      setCell(t.endings, 69, "0");
    } else if (m2.present) {
      replaceAll(t.endings, 0, t.endings.size(), "ов"_ru, "0");
    }
  } else if (isFeminine(tag)) {
    t.endings = LegacyText(eight ? kFeminine8 : kFeminine);
  } else if (isNeuter(tag)) {
    t.endings = LegacyText(eight ? kNeuter8 : kNeuter);
    if (m1.present && m1.bracketBefore) {
      setCell(t.endings, 60, "ы"_ru);
      setCell(t.endings, 63, "ы"_ru);
    } else if (m1.present) {
      setCell(t.endings, 30, "ы"_ru);
      setCell(t.endings, 42, "ы"_ru);
    }
    if (m2.present && m2.bracketAfter) {
      replaceAll(t.endings, 0, t.endings.size(), "ей"_ru, "ов"_ru);
    } else if (m2.present) {
      // A plain mark 2 on a neuter sets two cells to "ов" and empties two others.
      for (size_t p : {33u, 45u}) setCell(t.endings, p, "ов"_ru);
      for (size_t p : {36u, 48u}) setCell(t.endings, p, "");
    }
    if (cls.classText.starts_with("мо со"_ru)) setCell(t.endings, 15, "а"_ru);
  } else {
    t.endings = LegacyText(kMasculine);
  }
  // Codes and endings are cut at the same offset so their cells stay aligned; a row no longer than
  // the cut becomes empty.
  if (cls.pluralOnly) {
    t.codes = t.codes.substr(kNounPluralStart);
    t.endings = t.endings.size() > kNounPluralStart ? t.endings.substr(kNounPluralStart) : LegacyText();
  }
  return t;
}

// Each whole-cell match of the key yields the three-byte code at the same offset, blank-padded;
// accepted codes are gathered once each as ",Gp " and so on, and `found` tells whether any was.
LegacyText searchCase(LegacyView key, LegacyView codes, LegacyView endings, const CaseFilter& f, bool* found) {
  LegacyText out;
  if (found) *found = false;
  if (key.empty()) return out;
  for (size_t p = 0; p + key.size() <= endings.size(); ++p) {
    if (endings.substr(p, key.size()) != key) continue;
    // The blank checks keep a key from matching inside a longer ending, e.g. "и" at the tail of
    // "ми".
    if (p > 0 && endings[p - 1] != ' ') continue;
    if (p + key.size() < endings.size() && endings[p + key.size()] != ' ') continue;
    if (p >= codes.size()) continue;
    LegacyText code(codes.substr(p, 3));
    code.resize(3, ' ');
    // Codes beginning with 'p' or a blank are never reported.
    if (code[0] == 'p' || code[0] == ' ') continue;
    if (f.noNominative && (code.starts_with("Ns") || code.starts_with("As"))) continue;
    if (f.noGenitivePlural && code.starts_with("Gp")) continue;
    // The second genitive and locative need the "Р2" or "П2"/"п2" remark in the entry.
    if (code.starts_with("G2") && !has(f.info, "Р2"_ru)) continue;
    if (code.starts_with("L2") && !has(f.info, "П2"_ru) && !has(f.info, "п2"_ru)) continue;
    bool adjectiveCode = code.size() >= 3 && (code[2] == 'm' || code[2] == 'f' || code[2] == 'n');
    if (f.byGender && adjectiveCode && !f.classTag.empty()) {
      uchar g = byteAt(f.classTag, 0);
      char want = g == letter("ж"_ru) ? 'f' : g == letter("м"_ru) ? 'm' : g == letter("с"_ru) ? 'n' : 0;
      if (want && code[2] != want) continue;
    }
    // A third letter 'a' is kept only for animate words and 'i' only for inanimate ones.
    if (f.noun || f.byGender) {
      if (code[2] == 'a' && !f.animate) continue;
      if (code[2] == 'i' && f.animate) continue;
    }
    if (out.find("," + code) != LegacyText::npos) continue;
    out += "," + code;
    if (found) *found = true;
  }
  return out;
}

namespace {

// Holds the context only; all state read and written lives there.
class Confirmer {
 public:
  explicit Confirmer(AnalysisContext& ctx) : c_(ctx) {}
  bool run();

 private:
  // Checks one entry of the candidate; fills `out` when it confirms.
  bool accept(const NounCandidate& cand, LegacyView entry, NounCandidate& out);
  void place(size_t position, bool& first, NounCandidate&& confirmed);

  AnalysisContext& c_;
};

bool Confirmer::accept(const NounCandidate& cand, LegacyView entryText, NounCandidate& out) {
  RussianEntry entry = parseRussianEntry(entryText);
  LegacyText info(entry.grammar);
  size_t six = info.find("#6");
  // Grammar holding "#6" is replaced as a whole by "ж 1а" before anything is read from it.
  if (six != LegacyText::npos) info = "ж 1а"_ru;
  LegacyView I = info;
  LegacyView F = c_.form;
  // The particle "ся" is dropped from the form here and from the looked-up name in run, so endings
  // are tested on the bare participle.
  if (c_.reflexiveParticiple && F.ends_with("ся"_ru)) F.remove_suffix(2);
  LegacyView C = cand.source;
  LegacyText K = cand.key;
  EntryClass cls = readEntryClass(I);
  LegacyView G = cls.classTag;
  LegacyView A = LegacyView(cls.schema).substr(0, cls.schema.empty() ? 0 : 1);
  bool aOrD = isSchemaAOrD(cls.schema);
  bool ace = !A.empty() && in(byteAt(A, 0), "асе"_ru);

  out = cand;
  out.accentCode = LegacyText(entry.accentCode);
  out.info = info;
  out.translation = markedTranslation(entry);
  out.schema = cls.schema;

  // Rejections, in their order.
  if (K.find('*') != LegacyText::npos) {
    K.erase(K.find('*'), 1);
    if (!has(I, "**")) return false;
  }
  static constexpr LegacyView kIndeclinableStarts[] = {"(_б "_ru, "(_ч "_ru, "пре "_ru, "сою "_ru,
                                                      "час "_ru, "меж "_ru, "сра "_ru, "(_н "_ru};
  // Indeclinables are recognised by a leading "н" with blank, ";" or ":", by " 0", or by a first
  // three bytes from the list; they confirm only when form equals source with key "0".
  bool indeclinable = I.starts_with("н "_ru) || I.starts_with("н;"_ru) || I.starts_with("н:"_ru) || has(I, " 0");
  for (LegacyView s : kIndeclinableStarts)
    if (I.size() >= 3 && LegacyText(I.substr(0, 3)) + " " == s) indeclinable = true;
  if (indeclinable) {
    if (F != C || K != "0") return false;
    out.caseCodes = " Indecl.";
    out.unstressed = has(I, "без удар"_ru);
    out.key = K;
    return true;
  }
  // A zero ending is refused when the form itself ends in a vowel.
  if (K == "0" && in(fromEnd(F), "аеиоуыэюя"_ru)) return false;
  if (has(I, "св "_ru) || has(I, "св,"_ru)) return false;
  // Feminine sources in ча/жа/ша/ща/я with a zero ending are refused unless the form ends in
  // "ей"/"ий", the schema starts with а or D, or the form is one of the four listed.
  if (endsWithOneOf(C, {"ча"_ru, "жа"_ru, "ша"_ru, "ща"_ru, "я"_ru}) && isFeminine(G) && K == "0" &&
      !endsWithOneOf(F, {"ей"_ru, "ий"_ru}) && !aOrD &&
      !oneOf(F, {"шестерен"_ru, "простынь"_ru, "госпож"_ru, "деревень"_ru}))
    return false;
  // With a "_Р. мн._" remark the form must be listed there (or be "ребенок"); otherwise stems in
  // ья/ье take "ий" only with schema а or D and "ей" only without it.
  if (K == "0" || K == "ей"_ru) {
    if (has(I, "_Р. мн._"_ru)) {
      if (F != "ребенок"_ru && !listedIn(textAfter(I, "_Р. мн._"_ru), F)) return false;
    } else if (endsWithOneOf(C, {"ья"_ru, "ье"_ru})) {
      if (F.ends_with("ий"_ru) && !aOrD) return false;
      if (F.ends_with("ей"_ru) && aOrD) return false;
    }
  }
  // Keys are hard-stem, so the form's letter at the key's vowel shows the real ending: form
  // "плащем" with key "ом" gives p = 3, h = "щ", v = "е", refused outside schemas а/с/е unless the
  // tag is "мо" or "жо".
  if (oneOf(K, {"ой"_ru, "ом"_ru, "ою"_ru, "ов"_ru}) && F.size() > K.size()) {
    size_t p = F.size() - K.size() - 1;
    uchar h = byteAt(F, p), v = byteAt(F, p + 1);
    if (!ace) {
      bool allowed = G == "мо"_ru || G == "жо"_ru || (F.ends_with("ей"_ru) && K == "ов"_ru);
      if (in(h, "чжшщц"_ru) && v == letter("е"_ru) && !allowed) return false;
    } else if (in(h, "чжшщц"_ru) && v == letter("о"_ru)) {
      return false;
    }
  }
  SpecialMark m1 = findMark(I, '1'), m2 = findMark(I, '2');
  if (G != "п"_ru) {
    if (isFeminine(G)) {
      if (K == "ей"_ru && aOrD && !m2.present) return false;
      if (m2.present && !m2.bracketAfter && K == "0") return false;
    }
    if (isNeuter(G)) {
      if (K == "ей"_ru && aOrD) return false;
      if (has(I, "8") && K == "ы"_ru && !has(F, "мени"_ru)) return false;
    }
    // A source in "й" needs a soft-stem ending on the form, and "я" or "ем" must follow a vowel,
    // "й" or "ь".
    if (C.ends_with("й"_ru)) {
      if (!endsWithOneOf(F, {"й"_ru, "я"_ru, "ю"_ru, "е"_ru, "ем"_ru, "и"_ru, "ев"_ru, "ям"_ru, "ях"_ru, "ями"_ru}))
        return false;
      if (F.size() < C.size() && K == "0") return false;
      if (F.ends_with("я"_ru) && !in(fromEnd(F, 2), "йьаеиоуыэюя"_ru)) return false;
      if (F.ends_with("ем"_ru) && !in(fromEnd(F, 3), "йьаеиоуыэюя"_ru)) return false;
    }
    if (C.ends_with("ая"_ru) && endsWithOneOf(F, {"ой"_ru, "ою"_ru})) return false;
  } else {
    LegacyView T = cls.classText;
    // Remarks ending in "нет_" or an entry ending in "- " rule out keys: longer than one byte, the
    // zero key, or "0", "а", "о", "ее" by remark.
    if (has(I, "нет_"_ru) || I.ends_with("- ")) {
      if (has(I, "_пф нет_"_ru) && K.size() > 1) return false;
      if ((has(I, "кф м нет_"_ru) || I.ends_with("- ")) && K == "0") return false;
      if (has(I, "кф и сравн. нет_"_ru) && oneOf(K, {"0", "а"_ru, "о"_ru, "ее"_ru})) return false;
    }
    if (has(I, "@") && K == "ее"_ru && has(I, "_сравн._"_ru)) {
      if (!textAfter(I, "_сравн._"_ru).starts_with(F)) return false;
    }
    // For "мс" classes a stem not in н/в needs a "ь" among the form's last four bytes unless the
    // key is "ый"; a stem in н/в without "п " refuses "ом" and reads "е" as "ом".
    if (has(T, "мс"_ru)) {
      bool nv = endsWithOneOf(C, {"н"_ru, "в"_ru});
      if (!nv && !has(T, "мс-п"_ru) && K != "ый"_ru) {
        LegacyView tail = F.substr(F.size() > 4 ? F.size() - 4 : 0);
        if (!has(tail, "ь"_ru)) return false;
      }
      if (nv && !has(T, "п "_ru)) {
        if (K == "ом"_ru) return false;
        if (K == "е"_ru) K = "ом"_ru;
      }
    } else if (endsWithOneOf(F, {"ья"_ru, "ью"_ru, "ьи"_ru, "ье"_ru, "ьим"_ru, "ьих"_ru, "ьем"_ru, "ьей"_ru,
                                 "ьими"_ru, "ьего"_ru, "ьему"_ru})) {
      return false;
    }
    // For sources in "нный" the marks decide whether short forms keep "нн": with no mark the zero
    // form must end in "нен".
    if (C.ends_with("нный"_ru)) {
      bool nn = has(F, "нн"_ru);
      LegacyText shortForm = LegacyText(F) + "ный"_ru;
      if (m1.present && m1.bracketAfter) {
        if (F.ends_with("нн"_ru)) return false;
        if (K != "0" && !nn) return false;
      } else if (m1.present) {
        if (K == "0" && C != shortForm) return false;
        if (K != "0" && !nn) return false;
      } else if (m2.present) {
        if (endsWithOneOf(F, {"нна"_ru, "нно"_ru, "нны"_ru})) return false;
        if (K == "0" && C != shortForm) return false;
      } else {
        if (oneOf(K, {"а"_ru, "о"_ru, "ы"_ru}) && !nn) return false;
        if (K == "0" && !F.ends_with("нен"_ru)) return false;
      }
    }
    if (K == "0" && (F.ends_with("й"_ru) || has(I, "?"))) return false;
    if ((K == "а"_ru || K == "ы"_ru) && F.size() >= C.size() && !has(T, "мс"_ru) && !has(I, "пф нет"_ru))
      return false;
    if (K == "ее"_ru && has(I, "~")) return false;
  }

  // Fleeting vowels must agree.
  bool entryFleeting = (has(I, "*") && !has(I, "**") && !has(I, " *")) || has(I, "3**");
  CaseFilter filter;
  // A fleeting candidate needs a fleeting entry; forms in шек/жек/чек take the zero key only with
  // schema а or D and then drop nominative and accusative singular codes.
  if (cand.fleeting && !entryFleeting) return false;
  if (cand.fleeting && entryFleeting) {
    if (endsWithOneOf(F, {"шек"_ru, "жек"_ru, "чек"_ru})) {
      if (K == "0") {
        if (!aOrD) return false;
        filter.noNominative = true;
      } else {
        filter.noGenitivePlural = true;
      }
    } else if (endsWithOneOf(F, {"шок"_ru, "жок"_ru, "чок"_ru})) {
      if (K == "0" && aOrD) return false;
      if (K != "0") filter.noGenitivePlural = true;
    }
  } else if (!cand.fleeting && entryFleeting) {
    if (cls.pluralOnly) {
      if (K == "0") return false;
    } else if (isMasculine(G)) {
      // The vowel stands before the zero ending alone: кусок, but куска.
      if (K != "0") return false;
    } else if (has(I, "8") && !has(I, "#8")) {
      if (K != "0" && K != "ью"_ru) return false;
    } else if ((isFeminine(G) || isNeuter(G) || G == "п"_ru) && K == "0") {
      // The vowel stands in the zero ending: окон, ручек, but not окн.
      return false;
    }
  }
  if (has(I, "Р. мн. нет_"_ru)) filter.noGenitivePlural = true;

  // The key must be one whole cell of the ending row; a validity check stops at this point with
  // success.
  EndingTable table = endingTableOf(I, cls);
  LegacyText padded = " " + table.endings + " ";
  if (padded.find(" " + K + " ") == LegacyText::npos) return false;
  if (c_.validityCheck) {
    c_.success = true;
    return true;
  }
  out.key = K;
  out.codes = table.codes;
  out.endings = table.endings;
  filter.info = I;
  // Gender filtering applies only to adjectival entries whose class text is more than the bare
  // "п".
  filter.byGender = cls.genderFilter && G == "п"_ru && cls.classText != "п"_ru;
  filter.classText = cls.classText;
  filter.classTag = G;
  filter.animate = cls.animate;
  filter.noun = G != "п"_ru;
  if (isConfirmedThroughParadigm(C) && G != "п"_ru) {
    ParadigmRequest req{C, I, table.codes, table.endings, cls.schema, entry.accentCode};
    out.caseCodes = matchParadigm(generateParadigm(req), F);
  } else {
    out.caseCodes = searchCase(K, table.codes, table.endings, filter);
    // An adjective in "ой" matched as masculine nominative also gets the listed accusative and
    // feminine oblique codes when not filtered by gender.
    if (!filter.byGender && G == "п"_ru && F.ends_with("ой"_ru) && out.caseCodes.find(",Nsm") != LegacyText::npos)
      for (LegacyView extra : {",Asi", ",Gsf", ",Dsf", ",Isf", ",Lsf"})
        if (out.caseCodes.find(extra) == LegacyText::npos) out.caseCodes += extra;
  }
  return !out.caseCodes.empty();
}

// The first reading of a candidate overwrites its own position; later ones are appended, and past
// kMaxNounPositions they are logged and dropped.
void Confirmer::place(size_t position, bool& first, NounCandidate&& confirmed) {
  confirmed.confirmed = true;
  if (first) {
    c_.nouns[position] = std::move(confirmed);
    first = false;
    return;
  }
  if (c_.nouns.size() >= kMaxNounPositions) {
    lexmere::shell::log_text("WARNING: too many homonyms of \"" + c_.form + "\"; further readings are dropped");
    return;
  }
  c_.nouns.push_back(std::move(confirmed));
}

bool Confirmer::run() {
  // A dictionary line in the context pins the cursor to a text built from the form and that line,
  // so no lookup is done.
  if (c_.dictionaryLine) c_.cursor.fix("\r\n" + c_.form + " " + *c_.dictionaryLine);
  size_t count = c_.nouns.size();
  // The bound is taken before appending, so readings added by place are not examined again; a
  // validity check skips position 0.
  for (size_t i = c_.validityCheck ? 1 : 0; i < count; ++i) {
    if (c_.nouns[i].irregular || c_.nouns[i].confirmed) continue;
    NounCandidate cand = c_.nouns[i];
    LegacyText name = cand.source;
    if (c_.reflexiveParticiple && LegacyView(name).ends_with("ся"_ru)) name.resize(name.size() - 2);
    if (!c_.cursor.fixed()) c_.cursor.locate(name);
    // A name the cursor does not hold is skipped, except for a candidate with key "ее".
    if (!c_.cursor.holds(name) && cand.key != "ее"_ru) continue;
    bool first = true;
    for (const LegacyText& e : findEntries(c_.cursor.text(), name)) {
      NounCandidate confirmed;
      if (!accept(cand, e, confirmed)) continue;
      if (c_.validityCheck) return true;
      c_.success = true;
      place(i, first, std::move(confirmed));
    }
  }
  return c_.success;
}

}  // namespace

bool confirmNouns(AnalysisContext& ctx) { return Confirmer(ctx).run(); }

}  // namespace lang
