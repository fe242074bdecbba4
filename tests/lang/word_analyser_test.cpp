// The Russian word analyser on the test lexicon: analysis lines, readings
// and paradigms (golden texts in hex, legacy code page, display accents), and
// the rules around the analysis.
#include <gtest/gtest.h>

#include "analyser_fixture.h"
#include "hex.h"
#include "lang/noun_candidates.h"
#include "lang/noun_confirmation.h"
#include "lang/ending_tables.h"
#include "lang/noun_paradigm.h"

namespace lang {
namespace {

using test::analyse;
using test::Bytes;
using test::Hex;

class Analyser : public ::testing::TestWithParam<DictionaryFormat> {
 protected:
  static void SetUpTestSuite() { test::prepareRuntime(); }
  LegacyText lines(LegacyView word, LegacyView separator = " | ") {
    return analyse(GetParam(), word, OutputMode::Lines, separator).text;
  }
};

// Analysis lines: source form with its stress (0xB1 after the stressed vowel,
// 0xBC after "ё"), a blank, the case codes.
TEST_P(Analyser, AnalysisLines) {
  const LegacyText capital = Bytes("91 E2 AE AB");  // Стол
  struct Case {
    LegacyView word;
    const char* hex;
  } cases[] = {
      // сто́л Ns ,Asi: 3-character cells, the first comma removed
      {"стол"_ru, "E1 E2 AE B1 AB 20 4E 73 20 2C 41 73 69"},
      // за́мок Gs  | замо́к Gs : homonyms, each with its own stress
      {"замка"_ru, "A7 A0 B1 AC AE AA 20 47 73 20 20 7C 20 A7 A0 AC AE B1 AA 20 47 73 20"},
      // зданье is not found; again with "ни": зда́ние Ns ,Asi
      {"зданье"_ru, "A7 A4 A0 B1 AD A8 A5 20 4E 73 20 2C 41 73 69"},
      // тре́тий Gsf,Dsf,Isf,Lsf: adjective cells cut to three characters
      {"третьей"_ru, "E2 E0 A5 B1 E2 A8 A9 20 47 73 66 2C 44 73 66 2C 49 73 66 2C 4C 73 66"},
      // помоложе: "по" dropped after an irregular comparative: молодо́й Cmp
      {"помоложе"_ru, "AC AE AB AE A4 AE B1 A9 20 43 6D 70"},
      // ребёнок Gs,Asa: confirmed through its paradigm
      {"ребенка"_ru, "E0 A5 A1 A5 BC AD AE AA 20 47 73 2C 41 73 61"},
      // пальто́  Indecl.
      {"пальто"_ru, "AF A0 AB EC E2 AE B1 20 20 49 6E 64 65 63 6C 2E"},
      // particles: стол-то is стол, кое-что is что (the irregular table)
      {"стол-то"_ru, "E1 E2 AE B1 AB 20 4E 73 20 2C 41 73 69"},
      {"кое-что"_ru, "E7 E2 AE B1 20 4E 73 2C 41 73"},
      // тому is also an ordinary word: the irregular reading, then the
      // regular ones (none in the lexicon): то́т Dsm,Dsn
      {"тому"_ru, "E2 AE B1 E2 20 44 73 6D 2C 44 73 6E"},
      // си́ний Gp ,Apa,Lp once: the participle hypothesis of a form in "их"
      // names the candidate made just before it
      {"синих"_ru, "E1 A8 B1 AD A8 A9 20 47 70 20 2C 41 70 61 2C 4C 70 20"},
      // a capital first letter is not analysed
      {capital, ""},
      // not in the dictionary
      {"стулом"_ru, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(lines(c.word)), c.hex) << test::utf8FromLegacy(c.word);
}

// A form found only in the irregular table: source + " [" + line + " ]" +
// codes; with CR LF as separator the paradigm, one pair per code.
TEST_P(Analyser, IrregularOnlyForms) {
  LegacyText one = lines("нас"_ru);
  // мы́ [мс Np мы́ Gp,Ap,Lp на́с Dp на́м Ip на́ми  ] Gp,Ap,Lp: the source form
  // is the line's first form; the line keeps its closing blank
  EXPECT_EQ(Hex(one),
            "AC EB B1 20 5B AC E1 20 4E 70 20 AC EB B1 20 47 70 2C 41 70 2C 4C 70 20 AD A0 B1 E1 20 44 70 20 AD A0 "
            "B1 AC 20 49 70 20 AD A0 B1 AC A8 20 20 5D 20 47 70 2C 41 70 2C 4C 70");
  // Np мы'; Gp на'с; Ap на'с; Lp на'с; Dp на'м; Ip на'ми;
  EXPECT_EQ(lines("нас"_ru, "\r\n"), "Np мы'; Gp на'с; Ap на'с; Lp на'с; Dp на'м; Ip на'ми; "_ru);
}

TEST_P(Analyser, ShowIndexAndDictionaryLine) {
  AnalyserRequest r;
  r.word = LegacyText("стол"_ru);
  r.mode = OutputMode::Lines;
  r.separator = " | ";
  r.showIndex = true;
  DictionaryInstallation inst(test::Lexicon::instance().dirs.at(GetParam()));
  // сто́л [м 1в^Dtable desk] Ns ,Asi
  EXPECT_EQ(Hex(analyseWord(r, inst).text),
            "E1 E2 AE B1 AB 20 5B AC 20 31 A2 04 74 61 62 6C 65 20 64 65 73 6B 5D 20 4E 73 20 2C 41 73 69");
  // A given dictionary line stands for the dictionary; "[" and "]" in the
  // information become "(" and ")".
  r.word = LegacyText("стул"_ru);
  r.dictionaryLine = LegacyText("3 м 1а[\"1\"]"_ru);
  // стул is confirmed through its paradigm: codes without cell blanks
  EXPECT_EQ(analyseWord(r, inst).text, "сту"_ru + "\xB1" + "л [м 1а(\"1\")] Ns,Asi"_ru);
}

TEST_P(Analyser, ParadigmMode) {
  AnalyserResult p = analyse(GetParam(), "пуля"_ru, OutputMode::Lines, " | ", true);
  // Ns пу'ля; Gs пу'ли; ... Gp пу'ль; ... Lp пу'лях;
  EXPECT_EQ(Hex(p.text),
            "4E 73 20 AF E3 27 AB EF 3B 20 47 73 20 AF E3 27 AB A8 3B 20 44 73 20 AF E3 27 AB A5 3B 20 41 73 69 20 AF "
            "E3 27 AB EE 3B 20 49 73 20 AF E3 27 AB A5 A9 3B 20 49 73 20 AF E3 27 AB A5 EE 3B 20 4C 73 20 AF E3 27 AB "
            "A5 3B 20 4E 70 20 AF E3 27 AB A8 3B 20 47 70 20 AF E3 27 AB EC 3B 20 44 70 20 AF E3 27 AB EF AC 3B 20 41 "
            "70 69 20 AF E3 27 AB A8 3B 20 49 70 20 AF E3 27 AB EF AC A8 3B 20 4C 70 20 AF E3 27 AB EF E5 3B 20");
  // An indeclinable gives its stressed form and a blank: пальто́
  EXPECT_EQ(Hex(analyse(GetParam(), "пальто"_ru, OutputMode::Lines, " | ", true).text), "AF A0 AB EC E2 AE B1 20");
  // With the raw-information flag, the information.
  AnalyserRequest r;
  r.word = LegacyText("пули"_ru);
  r.mode = OutputMode::Lines;
  r.separator = " | ";
  r.paradigms = r.rawInformation = true;
  DictionaryInstallation inst(test::Lexicon::instance().dirs.at(GetParam()));
  EXPECT_EQ(analyseWord(r, inst).text, "ж 2а"_ru);
}

std::string joined(const std::vector<Reading>& readings) {
  std::string out;
  for (const Reading& r : readings) {
    for (const LegacyText& s : r) out += test::utf8FromLegacy(s.substr(0, s.find(' ') == 0 ? 0 : 12)) + "|";
    out += "\n";
  }
  return out;
}

// Readings: one per case code; each code refines a copy of the previous one.
TEST_P(Analyser, Readings) {
  std::vector<Reading> r = analyse(GetParam(), "дома"_ru, OutputMode::Readings).readings;
  EXPECT_EQ(joined(r),
            "дома|дом|n.|m||||G|s||||||м 1с\"1\"|\n"
            "дома|дом|n.|m||||N|p||||||м 1с\"1\"|\n"
            "дома|дом|n.|m|i|||A|p||||||м 1с\"1\"|\n");
  // Nsm,Asim: the second reading is A, animacy i, gender m; a pronominal
  // adjective "этот" also reads as a pronoun.
  r = analyse(GetParam(), "этот"_ru, OutputMode::Readings).readings;
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[1][7] + r[1][4] + r[1][3] + r[1][2], "Aima.");
  EXPECT_EQ(r[3][2], "pron.");
  // "кое" also reads as a particle.
  r = analyse(GetParam(), "кое"_ru, OutputMode::Readings).readings;
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.back()[2] + r.back()[14], "prt." + LegacyText("част."_ru));
  // A numeral in N, or in A without "a", is "numn." with number "sp".
  r = analyse(GetParam(), "три"_ru, OutputMode::Readings).readings;
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0][2] + r[0][7] + r[0][8], "numn.Nsp");
  EXPECT_EQ(r[1][2] + r[1][7] + r[1][8] + r[1][4], "numn.Aspi");
  // Indeclinables expand into the twelve codes; "Cmp" reads as "C".
  EXPECT_EQ(analyse(GetParam(), "пальто"_ru, OutputMode::Readings).readings.size(), 12u);
  r = analyse(GetParam(), "красивее"_ru, OutputMode::Readings).readings;
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][2] + r[0][7], "a.C");
}

