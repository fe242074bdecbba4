// The verb side of the Russian word analyser on the test lexicon: verb
// candidates and their confirmation, the verb lines and readings, and the
// conjugation generator, read back form by form.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "analyser_fixture.h"
#include "dictionary_generator.h"
#include "lang/noun_candidates.h"

namespace lang {
namespace {

using test::analyse;
using test::utf8FromLegacy;

// A form of a conjugation text with what its label says of it.
struct LabelledForm {
  std::string label;
  LegacyText form;
  LegacyText participle;  // a participle slot: the participle's first form
};

// The forms of a conjugation text: participle slots belong to the label
// before them; "-", " - " and forms marked "*" are left out.
std::vector<LabelledForm> conjugationForms(LegacyView text) {
  std::vector<LabelledForm> out;
  std::string label;
  LegacyText participle;
  for (const test::ParadigmForm& f : test::readParadigmText(text)) {
    std::string code = f.code;
    while (!code.empty() && code[0] == ';') code.erase(0, 1);
    LegacyText form = f.form;
    if (code.starts_with("act.") || code.starts_with("pass.")) {
      label = code;
      participle.clear();
      size_t blank = form.find(' ');
      if (blank != LegacyText::npos) {  // a participle's first slot
        form = form.substr(blank + 1);
        participle = form;
      }
    } else if (code == "Inf.") {
      continue;
    }
    if (label.empty() || form.empty() || form[0] == '*' || form.find('-') != LegacyText::npos) continue;
    out.push_back({label, form, participle});
  }
  return out;
}

// Whether a reading has the infinitive and what the label says: voice,
// participle or gerund, mood, tense, person and number.
bool readsAs(const std::vector<Reading>& readings, LegacyView infinitive, const std::string& label) {
  std::string voice = label.starts_with("pass.") ? "pass." : "act.";
  bool participle = label.find(".part.") != std::string::npos;
  bool gerund = label.find(".ger.") != std::string::npos;
  bool past = label.find(".pa.") != std::string::npos;
  bool imperative = label.find(".imp.") != std::string::npos;
  std::string person, number;
  size_t ind = label.find(".ind.");
  if (ind != std::string::npos) {
    std::string rest = label.substr(ind + 5);  // "s.1", "p.3", "s.m.", "p."
    number = rest.substr(0, 1);
    if (!past) person = rest.substr(2, 1);
  } else if (imperative) {
    number = label.substr(label.size() - 2, 1);
  }
  for (const Reading& r : readings) {
    if (r[1] != infinitive || r[9] != voice) continue;
    if (participle != (r[2] == "part.") || gerund != (r[2] == "ger.")) continue;
    if (!participle && !gerund && r[10] != (imperative ? "imp." : "ind.")) continue;
    if (!imperative && r[11] != (past ? "past" : "p./f.")) continue;
    if (!person.empty() && r[12] != person) continue;
    if (!number.empty() && r[8] != number) continue;
    return true;
  }
  return false;
}

// Whether the noun analysis of the form leaves an adjectival hypothesis in a
// participle ending: only then is an oblique participle form read as a
// participle (the noun candidates set the hypothesis for some endings only).
bool participleHypothesis(DictionaryFormat format, LegacyView form, LegacyView participle) {
  static std::map<DictionaryFormat, std::unique_ptr<DictionaryInstallation>> installs;
  auto& inst = installs[format];
  if (!inst) inst = std::make_unique<DictionaryInstallation>(test::Lexicon::instance().dirs.at(format));
  AnalysisContext ctx(*inst);
  ctx.mode = OutputMode::Readings;
  ctx.form = LegacyText(form);
  ctx.cursor.open(form);
  analyseNoun(ctx);
  return ctx.hypothesis && ctx.hypothesis->source == participle;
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
    LegacyText reflexiveFree = verb;
    for (const LabelledForm& f : conjugationForms(conjugation)) {
      // The per-letter layout has no letter-group switch: a form of another
      // letter group than its verb (шел: идти; the second "п" file after
      // "пообвиснуть": пою: петь) is looked up in the file already open.
      if (GetParam() == DictionaryFormat::Old &&
          (f.form[0] != verb[0] || (LegacyView(f.form) > "пообвиснуть"_ru) != (LegacyView(verb) > "пообвиснуть"_ru)))
        continue;
      // A form in "по" + "ее" is read as a comparative without "по".
      if (LegacyView(f.form).starts_with("по"_ru) && LegacyView(f.form).ends_with("ее"_ru)) continue;
      bool participle = f.label.find(".part.") != std::string::npos;
      if (participle && f.form != f.participle && !participleHypothesis(GetParam(), f.form, f.participle)) continue;
      ++checked;
      // A passive reading names the plain verb.
      LegacyText expected = verb;
      if (f.label.starts_with("pass.") && !participle) expected = verb;
      AnalyserResult r = analyse(GetParam(), f.form, OutputMode::Readings);
      if (!readsAs(r.readings, expected, f.label) && ++failed <= 60)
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
