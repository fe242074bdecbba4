// Commands through the dispatcher: enabling, the view first, zoom, the
// recent files, the Window list, opening and placing frames, the limit of
// 128 frames, hot keys.
#include <gdk/gdkkeysyms.h>

#include <fstream>

#include "gui_fixture.h"
#include "runtime/core/host.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "shell/gui/frame_commands.h"
#include "shell/gui/frame_menus.h"
#include "shell/gui/frame_table.h"
#include "shell/gui/menu_table.h"
#include "shell/gui/shell_services.h"
#include "ui/help.h"
#include "ui/keys.h"

using namespace lexmere::gui;
using lxtest::RecordingView;

class DispatchTest : public lxtest::GuiTest {
 protected:
  // Makes a RecordingView the frame's view and returns it, so the test can set its answers and
  // read the messages it got.
  std::shared_ptr<RecordingView> giveView(LxFrame& f) {
    auto v = ui::createWindow<RecordingView>();
    f.setView(v);
    return v;
  }
};

// An empty frame swallows Save As before the view; a command the view answers with 1 stops there;
// one it leaves unhandled reaches the frame, which zooms and tells the view the new level.
TEST_F(DispatchTest, DisabledCommandIsSwallowedAndTheViewComesFirst) {
  FramePtr f = frameNew(std::nullopt, false);
  auto v = giveView(*f);
  frameCommand(*f, ID_SAVE_AS, 0, 0);  // not offered by an empty frame
  EXPECT_FALSE(v->sawCommand(ID_SAVE_AS));
  int zoom = zoomLevel();
  v->commandAnswers[ID_ZOOM_IN] = 1;  // the view handles it
  frameCommand(*f, ID_ZOOM_IN, 0, 0);
  EXPECT_EQ(zoomLevel(), zoom);
  v->commandAnswers.erase(ID_ZOOM_IN);
  frameCommand(*f, ID_ZOOM_IN, 0, 0);
  EXPECT_EQ(zoomLevel(), zoom + 1);
  EXPECT_TRUE(v->sawMessage(ui::kMsgAppZoom, ui::WParam(zoom + 1)));
  // Zoom out stops at level 2.
  for (int i = 0; i < 20; ++i) frameCommand(*f, ID_ZOOM_OUT, 0, 0);
  EXPECT_EQ(zoomLevel(), 2);
  // Each zoom in adds one: eight steps from 2 reach 10.
  for (int i = 0; i < 8; ++i) frameCommand(*f, ID_ZOOM_IN, 0, 0);
  EXPECT_EQ(zoomLevel(), 10);
}

TEST_F(DispatchTest, MenuChoiceArrivesAfterTheMenuClosed) {
  FramePtr f = frameNew(std::nullopt, false);
  auto v = giveView(*f);
  int zoom = zoomLevel();
  gtk_menu_item_activate(GTK_MENU_ITEM(f->menu().itemsFor(ID_ZOOM_IN).front()));
  EXPECT_EQ(zoomLevel(), zoom);  // posted, not run inside the menu
  // pump() delivers the posted command to the frame.
  pump();
  EXPECT_EQ(zoomLevel(), zoom + 1);
  // Puts the zoom level back one step, to where the test found it.
  frameCommand(*f, ID_ZOOM_OUT, 0, 0);
}

TEST_F(DispatchTest, UnbuiltCommandSaysNotAvailable) {
  FramePtr f = frameNew(std::nullopt, false);
  // The command as it is while no subsystem has installed its handler.
  const CommandHandler* installed = commandHandler(ID_CONFIGURATION);
  // Kept by value so the handler can be put back at the end.
  CommandHandler saved = installed ? *installed : CommandHandler();
  setCommandHandler(ID_CONFIGURATION, nullptr);
  answerDialogs({lxtest::pressButton(xb::ID_OK)});
  // With no handler installed the frame shows the not-available message, answered by the queued
  // OK.
  frameCommand(*f, ID_CONFIGURATION, 0, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].second, kNotAvailableText);
  // An installed handler takes the command instead.
  int calls = 0;
  setCommandHandler(ID_CONFIGURATION, [&](LxFrame&, int id, int) {
    ++calls;
    return ui::Result(0);
  });
  frameCommand(*f, ID_CONFIGURATION, 0, 0);
  EXPECT_EQ(calls, 1);
  setCommandHandler(ID_CONFIGURATION, saved);
}

