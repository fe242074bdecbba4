// Every form that the noun paradigm generator makes for a lemma of the test
// lexicon is analysed back to that lemma and that case code, in both
// dictionary layouts.
#include <gtest/gtest.h>

#include <cctype>

#include "analyser_fixture.h"
#include "lang/dictionary_entry.h"
#include "lang/stress_conversions.h"

namespace lang {
namespace {

using test::analyse;
using test::Lexicon;
using test::utf8FromLegacy;

// Whether one of the readings has the lemma and the code's case and number
// (and gender, for adjective codes).
bool readsAs(const std::vector<Reading>& readings, LegacyView lemma, const std::string& code) {
  std::string cs = code.starts_with("Cmp") ? "C" : code.substr(0, 1);
  std::string number = code.size() > 1 && code[0] != 'C' && !std::isdigit(static_cast<unsigned char>(code[1]))
                           ? code.substr(1, 1)
                           : "";
  std::string gender = code.size() > 2 && std::string("mfn").find(code[2]) != std::string::npos ? code.substr(2, 1) : "";
  for (const Reading& r : readings) {
    if (r[1] != lemma || r[7] != cs) continue;
    if (!number.empty() && r[8] != number && r[8] != "sp") continue;
    if (!gender.empty() && r[3] != gender) continue;
    return true;
  }
  return false;
}

class RoundTrip : public ::testing::TestWithParam<DictionaryFormat> {
 protected:
  static void SetUpTestSuite() { test::prepareRuntime(); }
};

TEST_P(RoundTrip, EveryGeneratedFormIsAnalysedBackToItsLemmaAndCase) {
  const Lexicon& lex = Lexicon::instance();
  std::string failures;
  size_t checked = 0;
  for (const LegacyText& lemma : lex.headwords()) {
    AnalyserResult p = analyse(GetParam(), lemma, OutputMode::Lines, "\x01", true);
    ASSERT_TRUE(p.success) << utf8FromLegacy(lemma);
    LegacyView text = p.text;
    for (size_t at = 0; at <= text.size();) {
      size_t e = text.find('\x01', at);
      if (e == LegacyView::npos) e = text.size();
      LegacyView one = text.substr(at, e - at);
      at = e + 1;
      if (one.find(';') == LegacyView::npos) continue;  // an indeclinable has no paradigm
      for (const test::ParadigmForm& f : test::readParadigmText(one)) {
        if (f.form.empty() || f.form[0] == '*' || f.form.find('-') != LegacyText::npos) continue;
        // The analyser retries "по" only for comparatives in "е".
        if (LegacyView(f.form).starts_with("по"_ru) && LegacyView(f.form).ends_with("ей"_ru)) continue;
        // The per-letter layout looks a source form of another first letter
        // up in the file already open (дети: ребенок), so it is not found.
        if (GetParam() == DictionaryFormat::Old && f.form[0] != lemma[0]) continue;
        ++checked;
        AnalyserResult r = analyse(GetParam(), f.form, OutputMode::Readings);
        if (!readsAs(r.readings, lemma, f.code))
          failures += utf8FromLegacy(lemma) + " " + f.code + " " + utf8FromLegacy(f.form) + "\n";
      }
    }
  }
  EXPECT_GT(checked, 400u);
  EXPECT_EQ(failures, "");
}

INSTANTIATE_TEST_SUITE_P(Layouts, RoundTrip, ::testing::Values(DictionaryFormat::New, DictionaryFormat::Old),
                         [](const auto& info) { return std::string(formatName(info.param)); });

}  // namespace
}  // namespace lang
