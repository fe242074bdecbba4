/*
 * Turns the confirmed readings of an analysis into output. analysisLines and irregularOnlyText
 * build display text, converted with acctowin, while appendReadings builds slot arrays for the
 * sentence parser. Each one walks the verb table and the noun table and skips positions that are
 * not confirmed. expandCaseCodes splits case-code lists such as ",Ns ,Asi" into one reading per
 * code, and each code changes a copy of the slots the previous code left.
 */
#include "lang/analysis_output.h"

#include "lang/noun_paradigm.h"
#include "lang/stress.h"
#include "lang/stress_conversions.h"
#include "lang/verb_candidates.h"
#include "lang/verb_paradigm.h"
#include "text/string_functions.h"

namespace lang {

namespace {

enum Slot { kForm, kSource, kPart, kGender, kAnimacy, kAspect, kTransitivity, kCase, kNumber, kVoice, kMood,
            kTense, kPerson, kRelations, kInformation };

LegacyText displayed(LegacyView s) { return lexmere::text::acctowin(s); }

LegacyText join(const std::vector<LegacyText>& lines, LegacyView separator) {
  LegacyText out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += separator;
    out += lines[i];
  }
  return out;
}

LegacyText paradigmOf(const NounCandidate& n) {
  // An irregular reading passes only its source and information; the ending table, schema and
  // accent code are left empty.
  if (n.irregular) return paradigmText(generateParadigm(ParadigmRequest{n.source, n.info, "", "", "", ""}));
  return paradigmText(generateParadigm(ParadigmRequest{n.source, n.info, n.codes, n.endings, n.schema, n.accentCode}));
}

LegacyText sourceWithStress(const NounCandidate& n) {
  if (n.irregular || n.unstressed) return n.source;
  return applyAccentCode(n.source, n.accentCode);
}

// Square brackets inside the information become parentheses, so the brackets added around it are
// the only pair: "x [y]" gives " [x (y)] ".
LegacyText bracketed(LegacyView info) {
  LegacyText i(info);
  for (char& c : i) {
    if (c == '[') c = '(';
    else if (c == ']') c = ')';
  }
  return " [" + i + "] ";
}

// An active reading whose infinitive ends in "мый" is never a participle; otherwise the participle
// flag or the gender "p." makes one.
bool isParticiple(const VerbCandidate& v) {
  if (v.voice == "act." && LegacyView(v.infinitive).ends_with("мый"_ru)) return false;
  return v.participle || v.gender == "p.";
}

// The source form of a verb reading: the infinitive, with the reflexive
// ending when the reading is active.
LegacyText verbSource(const VerbCandidate& v) {
  LegacyText inf = v.infinitive;
  if (v.voice == "act.") inf += reflexiveEnding(inf, v.reflexive);
  return inf;
}

// The headword the accent code belongs to.
LegacyText verbHeadword(const VerbCandidate& v) {
  LegacyText inf = v.infinitive;
  // A passive reflexive reading keeps the bare infinitive; every other reading takes verbSource,
  // which adds the reflexive ending only to an active one.
  if (v.voice == "act." || !v.reflexive) return verbSource(v);
  return inf;
}

LegacyText verbLine(const VerbCandidate& v, const LineOptions& o) {
  if (o.paradigms) {
    if (o.rawInformation) return v.info + "<p>";
    return verbParadigmText(verbHeadword(v), v.info, v.accentCode);
  }
  LegacyText line = applyAccentCode(verbSource(v), v.accentCode) + (o.showIndex ? bracketed(v.info + v.translation) : LegacyText(" "));
  if (isParticiple(v)) return line + v.voice + " part. " + v.tense + " " + v.caseCodes;
  // Voice, mood and tense, then two blanks, then gender and person run together, then number.
  return line + v.voice + " " + v.mood + " " + v.tense + " " + " " + v.gender + v.person + " " + v.number;
}

}  // namespace

LegacyText analysisLines(const AnalysisContext& ctx, const LineOptions& o) {
  std::vector<LegacyText> lines;
  // Noun positions are capped at 45 and verb positions are not, so 46 nouns and 10 verbs give 45
  // positions and the 46th noun position is never shown.
  size_t positions = std::max(ctx.verbs.size(), std::min(ctx.nouns.size(), kMaxNounPositions - 1));
  for (size_t i = 0; i < positions; ++i) {
    // With firstOnly the walk stops once any line exists, here and after each push below.
    if (o.firstOnly && !lines.empty()) break;
    // The verb reading of a position goes before the noun reading of it.
    if (i < ctx.verbs.size() && ctx.verbs[i].confirmed) {
      lines.push_back(verbLine(ctx.verbs[i], o));
      if (o.firstOnly) break;
    }
    if (i >= ctx.nouns.size() || i >= kMaxNounPositions - 1) continue;
    const NounCandidate& n = ctx.nouns[i];
    if (!n.confirmed) continue;
    LegacyText line;
    if (o.paradigms) {
      // Paradigm mode gives the raw information, a bare stressed source form for an indeclinable,
      // or the generated declension table.
      if (o.rawInformation) line = n.info;
      else if (n.caseCodes == " Indecl.") line = sourceWithStress(n) + " ";
      else line = paradigmOf(n);
    } else {
      line = sourceWithStress(n) + (o.showIndex ? bracketed(n.info + n.translation) : LegacyText(" "));
      LegacyView codes = n.caseCodes;
      // A leading comma is dropped: ",Ns ,Asi" shows as "Ns ,Asi".
      if (codes.starts_with(",")) codes.remove_prefix(1);
      line += codes;
    }
    lines.push_back(std::move(line));
    if (o.firstOnly) break;
  }
  return displayed(join(lines, o.separator));
}