TEST_F(DispatchTest, HelpIndexOpensTheMainPageOrSaysWhereItIs) {
  // Static, so the viewer lambda, which captures nothing, can reach them.
  static std::vector<std::string> viewed;
  static bool viewerExists;
  viewed.clear();
  ui::setHelpViewer([](const std::string& file) {
    viewed.push_back(file);
    return viewerExists;
  });
  FramePtr f = frameNew(std::nullopt, false);
  // A CFG array of 35 slots gives setCfgSlot somewhere to put the help path; it is emptied again
  // at the end.
  xb::memvar::declarePublic("CFG")->value = xb::Item::array(35);
  setCfgSlot(SLOT_HELPPATH, xb::Item::string(dir));
  std::ofstream(dir + "/main.htm") << "<html></html>";
  viewerExists = true;
  // The viewer reports success, so the main page is handed to it and no message appears.
  frameCommand(*f, ID_HELP_INDEX, 0, 0);
  EXPECT_EQ(viewed, std::vector<std::string>{dir + "/main.htm"});
  EXPECT_TRUE(boxes.empty());
  // No viewer: the message names the page.
  viewerExists = false;
  answerDialogs({lxtest::pressButton(xb::ID_OK)});
  frameCommand(*f, ID_HELP_INDEX, 0, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].second.find(dir + "/main.htm"), std::string::npos) << boxes[0].second;
  ui::setHelpViewer(nullptr);
  xb::memvar::declarePublic("CFG")->value = xb::Item();
}

// The rectangle a frame keeps is the one its placement takes: a configure
// event that reports the client area inside a window manager's frame (20
// pixels of title bar, a border of 1) does not move it, or each session
// would start that much further down and right.
TEST_F(DispatchTest, AFrameKeepsThePlaceItWasPutAtNotItsClientArea) {
  FramePtr f = frameNew(Rect{100, 150, 400, 300}, false);
  pump();
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(GTK_WINDOW(f->widget()), &x, &y);
  gtk_window_get_size(GTK_WINDOW(f->widget()), &width, &height);
  GdkEvent* e = gdk_event_new(GDK_CONFIGURE);
  // The window is referenced because gdk_event_free releases the event's window.
  e->configure.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(f->widget())));
  // The reported origin is one pixel of border right and 20 of title bar down from where the
  // window was put.
  e->configure.x = x + 1;
  e->configure.y = y + 20;
  e->configure.width = width;
  e->configure.height = height;
  gboolean handled = FALSE;
  g_signal_emit_by_name(f->widget(), "configure-event", e, &handled);
  gdk_event_free(e);
  // The kept rectangle is still the position and size read before the event.
  EXPECT_EQ(f->rect(), (Rect{x, y, width, height}));
}

// The first open fills the empty frame itself; the second needs a new frame, placed 30 pixels down
// and right of the first and passed through tileAdjust with the desktop size.
TEST_F(DispatchTest, SecondFileOpensInANewFrameOnTheRightHalf) {
  std::string a = makeFile("a.dbf"), b = makeFile("b.dbf");
  FramePtr f = frameNew(Rect{30, 40, 400, 300}, false);
  EXPECT_EQ(frameOpenFile(f.get(), a, MODE_BROWSE, 0, 0), f.get());
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].file, a);
  EXPECT_EQ(opened[0].mode, unsigned(MODE_BROWSE));
  EXPECT_EQ(f->file, a);
  // The directory keeps its trailing slash.
  EXPECT_EQ(f->directory, dir + "/");
  LxFrame* second = frameOpenFile(f.get(), b, MODE_RECORD, 0, 0);
  ASSERT_TRUE(second);
  EXPECT_NE(second, f.get());
  Rect desk = desktopArea();
  EXPECT_EQ(second->rect(), tileAdjust(Rect{60, 70, 400, 300}, desk.width, desk.height));
  EXPECT_EQ(frames::count(), 2u);
  // Search and Format menus come with a file.
  EXPECT_TRUE(gtk_widget_get_sensitive(f->menu().topItem(MENU_SEARCH)));
  EXPECT_TRUE(f->menu().enabled(ID_SAVE_AS));
}

TEST_F(DispatchTest, TableNameGetsDbfAndANonTableIsRefused) {
  FramePtr f = frameNew(std::nullopt, false);
  makeFile("words.dbf");
  // A name with no extension is tried as a table with .dbf added.
  frameOpenFile(f.get(), dir + "/words", MODE_BROWSE, 0, 0);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].file, dir + "/words.dbf");
  answerDialogs({lxtest::pressButton(xb::ID_OK)});
  // The missing table is refused with an error box, and no new frame is made.
  EXPECT_EQ(frameOpenFile(f.get(), dir + "/missing", MODE_BROWSE, 0, 0), nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, "Lexmere error message");
  EXPECT_EQ(boxes[0].second, "Cannot open file " + dir + "/missing.dbf");
  EXPECT_EQ(frames::count(), 1u);
}

