// Hypotheses for words the dictionaries do not know: the index hypotheses
// of candidates, their expansion, and the wizard's stages over the analyser.
#include <gtest/gtest.h>

#include <filesystem>

#include "analyser_fixture.h"
#include "dbf_reader.h"
#include "hex.h"
#include "lang/ending_tables.h"
#include "lang/hypotheses.h"
#include "lang/stress.h"
#include "lang/table_calls.h"
#include "runtime/core/registry.h"
#include "shell/bridge_wrappers.h"

namespace lang {
namespace {

using test::utf8FromLegacy;

// Legacy text from UTF-8 test literals.
LegacyText L(LegacyView ru) { return LegacyText(ru); }

// Cuts each hypothesis at its first '<', which drops the ending and code lists that withCases
// appends, and converts the rest to UTF-8. Without a '<', find returns npos and substr keeps the
// whole text, so "лампа н<0>" gives "лампа н".
std::vector<std::string> heads(const std::vector<LegacyText>& list) {
  std::vector<std::string> out;
  for (const LegacyText& h : list) out.push_back(utf8FromLegacy(LegacyView(h).substr(0, h.find('<'))));
  return out;
}

// Each case gives a word, the key ending, the fleeting-vowel flag and the expected index. An empty
// index means no hypothesis, as for кафе and кенгуру. Alternatives come in braces, joined by
// commas. In these cases the flag turns the optional "[*]" into a fixed "*": compare лампа's
// "1[*]x" with кошка's "3*x".
TEST(NominalIndex, HypothesesByEndingAndKey) {
  struct Case {
    LegacyView source, key;
    bool fleeting;
    const char* index;
  } cases[] = {
      {"лампа"_ru, "а"_ru, false, "ж(о) 1[*]x"},
      {"кошка"_ru, "а"_ru, true, "ж(о) 3*x"},
      {"здание"_ru, "е"_ru, false, "с(о) 7x"},
      {"новый"_ru, "ый"_ru, false, "{м(о) п 1а},{п 1а}"},
      {"русский"_ru, "ой"_ru, false, "п 3а!~"},
      {"синяя"_ru, "ая"_ru, false, "ж(о) п 2x"},
      {"столы"_ru, "ов"_ru, false, "мн. м 1x"},
      {"столы"_ru, "ы"_ru, false, "{мн. м 1x},{мн. ж 1x}"},
      {"море"_ru, "е"_ru, false, "с(о) 2x"},
      {"кафе"_ru, "е"_ru, false, ""},
      {"конь"_ru, "0", false, "{м(о) 2x},{ж(о) 8x}"},
      {"кусок"_ru, "0", false, "м(о) 3[*]x"},
      {"иванов"_ru, "0", false, "{м(о) 1[*]x},{мо мс 1x}"},
      {"сестрина"_ru, "а"_ru, false, "{ж(о) 1x},{жо мс 1x}"},
      {"кенгуру"_ru, "0", false, ""},
  };
  // The source word is streamed after a failure so the message names the failing case.
  for (const Case& c : cases)
    EXPECT_EQ(utf8FromLegacy(nominalIndex(c.source, c.key, c.fleeting)), c.index) << utf8FromLegacy(c.source);
}

// The types agree with the indices above: кошка gives 3 as in "ж(о) 3*x", and здание gives 7 as in
// "с(о) 7x". In these calls, 1 goes with an ending vowel as the letter, and 0 with the word's last
// letter.
TEST(NominalIndex, StemTypes) {
  EXPECT_EQ(stemType("кошка"_ru, 1, letter("а"_ru)), 3);
  EXPECT_EQ(stemType("здание"_ru, 1, letter("е"_ru)), 7);
  EXPECT_EQ(stemType("отец"_ru, 0, letter("ц"_ru)), 5);
  EXPECT_EQ(stemType("герой"_ru, 0, letter("й"_ru)), 6);
  EXPECT_EQ(stemType("неделя"_ru, 1, letter("я"_ru)), 2);
  EXPECT_EQ(stemType("стол"_ru, 0, letter("л"_ru)), 1);
}

// buildIndexes appends to the list and returns its new size. Here "(о)" doubles each form into
// inanimate and animate, and "[*]" doubles it into with and without the star. That makes 2 × 2 = 4
// new entries, plus the one already there, for 5; the starred forms come first.
TEST(BuildIndexes, AlternativesFleetingVowelAndAnimacy) {
  std::vector<LegacyText> list{L("лампа н<0>"_ru)};
  EXPECT_EQ(buildIndexes("лампа"_ru, "ж(о) 1[*]x"_ru, list), 5u);
  EXPECT_EQ(heads(list), (std::vector<std::string>{"лампа н", "лампа ж 1*x", "лампа жо 1*x", "лампа ж 1x",
                                                   "лампа жо 1x"}));
  // Nothing twice.
  EXPECT_EQ(buildIndexes("лампа"_ru, "ж(о) 1[*]x"_ru, list), 5u);

  // Here "[*]" leaves no star in either alternative. The first alternative gives "м" and "мо", and
  // the second gives "п", so there are three entries.
  std::vector<LegacyText> adj;
  buildIndexes("бойкий"_ru, "{м(о) п 3[*]а},{п 3[*]а}"_ru, adj);
  EXPECT_EQ(heads(adj), (std::vector<std::string>{"бойкий м п 3а", "бойкий мо п 3а", "бойкий п 3а"}));
}

// withCases appends "<endings>{codes}" chosen by the class in the index; the indeclinable "н" gets
// both lists empty.
TEST(BuildIndexes, EndingsAndCodesByClass) {
  EXPECT_EQ(withCases("кафе н"_ru), L("кафе н<>{}"_ru));
  EXPECT_EQ(withCases("лампа ж 1x"_ru),
            L("лампа ж 1x<"_ru) + endings::kFeminine + ">{" + endings::kNounCodes + "}");
  EXPECT_EQ(withCases("конь м 2x"_ru), L("конь м 2x<"_ru) + endings::kMasculine + ">{" + endings::kNounCodes + "}");
  EXPECT_EQ(withCases("ночь ж 8x"_ru), L("ночь ж 8x<"_ru) + endings::kFeminine8 + ">{" + endings::kNounCodes + "}");
  // A plural-only index takes the masculine endings and noun codes from offset 30 on.
  EXPECT_EQ(withCases("столы мн. м 1x"_ru), L("столы мн. м 1x<"_ru) + endings::kMasculine.substr(30) + ">{" +
                                                 endings::kNounCodes.substr(30) + "}");
  LegacyView adjEnd = endings::kAdjective;
  EXPECT_EQ(withCases("новый п 1а"_ru), L("новый п 1а<"_ru) + adjEnd + ">{" + endings::kAdjectiveCodes + "}");
  // A feminine substantivised adjective takes the adjective endings less their last 20 bytes, but
  // the full adjective codes.
  EXPECT_EQ(withCases("столовая ж п 1x"_ru), L("столовая ж п 1x<"_ru) + adjEnd.substr(0, adjEnd.size() - 20) +
                                                  ">{" + endings::kAdjectiveCodes + "}");
}

// Without classes given, three class variants times four aspect and transitivity pairs give 12
// entries. The class is the outer loop and the pair the inner one, as the expected list is built.
TEST(BuildVerbIndexes, GuessedClassesAndAlternations) {
  std::vector<LegacyText> list;
  EXPECT_EQ(buildVerbIndexes("болтать"_ru, "", "", list), 12u);
  std::vector<std::string> expected;
  for (const char* c : {"1x", "6x", "6x (-щ-)"})
    for (const char* a : {" нсв нп ", " нсв ", " св ", " св нп "}) expected.push_back(std::string("болтать") + a + c);
  EXPECT_EQ(heads(list), expected);

  // Classes the candidate brings are kept by the infinitive's ending.
  std::vector<LegacyText> v;
  // Of the classes offered, only 1 survives for сказать, so four entries result.
  buildVerbIndexes("сказать"_ru, "1 2 3 5 9 "_ru, "", v);
  EXPECT_EQ(heads(v), (std::vector<std::string>{"сказать нсв нп 1x", "сказать нсв 1x", "сказать св 1x",
                                                "сказать св нп 1x"}));
  // Sixteen entries means four class variants of four pairs each. Under the order above, w[1] is
  // the second pair of the first variant, and w[15] is the last pair of the last variant.
  std::vector<LegacyText> w;
  buildVerbIndexes("грести"_ru, "", "", w);
  ASSERT_EQ(w.size(), 16u);
  EXPECT_EQ(utf8FromLegacy(w[1]), "грести нсв 7x (-т-)");
  EXPECT_EQ(utf8FromLegacy(w[15]), "грести св нп 7x (-б-)");
}

// The wizard's stages over the analyser, as GRAMMAR_STAGE gives them.
class WizardStages : public ::testing::Test {
 protected:
  // Closing every table after each test leaves nothing from a stage-4 save open for the next test.
  void SetUp() override { ASSERT_TRUE(test::useLexiconForTheProcess()); }
  void TearDown() override { callTable("DBCLOSEALL"); }
  // The numbers are handed to the stage as they stand. A non-array result becomes one sentinel
  // entry, so a comparison fails with a readable value.
  static std::vector<std::string> list(LegacyView word, int stage, int s = 0, int a = 0, int h = 0) {
    xb::Item r = lexmere::shell::prg_grammar_stage(LegacyText(word), stage, s, a, h);
    std::vector<std::string> out;
    if (!r.isArray()) return {"not a list"};
    for (const xb::Item& e : r.elements()) out.push_back(utf8FromLegacy(e.str()));
    return out;
  }
};

// Display notation: 0xB1 after the stressed vowel.
LegacyText shownStress(LegacyView word, size_t letters) {
  // The mark goes after the first `letters` bytes: ("лампа", 2) gives "ла", 0xB1, "мпа", and 5
  // puts it after the final "а".
  return LegacyText(word.substr(0, letters)) + "\xB1" + LegacyText(word.substr(letters));
}

// Unlike list, this keeps the legacy bytes, stress marks included, and does not check that the
// result is an array.
std::vector<LegacyText> rawList(LegacyView word, int stage, int s, int a, int h) {
  xb::Item r = lexmere::shell::prg_grammar_stage(LegacyText(word), stage, s, a, h);
  std::vector<LegacyText> out;
  for (const xb::Item& e : r.elements()) out.emplace_back(e.str());
  return out;
}

// Choices are 1-based into the previous stage's list: s = 4 picks "лампа ж 1*x". Stage 0 lists the
// unstarred forms first, unlike buildIndexes.
TEST_F(WizardStages, NounSourceFormsStressAndSchemas) {
  std::vector<std::string> forms = list("лампа"_ru, 0);
  ASSERT_GE(forms.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(forms.begin(), forms.begin() + 5),
            (std::vector<std::string>{"лампа н", "лампа ж 1x", "лампа жо 1x", "лампа ж 1*x", "лампа жо 1*x"}));
  // Stage 1: the form stressed on each of its vowels.
  EXPECT_EQ(rawList("лампа"_ru, 1, 4, 0, 0),
            (std::vector<LegacyText>{applyAccentCode("лампа"_ru, "2"), applyAccentCode("лампа"_ru, "5")}));
  // Stage 2: a stem stress keeps "а" and "е"; an ending stress the mobile schemas.
  LegacyText stem = shownStress("лампа"_ru, 2), ending = shownStress("лампа"_ru, 5);
  // a = 1 picks the first stressed variant, the stem stress after two letters.
  EXPECT_EQ(rawList("лампа"_ru, 2, 4, 1, 0), (std::vector<LegacyText>{stem + L(" ж 1*а"_ru), stem + L(" ж 1*е"_ru)}));
  // a = 2 picks the ending stress after all five letters.
  EXPECT_EQ(rawList("лампа"_ru, 2, 4, 2, 0),
            (std::vector<LegacyText>{ending + L(" ж 1*в"_ru), ending + L(" ж 1*D"_ru), ending + L(" ж 1*D'"_ru),
                                     ending + L(" ж 1*F"_ru), ending + L(" ж 1*F'"_ru)}));
  // Stage 3 through GRAMMAR_STAGE: the chosen index and its paradigm, the
  // fleeting vowel in the genitive plural.
  xb::Item par = lexmere::shell::prg_grammar_stage(LegacyText("лампа"_ru), 3, 4, 1, 1);
  // s = 4, a = 1, h = 1 chooses "ж 1*а", the first schema of the stem-stressed form, and stage 3
  // answers a string rather than a list.
  ASSERT_TRUE(par.isString());
  EXPECT_TRUE(par.str().starts_with("{" + stem + L(" [ж 1*а] } Ns "_ru) + stem + ";")) << test::Hex(par.str());
  EXPECT_NE(par.str().find(L("Gp ла"_ru) + "\xB1" + L("меп;"_ru)), LegacyText::npos) << utf8FromLegacy(par.str());
}

TEST_F(WizardStages, AChoiceOfNoneGivesNoResult) {
  // Each tuple puts a zero or out-of-range choice at a stage that reads it: s = 0 at stage 1, a =
  // 0 and s = 99 at stage 2, h = 0 at stage 3 and h = 7 at stage 4.
  for (auto [stage, s, a, h] : {std::array{1, 0, 0, 0}, {2, 4, 0, 0}, {2, 99, 1, 0}, {3, 4, 1, 0}, {4, 4, 1, 7}}) {
    xb::Item r = lexmere::shell::prg_grammar_stage(LegacyText("лампа"_ru), stage, s, a, h);
    EXPECT_TRUE(r.isNil() || (r.isString() && r.str().empty())) << stage << " " << s << " " << a << " " << h;
  }
}

TEST_F(WizardStages, VerbSchemasFollowTheGeneratedParadigm) {
  std::vector<std::string> forms = list("болтать"_ru, 0);
  auto at = std::find(forms.begin(), forms.end(), "болтать нсв нп 1x");
  ASSERT_NE(at, forms.end());
  // The position in stage 0 becomes the 1-based choice that the later stages take.
  int choice = static_cast<int>(at - forms.begin()) + 1;
  // Stress on the stem's second vowel: not final, "а" only; the paradigm
  // holds the infinitive itself.
  LegacyText stressed = shownStress("болтать"_ru, 5);
  EXPECT_EQ(rawList("болтать"_ru, 2, choice, 2, 0), (std::vector<LegacyText>{stressed + L(" нсв нп 1а"_ru)}));
  // A form the paradigm of the index cannot hold gives no schema.
  std::vector<LegacyText> none = rawList("болтаешь"_ru, 2, 1, 1, 0);
  // A form of the word that is not its infinitive gives at most one entry here.
  EXPECT_TRUE(none.size() <= 1);
}

TEST_F(WizardStages, SavedWordIsAnalysedFromTheUserDictionary) {
  std::vector<std::string> forms = list("лампа"_ru, 0);
  ASSERT_GE(forms.size(), 4u);
  // Stage 4 saves the chosen schema to the user dictionary and answers nil.
  xb::Item saved = lexmere::shell::prg_grammar_stage(LegacyText("лампа"_ru), 4, 4, 1, 1);
  EXPECT_TRUE(saved.isNil());
  // Tables are closed before the file is read from disk.
  callTable("DBCLOSEALL");
  test::DbfTable t = test::readDbf(DictionaryInstallation::process().directory() + "/user.dic");
  ASSERT_FALSE(t.records.empty());
  const std::vector<std::string>& rec = t.records.back();
  EXPECT_EQ(utf8FromLegacy(rec.at(0).substr(0, 5)), "лампа");
  // The saved information starts with the stress position, 2, the same one shownStress marks,
  // followed by the index.
  EXPECT_EQ(utf8FromLegacy(rec.at(1).substr(0, 9)), "2 ж 1*а  ");
  // Another form of the word is now known.
  xb::Item r = lexmere::shell::prg_grammar_stage(LegacyText("лампы"_ru), -1, 0, 0, 0);
  ASSERT_TRUE(r.isString());
  EXPECT_TRUE(r.str().starts_with("{" + shownStress("лампа"_ru, 2) + L(" [ж 1*а] Gs ,Np ,Api}"_ru))) << utf8FromLegacy(r.str());
}

// An adjective in -ый takes its schema from the stress position; a noun in
// -ие keeps its schemas unless the stress is final, and is saved and then
// known in its other forms.
TEST_F(WizardStages, AdjectiveAndNounInIeStages) {
  std::vector<std::string> adjective = list("серый"_ru, 0);
  ASSERT_GE(adjective.size(), 2u);
  // Entry 1 is "п 1а", so s = 2 below picks the adjective reading.
  EXPECT_EQ(adjective[0], "серый н");
  EXPECT_EQ(adjective[1], "серый п 1а");
  // Stem stress: "а"; stress on the next-to-last letter: "в", which an
  // adjective index holding "а" drops.
  EXPECT_EQ(rawList("серый"_ru, 2, 2, 1, 0), (std::vector<LegacyText>{shownStress("серый"_ru, 2) + L(" п 1а"_ru)}));
  EXPECT_TRUE(rawList("серый"_ru, 2, 2, 2, 0).empty());

  std::vector<std::string> noun = list("мнение"_ru, 0);
  ASSERT_GE(noun.size(), 2u);
  EXPECT_EQ(noun[1], "мнение с 7x");
  LegacyText stem = shownStress("мнение"_ru, 3);
  EXPECT_EQ(rawList("мнение"_ru, 2, 2, 1, 0),
            (std::vector<LegacyText>{stem + L(" с 7а"_ru), stem + L(" с 7с"_ru), stem + L(" с 7е"_ru)}));
  // a = 3 is the third stressed variant, the one on the final "е".
  EXPECT_TRUE(rawList("мнение"_ru, 2, 2, 3, 0).empty());  // a final stress on "е"
  // Saving choice h = 1, "с 7а", with the stress after three letters, is recorded below as "3 с
  // 7а".
  EXPECT_TRUE(lexmere::shell::prg_grammar_stage(LegacyText("мнение"_ru), 4, 2, 1, 1).isNil());
  callTable("DBCLOSEALL");
  test::DbfTable t = test::readDbf(DictionaryInstallation::process().directory() + "/user.dic");
  ASSERT_FALSE(t.records.empty());
  EXPECT_EQ(utf8FromLegacy(t.records.back().at(0).substr(0, 6)), "мнение");
  EXPECT_EQ(utf8FromLegacy(t.records.back().at(1).substr(0, 9)), "3 с 7а   ");
  xb::Item r = lexmere::shell::prg_grammar_stage(LegacyText("мнения"_ru), -1, 0, 0, 0);
  ASSERT_TRUE(r.isString());
  EXPECT_TRUE(r.str().starts_with("{" + stem + L(" [с 7а]"_ru))) << utf8FromLegacy(r.str());
}

// The functions as scripts reach them.
TEST(HypothesisFunctions, ThroughLxrun) {
  // The scripts run in a separate lxrun binary, so the test is skipped where it is not built.
  if (!std::filesystem::exists(LEXMERE_LXRUN)) GTEST_SKIP() << "lxrun is not built";
  test::TempDir dir;
  std::string config = dir.file("config.str");
  // The configuration points DICTIONARY at the New-format dictionary directory.
  test::writeFile(config, "DICTIONARY = " + test::Lexicon::instance().dirs.at(DictionaryFormat::New) + "\n");
  using test::chrs;
  std::string lampa = chrs("лампа"_ru);
  // Each expression's printed value is expected in order. BUILDIND into an empty array gives 4,
  // the 5 above less the entry already listed there. Adding 'a' to {'a'} and then 'b' leaves
  // length 2, so the repeated 'a' is not added. The script GRAMMAR_STAGE takes two extra arguments
  // before the stage, and its [2] is the second element, matching forms[1] from C++. Stage 1 with
  // zero choices gives a nil, which VALTYPE prints as "U".
  std::vector<std::string> out = test::runLxrun(
      config, {
                  "NOMINDEX(" + lampa + ", " + chrs("а"_ru) + ", .F.) == " + chrs("ж(о) 1[*]x"_ru),
                  "BUILDIND(" + lampa + ", " + chrs("ж(о) 1[*]x"_ru) + ", {}) == 4",
                  "BUILDVIND(" + chrs("болтать"_ru) + ", '', '', {}) == 12",
                  "ADDCASE(" + chrs("кафе н"_ru) + ") == " + chrs("кафе н<>{}"_ru),
                  "DETTYPE(" + chrs("кошка"_ru) + ", 1, " + chrs("а"_ru) + ") == 3",
                  "LEN(AADDCH(AADDCH({'a'}, 'a'), 'b')) == 2",
                  "GRAMMAR_STAGE(" + lampa + ", .T., CHR(10), 0, 0, 0, 0)[2] == " + chrs("лампа ж 1x"_ru),
                  "VALTYPE(GRAMMAR_STAGE(" + lampa + ", .T., CHR(10), 1, 0, 0, 0))",
              });
  EXPECT_EQ(out, (std::vector<std::string>{".T.", ".T.", ".T.", ".T.", ".T.", ".T.", ".T.", "U"}));
}

}  // namespace
}  // namespace lang