TEST_P(Analyser, Verdicts) {
  auto verdict = [&](LegacyView w) { return analyse(GetParam(), w, OutputMode::Verdict).success; };
  EXPECT_TRUE(verdict("столами"_ru));
  EXPECT_TRUE(verdict("моложе"_ru));
  EXPECT_FALSE(verdict("стулом"_ru));
  EXPECT_FALSE(verdict("столаа"_ru));
  // Validity-check mode: short forms and capitals are valid; forms of the
  // stem-alternation lists are valid without a lookup.
  AnalyserRequest r;
  r.validityCheck = true;
  DictionaryInstallation inst(test::Lexicon::instance().dirs.at(GetParam()));
  const LegacyText capital = Bytes("91 E2 AE AB");  // Стол
  for (LegacyView w : {"ыы"_ru, LegacyView(capital), "тысячью"_ru, "бесенят"_ru, "столах"_ru, "деток"_ru}) {
    r.word = LegacyText(w);
    EXPECT_TRUE(analyseWord(r, inst).success) << Hex(w);
  }
  r.word = LegacyText("стулом"_ru);
  EXPECT_FALSE(analyseWord(r, inst).success);
}

INSTANTIATE_TEST_SUITE_P(Layouts, Analyser, ::testing::Values(DictionaryFormat::New, DictionaryFormat::Old),
                         [](const auto& info) { return std::string(formatName(info.param)); });

