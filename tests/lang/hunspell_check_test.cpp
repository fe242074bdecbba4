// An independent check of the generated paradigms: the Russian dictionary of
// hunspell knows every form the noun paradigm generator and the finite forms
// the verb paradigm generator make for the test lexicon, and stems the
// regular ones to their lemma or infinitive.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <set>

#include "analyser_fixture.h"
#include "conjugation_forms.h"

namespace lang {
namespace {

using test::utf8FromLegacy;

bool hunspellPresent() {
  return std::system("hunspell -D -d ru_RU </dev/null >/dev/null 2>&1") == 0 &&
         std::system("hunspell -D 2>&1 </dev/null | grep -q ru_RU") == 0;
}

std::string runHunspell(const std::string& options, const std::string& input) {
  test::TempDir tmp;
  test::writeFile(tmp.file("in"), input);
  std::string cmd = "hunspell " + options + " -i utf-8 -d ru_RU < " + tmp.file("in") + " 2>/dev/null";
  std::string out;
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

// hunspell -s: the stems of each word, one word a line.
std::map<std::string, std::set<std::string>> stemsOf(const std::string& words) {
  std::map<std::string, std::set<std::string>> stems;
  std::string out = runHunspell("-s", words);
  for (size_t p = 0; p < out.size();) {
    size_t e = out.find('\n', p);
    if (e == std::string::npos) e = out.size();
    std::string line = out.substr(p, e - p);
    p = e + 1;
    size_t blank = line.find(' ');
    if (blank != std::string::npos) stems[line.substr(0, blank)].insert(line.substr(blank + 1));
  }
  return stems;
}

// Every generated form (UTF-8, "ё" as "е") with its lemma.
std::map<std::string, std::set<std::string>> generatedForms() {
  std::map<std::string, std::set<std::string>> forms;
  for (const LegacyText& lemma : test::Lexicon::instance().headwords()) {
    AnalyserResult p = test::analyse(DictionaryFormat::New, lemma, OutputMode::Lines, "\x01", true);
    for (const test::ParadigmForm& f : test::readParadigmText(p.text)) {
      if (f.form.empty() || f.form[0] == '*' || f.form.find('-') != LegacyText::npos) continue;
      LegacyText form = f.form;
      if (size_t sep = form.find('\x01'); sep != LegacyText::npos) form.resize(sep);
      forms[utf8FromLegacy(form)].insert(utf8FromLegacy(lemma));
    }
  }
  return forms;
}

TEST(Hunspell, KnowsEveryGeneratedFormAndItsLemma) {
  if (!hunspellPresent()) GTEST_SKIP() << "hunspell with the ru_RU dictionary is not installed";
  test::prepareRuntime();
  std::map<std::string, std::set<std::string>> forms = generatedForms();
  ASSERT_GT(forms.size(), 300u);
  std::string words;
  for (const auto& [form, lemmas] : forms) words += form + "\n";
  // hunspell's dictionary lacks the old instrumental in "-ею" of "третий".
  EXPECT_EQ(runHunspell("-l", words), "третьею\n");

  // Forms that hunspell stems to themselves (or to another word), with the
  // lemma checked by hand.
  const std::map<std::string, std::string> byHand = {
      {"братьев", "брат"}, {"братья", "брат"}, {"братьям", "брат"}, {"братьями", "брат"}, {"братьях", "брат"},
      {"времен", "время"}, {"времена", "время"}, {"временам", "время"}, {"временами", "время"},
      {"временах", "время"}, {"временем", "время"}, {"времени", "время"}, {"детей", "ребенок"}, {"дети", "ребенок"},
      {"детьми", "ребенок"}, {"детям", "ребенок"}, {"детях", "ребенок"}, {"жен", "жена"}, {"женам", "жена"},
      {"женами", "жена"}, {"женах", "жена"}, {"звезд", "звезда"}, {"звездам", "звезда"}, {"звездами", "звезда"},
      {"звездах", "звезда"}, {"ключом", "ключ"}, {"людей", "человек"}, {"люди", "человек"}, {"людьми", "человек"},
      {"людям", "человек"}, {"людях", "человек"}, {"моложе", "молодой"}, {"ножниц", "ножницы"},
      {"облаков", "облако"}, {"окон", "окно"}, {"отцов", "отец"}, {"отцом", "отец"}, {"пальцев", "палец"},
      {"пальцем", "палец"}, {"покрасивее", "красивый"}, {"покрасивей", "красивый"}, {"помоложе", "молодой"},
      {"пуль", "пуля"}, {"соседей", "сосед"}, {"соседи", "сосед"}, {"соседям", "сосед"}, {"соседями", "сосед"},
      {"соседях", "сосед"}, {"третьею", "третий"}, {"цветам", "цветок"}, {"цветами", "цветок"}, {"цветах", "цветок"},
      {"цветов", "цветок"}, {"цветы", "цветок"}, {"яблок", "яблоко"}, {"яблоки", "яблоко"},
  };
  std::map<std::string, std::set<std::string>> stems = stemsOf(words);
  std::string unexplained;
  for (const auto& [form, lemmas] : forms) {
    for (const std::string& lemma : lemmas) {
      if (stems[form].count(lemma)) continue;
      auto hand = byHand.find(form);
      if (hand != byHand.end() && hand->second == lemma) continue;
      unexplained += form + " " + lemma + "\n";
    }
  }
  EXPECT_EQ(unexplained, "");
}

// The conjugations: hunspell knows the finite forms, imperatives and
// infinitives of the lexicon's verbs (the participles and gerunds the
// generator makes by rule are often missing from its dictionary) and stems
// them to their infinitive.
TEST(Hunspell, KnowsTheGeneratedConjugations) {
  if (!hunspellPresent()) GTEST_SKIP() << "hunspell with the ru_RU dictionary is not installed";
  test::prepareRuntime();
  // Every generated form (UTF-8, "ё" as "е") with its infinitive, and the
  // finite forms and infinitives among them.
  std::map<std::string, std::set<std::string>> forms;
  std::set<std::string> finite;
  for (const LegacyText& verb : test::Lexicon::instance().verbs()) {
    LegacyText text = test::analyse(DictionaryFormat::New, verb, OutputMode::Lines, "\x01", true).text;
    LegacyView conjugation = LegacyView(text).substr(text.find("Inf. "));
    conjugation = conjugation.substr(0, conjugation.find('\x01'));
    forms[utf8FromLegacy(verb)].insert(utf8FromLegacy(verb));
    finite.insert(utf8FromLegacy(verb));
    for (const test::ConjugationForm& f : test::readConjugationText(conjugation)) {
      std::string form = utf8FromLegacy(f.form);
      forms[form].insert(utf8FromLegacy(verb));
      if (f.label.starts_with("act.pr.ind.") || f.label.starts_with("act.pa.ind.") || f.label.starts_with("act.imp."))
        finite.insert(form);
    }
  }
  ASSERT_GT(finite.size(), 300u);
  std::string words;
  for (const std::string& form : finite) words += form + "\n";
  // Forms of the lexicon's verbs that hunspell's dictionary lacks.
  EXPECT_EQ(runHunspell("-l", words), "видь\nвидьте\nтрись\nтритесь\n");

  // Finite forms that hunspell stems to themselves (or to another word), with
  // the infinitive checked by hand: irregular verbs, the -ереть, -чь and -сти
  // classes, 3** pasts, imperatives and the forms in "ё" (read as "е").
  const std::set<std::pair<std::string, std::string>> byHand = {
      {"бей", "бить"}, {"бейте", "бить"}, {"веди", "вести"}, {"ведите", "вести"}, {"видь", "видеть"},
      {"видьте", "видеть"}, {"едим", "есть"}, {"едите", "есть"}, {"едят", "есть"}, {"ел", "есть"}, {"ела", "есть"},
      {"ели", "есть"}, {"ело", "есть"}, {"ем", "есть"}, {"ест", "есть"}, {"ешь", "есть"}, {"ешьте", "есть"},
      {"живи", "жить"}, {"живите", "жить"}, {"жмем", "жать"}, {"жмет", "жать"}, {"жмете", "жать"}, {"жмешь", "жать"},
      {"жми", "жать"}, {"жмите", "жать"}, {"жму", "жать"}, {"жмут", "жать"}, {"запер", "запереть"},
      {"заперла", "запереть"}, {"заперли", "запереть"}, {"заперло", "запереть"}, {"запрем", "запереть"},
      {"запрет", "запереть"}, {"запрете", "запереть"}, {"запрешь", "запереть"}, {"запри", "запереть"},
      {"заприте", "запереть"}, {"запру", "запереть"}, {"запрут", "запереть"}, {"защищу", "защитить"},
      {"идем", "идти"}, {"идет", "идти"}, {"идете", "идти"}, {"идешь", "идти"}, {"иди", "идти"}, {"идите", "идти"},
      {"иду", "идти"}, {"идут", "идти"}, {"мок", "мокнуть"}, {"мокла", "мокнуть"}, {"мокли", "мокнуть"},
      {"мокло", "мокнуть"}, {"нес", "нести"}, {"неси", "нести"}, {"несите", "нести"}, {"несла", "нести"},
      {"несли", "нести"}, {"несло", "нести"}, {"пеки", "печь"}, {"пеките", "печь"}, {"поедим", "поесть"},
      {"поедите", "поесть"}, {"поедят", "поесть"}, {"поем", "петь"}, {"поем", "поесть"}, {"поест", "поесть"},
      {"поет", "петь"}, {"поете", "петь"}, {"поешь", "петь"}, {"поешь", "поесть"}, {"поешьте", "поесть"},
      {"пой", "петь"}, {"пойте", "петь"}, {"пою", "петь"}, {"поют", "петь"}, {"рви", "рвать"}, {"рвите", "рвать"},
      {"светает", "светать"}, {"светало", "светать"}, {"сох", "сохнуть"}, {"сохла", "сохнуть"}, {"сохли", "сохнуть"},
      {"сохло", "сохнуть"}, {"сохнул", "сохнуть"}, {"сотрем", "стереть"}, {"сотрет", "стереть"},
      {"сотрете", "стереть"}, {"сотрешь", "стереть"}, {"сотри", "стереть"}, {"сотрите", "стереть"}, {"сотру", "стереть"},
      {"сотрут", "стереть"}, {"стань", "стать"}, {"станьте", "стать"}, {"стер", "стереть"}, {"стерла", "стереть"},
      {"стерли", "стереть"}, {"стерло", "стереть"}, {"терлась", "тереться"},
      {"терлись", "тереться"}, {"терлось", "тереться"}, {"терся", "тереться"}, {"тремся", "тереться"},
      {"третесь", "тереться"}, {"трется", "тереться"}, {"трешься", "тереться"}, {"трись", "тереться"},
      {"тритесь", "тереться"}, {"трусь", "тереться"}, {"трутся", "тереться"}, {"шел", "идти"}, {"шла", "идти"},
      {"шли", "идти"}, {"шло", "идти"},
  };
  std::map<std::string, std::set<std::string>> stems = stemsOf(words);
  std::string unexplained;
  for (const std::string& form : finite) {
    for (const std::string& verb : forms[form]) {
      if (stems[form].count(verb)) continue;
      if (byHand.count({form, verb})) continue;
      unexplained += "{\"" + form + "\", \"" + verb + "\"}, ";
    }
  }
  EXPECT_EQ(unexplained, "");
}

}  // namespace
}  // namespace lang
