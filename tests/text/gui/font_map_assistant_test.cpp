// The font mapping assistant on the scripted host: a document in a font
// the configuration does not know gets a new table, its characters lines
// in it, until the document converts whole.
#include "text/gui/font_map_assistant.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "runtime/core/host.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"
#include "text/encoding_registry.h"
#include "text/font_map.h"
#include "text_fixture.h"

namespace lexmere::text::testing {
namespace {

using Turn = xb::ScriptedHost::FormTurn;

constexpr const char* kDone = "Done! Please don't forget to save your configuration if you added any new fonts.";

class FontMapAssistantTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    register_program_functions();
    // A configuration whose only font is the standard one.
    xb::macro::eval("CFG := ARRAY(35)");
    xb::macro::eval("CFG[35] := {{'WINFONT', {{'" + fixture("legacy.lst") + "', 'Lexmere Legacy'}}}}");
    ASSERT_TRUE(font_map_reload_configuration());
    ASSERT_EQ(encoding_font_count(), 1u);
  }
  void TearDown() override {
    xb::memvar::release("CFG");
    TextTest::TearDown();
  }
  // An RTF document whose text is in a font of that name.
  std::string document(const std::string& font, const std::string& text) {
    return write("old.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f1\\fnil " + font + ";}}\\f1 " + text + "\\par}");
  }
  std::vector<std::string> shownTexts() const {
    std::vector<std::string> out;
    for (const auto& s : host_.shown) out.push_back(s.text);
    return out;
  }

  xb::ScriptedHost host_;
  xb::HostScope scope_{host_};
};

TEST_F(FontMapAssistantTest, ANewTableAndTwoCharactersThenDone) {
  host_.files = {document("Old Font", "ab"), temp("old.lst")};
  // "a": first a target the table cannot hold (reported, asked again),
  // then one; "b": a dead key.
  host_.forms.push_back(Turn{{{2, "a b"}}, {}, xb::ScriptedHost::FormEnd::Ok, nullptr});
  host_.forms.push_back(Turn{{{2, "{U+0251}"}}, {}, xb::ScriptedHost::FormEnd::Ok, [](xb::FormDriver& f) {
                               EXPECT_EQ(f.itemShown(1).substr(0, 1), "{");
                             }});
  host_.forms.push_back(Turn{{{2, "{U+0301}"}}, {3}, xb::ScriptedHost::FormEnd::Ok, [](xb::FormDriver& f) {
                               EXPECT_NE(f.itemShown(0).find("{U+0251}"), std::string::npos) << f.itemShown(0);
                             }});
  textgui::font_map_assistant();
  ASSERT_EQ(host_.fileRequests.size(), 2u);
  EXPECT_EQ(host_.fileRequests[1].title, "Choose or create a conversion table for Old Font");
  EXPECT_EQ(host_.fileRequests[1].filter, "*.lst");
  EXPECT_EQ(host_.formTitles, (std::vector<std::string>{"Map a character", "Map a character"}));
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{kFontMapBadTarget, kDone}));
  EXPECT_EQ(read_file(temp("old.lst")), "{U+0251} = U+0061\r\n\x11{U+0301} = U+0062\r\n");
  // The document now converts whole.
  EXPECT_EQ(encoding_font_count(), 2u);
}

TEST_F(FontMapAssistantTest, AMappedDocumentIsDoneAtOnceAndCancelEnds) {
  host_.files = {document("Lexmere Legacy", "ab")};
  textgui::font_map_assistant();
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{kDone}));
  EXPECT_TRUE(host_.formTitles.empty());
  // Cancel at the table.
  host_.shown.clear();
  host_.files = {document("Old Font", "ab")};
  textgui::font_map_assistant();
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{kDone}));
  EXPECT_EQ(encoding_font_count(), 1u);
}

TEST_F(FontMapAssistantTest, AFontNameIsNeverEvaluated) {
  const std::string victim = write("victim.txt", "keep");
  const std::string font = "a'+FErase('" + victim + "')+'";
  host_.files = {document(font, "a"), temp("odd.lst")};
  textgui::font_map_assistant();  // the character dialog is cancelled: done
  EXPECT_EQ(read_file(victim), "keep");
  ASSERT_EQ(encoding_font_count(), 2u);
  EXPECT_EQ(encoding_font_get(1)->name, font);
  EXPECT_EQ(host_.formTitles, (std::vector<std::string>{"Map a character"}));
}

}  // namespace
}  // namespace lexmere::text::testing