TEST(AnalyserInstallation, InvalidWithoutDictionaryAndNothingWithoutHeaders) {
  test::prepareRuntime();
  test::TempDir empty;
  AnalyserRequest r;
  r.word = LegacyText("стол"_ru);
  DictionaryInstallation none(empty.path());
  EXPECT_EQ(analyseWord(r, none).kind, AnalyserResult::Kind::Invalid);
  test::writeFile(empty.file("dict_ru.dct"), "\r\n" + LegacyText("стол 3 м 1в"_ru));
  DictionaryInstallation headerless(empty.path());
  EXPECT_EQ(analyseWord(r, headerless).kind, AnalyserResult::Kind::NoAnalysis);
}

// The per-letter layout has no letter-group switch: a source form of
// another first letter is looked up in the file already open.
TEST(AnalyserInstallation, OnlyTheOneFileLayoutSwitchesLetterGroups) {
  test::prepareRuntime();
  EXPECT_EQ(Hex(analyse(DictionaryFormat::New, "детьми"_ru, OutputMode::Lines).text),
            "E0 A5 A1 A5 BC AD AE AA 20 49 70");  // ребёнок Ip
  EXPECT_EQ(analyse(DictionaryFormat::Old, "детьми"_ru, OutputMode::Lines).text, "");
}

// ---------------------------------------------------------------------------
// Confirmation of one candidate against one entry

struct ConfirmCase {
  LegacyView form, candidate, key;
  bool fleeting;
  LegacyView entry;  // accent code and information
  const char* codes;  // "" when the entry is rejected
};

