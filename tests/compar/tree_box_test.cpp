// The tree box without its window: TREEBOX and the tree files open boxes
// (or say why not), "Save as" writes the six formats that independent
// readers take back, the overwrite question guards existing files, and
// "Load a .tree file" replaces the box's tree.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>

#include "compar/graph_canvas.h"
#include "compar/graph_layout.h"
#include "compar/tree_box.h"
#include "compar/tree_files.h"
#include "compar/tree_text.h"
#include "compar_test_env.h"
#include "graph_test_trees.h"

namespace lexmere::compar::test {
namespace {

// Runs the shell's "command -v" on the program and reports whether it exited with status 0, so the
// checks that need an outside reader run only where that reader is on the PATH.
bool have(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Entries of a tree array as text, values with two decimals.
std::string entriesText(const xb::Item& tree) {
  std::string out;
  // Rows are read 1-based through arrayLen and indexed at i - 1; each row holds the value, the
  // member name or names, and the label. For example, {1.5, {"ENG", "DEU"}, "Pair"} gives "1.50
  // ENG DEU |Pair".
  for (size_t i = 1; i <= tree.arrayLen(); ++i) {
    const xb::Item& row = tree.asArray()->items[i - 1];
    const auto& cells = row.asArray()->items;
    char value[32];
    // Rounding to two decimals lets values read back from a written .tree file compare equal to
    // the values held in memory.
    std::snprintf(value, sizeof value, "%.2f", cells[0].asDouble());
    out += value;
    // A member cell is either an array of several names or a single name string, and both are
    // written as names separated by blanks.
    if (cells[1].isArray()) {
      for (auto& m : cells[1].asArray()->items) out += " " + m.asString();
    } else {
      out += " " + cells[1].asString();
    }
    out += " |" + cells[2].asString() + "\n";
  }
  return out;
}

class TreeBoxTest : public ComparTest {
 protected:
  void SetUp() override {
    ComparTest::SetUp();
    // Boxes are caught in opened_ instead of being shown. TearDown clears the opener so that no
    // later test pushes into this fixture after it is gone.
    set_treebox_opener([this](std::unique_ptr<TreeBox> box) { opened_.push_back(std::move(box)); });
  }
  void TearDown() override {
    set_treebox_opener({});
    ComparTest::TearDown();
  }
  // A box of the Germanic tree, laid out in a view.
  std::unique_ptr<TreeBox> germanicBox() {
    // treebox_graph must succeed before a view is made over box->graph. The view is kept in view_
    // because treebox_save takes it alongside the box.
    auto box = treebox_new(path("germanic"), "Germanic", germanic_tree(), true);
    EXPECT_TRUE(treebox_graph(*box));
    view_ = graph_view_new(box->graph.get(), box->kind);
    view_->width_limit = 400;
    graph_calc_coordinates(*view_);
    return box;
  }
  bool errorShown(const std::string& text) const {
    // Every shown message is searched, so the check holds whatever else was shown before or after
    // it.
    for (auto& s : host.shown)
      if (s.text == text) return true;
    return false;
  }
  std::vector<std::unique_ptr<TreeBox>> opened_;
  std::unique_ptr<GraphView> view_;
};

TEST_F(TreeBoxTest, TreeboxOpensABoxOrSaysTheTreeIsEmpty) {
  // An empty array shows kEmptyTreeText under the title "Error" and opens no box. The tree is then
  // handed to the script through the public T.
  eval("TREEBOX(0, 'Baltic', {}, .T.)");
  EXPECT_TRUE(opened_.empty());
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].text, kEmptyTreeText);
  EXPECT_EQ(host.shown[0].title, "Error");
  xb::memvar::declarePublic("T")->value = germanic_tree();
  eval("TREEBOX(0, 'Germanic', T, .F.)");
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0]->title, "Germanic");
  EXPECT_EQ(opened_[0]->file_name, "Germanic");
  EXPECT_EQ(opened_[0]->date_labels, 0);
  EXPECT_EQ(treebox_window_title(*opened_[0]), "Genealogy of Germanic");
  ASSERT_TRUE(opened_[0]->graph);
  EXPECT_EQ(opened_[0]->graph->date_labels, 0);
}

TEST_F(TreeBoxTest, EverySaveFormatIsReadBack) {
  auto box = germanicBox();
  // Indexes 1 to 6 choose the formats: .tree, .txt, .png, .svg, .wmf and .eps. Each written file
  // gets the format's extension, so out.dat itself never appears.
  for (int index = 1; index <= 6; ++index) {
    // The chosen filter's extension replaces the name's own.
    ASSERT_TRUE(treebox_save(*box, *view_, path("out.dat"), index, 0.25, 0.25)) << index;
  }
  EXPECT_FALSE(std::filesystem::exists(path("out.dat")));
  EXPECT_EQ(entriesText(graph_read_tree(path("out.tree"))), entriesText(box->tree_array));
  EXPECT_EQ(readFile("out.txt"), graph_tree_to_buf(box->tree_array));
  EXPECT_NE(readFile("out.txt").find("ENG"), std::string::npos);
  cairo_surface_t* png = cairo_image_surface_create_from_png(path("out.png").c_str());
  EXPECT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  EXPECT_GT(cairo_image_surface_get_width(png), 100);
  cairo_surface_destroy(png);
  // " EMF" is the signature an enhanced metafile carries at byte offset 40 of its header, so the
  // ".wmf" output is an EMF.
  EXPECT_EQ(readFile("out.wmf").substr(40, 4), " EMF");
  EXPECT_EQ(readFile("out.eps").rfind("%!PS-Adobe-3.0 EPSF", 0), 0u);
  if (have("rsvg-convert"))
    EXPECT_EQ(std::system(("rsvg-convert -o " + path("svg.png") + " " + path("out.svg")).c_str()), 0);
  if (have("emf2svg-conv"))
    EXPECT_EQ(std::system(("emf2svg-conv -i " + path("out.wmf") + " -o " + path("emf.svg")).c_str()), 0);
  if (have("gs"))
    EXPECT_EQ(std::system(("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox " + path("out.eps") + " 2>/dev/null").c_str()),
              0);
}

