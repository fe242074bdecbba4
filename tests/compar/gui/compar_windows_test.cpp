// The tree box and the syntax box on a display: command 2372 opens a tree
// file made by the test, a click on a node opens its form, "Save as" and
// "Load a .tree file" give back the same tree, keys reach the box through
// the picture, and boxes closed under a running form or key handler leave
// nothing dangling; the comparative forms show their prompts and controls
// whole. Screenshots are kept in build/tests/screenshots.
#include <glib/gstdio.h>

#include <fstream>

#include "compar/compar_menu.h"
#include "compar/graph_canvas.h"
#include "compar/gui/compar_windows.h"
#include "compar/gui/syntax_box_window.h"
#include "compar/gui/tree_box_window.h"
#include "compar/tree_files.h"
#include "gui_fixture.h"
#include "key_events.h"
#include "modules.h"
#include "runtime/core/macro.h"
#include "runtime/core/registry.h"
#include "shell/gui/frame_commands.h"
#include "shell/gui/command_ids.h"
#include "ui/event_loop.h"

namespace lexmere::compar::gui {
namespace {

constexpr const char* kTree =
    " 0.37 ENG ISL  # Proto-Germanic\n"
    " 1.20 ENG DEU  # West Germanic\n"
    " 1.95 ENG  # English\n"
    " 1.95 DEU  # German\n"
    " 1.10 ISL SWE  # North Germanic\n"
    " 1.95 ISL  # Icelandic\n"
    " 1.95 SWE  # Swedish\n";

std::vector<std::string> g_readings;
xb::Item fakeSyntax(xb::Args& a) {
  size_t n = size_t(a.numAt(1));
  return xb::Item::string(n >= 1 && n <= g_readings.size() ? g_readings[n - 1] : "");
}

std::string readFile(const std::string& path) {
  gchar* text = nullptr;
  gsize n = 0;
  std::string out = g_file_get_contents(path.c_str(), &text, &n, nullptr) ? std::string(text, n) : std::string();
  g_free(text);
  return out;
}

// The entries of a tree array as text.
std::string entries(const xb::Item& tree) {
  std::string out;
  for (auto& row : tree.asArray()->items) {
    const auto& c = row.asArray()->items;
    out += std::to_string(c[0].asDouble()) + " ";
    if (c[1].isArray())
      for (auto& m : c[1].asArray()->items) out += m.asString() + ",";
    else
      out += c[1].asString();
    out += "|" + c[2].asString() + "\n";
  }
  return out;
}

// The program's window of a class whose title is the text given, or null.
template <class T>
std::shared_ptr<T> findBox(const std::string& title) {
  GList* all = gtk_window_list_toplevels();
  std::shared_ptr<T> found;
  for (GList* l = all; l && !found; l = l->next) {
    GtkWidget* w = GTK_WIDGET(l->data);
    const char* t = gtk_window_get_title(GTK_WINDOW(w));
    auto* win = dynamic_cast<T*>(ui::Window::fromWidget(w));
    if (win && !win->destroyed() && t && title == t) found = std::static_pointer_cast<T>(win->shared_from_this());
  }
  g_list_free(all);
  return found;
}

// A key pressed while the box's picture has the focus.
void pressKey(ui::Window& box, GtkWidget* picture, guint keyval) {
  gtk_widget_grab_focus(picture);
  GdkKeymapKey* keys = nullptr;
  gint n = 0;
  guint16 code = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &n) && n)
    code = guint16(keys[0].keycode);
  g_free(keys);
  lxtest::putKeyEvent(box.widget(), GDK_KEY_PRESS, keyval, code, 0);
  for (int i = 0; i < 5; ++i) ui::dispatchPending();
}

// A left click at a point of the picture.
void click(GtkWidget* picture, double x, double y) { lxtest::pressMouse(picture, x, y, 1); }

std::function<void(GtkDialog*)> chooseFile(std::string path, int filter = 0) {
  return lxtest::chooseFile(std::move(path), nullptr, filter);
}

