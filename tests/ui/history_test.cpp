// The frames with the shell's file history: files opened are remembered,
// quitting writes history.str with them and the window's rectangle, and the
// next start lists them in the recent-file menu in the configured order.
#include <fstream>
#include <sstream>

#include "gui_fixture.h"
#include "runtime/core/host.h"
#include "runtime/core/memvar.h"
#include "shell/gui/frame_commands.h"
#include "shell/gui/frame_table.h"
#include "shell/gui/menu_table.h"
#include "shell/gui/shell_wiring.h"
#include "shell/history.h"
#include "shell/startup.h"

using namespace lexmere::gui;

class HistoryTest : public lxtest::GuiTest {
 protected:
  void SetUp() override {
    lxtest::GuiTest::SetUp();
    if (IsSkipped()) return;
    lexmere::shell::init_publics();
    xb::memvar::find("INIT_DIR")->value = xb::Item::string(dir + "/");
    lexmere::shell::history_free();
    connectShell();
  }
  void TearDown() override {
    lexmere::shell::history_free();
    lxtest::GuiTest::TearDown();
  }
  static std::string readFile(const std::string& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST_F(HistoryTest, QuitWritesTheHistoryAndTheNextStartListsIt) {
  std::string c = makeFile("c.txt"), a = makeFile("a.txt"), b = makeFile("b.txt");
  FramePtr first = frameNew(Rect{10, 20, 500, 400}, false);
  openDroppedFiles(*first, {c, a, b});
  ASSERT_EQ(frames::count(), 3u);
  // Close the two newer frames, then the first one, which asks.
  frameCommand(*frames::at(2), ID_EXIT, 0, 0);
  frameCommand(*frames::at(1), ID_EXIT, 0, 0);
  answerDialogs({lxtest::pressButton(xb::ID_OK)});
  frameCommand(*first, ID_EXIT, 0, 0);
  EXPECT_EQ(frames::count(), 0u);
  std::string written = readFile(dir + "/history.str");
  EXPECT_EQ(written, c + "\n" + a + "\n" + b + "\nRECT = 20,10,420,510\n");

  // The next start: the history is read again and every new frame's File
  // menu lists the files, sorted by path.
  lexmere::shell::history_free();
  lexmere::shell::history_read();
  FramePtr again = frameNew(std::nullopt, false);
  GList* kids = gtk_container_get_children(GTK_CONTAINER(again->menu().popup(MENU_FILE)));
  std::vector<std::string> captions;
  for (GList* k = g_list_nth(kids, kFileHistoryPosition); k; k = k->next)
    captions.push_back(MenuBar::itemText(GTK_WIDGET(k->data)));
  g_list_free(kids);
  std::string in = " in " + dir + "/";
  EXPECT_EQ(captions, (std::vector<std::string>{"&1 a.txt" + in, "&2 b.txt" + in, "&3 c.txt" + in,
                                                "Clear file history"}));
}
