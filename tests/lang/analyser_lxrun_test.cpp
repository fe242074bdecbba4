// The analyser and the paradigm generator as expressions reach them: through
// lxrun, with the dictionary directory of the configuration.
#include <gtest/gtest.h>

#include <filesystem>

#include "../runtime/core/lxrun_process.h"
#include "analyser_fixture.h"
#include "conjugation_forms.h"
#include "hex.h"
#include "lang/ending_tables.h"

namespace lang {
namespace {

using test::chrs;
using test::Hex;

class AnalyserLxrun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::prepareRuntime(); }
  void SetUp() override {
    if (!std::filesystem::exists(LEXMERE_LXRUN)) GTEST_SKIP() << "lxrun is not built";
    test::writeFile(dir_.file("config.str"),
                    "DICTIONARY = " + test::Lexicon::instance().dirs.at(DictionaryFormat::New) + "\n");
  }
  // Runs the expressions; answers the printed lines.
  std::vector<std::string> run(const std::vector<std::string>& expressions, const std::string& config = "") {
    return test::runLxrun(config.empty() ? dir_.file("config.str") : config, expressions);
  }
  // Runs checks that print .T. when they hold; answers the labels of the
  // others, one a line.
  std::string failing(const std::vector<std::string>& checks, const std::vector<std::string>& labels) {
    std::vector<std::string> out = run(checks);
    std::string failures;
    for (size_t i = 0; i < checks.size(); ++i)
      if (i >= out.size() || out[i] != ".T.") failures += labels[i] + "\n";
    return failures;
  }
  test::TempDir dir_;
};

// Every slot of every paradigm of the lexicon, de-accented, gives from
// RMORPH(form, {}) a reading with that lemma and that case.
TEST_F(AnalyserLxrun, RoundTripOfEveryParadigm) {
  std::vector<std::string> expressions, labels, paradigms;
  std::vector<LegacyText> lemmas = test::Lexicon::instance().headwords();
  for (const LegacyText& lemma : lemmas) paradigms.push_back("RMORPH(" + chrs(lemma) + ", CHR(1), .F., .T.)");
  std::vector<std::string> texts = run(paradigms);
  ASSERT_GE(texts.size(), lemmas.size());
  for (size_t k = 0; k < lemmas.size(); ++k) {
    const LegacyText& lemma = lemmas[k];
    LegacyText text = texts[k];
    std::erase(text, '\x01');  // the separator between the paradigms of homonyms
    for (const test::ParadigmForm& f : test::readParadigmText(text)) {
      LegacyText form = f.form.substr(0, f.form.find('\x01'));
      if (form.empty() || form[0] == '*' || form.find('-') != LegacyText::npos) continue;
      if (LegacyView(form).starts_with("по"_ru) && LegacyView(form).ends_with("ей"_ru)) continue;
      std::string cond = "r[2] == " + chrs(lemma) + " .AND. r[8] == \"" +
                         (f.code.starts_with("Cmp") ? std::string("C") : f.code.substr(0, 1)) + "\"";
      if (f.code.size() > 1 && (f.code[1] == 's' || f.code[1] == 'p')) cond += " .AND. r[9] $ \"" + f.code.substr(1, 1) + "sp\"";
      expressions.push_back("ASCAN(RMORPH(" + chrs(form) + ", {}), {|r| " + cond + "}) > 0");
      labels.push_back(test::utf8FromLegacy(lemma) + " " + f.code + " " + test::utf8FromLegacy(form));
    }
  }
  ASSERT_GT(expressions.size(), 400u);
  EXPECT_EQ(failing(expressions, labels), "");
}