TEST_F(TreeBoxTest, AnExistingFileIsReplacedOnlyAfterOk) {
  auto box = germanicBox();
  writeFile("old.tree", "keep me\n");
  // Answers are queued for the overwrite question: Cancel makes the save return false and leaves
  // the old text in place, while Ok lets the tree replace it.
  host.answers = {xb::ID_CANCEL};
  EXPECT_FALSE(treebox_save(*box, *view_, path("old.tree"), 1, 0.25, 0.25));
  EXPECT_EQ(readFile("old.tree"), "keep me\n");
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].text, "File " + path("old.tree") + " exists. Overwrite it?");
  EXPECT_EQ(host.shown[0].title, "Warning");
  EXPECT_EQ(host.shown[0].buttons, xb::Buttons::OkCancel);
  host.answers = {xb::ID_OK};
  EXPECT_TRUE(treebox_save(*box, *view_, path("old.tree"), 1, 0.25, 0.25));
  EXPECT_EQ(readFile("old.tree").substr(0, 6), " 0.37 ");
}

TEST_F(TreeBoxTest, FailedWritesAreShownAndLstreeBoxesHaveNoText) {
  writeFile("family.lstree", "((A:1,B:1):2,C:3)");
  // A .lstree file opens a "genealogyList" box with date_labels 1 and its title taken without the
  // extension. Saving that box as text (index 2) fails with "Could not create" and leaves no file,
  // while saving as .tree succeeds.
  treebox_load_file(path("family.lstree"), ".lstree", true);
  ASSERT_EQ(opened_.size(), 1u);
  TreeBox& box = *opened_[0];
  EXPECT_EQ(box.kind, "genealogyList");
  EXPECT_EQ(box.title, path("family"));
  EXPECT_EQ(box.graph->date_labels, 1);
  auto view = graph_view_new(box.graph.get(), box.kind);
  graph_calc_coordinates(*view);
  EXPECT_FALSE(treebox_save(box, *view, path("family.txt"), 2, 0.25, 0.25));
  EXPECT_FALSE(std::filesystem::exists(path("family.txt")));
  EXPECT_TRUE(errorShown("Could not create " + path("family.txt")));
  EXPECT_TRUE(treebox_save(box, *view, path("family"), 1, 0.25, 0.25));
  // Index 4 adds ".svg" to the name, and the error message names the full path inside the missing
  // folder.
  EXPECT_FALSE(treebox_save(box, *view, path("no/folder/x"), 4, 0.25, 0.25));
  EXPECT_TRUE(errorShown("Could not create " + path("no/folder/x.svg")));
}

TEST_F(TreeBoxTest, UnreadableTreeFilesOpenNoBox) {
  writeFile("empty.tree", "");
  // The trailing ";" makes this .lstree unreadable, so an empty, a missing and a broken file all
  // end in kEmptyTreeText with no box opened.
  writeFile("broken.lstree", "(A:0.1,B:0.2);");
  for (auto [file, ext] : std::vector<std::pair<std::string, std::string>>{
           {"empty.tree", ".tree"}, {"missing.tree", ".tree"}, {"broken.lstree", ".lstree"}}) {
    host.shown.clear();
    treebox_load_file(path(file), ext, true);
    EXPECT_TRUE(opened_.empty()) << file;
    EXPECT_TRUE(errorShown(kEmptyTreeText)) << file;
  }
  host.shown.clear();
  // Asking for ".txt" loads no tree and shows no message at all.
  treebox_load_file(path("empty.tree"), ".txt", true);
  EXPECT_TRUE(host.shown.empty());
  // The extension asked for replaces the name's own.
  writeFile("good.tree", " 1.95 ENG  # English\n");
  treebox_load_file(path("good.lstree"), ".tree", false);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0]->title, path("good"));
  EXPECT_EQ(opened_[0]->date_labels, 0);
}

TEST_F(TreeBoxTest, LoadingIntoABoxReplacesItsTree) {
  auto box = germanicBox();
  writeFile("pair.tree", " 1.00 ENG DEU  # Pair\n 1.95 ENG\n 1.95 DEU\n");
  writeFile("empty.tree", "");
  // A reload that fails keeps the old graph of 7 nodes. One that succeeds replaces the tree array
  // and graph and sets file_name without its extension, but the title stays the same.
  EXPECT_FALSE(treebox_reload(*box, path("empty.tree")));
  EXPECT_EQ(box->graph->nodes.size(), 7u);
  EXPECT_TRUE(treebox_reload(*box, path("pair.tree")));
  EXPECT_EQ(box->file_name, path("pair"));
  EXPECT_EQ(box->title, "Germanic");
  EXPECT_EQ(box->tree_array.arrayLen(), 3u);
  EXPECT_EQ(box->graph->nodes.size(), 3u);
  EXPECT_EQ(box->graph->root->label, "Pair");
}

}  // namespace
}  // namespace lexmere::compar::test