LegacyText irregularOnlyText(const NounCandidate& n, const LineOptions& o) {
  // Only a CR LF separator gives the whole paradigm; each slot's codes are split at commas, so a
  // slot "Ns,As" with form X yields "Ns X; As X; ".
  if (o.separator == "\r\n") {
    // The whole paradigm, one pair per case code.
    LegacyText out;
    for (const ParadigmSlot& s : generateParadigm(ParadigmRequest{n.source, n.info, "", "", "", ""})) {
      LegacyView codes = s.code;
      for (size_t p = 0; p <= codes.size();) {
        size_t e = codes.find(',', p);
        if (e == LegacyView::npos) e = codes.size();
        if (e > p) out += LegacyText(codes.substr(p, e - p)) + " " + stressToPlusNotation(s.form) + "; ";
        p = e + 1;
      }
    }
    return displayed(out);
  }
  return displayed(n.source + " [" + n.info + " ]" + " " + n.caseCodes);
}

void expandCaseCodes(LegacyView codes, Reading base, std::vector<Reading>& readings) {
  LegacyText list(codes);
  // A list that mentions "Indecl." anywhere is replaced by all twelve codes, whatever else it
  // held.
  if (list.find("Indecl.") != LegacyText::npos) list = ",Ns,As,Np,Ap,Gs,Ds,Is,Ls,Gp,Dp,Ip,Lp";
  bool numeral = base[kPart] == "num.";
  bool adjectival = base[kPart] == "a." || base[kPart] == "part.";
  Reading current = base;
  bool any = false;
  // p runs up to list.size() so the code after the last comma is read; empty codes, such as the
  // one before a leading comma, are skipped.
  for (size_t p = 0; p <= list.size();) {
    size_t e = list.find(',', p);
    if (e == LegacyText::npos) e = list.size();
    LegacyView code = LegacyView(list).substr(p, e - p);
    p = e + 1;
    if (code.empty()) continue;
    // A comparative code is cut to "C", because its letters m and p would otherwise set gender and
    // number.
    if (code.starts_with("Cmp")) code = "C";
    bool animacySeen = false;
    // Slots a code does not name keep what the previous code left: in ",Ns ,Asi" the blank in "Ns
    // " clears animacy, then "Asi" sets case A, number s and animacy i.
    for (char c : code) {
      if (LegacyView("NGDAILSC").find(c) != LegacyView::npos) current[kCase] = LegacyText(1, c);
      else if (c == 'p' || c == 's') current[kNumber] = LegacyText(1, c);
      else if (c == 'm' || c == 'f' || c == 'n') current[kGender] = LegacyText(1, c);
      else if (c == 'a' || c == 'i') {
        current[kAnimacy] = LegacyText(1, c);
        animacySeen = true;
      } else if (c == ' ') current[kAnimacy].clear();
    }
    // An adjective or participle code with an animacy letter in the singular forces masculine
    // gender.
    if (adjectival && animacySeen && current[kNumber] == "s") current[kGender] = "m";
    Reading r = current;
    // A numeral in the nominative, or in the accusative without "a", becomes "numn." with number
    // "sp" in this reading only; current keeps the numeral slots for later codes.
    if (numeral && (r[kCase] == "N" || (r[kCase] == "A" && code.find('a') == LegacyView::npos))) {
      r[kPart] = "numn.";
      r[kNumber] = "sp";
    }
    readings.push_back(r);
    any = true;
  }
  // A list with no codes still yields one reading, the unchanged base.
  if (!any) readings.push_back(base);
}