class ComparWindows : public lxtest::GuiTest {
 protected:
  static void SetUpTestSuite() {
    GuiTest::SetUpTestSuite();
    static const bool once = [] {
      registerCoreModules();
      installComparWindows();
      xb::Registry::global().add("SYNTAX", fakeSyntax);
      return true;
    }();
    (void)once;
  }
  void TearDown() override {
    if (!IsSkipped()) {
      GList* all = gtk_window_list_toplevels();
      for (GList* l = all; l; l = l->next)
        if (auto* w = ui::Window::fromWidget(GTK_WIDGET(l->data)))
          if (dynamic_cast<TreeBoxWindow*>(w) || dynamic_cast<SyntaxBoxWindow*>(w)) w->destroy();
      g_list_free(all);
    }
    GuiTest::TearDown();
  }
  // Opens the fixture tree through command 2372 of a frame.
  std::shared_ptr<TreeBoxWindow> openFixtureTree() {
    std::string file = makeFile("family.tree", kTree);
    frame_ = lexmere::gui::frameNew(std::nullopt, false);
    answerDialogs({chooseFile(file)});
    lexmere::gui::frameCommand(*frame_, lexmere::gui::ID_LOAD_TREE, 0, 0);
    pump();
    return findBox<TreeBoxWindow>("Genealogy of " + dir + "/family");
  }
  // Where a node's centre shows in the picture.
  static GraphPoint onScreen(GraphCanvasWindow& canvas, const GraphNode& n) {
    GraphView& v = canvas.view();
    graph_canvas_paint_origin(v);
    return {(n.x - v.tree->extent.left) * v.scale + v.draw_left, (n.y - v.tree->extent.top) * v.scale + v.draw_top};
  }
  static GraphNode* nodeLabelled(GraphTree& tree, const std::string& label) {
    for (auto& n : tree.nodes)
      if (n->label == label) return n.get();
    return nullptr;
  }
  lexmere::gui::FramePtr frame_;
};

// The first forms of the dating commands, of the genealogical tree and of
// a file prompt show every prompt whole ("Minimal distance between nodes
// (1000s of years): " beside its number field included) and every control
// whole: none overlaps another, and each control in a frame lies inside it
// ("Family: " above its file name, which stays above "Method: ").
TEST_F(ComparWindows, ComparFormsShowTheirPromptsAndControlsWhole) {
  for (int command : {kTwoLanguagesOneFamily, kTwoLanguagesTwoFamilies, kAllLanguagesOneFamily,
                      kAllLanguagesTwoFamilies, kGenealogy, kDatingAnyTwo}) {
    std::vector<std::string> cut, unheld;
    bool shown = false;
    answerDialogs({[&](GtkDialog* d) {
      shown = true;
      pump();
      cut = lxtest::cutLabels(GTK_WIDGET(d));
      unheld = lxtest::unheldControls(GTK_WIDGET(d));
      lxtest::screenshot(GTK_WIDGET(d), "compar_form_" + std::to_string(command));
      gtk_button_clicked(GTK_BUTTON(lxtest::findControl(GTK_WIDGET(d), 2)));
    }});
    xb::macro::eval("COMPAR(" + std::to_string(command) + ")");
    EXPECT_TRUE(shown) << command;
    EXPECT_EQ(cut, std::vector<std::string>{}) << command;
    EXPECT_EQ(unheld, std::vector<std::string>{}) << command;
  }
}

TEST_F(ComparWindows, LoadedTreeShowsAndAClickedNodeTakesANewLabel) {
  auto box = openFixtureTree();
  ASSERT_TRUE(box);
  EXPECT_STREQ(gtk_widget_get_name(box->widget()), "lexmere_treebox_canvas");
  EXPECT_STREQ(gtk_widget_get_name(box->canvas()->widget()), "lexmere_graph_canvas");
  EXPECT_STREQ(gtk_widget_get_name(box->canvas()->picture()), "lexmere_graph_picture");
  lxtest::screenshot(box->widget(), "tree_box");
  GraphNode* english = nodeLabelled(*box->record().graph, "English");
  ASSERT_TRUE(english);
  GraphPoint at = onScreen(*box->canvas(), *english);
  answerDialogs({[](GtkDialog* d) {
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "English (1.95)");
    gtk_entry_set_text(GTK_ENTRY(lxtest::findControl(GTK_WIDGET(d), 20)), "Anglo");
    gtk_button_clicked(GTK_BUTTON(lxtest::findControl(GTK_WIDGET(d), 1)));
  }});
  click(box->canvas()->picture(), at.x, at.y);
  EXPECT_EQ(english->label, "Anglo");
}