std::string confirm(const ConfirmCase& c) {
  static DictionaryInstallation none("/nonexistent");
  AnalysisContext ctx(none);
  ctx.form = LegacyText(c.form);
  ctx.cursor.fix("\r\n" + LegacyText(c.candidate) + " " + LegacyText(c.entry));
  NounCandidate n;
  n.source = LegacyText(c.candidate);
  n.key = LegacyText(c.key);
  n.fleeting = c.fleeting;
  ctx.nouns.push_back(n);
  confirmNouns(ctx);
  return ctx.nouns[0].confirmed ? ctx.nouns[0].caseCodes : "";
}

// Each rejection of the confirmer: a form it rejects and one it accepts.
TEST(NounConfirmation, Rejections) {
  ConfirmCase cases[] = {
      // a starred key needs "**" in the entry
      {"болгарам"_ru, "болгарин"_ru, "ам*"_ru, false, "1 мо 1а"_ru, ""},
      {"болгарам"_ru, "болгарин"_ru, "ам*"_ru, false, "1 мо 1**а"_ru, ",Dp"},
      // indeclinables accept only the form itself
      {"пальта"_ru, "пальто"_ru, "а"_ru, false, "6 с 0"_ru, ""},
      {"пальто"_ru, "пальто"_ru, "0", false, "6 с 0"_ru, " Indecl."},
      // the zero ending after a vowel; a verb
      {"стола"_ru, "стола"_ru, "0", false, "3 м 1в"_ru, ""},
      {"стол"_ru, "стол"_ru, "0", false, "3 нсв 1в"_ru, ""},
      {"стол"_ru, "стол"_ru, "0", false, "3 м 1в"_ru, ",Ns ,Asi"},
      // feminine in "ча" with the zero ending needs schema а or D
      {"свеч"_ru, "свеча"_ru, "0", false, "5 ж 4в"_ru, ""},
      {"туч"_ru, "туча"_ru, "0", false, "2 ж 4а"_ru, ",Gp "},
      // the genitive plural of the remark
      {"песней"_ru, "песня"_ru, "ей"_ru, false, "2 ж 2а _Р. мн._ песен"_ru, ""},
      {"песен"_ru, "песня"_ru, "0", false, "2 ж 2а _Р. мн._ песен"_ru, ",Gp "},
      // "ье": "ий" needs schema а or D
      {"копий"_ru, "копье"_ru, "0", false, "5 с 6в"_ru, ""},
      {"копий"_ru, "копье"_ru, "0", false, "5 с 6а"_ru, ",Gp "},
      // hushing + "е" before "ом" under an end-stressed schema, + "о" under
      // a stem-stressed one
      {"ключем"_ru, "ключ"_ru, "ом"_ru, false, "3 м 4в"_ru, ""},
      {"ключом"_ru, "ключ"_ru, "ом"_ru, false, "3 м 4в"_ru, ",Is "},
      {"плачом"_ru, "плач"_ru, "ом"_ru, false, "3 м 4а"_ru, ""},
      {"плачем"_ru, "плач"_ru, "ом"_ru, false, "3 м 4а"_ru, ",Is "},
      // feminine "ей" under schema а needs mark 2; plain mark 2 has no zero
      {"тетей"_ru, "тетя"_ru, "ей"_ru, false, "2 жо 2а"_ru, ""},
      {"тетей"_ru, "тетя"_ru, "ей"_ru, false, "2 жо 2а\"2\""_ru, ",Gp ,Apa"},
      {"тет"_ru, "тетя"_ru, "0", false, "2 жо 2а\"2\""_ru, ""},
      {"тет"_ru, "тетя"_ru, "0", false, "2 жо 2а\"2\"]"_ru, ",Gp ,Apa"},
      // neuter "ей" under schema а; type 8 "ы" needs "мени"
      {"полей"_ru, "поле"_ru, "ей"_ru, false, "2 с 2а"_ru, ""},
      {"полей"_ru, "поле"_ru, "ей"_ru, false, "2 с 2с"_ru, ",Gp "},
      {"времы"_ru, "время"_ru, "ы"_ru, false, "3 с 8**с"_ru, ""},
      {"времени"_ru, "время"_ru, "ы"_ru, false, "3 с 8**с"_ru, ",Gs ,Ds ,Ls "},
      // a source form in "й" takes only its own endings
      {"музеах"_ru, "музей"_ru, "ах"_ru, false, "4 м 6а"_ru, ""},
      {"музеях"_ru, "музей"_ru, "ах"_ru, false, "4 м 6а"_ru, ",Lp "},
      // adjectives: no full forms; no short masculine; no short forms
      {"радого"_ru, "радый"_ru, "ого"_ru, false, "2 п 1а _пф нет_"_ru, ""},
      {"рада"_ru, "радый"_ru, "а"_ru, false, "2 п 1а _пф нет_"_ru, ",Ssf"},
      {"красив"_ru, "красивый"_ru, "0", false, "5 п 1а _кф м нет_"_ru, ""},
      {"красив"_ru, "красивый"_ru, "0", false, "5 п 1а"_ru, ",Ssm"},
      {"синее"_ru, "синий"_ru, "ее"_ru, false, "2 п 2а _кф и сравн. нет_"_ru, ""},
      // pronominal adjectives need "ь" near the end; others must not have it
      {"третего"_ru, "третий"_ru, "ого"_ru, false, "3 п мс 6*а"_ru, ""},
      {"третьего"_ru, "третий"_ru, "ого"_ru, false, "3 п мс 6*а"_ru, ",Gsm,Gsn,Asa"},
      {"отцовом"_ru, "отцов"_ru, "ом"_ru, false, "4 мс 1а"_ru, ""},
      {"отцове"_ru, "отцов"_ru, "е"_ru, false, "4 мс 1а"_ru, ",Lsm,Lsn"},
      {"лисья"_ru, "лисий"_ru, "ая"_ru, false, "2 п 1а"_ru, ""},
      // "нный" with mark 2: no "нна"; the short masculine is the form + "ный"
      {"сделанна"_ru, "сделанный"_ru, "а"_ru, false, "2 п 1*а\"2\""_ru, ""},
      {"сделан"_ru, "сделанный"_ru, "0", false, "2 п 1а\"2\""_ru, ",Ssm"},
      // no short masculine with "?"; a short form as long as the full one;
      // no comparative with "~"
      {"красив"_ru, "красивый"_ru, "0", false, "5 п 1а?"_ru, ""},
      {"красивая"_ru, "красивый"_ru, "а"_ru, false, "5 п 1а"_ru, ""},
      {"красива"_ru, "красивый"_ru, "а"_ru, false, "5 п 1а"_ru, ",Ssf"},
      {"красивее"_ru, "красивый"_ru, "ее"_ru, false, "5 п 1а~"_ru, ""},
      // fleeting vowels must agree
      {"замка"_ru, "замок"_ru, "а"_ru, true, "2 м 1а"_ru, ""},
      {"замка"_ru, "замок"_ru, "а"_ru, true, "2 м 3*а"_ru, ",Gs "},
      {"ручек"_ru, "ручка"_ru, "0", true, "2 ж 3*в"_ru, ""},
      {"ручек"_ru, "ручка"_ru, "0", true, "2 ж 3*а"_ru, ",Gp "},
      {"отеца"_ru, "отец"_ru, "а"_ru, false, "3 мо 5*в"_ru, ""},
      {"отец"_ru, "отец"_ru, "0", false, "3 мо 5*в"_ru, ",Ns "},
      // a masculine adjective in "ой" is also a feminine oblique form
      {"молодой"_ru, "молодой"_ru, "ый"_ru, false, "6 п 1в"_ru, ",Nsm,Asi,Gsf,Dsf,Isf,Lsf"},
  };
  for (const ConfirmCase& c : cases)
    EXPECT_EQ(confirm(c), c.codes) << test::utf8FromLegacy(c.form) << " " << test::utf8FromLegacy(c.entry);
}

