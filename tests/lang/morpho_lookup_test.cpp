// F9's word lookup without windows: which path a word takes, the user
// dictionary prompt for a Latin word, and the report files.
#include "lang/morpho_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "analyser_fixture.h"
#include "dbf_reader.h"
#include "lang/dictionary_installation.h"
#include "lang/morpho_report.h"
#include "lang/table_calls.h"
#include "runtime/core/host.h"
#include "text/encoding_registry.h"

namespace lang {
namespace {

class MorphoLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::useLexiconForTheProcess());
    previous_ = xb::setHost(&host_);
  }
  void TearDown() override {
    callTable("DBCLOSEALL");
    xb::setHost(previous_);
  }
  xb::ScriptedHost host_;
  xb::Host* previous_ = nullptr;
};

TEST_F(MorphoLookupTest, TheWordDecidesThePath) {
  struct Case {
    std::string word;
    MorphoOutcome outcome;
    LegacyText looked;
  } cases[] = {
      {"", MorphoOutcome::Nothing, ""},
      {" ", MorphoOutcome::Nothing, ""},
      {",", MorphoOutcome::Nothing, ""},
      // The caret on a blank before a word.
      {" " + LegacyText("книга"_ru), MorphoOutcome::Nothing, ""},
      {"-", MorphoOutcome::Nothing, "-"},
      // Bold markup goes, capitals and Latin look-alikes become Cyrillic.
      {"\\B" + LegacyText("КНИГА"_ru) + "\\b", MorphoOutcome::Report, LegacyText("книга"_ru)},
      {LegacyText("дOм"_ru), MorphoOutcome::Report, LegacyText("дом"_ru)},
      {LegacyText("ваза"_ru), MorphoOutcome::Wizard, LegacyText("ваза"_ru)},
      {"Qwzx", MorphoOutcome::Prompt, "qwzx"},
  };
  for (const Case& c : cases) {
    MorphoLookup r = morphoLookup(c.word);
    EXPECT_EQ(r.outcome, c.outcome) << test::utf8FromLegacy(c.word);
    EXPECT_EQ(r.word, c.looked) << test::utf8FromLegacy(c.word);
    if (c.outcome == MorphoOutcome::Report) {
      EXPECT_TRUE(r.result.starts_with("{")) << test::utf8FromLegacy(r.result);
    }
  }
}

TEST_F(MorphoLookupTest, ThePromptRefusesAnEmptyTranslationAndStoresTheWord) {
  using Turn = xb::ScriptedHost::FormTurn;
  std::vector<std::string> shown;
  int focus = -1;
  host_.forms.push_back(Turn{{{1, ""}}, {}, xb::ScriptedHost::FormEnd::Ok, [&](xb::FormDriver& f) {
                               shown = {f.itemShown(0), f.itemShown(1)};
                               focus = f.focusedItem();
                             }});
  host_.forms.push_back(Turn{{{1, "a made-up word"}}, {}, xb::ScriptedHost::FormEnd::Ok, {}});
  ASSERT_TRUE(morphoAskTranslation("blorft"));
  EXPECT_EQ(host_.formTitles, std::vector<std::string>{"Enter translation to save to the user dictionary"});
  EXPECT_EQ(shown, (std::vector<std::string>{"blorft", ""}));
  EXPECT_EQ(focus, 1);  // the empty translation was refused
  EXPECT_EQ(morphoLookup("blorft").outcome, MorphoOutcome::Report);

  // Cancelled: nothing is stored.
  host_.forms.push_back(Turn{{{1, "x"}}, {}, xb::ScriptedHost::FormEnd::Cancel, {}});
  EXPECT_FALSE(morphoAskTranslation("snirg"));
  callTable("DBCLOSEALL");
  test::DbfTable t = test::readDbf(DictionaryInstallation::process().directory() + "/user.dic");
  size_t blorft = 0, snirg = 0;
  for (const auto& rec : t.records) {
    blorft += rec.at(0).starts_with("blorft ");
    snirg += rec.at(0).starts_with("snirg");
  }
  EXPECT_EQ(blorft, 1u);
  EXPECT_EQ(snirg, 0u);
}

TEST_F(MorphoLookupTest, EachReportHasAPrivateFileOfItsOwn) {
  const LegacyText result = "{" + "дом [м]"_ru + "\n}";
  std::string error;
  auto first = morphoWriteReport(result, &error);
  auto second = morphoWriteReport(result, &error);
  ASSERT_TRUE(first && second) << error;
  EXPECT_NE(*first, *second);
  for (const std::string& path : {*first, *second}) {
    std::filesystem::path p(path);
    EXPECT_TRUE(p.filename().string().starts_with("_morpho_")) << path;
    EXPECT_EQ(p.extension(), ".txt");
    // The folder is the process's own, closed to others.
    auto perms = std::filesystem::status(p.parent_path()).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), reportText(result, ColumnScale(lexmere::text::encoding_default_size())));
    std::filesystem::remove(p);
  }
}

// The error output of a run that names a file on its first line: that file
// and its folder are gone.
class NamesAFileRemovedWithItsFolder : public ::testing::MatcherInterface<const std::string&> {
 public:
  bool MatchAndExplain(const std::string& err, ::testing::MatchResultListener*) const override {
    const std::filesystem::path path = err.substr(0, err.find('\n'));
    return !path.empty() && !std::filesystem::exists(path) && !std::filesystem::exists(path.parent_path());
  }
  void DescribeTo(std::ostream* os) const override { *os << "names a file removed with its folder"; }
};

// The reports are the run's own: a program that ends normally leaves
// neither them nor its temporary folder behind. (The program is a fresh
// run of this test, which names its report on its error output.)
TEST_F(MorphoLookupTest, TheReportsGoWhenTheProgramEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto first = morphoWriteReport("{" + "дом [м]"_ru + "\n}", nullptr);
        auto second = morphoWriteReport("{" + "дом [м]"_ru + "\n}", nullptr);
        std::fprintf(stderr, "%s\n", second ? second->c_str() : "");
        std::exit(first && second ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), ::testing::MakeMatcher(new NamesAFileRemovedWithItsFolder));
}

}  // namespace
}  // namespace lang