TEST_F(ComparWindows, SavedTreeLoadsBackAndCancelKeepsTheOldFile) {
  auto box = openFixtureTree();
  ASSERT_TRUE(box);
  const std::string saved = dir + "/saved.tree";
  answerDialogs({chooseFile(saved, 1)});
  gtk_button_clicked(GTK_BUTTON(box->button(TreeBoxWindow::kSaveAs)));
  ASSERT_TRUE(g_file_test(saved.c_str(), G_FILE_TEST_EXISTS));
  const std::string before = entries(box->record().tree_array);
  answerDialogs({chooseFile(saved)});
  gtk_button_clicked(GTK_BUTTON(box->button(TreeBoxWindow::kLoadTree)));
  EXPECT_EQ(box->record().file_name, dir + "/saved");
  EXPECT_EQ(entries(box->record().tree_array), before);
  ASSERT_TRUE(box->canvas());
  EXPECT_EQ(box->canvas()->view().tree, box->record().graph.get());
  // Saving over it again, answered Cancel: the file stays as it was.
  std::ofstream(saved) << "old\n";
  answerDialogs({chooseFile(saved, 1), lxtest::pressButton(GTK_RESPONSE_CANCEL)});
  gtk_button_clicked(GTK_BUTTON(box->button(TreeBoxWindow::kSaveAs)));
  EXPECT_EQ(readFile(saved), "old\n");
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().first, "Warning");
  EXPECT_EQ(boxes.back().second, "File " + saved + " exists. Overwrite it?");
}

// The name typed chooses the format; the dialog's filter only when the
// name has no extension of a format the box writes.
TEST_F(ComparWindows, SaveAsWritesTheFormatOfTheNameTyped) {
  auto box = openFixtureTree();
  ASSERT_TRUE(box);
  struct Case {
    const char* typed;
    int filter;
    const char* written;
    const char* starts;
  };
  for (const Case& c : {Case{"picture.png", 1, "picture.png", "\x89PNG"},
                        Case{"drawing.SVG", 1, "drawing.SVG", "<?xml"},
                        Case{"plain", 5, "plain.png", "\x89PNG"},
                        Case{"family.txt", 5, "family.txt", ""},
                        Case{"other.dat", 1, "other.tree", " 0.37"}}) {
    SCOPED_TRACE(c.typed);
    answerDialogs({chooseFile(dir + "/" + c.typed, c.filter)});
    gtk_button_clicked(GTK_BUTTON(box->button(TreeBoxWindow::kSaveAs)));
    ASSERT_TRUE(g_file_test((dir + "/" + c.written).c_str(), G_FILE_TEST_EXISTS));
    EXPECT_EQ(readFile(dir + "/" + c.written).substr(0, std::string(c.starts).size()), c.starts);
  }
  EXPECT_FALSE(g_file_test((dir + "/picture.tree").c_str(), G_FILE_TEST_EXISTS));
  EXPECT_FALSE(g_file_test((dir + "/drawing.tree").c_str(), G_FILE_TEST_EXISTS));
}

TEST_F(ComparWindows, EscOnThePictureClosesTheBox) {
  auto box = openFixtureTree();
  ASSERT_TRUE(box);
  ui::WindowRef ref = box->ref();
  GtkWidget* picture = box->canvas()->picture();
  box.reset();
  pressKey(*ref.lock(), picture, GDK_KEY_Escape);
  EXPECT_TRUE(ref.expired());
}