TEST_F(DispatchTest, AtMost128Frames) {
  std::vector<FramePtr> made;
  // frameNew returns an empty pointer once the limit is reached; the assertion stops the loop
  // should it run past 128.
  while (FramePtr f = frameNew(Rect{0, 0, 200, 150}, false)) {
    made.push_back(f);
    ASSERT_LE(made.size(), 128u);
  }
  EXPECT_EQ(made.size(), 128u);
  EXPECT_EQ(frames::count(), 128u);
  // An open that needs a new frame fails then.
  std::string t = makeFile("t.txt");
  // This first open fills made[0], which is still empty; the second needs a new frame and gets
  // none.
  frameOpenFile(made[0].get(), t, MODE_TEXT, 3, 0);
  EXPECT_EQ(frameOpenFile(made[0].get(), t, MODE_TEXT, 3, 0), nullptr);
}

TEST_F(DispatchTest, DroppedFilesListedInEveryWindowMenu) {
  FramePtr f = frameNew(std::nullopt, false);
  std::vector<std::string> files = {makeFile("one.txt"), makeFile("two.rtf"), makeFile("three.dbf")};
  // Each file gets a frame: the empty f takes the first, two new frames the rest, so 3 in all.
  openDroppedFiles(*f, files);
  ASSERT_EQ(frames::count(), 3u);
  EXPECT_EQ(frames::at(0)->textKind, 0);  // its content decides when it is read
  EXPECT_EQ(frames::at(1)->textKind, 1);
  EXPECT_EQ(frames::at(2)->mode, unsigned(MODE_BROWSE));
  for (size_t i = 0; i < 3; ++i) {
    LxFrame* fr = frames::at(i);
    for (size_t k = 0; k < 3; ++k) {
      auto items = fr->menu().itemsFor(kWindowFirst + int(k));
      ASSERT_EQ(items.size(), 1u);
      // Every Window menu lists all frames as &1, &2, &3 with their titles and checks only the
      // frame it belongs to.
      EXPECT_EQ(MenuBar::itemText(items[0]), "&" + std::to_string(k + 1) + " " + frames::at(k)->title());
      EXPECT_EQ(fr->menu().checked(kWindowFirst + int(k)), k == i);
    }
    // No fourth entry exists, so the command one past the list is disabled.
    EXPECT_TRUE(fr->menu().itemsFor(kWindowFirst + 3).empty());
  }
  // 2425 activates the third frame; 2426 names no frame and does nothing.
  EXPECT_TRUE(frameCommandEnabled(*f, kWindowFirst + 2));
  EXPECT_FALSE(frameCommandEnabled(*f, kWindowFirst + 3));
  frameCommand(*f, kWindowFirst + 2, 0, 0);
  EXPECT_EQ(frames::active(), frames::at(2));
  frameCommand(*f, kWindowFirst + 3, 0, 0);
  EXPECT_EQ(frames::active(), frames::at(2));
}

TEST_F(DispatchTest, RecentFileMenuAndItsCommands) {
  std::string words = makeFile("words.dbf"), notes = makeFile("notes.txt"), doc = makeFile("paper.rtf");
  std::vector<std::string> removed;
  auto& s = shellServices();
  std::vector<std::string> paths = {doc, words, notes};
  // Returns the paths, or with labels the file name and the folder it is in.
  s.historyMenuList = [&](bool labels, std::string_view) {
    if (!labels) return paths;
    std::vector<std::string> l;
    for (auto& p : paths) l.push_back(p.substr(p.rfind('/') + 1) + " in " + dir + "/");
    return l;
  };
  s.historyRemove = [&](std::string_view p) { removed.emplace_back(p); };
  FramePtr f = frameNew(std::nullopt, false);
  GList* kids = gtk_container_get_children(GTK_CONTAINER(f->menu().popup(MENU_FILE)));
  // The File menu holds kFileHistoryPosition items, then one entry per path, then the clear item.
  ASSERT_EQ(g_list_length(kids), guint(kFileHistoryPosition + 3 + 1));
  GtkWidget* entry1 = GTK_WIDGET(g_list_nth_data(kids, kFileHistoryPosition + 1));
  // Entries are numbered from 1 in their labels, so entry 1 is labelled &2.
  EXPECT_EQ(MenuBar::itemText(entry1), "&2 words.dbf in " + dir + "/");
  GtkWidget* clear = GTK_WIDGET(g_list_last(kids)->data);
  EXPECT_EQ(MenuBar::itemText(clear), "Clear file history");
  g_list_free(kids);
  EXPECT_TRUE(f->menu().enabled(ID_CLEAR_HISTORY));
  ASSERT_EQ(f->menu().itemsFor(recentCommandId(1, RECENT_BROWSE)).size(), 1u);
  ASSERT_EQ(f->menu().itemsFor(recentCommandId(0, RECENT_RTF)).size(), 1u);

  // The raw number is checked by what it opens: paths[1], words, in browse mode.
  frameCommand(*f, 1047 + 12 + 2, 0, 0);  // entry 1 for browsing
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].file, words);
  EXPECT_EQ(opened[0].mode, unsigned(MODE_BROWSE));
  // f now holds words, so the formatted open of notes goes to a second frame with textKind 2.
  frameCommand(*f, recentCommandId(2, RECENT_FORMATTED), 0, 0);
  ASSERT_EQ(frames::count(), 2u);
  EXPECT_EQ(frames::at(1)->file, notes);
  EXPECT_EQ(frames::at(1)->textKind, 2);
  // The remove command passes the entry's path, doc for entry 0, to historyRemove.
  frameCommand(*f, recentCommandId(0, RECENT_REMOVE), 0, 0);
  EXPECT_EQ(removed, std::vector<std::string>{doc});
}

