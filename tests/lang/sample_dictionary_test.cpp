// The sample dictionary (samples/dictionary): the installation is what its
// generator writes from its word list, and the analysers' steps are reached
// by expressions through lxrun with the sample dictionary configured.
#include <gtest/gtest.h>

#include <filesystem>

#include "../runtime/core/lxrun_process.h"
#include "analyser_fixture.h"

namespace lang {
namespace {

using test::chrs;

const std::string kSample = std::string(LEXMERE_SOURCE_DIR) + "/samples/dictionary";
constexpr const char* kInstallationFiles[] = {"dict_ru.dct", "r_header", "dict_eng.dct", "e_header"};

// A copy of the sample installation in a folder of its own (the analysers
// make their user dictionary beside it), named by a configuration file.
struct SampleCopy {
  SampleCopy() {
    for (const char* f : kInstallationFiles) std::filesystem::copy_file(kSample + "/" + f, dir.file(f));
    test::writeFile(dir.file("config.str"), "DICTIONARY = " + dir.path() + "\n");
  }
  test::TempDir dir;
};

TEST(SampleDictionary, IsWhatItsGeneratorWritesFromItsWordList) {
  test::TempDir written;
  test::writeInstallation(written.path(), DictionaryFormat::New, test::readLemmaList(kSample + "/words.txt"));
  for (const char* f : kInstallationFiles)
    EXPECT_TRUE(test::readFile(written.file(f)) == test::readFile(kSample + "/" + f))
        << f << " differs from what the word list gives: build the target sample_dictionary";
}

// Every word of the sample Russian text (samples/text_ru.txt, UTF-8) is
// analysed with the sample dictionary: F9 on any of them shows an analysis.
TEST(SampleDictionary, AnalysesEveryWordOfTheSampleText) {
  SampleCopy sample;
  DictionaryInstallation inst(sample.dir.path());
  std::string text = test::readFile(std::string(LEXMERE_SOURCE_DIR) + "/samples/text_ru.txt");
  // The words: runs of Cyrillic letters (two UTF-8 bytes each), lowered,
  // "ё" read as "е".
  std::vector<std::string> words(1);
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    char32_t cp = (char32_t(b & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
    bool cyrillic = (b == 0xD0 || b == 0xD1) && ((cp >= 0x410 && cp <= 0x44F) || cp == 0x401 || cp == 0x451);
    if (!cyrillic) {
      if (!words.back().empty()) words.emplace_back();
      continue;
    }
    if (cp >= 0x410 && cp <= 0x42F) cp += 0x20;
    if (cp == 0x401 || cp == 0x451) cp = 0x435;
    words.back() += static_cast<char>(0xC0 | (cp >> 6));
    words.back() += static_cast<char>(0x80 | (cp & 0x3F));
    ++i;
  }
  if (words.back().empty()) words.pop_back();
  ASSERT_GE(words.size(), 40u);
  for (const std::string& w : words) {
    AnalyserRequest r;
    r.word = test::legacyFromUtf8(w);
    r.mode = OutputMode::Lines;
    r.separator = " | ";
    AnalyserResult res = analyseWord(r, inst);
    EXPECT_TRUE(res.success && !res.text.empty()) << w;
  }
}

// Adjectives whose stem has "ё" show it where the stem is stressed and "е"
// where the ending is, in the paradigm F9 shows.
TEST(SampleDictionary, ShortFormsOfAdjectivesWithYo) {
  SampleCopy sample;
  DictionaryInstallation inst(sample.dir.path());
  struct Case {
    LegacyView word;
    std::string shortForms;
  } cases[] = {
      {"черный"_ru, "Ssm чёрен; Ssf черна'; Ssn  чёрно//черно'; Sp  чёрны//черны'; "},
      {"теплый"_ru, "Ssm тёпел; Ssf тепла'; Ssn тепло'; Sp теплы'; "},
  };
  for (const Case& c : cases) {
    AnalyserRequest r;
    r.word = LegacyText(c.word);
    r.mode = OutputMode::Lines;
    r.paradigms = true;
    std::string text = test::utf8KeepingYo(analyseWord(r, inst).text);
    EXPECT_NE(text.find(c.shortForms), std::string::npos) << text;
  }
}

// Paradigms F9 shows from the sample dictionary: ё stressed by itself takes
// no further mark (идёшь, шёл), the время nouns have ё in their stressed
// genitive plural, an irregular comparative the analyser reads (лучше:
// хороший) stands in its paradigm, большой has no masculine short form,
// and a one-syllable form keeps its mark (пло́х).
TEST(SampleDictionary, ParadigmsWithYoAndIrregularComparatives) {
  SampleCopy sample;
  DictionaryInstallation inst(sample.dir.path());
  struct Case {
    LegacyView word;
    std::vector<std::string> shown, notShown;
  } cases[] = {
      {"имя"_ru, {"Gp имён; "}, {}},
      {"время"_ru, {"Gp времён; "}, {}},
      {"идти"_ru, {"act.pr.ind.s.2 идёшь; ", "act.pa.ind.s.m. шёл; "}, {"ё'"}},
      {"хороший"_ru, {"Cmp  лу'чше//полу'чше; "}, {"хороше'е"}},
      {"большой"_ru, {"Ssf больша'; ", "Cmp  бо'льше//побо'льше; "}, {"бо'льш;"}},
      {"плохой"_ru, {"Ssm пло'х; "}, {}},
  };
  for (const Case& c : cases) {
    AnalyserRequest r;
    r.word = LegacyText(c.word);
    r.mode = OutputMode::Lines;
    r.paradigms = true;
    std::string text = test::utf8KeepingYo(analyseWord(r, inst).text);
    for (const std::string& s : c.shown) EXPECT_NE(text.find(s), std::string::npos) << s << " in " << text;
    for (const std::string& s : c.notShown) EXPECT_EQ(text.find(s), std::string::npos) << s << " in " << text;
  }
}

// Through lxrun: лучше reads as хороший's comparative, and the generated
// "идёшь" and "имён" (е and the diaeresis mark) are found by a search for
// them.
TEST(SampleDictionary, IrregularComparativeAndYoFormsThroughLxrun) {
  if (!std::filesystem::exists(LEXMERE_LXRUN)) GTEST_SKIP() << "lxrun is not built";
  SampleCopy sample;
  std::vector<std::string> out = test::runLxrun(
      sample.dir.file("config.str"),
      {"ASCAN(RMORPH(" + chrs("лучше"_ru) + ", {}), {|r| r[2] == " + chrs("хороший"_ru) + " .AND. r[8] == 'C'}) > 0",
       "ALIKE(UTF8_TO_LXM('идёшь'), RMORPH(" + chrs("идти"_ru) + ", CHR(1), .F., .T.)) > 0",
       "ALIKE(UTF8_TO_LXM('имён'), RMORPH(" + chrs("имя"_ru) + ", CHR(1), .F., .T.)) > 0"});
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out[0], ".T.") << "лучше: хороший Cmp";
  EXPECT_EQ(out[1], ".T.") << "идёшь found";
  EXPECT_EQ(out[2], ".T.") << "имён found";
}

// Each step with the arguments it is called with; SUCCESS and the block
// written back tell what the steps that answer nothing did.
TEST(SampleDictionary, AnalyserStepsThroughLxrun) {
  if (!std::filesystem::exists(LEXMERE_LXRUN)) GTEST_SKIP() << "lxrun is not built";
  SampleCopy sample;
  auto c = [](LegacyView s) { return chrs(s); };
  const std::string crlf = "CHR(13)+CHR(10)+";
  struct Row {
    std::string expression, expected;
  } rows[] = {
      {"b := \"\"", ""},
      // NOUN confirms through NOUNSEEK and hands the block back.
      {"NOUN(" + c("стола"_ru) + ", @b)", "NIL"},
      {"SUCCESS .AND. " + crlf + c("стол "_ru) + " $ b", ".T."},
      {"(NOUN(" + c("ыыва"_ru) + ", @b), SUCCESS)", ".F."},
      // DOTHEREST adds the zero-ending candidates (книг: книга), SENDN those
      // of a form in "н", SECF the participle hypothesis (любим: любимый).
      // (NOUN of a word unknown to the dictionary leaves candidates that
      // confirm nothing.)
      {"(NOUN(" + c("ыыва"_ru) + ", @b), NOUNSEEK(.F., @b, " + c("книг"_ru) + "))", ".F."},
      {"DOTHEREST(" + c("книг"_ru) + ", " + c("г"_ru) + ", @b)", "NIL"},
      {"NOUNSEEK(.F., @b, " + c("книг"_ru) + ")", ".T."},
      {"(NOUN(" + c("ыыва"_ru) + ", @b), SENDN(" + c("мамин"_ru) + "))", "NIL"},
      {"(u := " + crlf + c("мамин 2 п мс 1*а"_ru) + ", NOUNSEEK(.T., @u, " + c("мамин"_ru) + "))", ".T."},
      {"(NOUN(" + c("ыыва"_ru) + ", @b), SECF(" + c("любим"_ru) + ", " + c("люб"_ru) + ", " + c("ым"_ru) + "))", "NIL"},
      {"NOUNSEEK(.F., @b, " + c("любим"_ru) + ")", ".T."},
      // VERB and VERBSEEK; a user-dictionary text is searched as it stands.
      {"VERB(" + c("читает"_ru) + ", @b)", ".T."},
      {"VERB(" + c("стола"_ru) + ", @b)", ".F."},
      {"(VERB(" + c("пишет"_ru) + ", @b), VERBSEEK(.F., @b, " + c("пишет"_ru) + "))", ".T."},
      // (плясать is not in the dictionary: its candidates wait for a text.)
      {"VERB(" + c("пляшет"_ru) + ", @b)", ".F."},
      {"(u := " + crlf + c("плясать 4 ж 1а"_ru) + ", VERBSEEK(.T., @u, " + c("пляшет"_ru) + "))", ".F."},
      {"(u := " + crlf + c("плясать 4 нсв нп 6с"_ru) + ", VERBSEEK(.T., @u, " + c("пляшет"_ru) + "))", ".T."},
      // ENGSEEK: the English dictionary, or a user-dictionary text alone.
      {"ENGSEEK(\"tables\", {}, 20, \"\", .F.)", ".T."},
      {"ENGSEEK(\"went\", {}, 23, \"\", .T.)", ".T."},
      {"ENGSEEK(\"qqqs\", {}, 17, \"\", .F.)", ".F."},
      {"ENGSEEK(\"gnus\", NIL, 0, " + crlf + "\"gnu [nu:] n \" + " + c("антилопа"_ru) + ", .F.)", ".T."},
      // The stress rules with the verb VERBPAR generated last.
      {"LEN(VERBPAR(" + c("писать"_ru) + ", " + c("нсв 6с"_ru) + ", \"4\", .T.)) > 0", ".T."},
      {"VACC(" + c("пиш"_ru) + ", " + c("ешь"_ru) + ", 0) == " + c("пи́шешь"_ru), ".T."},
      {"VACC(" + c("пиш"_ru) + ", " + c("у"_ru) + ", 1) == " + c("пишу́"_ru), ".T."},
      {"VACC(" + c("пиш"_ru) + ", " + c("ущий"_ru) + ", 3) == " + c("пи́шущий"_ru), ".T."},
      {"VACC(" + c("писа"_ru) + ", " + c("л"_ru) + ", 5) == " + c("писа́л"_ru), ".T."},
      {"STRSHIFT(" + c("пишут"_ru) + ") == " + c("пи́шут"_ru), ".T."},
      {"VTRANS(" + c("писать"_ru) + ", 4) == " + c("писа́ть"_ru), ".T."},
      {"ACCSHIFT(" + c("переписать"_ru) + ", 3) == " + c("перепи́сать"_ru), ".T."},
      {"ACCSHIFT(" + c("писать"_ru) + ", 5) == " + c("писа́ть"_ru), ".T."},
      {"ONEACC(" + c("пи́са́ть"_ru) + ") == " + c("писа́ть"_ru), ".T."},
      {"YOTR(" + c("несе́т"_ru) + ") == " + c("несёт"_ru), ".T."},
      // A "ё" verb: the past form's "ё" goes to the next stressed "е", once.
      {"LEN(VERBPAR(" + c("нести"_ru) + ", " + c("нсв 7в/в(-с-) ё"_ru) + ", \"5\", .T.)) > 0", ".T."},
      {"VACC(" + c("нес"_ru) + ", \"\", 5) == " + c("не́с"_ru), ".T."},
      {"VTRANS(" + c("нес"_ru) + ", 2) == " + c("нёс"_ru), ".T."},
      {"VTRANS(" + c("нес"_ru) + ", 2) == " + c("не́с"_ru), ".T."},
  };
  std::vector<std::string> expressions;
  for (const Row& r : rows) expressions.push_back(r.expression);
  std::vector<std::string> out = test::runLxrun(sample.dir.file("config.str"), expressions);
  ASSERT_GE(out.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(out[i], rows[i].expected) << rows[i].expression;

  // A mode VACC has not is an argument error.
  lxtest::LxrunResult bad = lxtest::runLxrun({"/C", sample.dir.file("config.str"), "-e", "VACC(\"a\", \"b\", 7)"});
  EXPECT_NE(bad.err.find("Argument error: VACC"), std::string::npos) << bad.err;
}

// A noun with a fleeting vowel, animate or not, has the vowel in its zero
// ending alone (кусок, куска; окно, окон): GRAMMAR refuses a form that
// keeps it before another ending or drops it from the zero ending, and
// spell marking marks that form.
TEST(SampleDictionary, FleetingVowelsOfInanimateNounsThroughLxrun) {
  if (!std::filesystem::exists(LEXMERE_LXRUN)) GTEST_SKIP() << "lxrun is not built";
  SampleCopy sample;
  const struct {
    LegacyView word;
    bool analysed;
  } cases[] = {
      {"кусока"_ru, false}, {"деня"_ru, false},  {"дене"_ru, false},   {"каменя"_ru, false}, {"окн"_ru, false},
      {"сердц"_ru, false},  {"ручк"_ru, false},  {"отеца"_ru, false},  {"кошк"_ru, false},   {"куска"_ru, true},
      {"дня"_ru, true},     {"дне"_ru, true},    {"камня"_ru, true},   {"окон"_ru, true},    {"сердец"_ru, true},
      {"ручек"_ru, true},   {"кусок"_ru, true},  {"окно"_ru, true},    {"отца"_ru, true},    {"кошек"_ru, true},
  };
  std::vector<std::string> expressions;
  LegacyText line;
  for (const auto& c : cases) {
    expressions.push_back("LEFT(GRAMMAR(" + chrs(c.word) + "), 1) == '{'");
    line += LegacyText(c.word) + " ";
  }
  expressions.push_back("SPELL(" + chrs(line) + ")");
  std::vector<std::string> out = test::runLxrun(sample.dir.file("config.str"), expressions);
  ASSERT_EQ(out.size(), std::size(cases) + 1);
  LegacyText marked;
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(out[i], cases[i].analysed ? ".T." : ".F.") << test::utf8FromLegacy(cases[i].word);
    marked += (cases[i].analysed ? "" : "\x10") + LegacyText(cases[i].word) + " ";
  }
  EXPECT_EQ(out.back(), marked);
}

// The wizard's variables live for a GRAMMAR_STAGE call; GRAMMAR and
// GRAMMAR_STAGE leave none of them behind in the caller's names.
TEST(SampleDictionary, GrammarLeavesNoWizardVariablesBehind) {
  if (!std::filesystem::exists(LEXMERE_LXRUN)) GTEST_SKIP() << "lxrun is not built";
  SampleCopy sample;
  const std::string variables = "TYPE('BUILD_STAGE') + TYPE('BUILD_SOPTION') + TYPE('BUILD_LOCOPTION')";
  std::vector<std::string> out = test::runLxrun(
      sample.dir.file("config.str"),
      {"LEFT(GRAMMAR(" + chrs("дома"_ru) + "), 1)", variables,
       "VALTYPE(GRAMMAR_STAGE(" + chrs("дома"_ru) + ", .T., CHR(10), -1, 0, 0, 0))", variables});
  EXPECT_EQ(out, (std::vector<std::string>{"{", "UUU", "C", "UUU"}));
}

// SQLITE3_EXEC runs statements on a database of SQLITE3_OPEN; DBCLEARINDEX
// closes the indexes of the current table.
TEST(SampleDictionary, SqliteExecAndDbClearIndexThroughLxrun) {
  if (!std::filesystem::exists(LEXMERE_LXRUN)) GTEST_SKIP() << "lxrun is not built";
  test::TempDir dir;
  std::string db = "'" + dir.file("x.db") + "'", table = "'" + dir.file("t") + "'";
  test::writeFile(dir.file("config.str"), "");
  std::vector<std::string> out = test::runLxrun(dir.file("config.str"), {
      "h := SQLITE3_OPEN(" + db + ", .T.)",
      "SQLITE3_EXEC(h, 'CREATE TABLE t(a); INSERT INTO t VALUES(7)')",
      "SQLITE3_EXEC(h, 'INSERT INTO nowhere VALUES(1)')",
      "SQLITE3_EXEC(NIL, 'SELECT 1')",
      "(s := SQLITE3_PREPARE(h, 'SELECT a FROM t'), SQLITE3_STEP(s), SQLITE3_COLUMN_INT(s, 1))",
      "DBCREATE(" + table + ", {{'A','C',5,0}})",
      "(DBUSEAREA(.T., NIL, " + table + "), DBAPPEND(), ORDCREATE('" + dir.file("ta") + "', NIL, 'A', {|| FIELD->A}), "
      "INDEXORD())",
      "(DBCLEARINDEX(), INDEXORD())",
  });
  ASSERT_GE(out.size(), 8u);
  EXPECT_EQ(out[1], "         0");   // SQLITE_OK
  EXPECT_EQ(out[2], "         1");   // SQLITE_ERROR
  EXPECT_EQ(out[3], "        21");   // SQLITE_MISUSE
  EXPECT_EQ(out[4], "         7");
  EXPECT_EQ(out[6], "         1");
  EXPECT_EQ(out[7], "         0");
}

}  // namespace
}  // namespace lang