// Every form of every conjugation of the lexicon (participle paradigms
// included), de-accented, gives from RMORPH(form, {}) a reading with that
// infinitive and what the form's label says.
TEST_F(AnalyserLxrun, RoundTripOfEveryConjugation) {
  std::vector<LegacyText> verbs = test::Lexicon::instance().verbs();
  std::vector<std::string> conjugations;
  for (const LegacyText& verb : verbs) conjugations.push_back("RMORPH(" + chrs(verb) + ", CHR(1), .F., .T.)");
  std::vector<std::string> texts = run(conjugations);
  ASSERT_GE(texts.size(), verbs.size());
  std::vector<std::string> expressions, labels;
  for (size_t k = 0; k < verbs.size(); ++k) {
    LegacyView text = texts[k];
    ASSERT_NE(text.find("Inf. "), LegacyView::npos) << test::utf8FromLegacy(verbs[k]);
    LegacyView conjugation = text.substr(text.find("Inf. "));
    conjugation = conjugation.substr(0, conjugation.find('\x01'));
    for (const test::ConjugationForm& f : test::readConjugationText(conjugation)) {
      if (!test::reachable(DictionaryFormat::New, verbs[k], f)) continue;
      test::LabelReading want = test::labelReading(f.label);
      std::string cond = "r[2] == " + chrs(verbs[k]) + " .AND. r[3] == \"" + want.part + "\" .AND. r[10] == \"" +
                         want.voice + "\"";
      const std::pair<int, const std::string*> slots[] = {
          {11, &want.mood}, {12, &want.tense}, {13, &want.person}, {9, &want.number}};
      for (const auto& [slot, value] : slots)
        if (!value->empty()) cond += " .AND. r[" + std::to_string(slot) + "] == \"" + *value + "\"";
      expressions.push_back("ASCAN(RMORPH(" + chrs(f.form) + ", {}), {|r| " + cond + "}) > 0");
      labels.push_back(test::utf8FromLegacy(verbs[k]) + " " + f.label + " " + test::utf8FromLegacy(f.form));
    }
  }
  ASSERT_GT(expressions.size(), 500u);
  EXPECT_EQ(failing(expressions, labels), "");
}

TEST_F(AnalyserLxrun, ResultByTheSecondArgumentAndThePublicVariables) {
  std::vector<std::string> out = run({
      "TYPE(\"BUILD_STAGE\")",
      "RMORPH(" + chrs("столами"_ru) + ")",
      "BUILD_STAGE",
      "SUCCESS",
      "RMORPH(" + chrs("стулом"_ru) + ")",
      "SUCCESS",
      "RMORPH(" + chrs("стол"_ru) + ", \" | \")",
      "LEN(a := RMORPH(" + chrs("дома"_ru) + ", {}))",
      "a[3][8] + a[3][9] + a[3][5]",
      "LEN(RMORPH(" + chrs("стол"_ru) + ", \"\"))",
      // a capital is valid and gives no lines
      "RMORPH(CHR(145)+CHR(226)+CHR(174)+CHR(171))",
      "LEN(RMORPH(CHR(145)+CHR(226)+CHR(174)+CHR(171), \" \"))",
      "TYPE(\"FHANDLE\") + TYPE(\"REFLEX\")",
  });
  ASSERT_GE(out.size(), 13u);
  EXPECT_EQ(out[0], "U");
  EXPECT_EQ(out[1], ".T.");
  EXPECT_EQ(out[2], "        -1");
  EXPECT_EQ(out[3], ".T.");
  EXPECT_EQ(out[4], ".F.");
  EXPECT_EQ(out[5], ".F.");
  EXPECT_EQ(Hex(out[6]), "E1 E2 AE B1 AB 20 4E 73 20 2C 41 73 69");  // сто́л Ns ,Asi
  EXPECT_EQ(out[7], "         3");
  EXPECT_EQ(out[8], "Api");
  EXPECT_EQ(out[9], "        13");
  EXPECT_EQ(out[10], ".T.");
  EXPECT_EQ(out[11], "         0");
  EXPECT_EQ(out[12], "NL");
}

// A reflexive form of a verb whose reflexive headword is missing reads only
// as the passive of the plain verb: an intransitive plain verb gives it no
// reading, so the word was not analysed (RMORPH and SUCCESS .F., not a
// valid word); a transitive imperfective gives the passive reading.
TEST_F(AnalyserLxrun, AReflexiveFormWithoutAPassiveReadingIsNotAnalysed) {
  struct Case {
    LegacyView word;
    bool analysed;
  } cases[] = {{"живется"_ru, false}, {"действуется"_ru, false}, {"трусится"_ru, false}, {"моется"_ru, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(test::utf8FromLegacy(c.word));
    const std::string w = chrs(c.word);
    std::vector<std::string> out = run({
        "RMORPH(" + w + ")",
        "SUCCESS",
        "VALIDWORD(" + w + ")",
        "LEN(a := RMORPH(" + w + ", {}))",
        "LEN(a) > 0 .AND. a[1][10] == \"pass.\"",
    });
    ASSERT_EQ(out.size(), 5u);
    const std::string answer = c.analysed ? ".T." : ".F.";
    EXPECT_EQ(out[0], answer);
    EXPECT_EQ(out[1], answer);
    EXPECT_EQ(out[2], answer);
    EXPECT_EQ(out[3] != "         0", c.analysed) << out[3];
    EXPECT_EQ(out[4], answer);
  }
}

TEST_F(AnalyserLxrun, InvalidWithoutADictionary) {
  test::TempDir none;
  test::writeFile(none.file("config.str"), "DICTIONARY = " + none.path() + "\n");
  std::vector<std::string> out = run({"RMORPH(" + chrs("стол"_ru) + ", \" \")"}, none.file("config.str"));
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0], "INVALID");
}