TEST_F(ComparWindows, BoxClosedWhileItsNodeFormIsOpen) {
  auto box = openFixtureTree();
  ASSERT_TRUE(box);
  ui::WindowRef ref = box->ref();
  GraphNode* west = nodeLabelled(*box->record().graph, "West Germanic");
  ASSERT_TRUE(west);
  GraphPoint at = onScreen(*box->canvas(), *west);
  GtkWidget* picture = box->canvas()->picture();
  answerDialogs({[ref](GtkDialog* d) {
    if (auto b = ref.lock()) b->destroy();
    // The form's button lays the tree out again for a box that is gone.
    gtk_button_clicked(GTK_BUTTON(lxtest::findControl(GTK_WIDGET(d), 26)));
    gtk_button_clicked(GTK_BUTTON(lxtest::findControl(GTK_WIDGET(d), 1)));
  }});
  box.reset();
  click(picture, at.x, at.y);
  pump();
  EXPECT_TRUE(ref.expired());
}

TEST_F(ComparWindows, SyntaxBoxPagesThroughItsReadings) {
  g_readings = {"{PRED.} one 1.1|", "{PRED.} two 1.1|[1.1]{obj}>thing 2.1|", "{PRED.} three 1.1|"};
  xb::macro::eval("CSYNTBOX('one two three')");
  auto box = findBox<SyntaxBoxWindow>("one two three");
  ASSERT_TRUE(box);
  EXPECT_STREQ(gtk_widget_get_name(box->widget()), "lexmere_syntbox_canvas");
  GtkWidget* picture = box->canvas()->picture();
  EXPECT_EQ(box->numberText(), "  1  ");
  gtk_button_clicked(GTK_BUTTON(box->button(SyntaxBoxWindow::kPrev)));
  EXPECT_EQ(box->numberText(), "  1  ");
  pressKey(*box, picture, GDK_KEY_Page_Down);
  EXPECT_EQ(box->numberText(), "  2  ");
  lxtest::screenshot(box->widget(), "syntax_box");
  pressKey(*box, picture, GDK_KEY_Page_Down);
  pressKey(*box, picture, GDK_KEY_Page_Down);
  EXPECT_EQ(box->numberText(), "  3  ");
  EXPECT_EQ(box->canvas()->view().tree->root->label, "1.1: three");
  pressKey(*box, picture, GDK_KEY_Page_Up);
  EXPECT_EQ(box->numberText(), "  2  ");
  ui::WindowRef ref = box->ref();
  box.reset();
  pressKey(*ref.lock(), picture, GDK_KEY_Escape);
  EXPECT_TRUE(ref.expired());
  // A sentence without readings opens no box.
  g_readings.clear();
  xb::macro::eval("CSYNTBOX('nothing')");
  EXPECT_FALSE(findBox<SyntaxBoxWindow>("nothing"));
}

TEST_F(ComparWindows, LstreeCommandAndTheSyntaxMetafileButton) {
  std::string file = makeFile("pair.lstree", "((A:1,B:1):2,C:3)");
  frame_ = lexmere::gui::frameNew(std::nullopt, false);
  answerDialogs({chooseFile(file)});
  lexmere::gui::frameCommand(*frame_, lexmere::gui::ID_LOAD_LSTREE, 0, 0);
  auto tree = findBox<TreeBoxWindow>("Genealogy of " + dir + "/pair");
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->canvas()->view().kind, "genealogyList");
  EXPECT_EQ(tree->record().graph->date_labels, 0);

  g_readings = {"{PRED.} one 1.1|[1.1]{obj}>thing 2.1|"};
  xb::macro::eval("CSYNTBOX('one thing')");
  auto box = findBox<SyntaxBoxWindow>("one thing");
  ASSERT_TRUE(box);
  const std::string wmf = dir + "/tree.wmf";
  answerDialogs({[&](GtkDialog* d) {
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "WMF file name");
    gtk_entry_set_text(GTK_ENTRY(lxtest::findControl(GTK_WIDGET(d), 20)), wmf.c_str());
    gtk_button_clicked(GTK_BUTTON(lxtest::findControl(GTK_WIDGET(d), 1)));
  }});
  gtk_button_clicked(GTK_BUTTON(lxtest::findControl(box->canvas()->widget(), kCanvasMetafile)));
  EXPECT_EQ(readFile(wmf).substr(40, 4), " EMF");
}

}  // namespace
}  // namespace lexmere::compar::gui
