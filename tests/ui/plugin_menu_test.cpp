// Plug-in entries in the frames' Plugins menu: registered by a loaded
// module, shown in every frame and in frames opened later, run by their
// commands; the Window list stops at 64 frames so that 2487 stays the
// first plug-in's.
#include "gui_fixture.h"
#include "runtime/core/evalfuncs.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"
#include "runtime/core/module.h"
#include "shell/config.h"
#include "shell/gui/command_ids.h"
#include "shell/gui/config_reactions.h"
#include "shell/gui/frame_commands.h"
#include "shell/gui/frame_table.h"
#include "shell/gui/menu_bar.h"
#include "shell/plugins.h"

using namespace lexmere::gui;
namespace sh = lexmere::shell;

namespace {

// Each test gets the eval and plugin functions, a fresh 35-element CFG array, and the GUI's
// reactions to configuration changes; TearDown detaches the GUI listener and then empties CFG.
class PluginMenu : public lxtest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    if (IsSkipped()) return;
    xb::registerEvalFunctions();
    sh::register_plugin_functions();  // other tests stand in for the runner
    xb::memvar::declarePublic("CFG")->value = xb::Item::array(35);
    connectConfigReactions();
  }
  void TearDown() override {
    sh::cfg_set_gui_listener(nullptr);
    // CFG is only reset when it still exists.
    if (xb::memvar::find("CFG")) xb::memvar::declarePublic("CFG")->value = xb::Item();
    GuiTest::TearDown();
  }
  // Returns an empty string when the frame has no item for the id, so a missing entry fails the
  // equality check and does not index an empty vector.
  static std::string entryText(LxFrame& f, int id) {
    auto items = f.menu().itemsFor(id);
    return items.empty() ? std::string() : MenuBar::itemText(items[0]);
  }
};

TEST_F(PluginMenu, EntriesReachEveryFrameAndRunTheirBlocks) {
  FramePtr first = frameNew(std::nullopt, false);
  FramePtr second = frameNew(std::nullopt, false);
  // The INIT PROCEDURE runs on activate. It registers the entries in order, so they get ids
  // kPluginBase+1 and kPluginBase+2 and the menu shows them as "&1 " and "&2 ".
  xb::Module::compile(
      "INIT PROCEDURE Reg\n"
      "  LXPLUGINREGISTER( \"Count words\", {|| PM_Mark( 1 ) } )\n"
      "  LXPLUGINREGISTER( \"Sort lines\", {|| PM_Mark( 2 ) } )\n"
      "RETURN\n"
      "FUNCTION PM_Mark( n )\n"
      "  PUBLIC pm_ran := n\n"
      "RETURN NIL\n",
      "plugin_menu")
      ->activate();
  pump();
  // A frame opened after registration must get the same entries as the two opened before it.
  FramePtr later = frameNew(std::nullopt, false);
  for (LxFrame* f : {first.get(), second.get(), later.get()}) {
    EXPECT_EQ(entryText(*f, kPluginBase + 1), "&1 Count words");
    EXPECT_EQ(entryText(*f, kPluginBase + 2), "&2 Sort lines");
    EXPECT_TRUE(frameCommandEnabled(*f, kPluginBase + 2));
  }
  // Entry 2 run from the later frame sets pm_ran to 2, then entry 1 run from the first frame sets
  // it to 1, so each id runs its own block whichever frame it comes from.
  frameCommand(*later, kPluginBase + 2, 0, 0);
  EXPECT_EQ(xb::macro::eval("pm_ran").asInt(), 2);
  frameCommand(*first, kPluginBase + 1, 0, 0);
  EXPECT_EQ(xb::macro::eval("pm_ran").asInt(), 1);
}

TEST_F(PluginMenu, WindowListStopsBeforeThePluginIdentifiers) {
  xb::Module::compile("INIT PROCEDURE Reg\n  LXPLUGINREGISTER( \"First\", {|| PM_Hit() } )\nRETURN\n"
                      "FUNCTION PM_Hit()\n  PUBLIC pm_hit := .T.\nRETURN NIL\n",
                      "plugin_first")
      ->activate();
  std::vector<FramePtr> open;
  // 66 frames is more than the 64 the Window list can show.
  for (int i = 0; i < 66; ++i) open.push_back(frameNew(std::nullopt, false));
  pump();
  LxFrame& f = *open.back();
  // Window entry 64 (id kWindowFirst+63) is still shown, while id kPluginBase+1 keeps the one
  // plug-in item.
  EXPECT_EQ(entryText(f, kWindowFirst + 63).rfind("&64 ", 0), 0u);
  EXPECT_EQ(entryText(f, kPluginBase + 1), "&1 First");
  EXPECT_EQ(f.menu().itemsFor(kPluginBase + 1).size(), 1u);
  frameCommand(f, kPluginBase + 1, 0, 0);
  EXPECT_TRUE(xb::macro::eval("pm_hit").asLogical());
  // The last frame opened stays active, so the command ran the plug-in and did not choose a
  // window.
  EXPECT_EQ(frames::active(), &f);  // no window was switched to
}

}  // namespace