TEST_F(DispatchTest, PluginEntriesCallTheRunner) {
  FramePtr f = frameNew(std::nullopt, false);
  std::vector<int64_t> ran;
  // Static, so the registered function, which captures nothing, can reach this test's vector.
  static std::vector<int64_t>* log = nullptr;
  log = &ran;
  xb::Registry::global().add("LXPLUGINRUN", [](xb::Args& a) {
    // The runner gets the offset from kPluginBase as its first argument.
    log->push_back(a.intAt(0));
    return xb::Item();
  });
  frameEnableCommand(*f, kPluginBase + 2, true);
  frameCommand(*f, kPluginBase + 2, 0, 0);
  frameCommand(*f, kPluginBase + 3, 0, 0);  // not enabled
  EXPECT_EQ(ran, std::vector<int64_t>{2});
}

TEST_F(DispatchTest, HotKeysOfTheFrameTables) {
  makeFile("w.dbf");
  FramePtr f = frameNew(std::nullopt, false);
  frameOpenFile(f.get(), dir + "/w.dbf", MODE_BROWSE, 0, 0);
  std::vector<int> ran;
  for (int id : {2281, 2283, 2293})
    setCommandHandler(id, [&](LxFrame&, int cmd, int) {
      ran.push_back(cmd);
      return ui::Result(0);
    });
  for (int id : {2281, 2283, 2293}) frameEnableCommand(*f, id, true);
  GdkKeymap* map = gdk_keymap_get_for_display(gdk_display_get_default());
  // Builds a key press with the keycode and group the keymap gives for the keyval, as a real key
  // would carry, and sends it to the frame.
  auto press = [&](guint keyval, GdkModifierType state) {
    GdkKeymapKey* keys = nullptr;
    gint n = 0;
    ASSERT_TRUE(gdk_keymap_get_entries_for_keyval(map, keyval, &keys, &n));
    GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
    e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(f->widget())));
    e->key.keyval = keyval;
    e->key.state = state;
    e->key.hardware_keycode = guint16(keys[0].keycode);
    e->key.group = guint8(keys[0].group);
    g_free(keys);
    gtk_widget_event(f->widget(), e);
    gdk_event_free(e);
  };
  // Tells ui::noteShiftKeys which Shift key went down or up, around each shifted press.
  auto shiftKey = [&](guint keyval, bool down) {
    GdkEventKey k{};
    k.type = down ? GDK_KEY_PRESS : GDK_KEY_RELEASE;
    k.keyval = keyval;
    ui::noteShiftKeys(&k);
  };
  // The frame needs its GdkWindow before events can name it.
  gtk_widget_realize(f->widget());
  press(GDK_KEY_f, GDK_CONTROL_MASK);
  shiftKey(GDK_KEY_Shift_L, true);
  press(GDK_KEY_F, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK));
  shiftKey(GDK_KEY_Shift_L, false);
  shiftKey(GDK_KEY_Shift_R, true);
  press(GDK_KEY_F11, GDK_SHIFT_MASK);
  shiftKey(GDK_KEY_Shift_R, false);
  // In key order: Ctrl+F ran 2283, Ctrl+Shift+F with left Shift 2281, Shift+F11 with right Shift
  // 2293.
  EXPECT_EQ(ran, (std::vector<int>{2283, 2281, 2293}));
  // Removed so later tests meet no handler capturing this test's vector.
  for (int id : {2281, 2283, 2293}) setCommandHandler(id, nullptr);
}