namespace {

// The readings of a confirmed verb analysis; answers whether it counts as a
// verb (ISVERB).
bool appendVerbReadings(const VerbCandidate& v, LegacyView formAsPassed, std::vector<Reading>& readings) {
  Reading r;
  r[kForm] = LegacyText(formAsPassed);
  r[kSource] = verbSource(v);
  r[kInformation] = v.info;
  LegacyView info = v.info;
  // Aspect is "i" when the first word of the information is "нсв", otherwise "p". Transitivity is
  // "i" when the information contains " нп " or the reading is reflexive.
  r[kAspect] = info.substr(0, info.find(' ')) == "нсв"_ru ? "i" : "p";
  r[kTransitivity] = info.find(" нп "_ru) != LegacyView::npos || v.reflexive ? "i" : "t";
  r[kVoice] = v.voice;
  bool participle = isParticiple(v);
  bool gerund = !participle && v.mood == "ger.";
  bool infinitive = v.mood == "inf.";
  // Participles and gerunds carry no mood. An imperative gets person 2 and, further down, no
  // tense.
  if (!participle && !gerund) {
    r[kMood] = v.mood;
    if (infinitive) r[kPart] = "v.";
    if (v.mood == "imp.") r[kPerson] = "2";
  }
  // An infinitive reading is pushed with part "v." but does not count for ISVERB.
  if (infinitive) {
    readings.push_back(r);
    return false;
  }
  if (!participle && !gerund) {
    if (v.tense == "p./f.") r[kPerson] = v.person;
    if (v.tense == "past" && v.number == "s." && v.mood != "imp.") r[kGender] = v.gender;
    if (!v.number.empty()) r[kNumber] = v.number == "s." ? "s" : "p";
  }
  if (v.mood != "imp.") r[kTense] = v.tense;
  if (participle) {
    r[kPart] = "part.";
    // A participle gives one reading per case code of its adjective ending and does not count as a
    // verb.
    expandCaseCodes(v.caseCodes, r, readings);
    return false;
  }
  r[kPart] = gerund ? "ger." : "v.";
  readings.push_back(r);
  // Only finite verb readings answer true; a gerund answers false.
  return !gerund;
}

}  // namespace

bool appendReadings(const AnalysisContext& ctx, LegacyView formAsPassed, std::vector<Reading>& readings) {
  bool verb = false;
  for (const VerbCandidate& v : ctx.verbs)
    if (v.confirmed && appendVerbReadings(v, formAsPassed, readings)) verb = true;
  for (const NounCandidate& n : ctx.nouns) {
    if (!n.confirmed) continue;
    Reading r;
    r[kForm] = LegacyText(formAsPassed);
    // Primary stress is removed so the pronoun check below compares plain forms.
    r[kSource] = removePrimaryStress(n.source);
    r[kInformation] = n.info;
    LegacyView info = n.info;
    auto starts = [&](LegacyView s) { return info.starts_with(s); };
    auto letterAt = [&](size_t i) -> uchar { return i < info.size() ? byteAt(info, i) : 0; };
    auto gender = [](uchar g) -> LegacyText {
      if (g == letter("м"_ru)) return "m";
      if (g == letter("ж"_ru)) return "f";
      if (g == letter("с"_ru)) return "n";
      return "";
    };
    bool pronounToo = false;
    // Prefix order matters: "мп" and "мс-п" are tested before "мс", "мн." before "м ", and "п"
    // excludes "пре" so that prepositions reach their own branch.
    if (starts("мп"_ru) || starts("мс-п"_ru)) {
      r[kPart] = "a.";
      LegacyView src = r[kSource];
      pronounToo = src == "это"_ru || src == "то"_ru || src == "этот"_ru || src == "тот"_ru;
    } else if (starts("мс"_ru)) {
      r[kPart] = "pron.";
    } else if (starts("мн."_ru)) {
      r[kPart] = "n.";
      // Gender comes from byte 4 and animacy from byte 5; an unknown gender letter leaves the slot
      // empty, and any byte other than "о" means inanimate.
      r[kGender] = gender(letterAt(4));
      r[kAnimacy] = letterAt(5) == letter("о"_ru) ? "a" : "i";
    } else if (starts("п"_ru) && !starts("пре"_ru)) {
      r[kPart] = "a.";
    } else if (starts("ч"_ru) && !starts("час"_ru)) {
      r[kPart] = "num.";
      r[kNumber] = "p";
    } else if (starts("сравн."_ru)) {
      r[kPart] = "ad.";
    } else if (starts("м "_ru) || starts("мо"_ru) || starts("ж "_ru) || starts("жо"_ru) || starts("с "_ru) ||
               starts("со "_ru)) {
      r[kPart] = "n.";
      // Other nouns take gender from byte 0 and animacy from byte 1 of the information.
      r[kGender] = gender(letterAt(0));
      r[kAnimacy] = letterAt(1) == letter("о"_ru) ? "a" : "i";
    } else if (starts("пре"_ru)) {
      r[kPart] = "prep.";
    } else if (starts("част"_ru)) {
      r[kPart] = "prt.";
    } else if (starts("межд"_ru)) {
      r[kPart] = "intr.";
    } else if (starts("союз"_ru) || starts("сою"_ru)) {
      r[kPart] = "conj.";
    } else if (starts("предик."_ru)) {
      r[kPart] = "v.";
      verb = true;
    } else if (starts("н"_ru)) {
      r[kPart] = "ad.";
    } else if (starts("числ.-п"_ru)) {
      r[kPart] = "a.";
    }
    expandCaseCodes(n.caseCodes, r, readings);
    // это, то, этот and тот get a second set of readings with part "pron." beside the adjective
    // ones.
    if (pronounToo) {
      r[kPart] = "pron.";
      expandCaseCodes(n.caseCodes, r, readings);
    }
  }
  return verb;
}

}  // namespace lang
