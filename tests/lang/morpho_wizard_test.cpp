// The wizard's logic over the real stages of the analyser, and its messages.
#include <gtest/gtest.h>

#include "analyser_fixture.h"
#include "dbf_reader.h"
#include "lang/morpho_lookup.h"
#include "lang/morpho_wizard.h"
#include "lang/table_calls.h"

namespace lang {
namespace {

// Holds what the wizard sends out, so a test can check it after the steps: each message as "title:
// text" and each paradigm report it shows.
struct Recorded {
  std::vector<std::string> messages;
  std::vector<LegacyText> reports;
};

// Wires grammarStageServices for the word to rec. The lambdas capture rec by reference, so rec
// must outlive any wizard that uses these services.
MorphoWizard::Services analyserServices(LegacyText word, Recorded& rec) {
  return grammarStageServices(
      word, [&rec](LegacyView t) { rec.reports.emplace_back(t); },
      [&rec](const char* text, const char* title) { rec.messages.push_back(std::string(title) + ": " + text); });
}

class Wizard : public ::testing::Test {
 protected:
  // Each test needs the lexicon in use. TearDown closes every table with DBCLOSEALL, so no test
  // leaves files open for the next one.
  void SetUp() override { ASSERT_TRUE(test::useLexiconForTheProcess()); }
  void TearDown() override { callTable("DBCLOSEALL"); }
};

TEST_F(Wizard, NextViewBackNextSaveAndEsc) {
  Recorded rec;
  MorphoWizard w(LegacyText("лампа"_ru), analyserServices(LegacyText("лампа"_ru), rec));
  ASSERT_TRUE(w.open());
  EXPECT_EQ(w.stage(), 0);
  EXPECT_STREQ(w.title(), "Choose the correct source form");
  EXPECT_FALSE(w.backEnabled());
  w.select(0, 1);  // "лампа ж 1x"
  w.next();
  EXPECT_EQ(w.stage(), 1);
  EXPECT_STREQ(w.title(), "Choose the correct accent");
  EXPECT_EQ(w.list(1).size(), 2u);
  w.next();
  EXPECT_EQ(w.stage(), 2);
  EXPECT_STREQ(w.nextCaption(), "&View paradigm");
  EXPECT_TRUE(w.saveShown());
  w.next();  // view the paradigm
  ASSERT_EQ(rec.reports.size(), 1u);
  EXPECT_TRUE(rec.reports[0].starts_with("{")) << test::utf8FromLegacy(rec.reports[0]);
  // At stage 2, cancel returns false and steps back to stage 1 instead of closing. The caption and
  // save checks that follow confirm the wizard is back at stage 1.
  EXPECT_FALSE(w.cancel());  // Esc at stage 2 goes back
  EXPECT_EQ(w.stage(), 1);
  EXPECT_STREQ(w.nextCaption(), "&Next >>");
  EXPECT_FALSE(w.saveShown());
  w.next();
  w.save();
  EXPECT_TRUE(w.closed());
  EXPECT_TRUE(rec.messages.empty());
  // Tables are closed before the DBF reader opens user.dic, so the reader sees the record that
  // save wrote.
  callTable("DBCLOSEALL");
  test::DbfTable t = test::readDbf(DictionaryInstallation::process().directory() + "/user.dic");
  ASSERT_FALSE(t.records.empty());
  EXPECT_EQ(test::utf8FromLegacy(t.records.back().at(1).substr(0, 7)), "2 ж 1а ");
}

TEST(WizardMessages, EmptyChoicesAndParadigmAndEscAtTheStart) {
  Recorded rec;
  MorphoWizard::Services s;
  // Stage 1 gets no choices, so the first next from stage 0 is refused with the "invalid variant"
  // message and the wizard stays at stage 0.
  s.choices = [](int stage, int, int, int) {
    return stage == 1 ? std::vector<LegacyText>{} : std::vector<LegacyText>{"a", "b"};
  };
  s.paradigm = [](int, int, int) { return LegacyText(); };
  s.save = [](int, int, int) {};
  s.showResult = [&rec](LegacyView t) { rec.reports.emplace_back(t); };
  s.message = [&rec](const char* text, const char* title) { rec.messages.push_back(std::string(title) + ": " + text); };
  MorphoWizard w("x", s);
  ASSERT_TRUE(w.open());
  w.next();
  EXPECT_EQ(w.stage(), 0);
  EXPECT_EQ(rec.messages, std::vector<std::string>{"Morphology: Oops! An invalid variant..."});
  // At stage 0, cancel returns true and closes the wizard.
  EXPECT_TRUE(w.cancel());
  EXPECT_TRUE(w.closed());

  // With one choice at each stage, the first two next calls reach stage 2 and the third asks for
  // the paradigm. The empty paradigm gives the "No paradigm available" message and no report.
  s.choices = [](int, int, int, int) { return std::vector<LegacyText>{"a"}; };
  MorphoWizard v("x", s);
  v.open();
  v.next();
  v.next();
  v.next();
  EXPECT_EQ(v.stage(), 2);
  EXPECT_EQ(rec.messages.back(), "Morphology: No paradigm available...");
  EXPECT_TRUE(rec.reports.empty());
}

}  // namespace
}  // namespace lang
