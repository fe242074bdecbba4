// The verb side of the Russian word analyser on the test lexicon: verb
// candidates and their confirmation, the verb lines and readings, and the
// conjugation generator, read back form by form.
#include <gtest/gtest.h>

#include <random>

#include "analyser_fixture.h"
#include "conjugation_forms.h"
#include "dictionary_generator.h"
#include "lang/stress.h"
#include "lang/verb_candidates.h"
#include "lang/verb_confirmation.h"
#include "lang/verb_paradigm.h"

namespace lang {
namespace {

using test::analyse;
using test::utf8FromLegacy;

// Whether a reading has the infinitive and what the label says.
bool readsAs(const std::vector<Reading>& readings, LegacyView infinitive, const std::string& label) {
  test::LabelReading want = test::labelReading(label);
  auto fits = [](const std::string& want, const LegacyText& slot) { return want.empty() || slot == want; };
  for (const Reading& r : readings)
    if (r[1] == infinitive && r[2] == want.part && r[9] == want.voice && fits(want.mood, r[10]) &&
        fits(want.tense, r[11]) && fits(want.person, r[12]) && fits(want.number, r[8]))
      return true;
  return false;
}

// The analysis lines of a word, " | " between them, in UTF-8 with the
// display stress marks left out.
std::string lines(LegacyView word, DictionaryFormat format = DictionaryFormat::New) {
  LegacyText t = analyse(format, word, OutputMode::Lines, " | ").text;
  std::erase_if(t, [](char c) {
    return static_cast<uchar>(c) == kDisplayPrimary || static_cast<uchar>(c) == kDisplayYo;
  });
  return utf8FromLegacy(t);
}

// The verb lines: infinitive (stress marks left out here), voice, mood,
// tense, two blanks, gender + person, number; participles with the codes of
// their adjective ending; the edge cases of the candidate rules.
TEST(VerbAnalysis, AnalysisLines) {
  test::prepareRuntime();
  struct Case {
    LegacyView word;
    const char* lines;
  } cases[] = {
      {"читает"_ru, "читать act. ind. p./f.  3 s."},
      {"читала"_ru, "читать act. ind. past  f. s."},
      {"читай"_ru, "читать act. imp.   2 s."},
      {"читая"_ru, "читать act. ger. p./f.   "},
      {"читающего"_ru, "читать act. part. p./f. ,Gsm,Gsn,Asa"},
      {"прочитанный"_ru, "прочитать pass. part. past ,Nsm,Asi"},
      // a reflexive form whose reflexive verb is not in the dictionary is the
      // passive of the plain verb; one with its own headword is active
      {"читается"_ru, "читать pass. ind. p./f.  3 s."},
      {"учится"_ru, "учиться act. ind. p./f.  3 s."},
      // a consonant before "сь": no verb
      {"учитсь"_ru, ""},
      // "трусь" twice: reflexive (тереться) and not (трусить, imperative)
      {"трусь"_ru, "тереться act. ind. p./f.  1 s. | трусить act. imp.   2 s."},
      // поем: поесть 1 s. and петь 1 pl., both at once; and the participle
      // поемый read from the adjectival hypothesis
      {"поем"_ru, "поесть act. ind. p./f.  1 s. | петь act. ind. p./f.  1 pl. | петь pass. part. p./f. ,Ssm"},
      {"поешь"_ru, "поесть act. ind. p./f.  2 s. | петь act. ind. p./f.  2 s. | поесть act. imp.   2 s."},
      // "1 ед. нет_": no first person singular, the plural stays
      {"победим"_ru, "победить act. ind. p./f.  1 pl."},
      {"побежу"_ru, ""},
      // short passive participles in -т: classes 3 9 10 11 12 14 15 16 only
      {"двинут"_ru, "двинуть act. ind. p./f.  3 pl. | двинуть pass. part. past "},
      {"мыт"_ru, "мыть pass. part. past "},
      {"любит"_ru, "любить act. ind. p./f.  3 s."},
      // "@" verbs: accepted without a class test
      {"дадут"_ru, "дать act. ind. p./f.  3 pl."},
      {"шла"_ru, "идти act. ind. past  f. s."},
      {"ест"_ru, "есть act. ind. p./f.  3 s."},
      // an impersonal verb has only the third singular and the neuter past
      {"светает"_ru, "светать act. ind. p./f.  3 s."},
      {"светаю"_ru, ""},
      {"светал"_ru, ""},
      // a class 4 verb with the alternation т/щ
      {"защищу"_ru, "защитить act. ind. p./f.  1 s."},
      // the 3** past with the bracketed mark 5: both masculine forms
      {"сох"_ru, "сохнуть act. ind. past  m. s."},
      {"сохнул"_ru, "сохнуть act. ind. past  m. s."},
      {"мокнул"_ru, ""},
      // a prefix vocalised before the root of an -ереть verb
      {"сотру"_ru, "стереть act. ind. p./f.  1 s."},
      // "по" + "ее" that is no comparative: the participle as it stands
      {"поевшее"_ru, "поесть act. part. past ,Nsn,Asn"},
      // oblique participles: the stem + "ий" hypothesis of forms in "их" and
      // "ими", and "-ую" after a hushing stem
      {"бьющих"_ru, "бить act. part. p./f. ,Gp ,Apa,Lp "},
      {"бившими"_ru, "бить act. part. past ,Ip "},
      {"бьющую"_ru, "бить act. part. p./f. ,Asf"},
  };
  for (const Case& c : cases) EXPECT_EQ(lines(c.word), c.lines) << utf8FromLegacy(c.word);
}

// Readings of verb forms: aspect, transitivity, voice, mood, tense, person,
// gender, number by the kind of form; ISVERB for finite forms only.
TEST(VerbAnalysis, Readings) {
  test::prepareRuntime();
  auto readings = [](LegacyView w) { return analyse(DictionaryFormat::New, w, OutputMode::Readings); };
  auto slots = [](const Reading& r) {
    std::string s;
    for (size_t i = 1; i < 13; ++i) s += utf8FromLegacy(r[i]) + "|";
    return s;
  };
  AnalyserResult r = readings("читала"_ru);
  ASSERT_EQ(r.readings.size(), 1u);
  EXPECT_EQ(slots(r.readings[0]), "читать|v.|f.||i|t||s|act.|ind.|past||");
  EXPECT_TRUE(r.verbReading);
  r = readings("читать"_ru);
  ASSERT_FALSE(r.readings.empty());
  EXPECT_EQ(slots(r.readings[0]), "читать|v.|||i|t|||act.|inf.|||");
  EXPECT_FALSE(r.verbReading);
  r = readings("учитесь"_ru);  // indicative and imperative
  ASSERT_EQ(r.readings.size(), 2u);
  EXPECT_EQ(slots(r.readings[0]), "учиться|v.|||i|i||p|act.|ind.|p./f.|2|");
  EXPECT_EQ(slots(r.readings[1]), "учиться|v.|||i|i||p|act.|imp.||2|");
  r = readings("двинув"_ru);
  ASSERT_EQ(r.readings.size(), 1u);
  EXPECT_EQ(slots(r.readings[0]), "двинуть|ger.|||p|t|||act.||past||");
  EXPECT_FALSE(r.verbReading);
  // a participle: one reading per case code of its adjective ending
  r = readings("читаемого"_ru);
  ASSERT_EQ(r.readings.size(), 3u);
  EXPECT_EQ(slots(r.readings[0]), "читать|part.|m||i|t|G|s|pass.||p./f.||");
  EXPECT_EQ(r.readings[2][7] + r.readings[2][4], "Aa");
}

// Golden conjugations of the sixteen classes (present, past, imperative),
// stress included; the passive forms of a transitive imperfective; an
// impersonal verb; the aspect partner.
TEST(VerbParadigm, GoldenConjugations) {
  test::prepareRuntime();
  auto conjugation = [](LegacyView verb) {
    LegacyText t = analyse(DictionaryFormat::New, verb, OutputMode::Lines, "\x01", true).text;
    t = t.substr(t.find("Inf. "));
    return t.substr(0, t.find('\x01'));
  };
  // The text up to the first participle or gerund.
  auto finite = [&](LegacyView verb) {
    LegacyText t = conjugation(verb);
    return t.substr(0, std::min({t.find("act.part.pr."), t.find("act.ger.pr."), t.find("act.part.pa.")}));
  };
  // Paradigm texts in string mode show "ё" as "е" + the display mark.
  auto plus = [](const char* utf8) {
    LegacyText out;
    for (char c : test::legacyFromUtf8(utf8)) {
      if (static_cast<uchar>(c) == kLegacyYo) out += LegacyText("е"_ru) + static_cast<char>(kDisplayYo);
      else out += c;
    }
    return out;
  };
  struct Golden {
    LegacyView verb;
    const char* text;
  } goldens[] = {
      {"читать"_ru, "Inf. чита'ть (trans.,imperf.) (perf. match: прочитать); act.pr.ind.s.1 чита'ю; act.pr.ind.s.2 чита'ешь; act.pr.ind.s.3 чита'ет; act.pr.ind.p.1 чита'ем; act.pr.ind.p.2 чита'ете; act.pr.ind.p.3 чита'ют; act.pa.ind.s.m. чита'л; act.pa.ind.s.f. чита'ла; act.pa.ind.s.n. чита'ло; act.pa.ind.p. чита'ли; act.imp.s. чита'й; act.imp.p. чита'йте; "},
      {"требовать"_ru, "Inf. тре'бовать (trans.,imperf.); act.pr.ind.s.1 тре'бую; act.pr.ind.s.2 тре'буешь; act.pr.ind.s.3 тре'бует; act.pr.ind.p.1 тре'буем; act.pr.ind.p.2 тре'буете; act.pr.ind.p.3 тре'буют; act.pa.ind.s.m. тре'бовал; act.pa.ind.s.f. тре'бовала; act.pa.ind.s.n. тре'бовало; act.pa.ind.p. тре'бовали; act.imp.s. тре'буй; act.imp.p. тре'буйте; "},
      {"двинуть"_ru, "Inf. дви'нуть (trans.,perf.); act.pr.ind.s.1 дви'ну; act.pr.ind.s.2 дви'нешь; act.pr.ind.s.3 дви'нет; act.pr.ind.p.1 дви'нем; act.pr.ind.p.2 дви'нете; act.pr.ind.p.3 дви'нут; act.pa.ind.s.m. дви'нул; act.pa.ind.s.f. дви'нула; act.pa.ind.s.n. дви'нуло; act.pa.ind.p. дви'нули; act.imp.s. дви'нь; act.imp.p. дви'ньте; "},
      {"сохнуть"_ru, "Inf. со'хнуть (intrans.,imperf.); act.pr.ind.s.1 со'хну; act.pr.ind.s.2 со'хнешь; act.pr.ind.s.3 со'хнет; act.pr.ind.p.1 со'хнем; act.pr.ind.p.2 со'хнете; act.pr.ind.p.3 со'хнут; act.pa.ind.s.m. со'х//со'хнул; act.pa.ind.s.f. со'хла; act.pa.ind.s.n. со'хло; act.pa.ind.p. со'хли; act.imp.s. со'хни; act.imp.p. со'хните; "},
      {"любить"_ru, "Inf. люби'ть (trans.,imperf.); act.pr.ind.s.1 люблю'; act.pr.ind.s.2 лю'бишь; act.pr.ind.s.3 лю'бит; act.pr.ind.p.1 лю'бим; act.pr.ind.p.2 лю'бите; act.pr.ind.p.3 лю'бят; act.pa.ind.s.m. люби'л; act.pa.ind.s.f. люби'ла; act.pa.ind.s.n. люби'ло; act.pa.ind.p. люби'ли; act.imp.s. люби'; act.imp.p. люби'те; "},
      {"видеть"_ru, "Inf. ви'деть (trans.,imperf.); act.pr.ind.s.1 ви'жу; act.pr.ind.s.2 ви'дишь; act.pr.ind.s.3 ви'дит; act.pr.ind.p.1 ви'дим; act.pr.ind.p.2 ви'дите; act.pr.ind.p.3 ви'дят; act.pa.ind.s.m. ви'дел; act.pa.ind.s.f. ви'дела; act.pa.ind.s.n. ви'дело; act.pa.ind.p. ви'дели; act.imp.s. ви'дь; act.imp.p. ви'дьте; "},
      {"писать"_ru, "Inf. писа'ть (trans.,imperf.); act.pr.ind.s.1 пишу'; act.pr.ind.s.2 пи'шешь; act.pr.ind.s.3 пи'шет; act.pr.ind.p.1 пи'шем; act.pr.ind.p.2 пи'шете; act.pr.ind.p.3 пи'шут; act.pa.ind.s.m. писа'л; act.pa.ind.s.f. писа'ла; act.pa.ind.s.n. писа'ло; act.pa.ind.p. писа'ли; act.imp.s. пиши'; act.imp.p. пиши'те; "},
      {"рвать"_ru, "Inf. рва'ть (trans.,imperf.); act.pr.ind.s.1 рву'; act.pr.ind.s.2 рвёшь; act.pr.ind.s.3 рвёт; act.pr.ind.p.1 рвём; act.pr.ind.p.2 рвёте; act.pr.ind.p.3 рву'т; act.pa.ind.s.m. рва'л; act.pa.ind.s.f. рвала'; act.pa.ind.s.n. рва'ло; act.pa.ind.p. рва'ли; act.imp.s. рви'; act.imp.p. рви'те; "},
      {"нести"_ru, "Inf. нести' (trans.,imperf.); act.pr.ind.s.1 несу'; act.pr.ind.s.2 несёшь; act.pr.ind.s.3 несёт; act.pr.ind.p.1 несём; act.pr.ind.p.2 несёте; act.pr.ind.p.3 несу'т; act.pa.ind.s.m. нёс; act.pa.ind.s.f. несла'; act.pa.ind.s.n. несло'; act.pa.ind.p. несли'; act.imp.s. неси'; act.imp.p. неси'те; "},
      {"печь"_ru, "Inf. пе'чь (trans.,imperf.); act.pr.ind.s.1 пеку'; act.pr.ind.s.2 печёшь; act.pr.ind.s.3 печёт; act.pr.ind.p.1 печём; act.pr.ind.p.2 печёте; act.pr.ind.p.3 пеку'т; act.pa.ind.s.m. пёк; act.pa.ind.s.f. пекла'; act.pa.ind.s.n. пекло'; act.pa.ind.p. пекли'; act.imp.s. пеки'; act.imp.p. пеки'те; "},
      {"тереться"_ru, "Inf. тере'ться (intrans.,imperf.); act.pr.ind.s.1 тру'сь; act.pr.ind.s.2 трёшься; act.pr.ind.s.3 трётся; act.pr.ind.p.1 трёмся; act.pr.ind.p.2 трётесь; act.pr.ind.p.3 тру'тся; act.pa.ind.s.m. тёрся; act.pa.ind.s.f. тёрлась; act.pa.ind.s.n. тёрлось; act.pa.ind.p. тёрлись; act.imp.s. три'сь; act.imp.p. три'тесь; "},
      {"колоть"_ru, "Inf. коло'ть (trans.,imperf.); act.pr.ind.s.1 колю'; act.pr.ind.s.2 ко'лешь; act.pr.ind.s.3 ко'лет; act.pr.ind.p.1 ко'лем; act.pr.ind.p.2 ко'лете; act.pr.ind.p.3 ко'лют; act.pa.ind.s.m. коло'л; act.pa.ind.s.f. коло'ла; act.pa.ind.s.n. коло'ло; act.pa.ind.p. коло'ли; act.imp.s. коли'; act.imp.p. коли'те; "},
      {"бить"_ru, "Inf. би'ть (trans.,imperf.); act.pr.ind.s.1 бью'; act.pr.ind.s.2 бьёшь; act.pr.ind.s.3 бьёт; act.pr.ind.p.1 бьём; act.pr.ind.p.2 бьёте; act.pr.ind.p.3 бью'т; act.pa.ind.s.m. би'л; act.pa.ind.s.f. би'ла; act.pa.ind.s.n. би'ло; act.pa.ind.p. би'ли; act.imp.s. бе'й; act.imp.p. бе'йте; "},
      {"мыть"_ru, "Inf. мы'ть (trans.,imperf.); act.pr.ind.s.1 мо'ю; act.pr.ind.s.2 мо'ешь; act.pr.ind.s.3 мо'ет; act.pr.ind.p.1 мо'ем; act.pr.ind.p.2 мо'ете; act.pr.ind.p.3 мо'ют; act.pa.ind.s.m. мы'л; act.pa.ind.s.f. мы'ла; act.pa.ind.s.n. мы'ло; act.pa.ind.p. мы'ли; act.imp.s. мо'й; act.imp.p. мо'йте; "},
      {"давать"_ru, "Inf. дава'ть (trans.,imperf.); act.pr.ind.s.1 даю'; act.pr.ind.s.2 даёшь; act.pr.ind.s.3 даёт; act.pr.ind.p.1 даём; act.pr.ind.p.2 даёте; act.pr.ind.p.3 даю'т; act.pa.ind.s.m. дава'л; act.pa.ind.s.f. дава'ла; act.pa.ind.s.n. дава'ло; act.pa.ind.p. дава'ли; act.imp.s. дава'й; act.imp.p. дава'йте; "},
      {"жать"_ru, "Inf. жа'ть (trans.,imperf.); act.pr.ind.s.1 жму'; act.pr.ind.s.2 жмёшь; act.pr.ind.s.3 жмёт; act.pr.ind.p.1 жмём; act.pr.ind.p.2 жмёте; act.pr.ind.p.3 жму'т; act.pa.ind.s.m. жа'л; act.pa.ind.s.f. жа'ла; act.pa.ind.s.n. жа'ло; act.pa.ind.p. жа'ли; act.imp.s. жми'; act.imp.p. жми'те; "},
      {"стать"_ru, "Inf. ста'ть (intrans.,perf.); act.pr.ind.s.1 ста'ну; act.pr.ind.s.2 ста'нешь; act.pr.ind.s.3 ста'нет; act.pr.ind.p.1 ста'нем; act.pr.ind.p.2 ста'нете; act.pr.ind.p.3 ста'нут; act.pa.ind.s.m. ста'л; act.pa.ind.s.f. ста'ла; act.pa.ind.s.n. ста'ло; act.pa.ind.p. ста'ли; act.imp.s. ста'нь; act.imp.p. ста'ньте; "},
      {"жить"_ru, "Inf. жи'ть (intrans.,imperf.); act.pr.ind.s.1 живу'; act.pr.ind.s.2 живёшь; act.pr.ind.s.3 живёт; act.pr.ind.p.1 живём; act.pr.ind.p.2 живёте; act.pr.ind.p.3 живу'т; act.pa.ind.s.m. жи'л; act.pa.ind.s.f. жи'ла; act.pa.ind.s.n. жи'ло; act.pa.ind.p. жи'ли; act.imp.s. живи'; act.imp.p. живи'те; "},
      {"победить"_ru, "Inf. победи'ть (trans.,perf.); act.pr.ind.s.1 -; act.pr.ind.s.2 победи'шь; act.pr.ind.s.3 победи'т; act.pr.ind.p.1 победи'м; act.pr.ind.p.2 победи'те; act.pr.ind.p.3 победя'т; act.pa.ind.s.m. победи'л; act.pa.ind.s.f. победи'ла; act.pa.ind.s.n. победи'ло; act.pa.ind.p. победи'ли; act.imp.s. победи'; act.imp.p. победи'те; "},
      {"светать"_ru, "Inf. света'ть (intrans.,imperf.); act.pr.ind.s.3 света'ет; act.pa.ind.s.n. света'ло; "},
  };
  for (const Golden& g : goldens) EXPECT_EQ(utf8FromLegacy(finite(g.verb)), utf8FromLegacy(plus(g.text))) << utf8FromLegacy(g.verb);
  // Passive forms and participles of a transitive imperfective.
  LegacyText read = conjugation("читать"_ru);
  for (const char* item : {"pass.pr.ind.s.3 чита'ется; ", "pass.pa.ind.s.f. чита'лась; ", "pass.imp.p. чита'йтесь; ",
                           "act.part.pr. Nsm чита'ющий; ", "act.ger.pr. чита'я; ", "act.ger.pa. чита'в//чита'вши; ",
                           "pass.part.pr. Nsm чита'емый; "})
    EXPECT_NE(read.find(plus(item)), LegacyText::npos) << item;
  EXPECT_EQ(read.find("pass.part.pa."), LegacyText::npos);  // imperfective with "$"
  // A perfective transitive verb: the past passive participle, no passive
  // present.
  LegacyText perfective = conjugation("прочитать"_ru);
  EXPECT_NE(perfective.find(plus("pass.part.pa. Nsm прочи'танный; ")), LegacyText::npos);
  EXPECT_NE(perfective.find("pass.pr.ind.s.3  - ; "), LegacyText::npos);
  EXPECT_NE(conjugation("нести"_ru).find(plus("pass.part.pa. Nsm несённый; ")), LegacyText::npos);
  // A rare participle: every form of its paradigm marked "*".
  LegacyText written = conjugation("писать"_ru);
  EXPECT_NE(written.find(plus("pass.part.pr. Nsm *пи'шемый; Nsf *пи'шемая; ")), LegacyText::npos);
  EXPECT_NE(written.find(plus("Sp *пи'шемы; ;pass.part.pa.")), LegacyText::npos);
}

// PALAT, DEVOC, VOCAL, RFORM and the aspect partner in words.
TEST(VerbParadigm, StemRules) {
  EXPECT_EQ(palatalized("ст"_ru), "щ"_ru);
  EXPECT_EQ(palatalized("р"_ru), "р"_ru);
  EXPECT_EQ(palatalized("защит"_ru, "щ"_ru), "защищ"_ru);
  EXPECT_EQ(palatalized("защит"_ru), "защич"_ru);
  EXPECT_EQ(palatalized("люб"_ru), "любл"_ru);
  EXPECT_EQ(devocalisedPrefix("со"_ru, "б"_ru), "с"_ru);
  EXPECT_EQ(devocalisedPrefix("разо"_ru, "п"_ru), "рас"_ru);
  EXPECT_EQ(devocalisedPrefix("разо"_ru, "б"_ru), "раз"_ru);
  EXPECT_EQ(vocalisedPrefix("рас"_ru), "разо"_ru);
  EXPECT_EQ(vocalisedPrefix("под"_ru), "подо"_ru);
  EXPECT_EQ(reflexiveEnding("учила"_ru, true), "сь"_ru);
  EXPECT_EQ(reflexiveEnding("учил"_ru, true), "ся"_ru);
  EXPECT_EQ(reflexiveEnding("-", true), "");
  EXPECT_EQ(reflexiveEnding("учил"_ru, false), "");
  // A partner remark holding "_" names a dictionary entry.
  EXPECT_NE(verbParadigmText("читать"_ru, "нсв 1а $ _см._ прочесть_"_ru, "4").find("(perf. match: see dict. entry)"),
            LegacyText::npos);
  // The mark (-а́-) of a perfective, (-о́-) of an imperfective.
  EXPECT_NE(verbParadigmText("спросить"_ru, "св 4с $ I (-а́-)"_ru, "5").find("(imperf. match: спра'шивать)"_ru),
            LegacyText::npos);
  EXPECT_NE(verbParadigmText("опаздывать"_ru, "нсв нп 1а $ 1 (-о-)"_ru, "3").find("(perf. match: опоздать)"_ru),
            LegacyText::npos)
      << utf8FromLegacy(verbParadigmText("опаздывать"_ru, "нсв нп 1а $ 1 (-о-)"_ru, "3"));
  // Perfective "I": the imperfective in -ивать/-ывать.
  EXPECT_NE(verbParadigmText("прочитать"_ru, "св 1а $ I"_ru, "7").find("(imperf. match: прочи'тывать)"_ru),
            LegacyText::npos);
}

// The special marks of the stress: mark 1 with the past schema "с" (plain
// and as a variant after "["), "с''" of a reflexive verb, mark 4 of the
// present active participle (bracketed: a second participle).
TEST(VerbParadigm, StressMarks) {
  auto has = [](LegacyView text, LegacyView part) { return text.find(part) != LegacyView::npos; };
  LegacyText taken = verbParadigmText("занять"_ru, "св 14в/с\"1\"(-им-)"_ru, "4");
  EXPECT_TRUE(has(taken, "act.pa.ind.s.m. за'нял; act.pa.ind.s.f. заняла'; act.pa.ind.s.n. за'няло; "_ru))
      << utf8FromLegacy(taken);
  LegacyText both = verbParadigmText("занять"_ru, "св 14в/с[\"1\"(-им-)"_ru, "4");
  EXPECT_TRUE(has(both, "act.pa.ind.s.m. заня'л//за'нял; "_ru)) << utf8FromLegacy(both);
  EXPECT_TRUE(has(both, "act.ger.pa. заня'в//заня'вши; "_ru)) << utf8FromLegacy(both);
  LegacyText begun = verbParadigmText("начаться"_ru, "св 14в/с''(-н-)"_ru, "4");
  EXPECT_TRUE(has(begun, "act.pa.ind.s.n. нача'лось//начало'сь; act.pa.ind.p. нача'лись//начали'сь; "_ru))
      << utf8FromLegacy(begun);
  LegacyText loved = verbParadigmText("любить"_ru, "нсв 4с[\"4\"]"_ru, "4");
  EXPECT_TRUE(has(loved, "act.part.pr. Nsm любя'щий; "_ru));
  EXPECT_TRUE(has(loved, ";act.part.pr. Nsm лю'бящий; "_ru)) << utf8FromLegacy(loved);
}

// Verbs with a mobile stress in the present, one of each conjugation class
// that has one: the finite forms, the present participle and gerund as in
// standard Russian. The present participle follows the 3rd plural in the
// first conjugation (пи́шущий, ко́лющий) and the 1st singular in the second
// (ходя́щий, смотря́щий).
TEST(VerbParadigm, MobileStressGoldens) {
  struct Golden {
    LegacyView verb, info;
    const char* accentCode;
    LegacyView finite, participle, gerund;
  } goldens[] = {
      {"тянуть"_ru, "нсв 3с"_ru, "4",
       "act.pr.ind.s.1 тяну'; act.pr.ind.s.2 тя'нешь; act.pr.ind.s.3 тя'нет; act.pr.ind.p.1 тя'нем; act.pr.ind.p.2 тя'нете; act.pr.ind.p.3 тя'нут; act.pa.ind.s.m. тяну'л; act.pa.ind.s.f. тяну'ла; act.pa.ind.s.n. тяну'ло; act.pa.ind.p. тяну'ли; act.imp.s. тяни'; act.imp.p. тяни'те; "_ru,
       "тя'нущий"_ru, ""},
      {"ходить"_ru, "нсв нп 4с"_ru, "4",
       "act.pr.ind.s.1 хожу'; act.pr.ind.s.2 хо'дишь; act.pr.ind.s.3 хо'дит; act.pr.ind.p.1 хо'дим; act.pr.ind.p.2 хо'дите; act.pr.ind.p.3 хо'дят; act.pa.ind.s.m. ходи'л; act.pa.ind.s.f. ходи'ла; act.pa.ind.s.n. ходи'ло; act.pa.ind.p. ходи'ли; act.imp.s. ходи'; act.imp.p. ходи'те; "_ru,
       "ходя'щий"_ru, "ходя'"_ru},
      {"смотреть"_ru, "нсв 5с"_ru, "6",
       "act.pr.ind.s.1 смотрю'; act.pr.ind.s.2 смо'тришь; act.pr.ind.s.3 смо'трит; act.pr.ind.p.1 смо'трим; act.pr.ind.p.2 смо'трите; act.pr.ind.p.3 смо'трят; act.pa.ind.s.m. смотре'л; act.pa.ind.s.f. смотре'ла; act.pa.ind.s.n. смотре'ло; act.pa.ind.p. смотре'ли; act.imp.s. смотри'; act.imp.p. смотри'те; "_ru,
       "смотря'щий"_ru, "смотря'"_ru},
      {"писать"_ru, "нсв 6с"_ru, "4",
       "act.pr.ind.s.1 пишу'; act.pr.ind.s.2 пи'шешь; act.pr.ind.s.3 пи'шет; act.pr.ind.p.1 пи'шем; act.pr.ind.p.2 пи'шете; act.pr.ind.p.3 пи'шут; act.pa.ind.s.m. писа'л; act.pa.ind.s.f. писа'ла; act.pa.ind.s.n. писа'ло; act.pa.ind.p. писа'ли; act.imp.s. пиши'; act.imp.p. пиши'те; "_ru,
       "пи'шущий"_ru, "пиша'"_ru},
      {"мочь"_ru, "нсв нп 8с/в(-г-) _повел. нет_"_ru, "2",
       "act.pr.ind.s.1 могу'; act.pr.ind.s.2 мо'жешь; act.pr.ind.s.3 мо'жет; act.pr.ind.p.1 мо'жем; act.pr.ind.p.2 мо'жете; act.pr.ind.p.3 мо'гут; act.pa.ind.s.m. мо'г; act.pa.ind.s.f. могла'; act.pa.ind.s.n. могло'; act.pa.ind.p. могли'; act.imp.s.  - ; act.imp.p.  - ; "_ru,
       "мо'гущий"_ru, ""},
      {"колоть"_ru, "нсв 10с"_ru, "4",
       "act.pr.ind.s.1 колю'; act.pr.ind.s.2 ко'лешь; act.pr.ind.s.3 ко'лет; act.pr.ind.p.1 ко'лем; act.pr.ind.p.2 ко'лете; act.pr.ind.p.3 ко'лют; act.pa.ind.s.m. коло'л; act.pa.ind.s.f. коло'ла; act.pa.ind.s.n. коло'ло; act.pa.ind.p. коло'ли; act.imp.s. коли'; act.imp.p. коли'те; "_ru,
       "ко'лющий"_ru, "коля'"_ru},
      {"снять"_ru, "св 14с/с(-им-)"_ru, "4",
       "act.pr.ind.s.1 сниму'; act.pr.ind.s.2 сни'мешь; act.pr.ind.s.3 сни'мет; act.pr.ind.p.1 сни'мем; act.pr.ind.p.2 сни'мете; act.pr.ind.p.3 сни'мут; act.pa.ind.s.m. сня'л; act.pa.ind.s.f. сняла'; act.pa.ind.s.n. сня'ло; act.pa.ind.p. сня'ли; act.imp.s. сними'; act.imp.p. сними'те; "_ru,
       "", ""},
  };
  for (const Golden& g : goldens) {
    SCOPED_TRACE(utf8FromLegacy(g.verb));
    LegacyText t = verbParadigmText(g.verb, g.info, g.accentCode);
    size_t from = t.find("act.pr.ind.s.1");
    ASSERT_NE(from, LegacyText::npos) << utf8FromLegacy(t);
    size_t to = std::min({t.find("act.part.pr."), t.find("act.ger.pr."), t.find("act.part.pa."), t.size()});
    LegacyText finite = t.substr(from, to - from);
    EXPECT_EQ(utf8FromLegacy(finite), utf8FromLegacy(g.finite));
    if (!g.participle.empty()) {
      EXPECT_NE(t.find("act.part.pr. Nsm " + LegacyText(g.participle) + "; "), LegacyText::npos) << utf8FromLegacy(t);
    } else {
      EXPECT_EQ(t.find("act.part.pr. Nsm"), LegacyText::npos) << utf8FromLegacy(t);
    }
    if (!g.gerund.empty()) {
      EXPECT_NE(t.find("act.ger.pr. " + LegacyText(g.gerund) + "; "), LegacyText::npos) << utf8FromLegacy(t);
    }
  }
}

// Class 2 verbs stressed on the suffix -ова́-/-ева́- keep the stress on the
// -у-/-ю- that stands for it in every form of the present stem (рису́ю,
// рису́я, рису́емый), while the past and the past passive participle keep
// the suffix; a stem-stressed verb of the class keeps its stem stress.
TEST(VerbParadigm, SuffixStressedClassTwoGoldens) {
  struct Golden {
    LegacyView verb, info;
    const char* accentCode;
    std::vector<LegacyView> items;
  } goldens[] = {
      {"рисовать"_ru, "нсв 2а"_ru, "6",
       {"act.pr.ind.s.1 рису'ю; act.pr.ind.s.2 рису'ешь; act.pr.ind.s.3 рису'ет; act.pr.ind.p.1 рису'ем; act.pr.ind.p.2 рису'ете; act.pr.ind.p.3 рису'ют; act.pa.ind.s.m. рисова'л; act.pa.ind.s.f. рисова'ла; act.pa.ind.s.n. рисова'ло; act.pa.ind.p. рисова'ли; act.imp.s. рису'й; act.imp.p. рису'йте; act.part.pr. Nsm рису'ющий; "_ru,
        "act.ger.pr. рису'я; act.part.pa. Nsm рисова'вший; "_ru, "pass.pr.ind.s.2 рису'ешься; "_ru,
        "pass.part.pr. Nsm рису'емый; "_ru, "pass.part.pa. Nsm рисо'ванный; "_ru}},
      {"танцевать"_ru, "нсв нп 2а"_ru, "7",
       {"act.pr.ind.s.1 танцу'ю; act.pr.ind.s.2 танцу'ешь; act.pr.ind.s.3 танцу'ет; act.pr.ind.p.1 танцу'ем; act.pr.ind.p.2 танцу'ете; act.pr.ind.p.3 танцу'ют; act.pa.ind.s.m. танцева'л; "_ru,
        "act.imp.s. танцу'й; "_ru, "act.part.pr. Nsm танцу'ющий; "_ru, "act.ger.pr. танцу'я; "_ru}},
      {"организоваться"_ru, "св-нсв 2а"_ru, "10",
       {"act.pr.ind.s.1 организу'юсь; act.pr.ind.s.2 организу'ешься; "_ru, "act.pa.ind.s.f. организова'лась; "_ru}},
      {"требовать"_ru, "нсв 2а"_ru, "3",
       {"act.pr.ind.s.1 тре'бую; act.pr.ind.s.2 тре'буешь; "_ru, "act.ger.pr. тре'буя; "_ru,
        "pass.part.pr. Nsm тре'буемый; "_ru}},
  };
  for (const Golden& g : goldens) {
    LegacyText t = verbParadigmText(g.verb, g.info, g.accentCode);
    for (LegacyView item : g.items) EXPECT_NE(t.find(item), LegacyText::npos) << utf8FromLegacy(item) << "\n" << utf8FromLegacy(t);
  }
}

// Fine rules of the conjugation: marks 7 and 8 of the past passive
// participle, present forms a remark marks with number and person, the
// impersonal present a remark gives, remark forms continuing a common first
// word, "ё" from the accent code.
TEST(VerbParadigm, FineRulesOfTheForms) {
  const LegacyView came = "св нп @в/в _буд._ при ду́, -дёшь _прош._ при шёл, -шла́ _повел._ -ди́"_ru;
  struct Case {
    LegacyView infinitive, info;
    const char* accentCode;
    LegacyView part;
  } cases[] = {
      {"налить"_ru, "св 11в/с\"7\""_ru, "5", "pass.part.pa. Nsm на'литый; "_ru},
      {"налить"_ru, "св 11в/с[\"7\"]"_ru, "5", "pass.part.pa. Nsm нали'тый; "_ru},
      {"налить"_ru, "св 11в/с[\"7\"]"_ru, "5", ";pass.part.pa. Nsm на'литый; "_ru},
      // mark 8 moves the stress onto -енный, which then reads "ё"
      {"уменьшить"_ru, "св 4в\"8\""_ru, "6", "pass.part.pa. Nsm уменьшённый; "_ru},
      {"уменьшить"_ru, "св 4в"_ru, "6", "pass.part.pa. Nsm уме'ньшенный; "_ru},
      {"хотеть"_ru, "нсв 5с/с _наст._ ед._1 хочу́, ед._2 хо́чешь, ед._3 хо́чет, мн._1 хоти́м, мн._2 хоти́те, мн._3 хотя́т"_ru,
       "4",
       "act.pr.ind.s.1 хочу'; act.pr.ind.s.2 хо'чешь; act.pr.ind.s.3 хо'чет; act.pr.ind.p.1 хоти'м; "
       "act.pr.ind.p.2 хоти'те; act.pr.ind.p.3 хотя'т; "_ru},
      // a marked form replaces only its own slot
      {"видеть"_ru, "нсв 5а _наст._ мн._3 вида́т"_ru, "2", "act.pr.ind.s.3 ви'дит; "_ru},
      {"видеть"_ru, "нсв 5а _наст._ мн._3 вида́т"_ru, "2", "act.pr.ind.p.3 вида'т; "_ru},
      {"тошнить"_ru, "нсв нп 4в безл. _наст._ тошни́т"_ru, "6", "; act.pr.ind.s.3 тошни'т; "_ru},
      // an imperative remark giving only the ending
      {"писать"_ru, "нсв 6с _повел._ -и́"_ru, "5", "act.imp.s. пиши'; act.imp.p. пиши'те; "_ru},
      // a first remark form of two words: the forms written with "-" and the
      // imperative's "-" continue its first word (not the 1 s. stem)
      {"прийти"_ru, came, "6", "act.pr.ind.s.1 приду'; "_ru},
      {"прийти"_ru, came, "6", "act.pa.ind.s.f. пришла'; act.pa.ind.s.n. пришло'; "_ru},
      {"прийти"_ru, came, "6", "act.imp.s. приди'; act.imp.p. приди'те; "_ru},
      {"сыпать"_ru, "нсв 6а _наст._ сы́п лю, -лешь _повел._ -ь"_ru, "2", "act.pr.ind.s.2 сы'плешь; "_ru},
      {"сыпать"_ru, "нсв 6а _наст._ сы́п лю, -лешь _повел._ -ь"_ru, "2", "act.imp.s. сы'пь; "_ru},
      {"сыпать"_ru, "нсв 6а _наст._ сы́плю, сы́плешь _повел._ -ь"_ru, "2", "act.imp.s. сы'пль; "_ru},
      {"хотеть"_ru, "нсв 5с/с _наст._ ед._1 не хочу́, ед._2 -хо́чешь"_ru, "4", "act.pr.ind.s.2 нехо'чешь; "_ru},
      // the imperative remark's first token ends at a blank
      {"есть"_ru, "нсв @в/а _наст._ ем, ешь, ест, едим, едите, едят _повел._ ешь (прост.)"_ru, "1",
       "act.imp.s. е'шь; act.imp.p. е'шьте; "_ru},
      // a "ё" position in the accent code: every form stressed on that "е"
      {"дергать"_ru, "нсв 1а"_ru, "2,2", "act.pr.ind.s.1 дёргаю; act.pr.ind.s.2 дёргаешь; "_ru},
      {"дергать"_ru, "нсв 1а"_ru, "2,2", "act.imp.s. дёргай; "_ru},
  };
  for (const Case& c : cases) {
    LegacyText text = verbParadigmText(c.infinitive, c.info, c.accentCode);
    EXPECT_NE(text.find(test::plusNotation(c.part)), LegacyText::npos)
        << utf8FromLegacy(c.infinitive) << " " << c.accentCode << "\n" << utf8FromLegacy(text);
  }
}

// The aspect partner: perfectives in -ивать/-ывать stressed before the
// suffix only when the infinitive is stressed on its ending or on "вы"
// ((-ё-): "ё"); imperfectives by class, with the ending a parenthesis names,
// "-ё-", a stressed ending and "вы".
TEST(VerbParadigm, AspectPartnerMarks) {
  struct Case {
    LegacyView infinitive, info;
    const char* accentCode;
    LegacyView partner;
  } cases[] = {
      {"расчесать"_ru, "св 6с $ I (-ё-)"_ru, "7", "(imperf. match: расчёсывать)"_ru},
      {"расчесать"_ru, "св 6с $ I"_ru, "7", "(imperf. match: расче'сывать)"_ru},
      {"обусловить"_ru, "св 4а $ I"_ru, "6", "(imperf. match: обусло'вливать)"_ru},
      {"прочитать"_ru, "св 1а $ I"_ru, "", "(imperf. match: прочи'тывать)"_ru},
      {"истреблять"_ru, "нсв 1а $ 4 (-бить)"_ru, "8", "(perf. match: истре'бить)"_ru},
      {"угощать"_ru, "нсв 1а $ 4 (-стить)"_ru, "7", "(perf. match: уго'стить)"_ru},
      {"освобождать"_ru, "нсв 1а $ 4 (-дить)"_ru, "10", "(perf. match: освобо'дить)"_ru},
      {"упрощать"_ru, "нсв 1а $ 4 (-ости́ть)"_ru, "7", "(perf. match: упрости'ть)"_ru},
      {"упрощать"_ru, "нсв 1а $ 4 (упростить; разг.)"_ru, "7", "(perf. match: упростить)"_ru},
      // a stem letter in parentheses is no ending; a stressed ending in
      // parentheses leaves the derived partner
      {"защищать"_ru, "нсв 1а $ 4 (-т-)"_ru, "8", "(perf. match: защи'щить)"_ru},
      {"решать"_ru, "нсв 1а $ 4 (-и́ть)"_ru, "5", "(perf. match: ре'шить)"_ru},
      {"решать"_ru, "нсв 1а $ 4 -и́ть"_ru, "5", "(perf. match: реши'ть)"_ru},
      {"зачеркивать"_ru, "нсв 1а $ 3 -ё-"_ru, "5", "(perf. match: зачёркнуть)"_ru},
      {"выписывать"_ru, "нсв 1а $ 6"_ru, "4", "(perf. match: вы'писать)"_ru},
      {"запрягать"_ru, "нсв 1а $ 8"_ru, "7", "(perf. match: запря'чь)"_ru},
      {"подкрадывать"_ru, "нсв 1а $ 7"_ru, "6", "(perf. match: подкра'сть)"_ru},
  };
  for (const Case& c : cases) {
    LegacyText text = verbParadigmText(c.infinitive, c.info, c.accentCode);
    LegacyView head = LegacyView(text).substr(0, text.find("; "));
    EXPECT_NE(head.find(test::plusNotation(c.partner)), LegacyView::npos) << utf8FromLegacy(head);
  }
}

// Odd forms and broken verb entries (cut remarks, a missing class, an
// unclosed parenthesis) give some text, never an exception.
TEST(VerbParadigm, OddInputNeverBreaks) {
  test::prepareRuntime();
  std::mt19937 rng(1);
  const LegacyText letters(LegacyView("абвгдежзийклмнопрстуфхцчшщъыьэюя"_ru));
  const LegacyView endings[] = {""_ru, "ть"_ru, "сь"_ru, "ся"_ru, "щий"_ru, "мый"_ru, "тый"_ru, "анный"_ru,
                                "енный"_ru, "ши"_ru, "ли"_ru, "ешь"_ru, "те"_ru, "т"_ru, "м"_ru, "й"_ru};
  const LegacyView infos[] = {""_ru, "св"_ru, "нсв нп"_ru, "св @"_ru, "нсв 14в(-"_ru, "св 9в _прош._"_ru,
                              "св 4а _наст._ ,,"_ru, "нсв 2а $"_ru, "св 1а $ II ("_ru, "нсв 1а $ 4 (-"_ru,
                              "нсв 12а _повел._"_ru, "св 3**а\"5\"\"6\" _прич. страд._"_ru, "нсв 13в безл. _буд._ х"_ru};
  for (int i = 0; i < 1500; ++i) {
    LegacyText w;
    for (size_t k = rng() % 8; k > 0; --k) w += letters[rng() % letters.size()];
    w += endings[rng() % std::size(endings)];
    EXPECT_NO_THROW(analyse(DictionaryFormat::New, w, OutputMode::Readings));
    for (LegacyView info : infos) EXPECT_NO_THROW(verbParadigmText(w, info, std::to_string(rng() % 12)));
  }
}

// An entry without "св" never confirms a verb candidate.
TEST(VerbConfirmation, OnlyVerbEntriesConfirm) {
  test::prepareRuntime();
  static DictionaryInstallation none("/nonexistent");
  for (LegacyView entry : {"4 м 1а"_ru, "4 нсв 1а"_ru}) {
    AnalysisContext ctx(none);
    ctx.form = LegacyText("читает"_ru);
    ctx.cursor.fix("\r\nчитать "_ru + LegacyText(entry));
    bool verb = entry.find("св"_ru) != LegacyView::npos;
    EXPECT_EQ(analyseVerb(ctx, VerbPass{ctx.form, false, ""}), verb) << utf8FromLegacy(entry);
  }
}

// Copies and reserved positions past the 45 positions of the verb table are
// dropped with a warning naming the word.
TEST(VerbConfirmation, ReadingsPastTheTableAreDroppedWithAWarning) {
  test::prepareRuntime();
  static DictionaryInstallation none("/nonexistent");
  AnalysisContext ctx(none);
  ctx.form = LegacyText("читается"_ru);
  LegacyText block;
  for (int i = 0; i < 50; ++i) block += "\r\n" + LegacyText("читать 4 нсв 1а"_ru);
  ctx.cursor.fix(block);
  std::string log = test::logDuring([&] { EXPECT_TRUE(analyseVerb(ctx, VerbPass{ctx.form, false, ""})); });
  EXPECT_EQ(ctx.verbs.size(), kMaxVerbPositions);
  EXPECT_NE(log.find("WARNING: too many verb readings of"), std::string::npos) << log;
}

class VerbRoundTrip : public ::testing::TestWithParam<DictionaryFormat> {
 protected:
  static void SetUpTestSuite() { test::prepareRuntime(); }
};

// Every form of every conjugation of the lexicon analyses back to its verb
// with what the form's label says.
TEST_P(VerbRoundTrip, EveryGeneratedFormIsAnalysedBackToItsVerbAndLabel) {
  std::string failures;
  size_t checked = 0, failed = 0;
  for (const LegacyText& verb : test::Lexicon::instance().verbs()) {
    AnalyserResult p = analyse(GetParam(), verb, OutputMode::Lines, "\x01", true);
    ASSERT_TRUE(p.success) << utf8FromLegacy(verb);
    LegacyView text = p.text;
    LegacyView conjugation = text.substr(text.find("Inf. "));
    conjugation = conjugation.substr(0, conjugation.find('\x01'));
    for (const test::ConjugationForm& f : test::readConjugationText(conjugation)) {
      if (!test::reachable(GetParam(), verb, f)) continue;
      ++checked;
      AnalyserResult r = analyse(GetParam(), f.form, OutputMode::Readings);
      if (!readsAs(r.readings, verb, f.label) && ++failed <= 60)
        failures += utf8FromLegacy(verb) + " " + f.label + " " + utf8FromLegacy(f.form) + "\n";
    }
  }
  EXPECT_GT(checked, 500u);
  EXPECT_EQ(failed, 0u) << failures;
}

INSTANTIATE_TEST_SUITE_P(Layouts, VerbRoundTrip, ::testing::Values(DictionaryFormat::New, DictionaryFormat::Old),
                         [](const auto& info) { return std::string(formatName(info.param)); });

}  // namespace
}  // namespace lang