// Homonyms past position 46 are dropped with a warning in the log.
TEST(NounConfirmation, HomonymsPastTheTableAreDroppedWithAWarning) {
  test::prepareRuntime();
  static DictionaryInstallation none("/nonexistent");
  AnalysisContext ctx(none);
  ctx.form = LegacyText("стол"_ru);
  LegacyText block;
  for (int i = 0; i < 50; ++i) block += "\r\n" + LegacyText("стол 3 м 1в"_ru);
  ctx.cursor.fix(block);
  ASSERT_TRUE(registerCandidate(ctx, "стол"_ru, "0"));
  std::string log = test::logDuring([&] { confirmNouns(ctx); });
  EXPECT_EQ(ctx.nouns.size(), kMaxNounPositions);
  EXPECT_NE(log.find("WARNING: too many homonyms"), std::string::npos) << log;
}

// Candidates take positions up to 44; a source form without a vowel is never
// registered.
TEST(NounCandidates, RegistrationBounds) {
  static DictionaryInstallation none("/nonexistent");
  AnalysisContext ctx(none);
  EXPECT_FALSE(registerCandidate(ctx, "стл"_ru, "0"));
  for (size_t i = 0; i < kMaxCandidates; ++i) ASSERT_TRUE(registerCandidate(ctx, "стол"_ru, "0"));
  EXPECT_FALSE(registerCandidate(ctx, "стул"_ru, "0"));
  EXPECT_EQ(ctx.nouns.size(), kMaxCandidates);
  EXPECT_EQ(depalatalize(letter("ч"_ru)), letter("к"_ru));
  EXPECT_EQ(depalatalize(letter("ш"_ru)), letter("х"_ru));
  EXPECT_EQ(depalatalize(letter("т"_ru)), letter("т"_ru));
}

}  // namespace
}  // namespace lang

