// A frame's menu bar and tool bar as built: the texts and identifiers of
// the menu table, the commands a new frame offers, and a screenshot.
#include <gdk/gdk.h>

#include "gui_fixture.h"
#include "shell/gui/frame_table.h"
#include "shell/gui/menu_table.h"

using namespace lexmere::gui;

namespace {
// The menu as the widgets show it, in the table's form.
void walk(GtkMenuShell* shell, std::vector<MenuEntry>& out, std::vector<std::string>& texts) {
  // Appends one entry per child in order: a separator as Separator with empty text, a submenu as
  // Popup, its own entries and End, anything else as Item or CheckItem with its id; texts gets one
  // string per entry, so both lists index alike.
  GList* kids = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* k = kids; k; k = k->next) {
    GtkWidget* w = GTK_WIDGET(k->data);
    if (GTK_IS_SEPARATOR_MENU_ITEM(w)) {
      out.push_back({MenuKind::Separator, 0, nullptr});
      texts.emplace_back();
      continue;
    }
    texts.push_back(MenuBar::itemText(w));
    if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(w))) {
      out.push_back({MenuKind::Popup, 0, nullptr});
      walk(GTK_MENU_SHELL(sub), out, texts);
      out.push_back({MenuKind::End, 0, nullptr});
      texts.emplace_back();
    } else {
      out.push_back({GTK_IS_CHECK_MENU_ITEM(w) ? MenuKind::CheckItem : MenuKind::Item, MenuBar::itemId(w), nullptr});
    }
  }
  g_list_free(kids);
}
}  // namespace

class FrameMenuTest : public lxtest::GuiTest {};

// The widgets' list must match the table entry for entry, except for the Window menu's list of
// frames, which the table does not hold.
TEST_F(FrameMenuTest, MenuBarShowsEveryTextAndIdentifierOfTheTable) {
  FramePtr f = frameNew(Rect{20, 20, 700, 500}, false);
  ASSERT_TRUE(f);
  std::vector<MenuEntry> shown;
  std::vector<std::string> texts;
  walk(GTK_MENU_SHELL(f->menu().widget()), shown, texts);
  // The Window menu lists the frame itself after the table's items.
  auto table = mainMenuTable();
  size_t extra = 0;
  size_t j = 0;
  for (size_t i = 0; i < table.size(); ++i, ++j) {
    ASSERT_LT(j, shown.size());
    // A frame entry met where the table ends the Window menu is skipped and counted; only the one
    // frame should be there.
    if (shown[j].id >= kWindowFirst && table[i].kind == MenuKind::End) {
      ++extra;
      ++j;
    }
    EXPECT_EQ(int(shown[j].kind), int(table[i].kind)) << i;
    EXPECT_EQ(shown[j].id, table[i].id) << i;
    // Texts are compared only where the table gives one.
    if (table[i].text) EXPECT_EQ(texts[j], table[i].text) << i;
  }
  EXPECT_EQ(extra, 1u);
  auto items = f->menu().itemsFor(kWindowFirst);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(MenuBar::itemText(items[0]), "&1 Lexmere for Windows");
  EXPECT_TRUE(f->menu().checked(kWindowFirst));
}

TEST_F(FrameMenuTest, NewFrameOffersItsCommandsOnly) {
  FramePtr f = frameNew(std::nullopt, false);
  ASSERT_TRUE(f);
  EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(f->widget())), std::string(kFrameTitle));
  EXPECT_EQ(f->widget() ? gtk_widget_get_name(f->widget()) : "", std::string(kFrameClass));
  // Commands an empty frame must offer, then ones it must not.
  for (int id : {1026, 1027, 1028, 1037, 1045, 2254, 2255, 2259, 2341, 2349, 2350, 2371, 2373, 2414, 2420})
    EXPECT_TRUE(f->menu().enabled(id)) << id;
  for (int id : {1031, 1038, 1039, 1043, 2249, 2258, 2284, 2298, 2329, 2421}) EXPECT_FALSE(f->menu().enabled(id)) << id;
  // Menus that need an open file are grayed as a whole.
  for (int top : {MENU_RECORD, MENU_FIELD, MENU_SEARCH, MENU_FORMAT})
    EXPECT_FALSE(gtk_widget_get_sensitive(f->menu().topItem(top))) << top;
  EXPECT_TRUE(gtk_widget_get_sensitive(f->menu().topItem(MENU_FILE)));
  EXPECT_EQ(f->statusPart(0), kFrameTitle);
  EXPECT_EQ(f->statusPart(3), "LS 0");
  ASSERT_TRUE(f->rebar() && f->rebar()->mainToolbar());
  EXPECT_EQ(gtk_toolbar_get_n_items(GTK_TOOLBAR(f->rebar()->mainToolbar()->widget())), 4);
}

TEST_F(FrameMenuTest, ScreenshotOfTheFirstFrame) {
  FramePtr f = frameNew(Rect{0, 0, 720, 480}, false);
  ASSERT_TRUE(f);
  gtk_widget_show_all(f->widget());
  // Waits, up to 50 blocking iterations, for the window to be mapped before it is read.
  for (int i = 0; i < 50 && !gtk_widget_get_mapped(f->widget()); ++i) g_main_context_iteration(nullptr, TRUE);
  pump();
  GdkWindow* w = gtk_widget_get_window(f->widget());
  ASSERT_TRUE(w);
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(w, 0, 0, gdk_window_get_width(w), gdk_window_get_height(w));
  ASSERT_TRUE(shot);
  // Kept beside the test program for whoever wants to look.
  gchar* self = g_file_read_link("/proc/self/exe", nullptr);
  gchar* exeDir = g_path_get_dirname(self);
  std::string path = std::string(exeDir) + "/lexmere-frame.png";
  g_free(exeDir);
  g_free(self);
  EXPECT_TRUE(gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr));
  g_object_unref(shot);
}

TEST_F(FrameMenuTest, ContextMenuCopiesIssueToTheFrame) {
  FramePtr f = frameNew(std::nullopt, false);
  GtkWidget* menu = gtk_menu_new();
  int ran = 0;
  // Copies the View popup into menu; the callback gets the id of each chosen copy.
  f->menu().appendPopupCopy(GTK_MENU_SHELL(menu), MENU_VIEW, [&](int id) { ran = id; });
  GList* tops = gtk_container_get_children(GTK_CONTAINER(menu));
  ASSERT_EQ(g_list_length(tops), 1u);
  GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(tops->data));
  g_list_free(tops);
  GList* items = gtk_container_get_children(GTK_CONTAINER(sub));
  ASSERT_EQ(g_list_length(items), 6u);
  // "Toggle EDIT/BROWSE" (2258) is grayed in an empty frame, and so is its copy.
  EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(g_list_nth_data(items, 4))));
  EXPECT_TRUE(gtk_widget_get_sensitive(GTK_WIDGET(g_list_nth_data(items, 2))));
  // Activating the copy at index 2 calls the callback with ID_ZOOM_IN.
  gtk_menu_item_activate(GTK_MENU_ITEM(g_list_nth_data(items, 2)));
  g_list_free(items);
  EXPECT_EQ(ran, ID_ZOOM_IN);
  // The menu belongs to no window, so the test destroys it itself.
  gtk_widget_destroy(menu);
}