// NOMPAR in match mode (exactly eight arguments) and in text mode; SETGRINFO
// drops the codes from later texts; FAPPEND, DEPAL and SEARCHCASE.
TEST_F(AnalyserLxrun, ParadigmGeneratorAndHelpers) {
  std::string args = chrs("стол"_ru) + ", " + chrs("м 1в"_ru) + ", \"" + std::string(endings::kNounCodes) + "\", " +
                     chrs(endings::kMasculine) + ", " + chrs("в"_ru) + ", \"3\"";
  std::vector<std::string> out = run({
      "LEN(c := \"\")",
      "NOMPAR(" + args + ", " + chrs("стола"_ru) + ", @c)",
      "c",
      "LEN(NOMPAR(" + args + ", " + chrs("стола"_ru) + ", @c, .F.))",
      "c",
      "LEFT(NOMPAR(" + args + ", \"\", \"\", .T.), 13) == \"Ns \" + " + chrs("сто'л; Gs "_ru),
      "SETGRINFO()",
      "LEFT(NOMPAR(" + args + ", \"\", \"\", .T.), 7) == " + chrs("сто'л; "_ru),
      "FAPPEND(12)",
      "DEPAL(" + chrs("ж"_ru) + ") == " + chrs("г"_ru),
      "SEARCHCASE(" + chrs("ы"_ru) + ", \"" + std::string(endings::kNounCodes) + "\", " + chrs(endings::kMasculine) + ")",
  });
  ASSERT_GE(out.size(), 11u);
  EXPECT_EQ(out[1], "");
  EXPECT_EQ(out[2], ",Gs");  // the only slot whose form is "стола"
  EXPECT_EQ(out[3], "         0");
  EXPECT_EQ(out[4], ",Gs");  // nine arguments: no match mode
  EXPECT_EQ(out[5], ".T.");
  EXPECT_EQ(out[7], ".T.");
  EXPECT_EQ(out[8], "        12");
  EXPECT_EQ(out[9], ".T.");
  EXPECT_EQ(out[10], ",Np ,Api");
}

// VERBPAR (text only with its flag; SETGRINFO drops the labels), the verb
// stem helpers, ISVERB for finite forms, TRANSINF's "<p>" after a verb's
// information in paradigm mode.
TEST_F(AnalyserLxrun, VerbParadigmAndHelpers) {
  auto startsWith = [](const std::string& expr, LegacyView start) {
    return "LEFT(" + expr + ", " + std::to_string(start.size()) + ") == " + chrs(start);
  };
  std::string verbpar = "VERBPAR(" + chrs("читать"_ru) + ", " + chrs("нсв 1а"_ru) + ", \"4\", .T.)";
  std::vector<std::string> out = run({
      "VERBPAR(" + chrs("читать"_ru) + ", " + chrs("нсв 1а"_ru) + ", \"4\")",
      startsWith(verbpar, "Inf. чита'ть (trans.,imperf.); act.pr.ind.s.1 чита'ю; "_ru),
      "PALAT(" + chrs("ст"_ru) + ") + PALAT(" + chrs("р"_ru) + ") == " + chrs("щр"_ru),
      "DEVOC(" + chrs("со"_ru) + ", " + chrs("б"_ru) + ") + VOCAL(" + chrs("рас"_ru) + ") == " + chrs("сразо"_ru),
      "RFORM(" + chrs("учила"_ru) + ") + DERFORM(" + chrs("учиться"_ru) + ") == " + chrs("сьучить"_ru),
      "PASSPARTTEST(" + chrs("битый"_ru) + ", " + chrs("нсв 11в _прич. страд._ битый"_ru) + ")",
      "ISVERB := .F.",
      "LEN(RMORPH(" + chrs("читать"_ru) + ", {})) > 0 .AND. !ISVERB",
      "LEN(RMORPH(" + chrs("читает"_ru) + ", {})) > 0 .AND. ISVERB",
      "TRANSINF := .T.",
      "RMORPH(" + chrs("читает"_ru) + ", \" | \", .F., .T.) == " + chrs("нсв 1а $ прочитать<p>"_ru),
      "TRANSINF := .F.",
      "SETGRINFO()",
      startsWith(verbpar, "Inf. чита'ть (trans.,imperf.); чита'ю; чита'ешь; "_ru),
  });
  ASSERT_GE(out.size(), 14u);
  EXPECT_EQ(out[0], "");
  for (size_t i : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 10u, 13u}) EXPECT_EQ(out[i], ".T.") << i;
}

}  // namespace
}  // namespace lang