namespace lang {
namespace {

// The lexicon has entries that run across a block end; their words are
// analysed like any other.
TEST(AnalyserInstallation, EntriesAcrossBlockEnds) {
  test::prepareRuntime();
  std::string dict = test::readFile(test::Lexicon::instance().dirs.at(DictionaryFormat::New) + "/dict_ru.dct");
  std::vector<LegacyText> crossing;
  for (size_t p = dict.find("\r\n"); p != std::string::npos;) {
    size_t next = dict.find("\r\n", p + 2);
    size_t end = next == std::string::npos ? dict.size() : next;
    if (p / 2000 != (end - 1) / 2000) crossing.push_back(dict.substr(p + 2, dict.find(' ', p + 2) - p - 2));
    p = next;
  }
  ASSERT_FALSE(crossing.empty());
  for (const LegacyText& w : crossing)
    for (DictionaryFormat f : {DictionaryFormat::New, DictionaryFormat::Old})
      EXPECT_TRUE(analyse(f, w, OutputMode::Verdict).success) << test::utf8FromLegacy(w);
}

}  // namespace
}  // namespace lang

namespace lang {
namespace {

// The participle expansion the verb paradigm generator asks for: the
// participle's own adjective paradigm after its label, short forms only for
// passive participles, nothing for an ending that is not expanded.
TEST(NounParadigm, ParticipleExpansion) {
  std::optional<LegacyText> passive = participleParadigm("p.", "сде́ланный"_ru, "а"_ru);
  ASSERT_TRUE(passive);
  EXPECT_TRUE(passive->starts_with("p. Nsm сде'ланный; Nsf сде'ланная; "_ru)) << test::utf8FromLegacy(*passive);
  EXPECT_NE(passive->find("Ssm сде'лан; Ssf сде'лана; Ssn сде'лано; Sp сде'ланы; ;"_ru), LegacyText::npos)
      << test::utf8FromLegacy(*passive);
  std::optional<LegacyText> active = participleParadigm("a.", "чита́ющий"_ru, "а"_ru);
  ASSERT_TRUE(active);
  EXPECT_EQ(active->find("Ssm"), LegacyText::npos);
  EXPECT_NE(active->find("Gsm чита'ющего; "_ru), LegacyText::npos) << test::utf8FromLegacy(*active);
  EXPECT_FALSE(participleParadigm("x.", "читая"_ru, "а"_ru));
}

// The paradigm text of an entry, with the ending table of its class.
LegacyText declension(LegacyView word, LegacyView info, const char* accentCode) {
  EntryClass cls = readEntryClass(info);
  EndingTable table = endingTableOf(info, cls);
  return paradigmText(generateParadigm(ParadigmRequest{word, info, table.codes, table.endings, cls.schema, accentCode}));
}

// The fine rules of the stress: second variants of primed schemas, "ё"
// placed by the slot (Is "ём", Gp "ёв", a fleeting vowel at the stress,
// an "е" that stays in Ds and Ls), Ssn "о" after a hushing stem.
TEST(NounParadigm, StressFineRules) {
  struct Case {
    LegacyView word, info;
    const char* accentCode;
    LegacyView part;
  } cases[] = {
      {"красивый"_ru, "п 1а'"_ru, "5", "Ssf  краси'ва//красива'; "_ru},
      {"длинный"_ru, "п 1*а/с''"_ru, "3", "Ssf длинна'; Ssn  дли'нно//длинно'; Sp  дли'нны//длинны'; "_ru},
      {"полный"_ru, "п 1*а/с'"_ru, "2", "Ssn по'лно; Sp  по'лны//полны'; "_ru},
      {"далекий"_ru, "п 3а/в'"_ru, "4", "Sp  далеки'//дале'ки; "_ru},
      {"хороший"_ru, "п 4а/в"_ru, "4", "Ssn хорошо'; "_ru},
      {"умный"_ru, "п 1*а/в ё"_ru, "1", "Ssm умён; "_ru},
      {"умный"_ru, "п 1*а/в"_ru, "1", "Ssm уме'н; "_ru},
      {"ружье"_ru, "с 6*в"_ru, "5", "Is ружьём; "_ru},
      // a possessive in "н": the long forms as second variants
      {"мамин"_ru, "п мс 1*а"_ru, "2", "Gsm  ма'мина//ма'миного; "_ru},
      {"мамин"_ru, "п мс 1*а"_ru, "2", "Dsn  ма'мину//ма'миному; Asim ма'мин; Asam  ма'мина//ма'миного; "_ru},
      {"бой"_ru, "м 6с"_ru, "2", "Gp боёв; "_ru},
      {"губа"_ru, "ж 1F''"_ru, "2", "Gs  губы'//гу'бы; "_ru},
      // a "ё" word keeps a stressed "е" that ends Ds and Ls
      {"жена"_ru, "жо 1D ё"_ru, "4", "Ds жене'; "_ru},
      {"жена"_ru, "жо 1D ё"_ru, "4", "Np жёны; "_ru},
  };
  for (const Case& c : cases) {
    LegacyText t = declension(c.word, c.info, c.accentCode);
    EXPECT_NE(t.find(test::plusNotation(c.part)), LegacyText::npos)
        << test::utf8FromLegacy(c.word) << ": " << test::utf8FromLegacy(t);
  }
}

// Whole declensions checked against standard Russian: "D'" keeps the stem
// stress in the accusative singular (во́ду, like the plural), "D" moves it to
// the ending.
TEST(NounParadigm, Goldens) {
  struct Golden {
    LegacyView word, info;
    const char* accentCode;
    LegacyView text;
  } goldens[] = {
      {"вода"_ru, "ж 1D'"_ru, "4",
       "Ns вода'; Gs воды'; Ds воде'; Asi во'ду; Is водо'й; Is водо'ю; Ls воде'; Np во'ды; Gp во'д; Dp во'дам; Api во'ды; Ip во'дами; Lp во'дах; "_ru},
      {"зима"_ru, "ж 1D'"_ru, "4",
       "Ns зима'; Gs зимы'; Ds зиме'; Asi зи'му; Is зимо'й; Is зимо'ю; Ls зиме'; Np зи'мы; Gp зи'м; Dp зи'мам; Api зи'мы; Ip зи'мами; Lp зи'мах; "_ru},
      {"игра"_ru, "ж 1D"_ru, "4",
       "Ns игра'; Gs игры'; Ds игре'; Asi игру'; Is игро'й; Is игро'ю; Ls игре'; Np и'гры; Gp и'гр; Dp и'грам; Api и'гры; Ip и'грами; Lp и'грах; "_ru},
  };
  for (const Golden& g : goldens)
    EXPECT_EQ(test::utf8FromLegacy(declension(g.word, g.info, g.accentCode)), test::utf8FromLegacy(g.text))
        << test::utf8FromLegacy(g.word);
}

// Short forms and comparatives of adjectives checked against standard
// Russian, from the masculine short form on. The comparative in -ее is
// stressed on its suffix unless the short forms keep the stem stress
// throughout (schema а); schema с stresses the neuter and the plural on the
// stem where the masculine has it: the full form's stress (высо́ко), the first
// vowel for a full form in "ой" (мо́лодо), or the vowel a given masculine
// names (зе́лено). A stem with "ё" keeps it wherever the stem is stressed
// and loses it where the ending is (чёрен, черна́); a fleeting vowel takes
// the stress only where the schema puts it there.
TEST(NounParadigm, AdjectiveGoldens) {
  struct Golden {
    LegacyView word, info;
    const char* accentCode;
    LegacyView text;
  } goldens[] = {
      {"белый"_ru, "п 1а/с''"_ru, "2",
       "Ssm бе'л; Ssf бела'; Ssn  бе'ло//бело'; Sp  бе'лы//белы'; Cmp  беле'е//побеле'е//беле'й//побеле'й; "_ru},
      {"горячий"_ru, "п 4а/в"_ru, "4",
       "Ssm горя'ч; Ssf горяча'; Ssn горячо'; Sp горячи'; Cmp  горяче'е//погоряче'е//горяче'й//погоряче'й; "_ru},
      {"красивый"_ru, "п 1а"_ru, "5",
       "Ssm краси'в; Ssf краси'ва; Ssn краси'во; Sp краси'вы; Cmp  краси'вее//покраси'вее//краси'вей//покраси'вей; "_ru},
      {"высокий"_ru, "п 3а/с' _сравн._ выше"_ru, "4",
       "Ssm высо'к; Ssf высока'; Ssn высо'ко; Sp  высо'ки//высоки'; Cmp  вы'ше//повы'ше; "_ru},
      {"невысокий"_ru, "п 3а/с~"_ru, "6", "Ssm невысо'к; Ssf невысока'; Ssn невысо'ко; Sp невысо'ки; Cmp  - ; "_ru},
      {"молодой"_ru, "п 1в/с _сравн._ моложе"_ru, "6",
       "Ssm мо'лод; Ssf молода'; Ssn мо'лодо; Sp мо'лоды; Cmp  моло'же//помоло'же; "_ru},
      {"плохой"_ru, "п 3в/с' _сравн._ хуже"_ru, "5",
       "Ssm пло'х; Ssf плоха'; Ssn пло'хо; Sp  пло'хи//плохи'; Cmp  ху'же//поху'же; "_ru},
      {"зеленый"_ru, "п 1а/с' _кф м_ зе́лен"_ru, "4,4",
       "Ssm зе'лен; Ssf зелена'; Ssn зе'лено; Sp  зе'лены//зелены'; Cmp  зелене'е//позелене'е//зелене'й//позелене'й; "_ru},
      {"черный"_ru, "п 1*а/с''"_ru, "2,2",
       "Ssm чёрен; Ssf черна'; Ssn  чёрно//черно'; Sp  чёрны//черны'; Cmp  черне'е//почерне'е//черне'й//почерне'й; "_ru},
      // the masculine given, the rest stressed on the ending
      {"теплый"_ru, "п 1*а/в _кф м_ тёпел"_ru, "2,2",
       "Ssm тёпел; Ssf тепла'; Ssn тепло'; Sp теплы'; Cmp  тепле'е//потепле'е//тепле'й//потепле'й; "_ru},
  };
  for (const Golden& g : goldens) {
    LegacyText t = declension(g.word, g.info, g.accentCode);
    size_t from = t.find("Ssm");
    ASSERT_NE(from, LegacyText::npos) << test::utf8KeepingYo(t);
    EXPECT_EQ(test::utf8KeepingYo(LegacyView(t).substr(from)), test::utf8KeepingYo(g.text)) << test::utf8FromLegacy(g.word);
  }
}

// A short-form remark that names only the plural replaces only Sp.
TEST(NounParadigm, ShortFormRemarkNamingThePluralOnly) {
  std::string codes(endings::kAdjectiveCodes), ends(endings::kAdjective);
  Paradigm p = generateParadigm(ParadigmRequest{"красивый"_ru, "п 1а _кф мн._ красивы́"_ru, codes, ends, "а"_ru, "5"});
  LegacyText t = paradigmText(p);
  EXPECT_NE(t.find("Ssm краси'в; "_ru), LegacyText::npos) << test::utf8FromLegacy(t);
  EXPECT_NE(t.find("Sp красивы'; "_ru), LegacyText::npos) << test::utf8FromLegacy(t);
}

}  // namespace
}  // namespace lang
