// The graph canvas without its widgets: zoom about the picture's centre,
// the font buttons' limits, scrolling and painting offsets, and the node
// form that a click in a genealogy opens (answered by a scripted user).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "compar/graph_canvas.h"
#include "compar/graph_layout.h"
#include "compar/tree_files.h"
#include "compar_test_env.h"
#include "graph_test_trees.h"

namespace lexmere::compar::test {
namespace {

using FormTurn = xb::ScriptedHost::FormTurn;
using FormEnd = xb::ScriptedHost::FormEnd;

// A picture window of a fixed client size that counts its repaints.
struct FakePicture : GraphPicture {
  int w, h;
  int invalidated = 0;
  FakePicture(int width, int height) : w(width), h(height) {}
  int pictureWidth() const override { return w; }
  int pictureHeight() const override { return h; }
  void invalidate() override { ++invalidated; }
};

// Form items of an inner node: label, date, no label, the button, collapse,
// show dating; of a leaf: label, date, no label, show dating.
constexpr size_t kLabel = 0, kDate = 1, kNoLabel = 2, kAllInner = 3, kCollapse = 4;

class GraphCanvas : public ComparTest {
 protected:
  void SetUp() override {
    ComparTest::SetUp();
    tree_ = graph_tree_from_array(germanic_tree());
    ASSERT_TRUE(tree_);
    view_ = graph_view_new(tree_.get(), "genealogy");
    view_->width_limit = 400;
    view_->picture = &picture_;
    graph_calc_coordinates(*view_);
  }
  GraphNode& node(const std::string& label) {
    for (auto& n : tree_->nodes)
      if (n->label == label) return *n;
    ADD_FAILURE() << "no node " << label;
    return *tree_->nodes.front();
  }
  // Where a node's centre shows in the picture.
  GraphPoint onScreen(const GraphNode& n) {
    graph_canvas_paint_origin(*view_);
    return {(n.x - tree_->extent.left) * view_->scale + view_->draw_left,
            (n.y - tree_->extent.top) * view_->scale + view_->draw_top};
  }

  FakePicture picture_{200, 120};
  std::unique_ptr<GraphTree> tree_;
  std::unique_ptr<GraphView> view_;
};

TEST_F(GraphCanvas, ThreeZoomsInKeepTheCentrePoint) {
  graph_canvas_paint_origin(*view_);
  GraphPoint before = graph_canvas_to_tree(*view_, 100, 60);
  for (int i = 0; i < 3; ++i) graph_canvas_zoom(*view_, true);
  EXPECT_NEAR(view_->scale, 1.728, 1e-9);
  graph_canvas_paint_origin(*view_);
  GraphPoint after = graph_canvas_to_tree(*view_, 100, 60);
  EXPECT_NEAR(after.x, before.x, 1.0);
  EXPECT_NEAR(after.y, before.y, 1.0);
  EXPECT_GE(picture_.invalidated, 3);
  // Zooming out again comes back to the first scale and drawing size.
  double width = view_->draw_right - view_->draw_left;
  for (int i = 0; i < 3; ++i) graph_canvas_zoom(*view_, false);
  EXPECT_NEAR(view_->scale, 1.0, 1e-9);
  EXPECT_NEAR(view_->draw_right - view_->draw_left, width / 1.728, 2.0);
  EXPECT_LE(view_->draw_left, 0);
}

TEST_F(GraphCanvas, FontButtonsStayWithinEightAndThirtySix) {
  struct Case {
    double size;
    int delta;
    bool changes;
  };
  for (const Case& c : {Case{8, -1, false}, Case{36, 1, false}, Case{8, 1, true}, Case{36, -1, true}, Case{12, 1, true}}) {
    tree_->font_size = c.size;
    int repaints = picture_.invalidated;
    EXPECT_EQ(graph_canvas_change_font(*view_, c.delta), c.changes) << c.size << " " << c.delta;
    EXPECT_EQ(tree_->font_size, c.changes ? c.size + c.delta : c.size);
    EXPECT_EQ(picture_.invalidated > repaints, c.changes);
  }
}

TEST_F(GraphCanvas, PaintingCentresNarrowDrawingsAndScrollingStaysInRange) {
  // Wider than the picture: the bar's range is the drawing, its page the
  // picture; positions past the end stop at the last page.
  double width = view_->draw_right - view_->draw_left;
  ASSERT_GT(width, picture_.w);
  GraphScrollBar bar = graph_canvas_scroll_bar(*view_, true);
  EXPECT_DOUBLE_EQ(bar.range, width);
  EXPECT_EQ(bar.page, picture_.w);
  graph_canvas_scroll_to(*view_, true, 1e9);
  EXPECT_DOUBLE_EQ(graph_canvas_scroll_bar(*view_, true).position, width - picture_.w);
  EXPECT_DOUBLE_EQ(view_->draw_right, picture_.w);
  graph_canvas_scroll_to(*view_, true, -5);
  EXPECT_EQ(view_->draw_left, 0);
  // A drawing whose right end came inside the picture meets its edge.
  view_->draw_left = -width + 50;
  view_->draw_right = 50;
  EXPECT_DOUBLE_EQ(graph_canvas_paint_origin(*view_).x, picture_.w - width);
  // Narrower than the picture: centred.
  picture_.w = int(width) + 100;
  EXPECT_DOUBLE_EQ(graph_canvas_paint_origin(*view_).x, (picture_.w - width) / 2);
}

TEST_F(GraphCanvas, ClickOnANodeEditsItsLabelAndNothingElseOpensTheForm) {
  GraphNode& english = node("English");
  GraphPoint at = onScreen(english);
  host.forms.push_back(FormTurn{{{kLabel, "Old English"}}, {}, FormEnd::Ok, [](xb::FormDriver& f) {
                                  EXPECT_EQ(f.formTitle(), "English (1.95)");
                                }});
  EXPECT_TRUE(graph_canvas_click(*view_, at.x, at.y));
  EXPECT_EQ(english.label, "Old English");
  EXPECT_EQ(host.formTitles.size(), 1u);
  // Far outside every node, and in a syntax view: no form.
  EXPECT_FALSE(graph_canvas_click(*view_, -1000, -1000));
  view_->kind = "syntax";
  EXPECT_FALSE(graph_canvas_click(*view_, at.x, at.y));
  EXPECT_EQ(host.formTitles.size(), 1u);
}

TEST_F(GraphCanvas, DateBoundsRunFromTheParentToTheEarliestChild) {
  GraphDateBounds leaf = graph_canvas_date_bounds(*tree_, node("English"));
  EXPECT_DOUBLE_EQ(leaf.low, 1.20);
  EXPECT_DOUBLE_EQ(leaf.high, 2.5);
  GraphDateBounds root = graph_canvas_date_bounds(*tree_, node("Proto-Germanic"));
  EXPECT_DOUBLE_EQ(root.low, -100);
  EXPECT_DOUBLE_EQ(root.high, 1.10);
  // The form refuses a date past the bound and takes the bound itself.
  host.forms.push_back(FormTurn{{{kDate, "2.51"}}, {}, FormEnd::Ok, [](xb::FormDriver& f) {
                                  EXPECT_EQ(f.focusedItem(), int(kDate));
                                }});
  host.forms.push_back(FormTurn{{{kDate, "2.5"}}, {}, FormEnd::Ok, {}});
  EXPECT_TRUE(graph_canvas_edit_node(*view_, node("English")));
  EXPECT_DOUBLE_EQ(node("English").value, 2.5);
  EXPECT_EQ(host.formTitles.front().find("English"), 0u);
}

TEST_F(GraphCanvas, CollapsingAndExpandingRestoresTheSubtreeWithoutItsMarks) {
  GraphNode& west = node("West Germanic");
  GraphNode& root = node("Proto-Germanic");
  host.forms.push_back(FormTurn{{}, {kCollapse}, FormEnd::Ok, {}});
  ASSERT_TRUE(graph_canvas_edit_node(*view_, west));
  EXPECT_TRUE(west.collapsed);
  EXPECT_TRUE(node("English").hidden);
  EXPECT_FALSE(node("Icelandic").hidden);
  host.forms.push_back(FormTurn{{}, {kCollapse}, FormEnd::Ok, {}});
  ASSERT_TRUE(graph_canvas_edit_node(*view_, root));
  for (auto& n : tree_->nodes) EXPECT_EQ(n->hidden, n.get() != &root) << n->label;
  host.forms.push_back(FormTurn{{}, {kCollapse}, FormEnd::Ok, {}});
  ASSERT_TRUE(graph_canvas_edit_node(*view_, root));
  for (auto& n : tree_->nodes) {
    EXPECT_FALSE(n->hidden) << n->label;
    EXPECT_FALSE(n->collapsed) << n->label;
    for (auto& e : n->edges) EXPECT_FALSE(e->hidden) << n->label;
  }
  // Cancel stores nothing but lays the tree out again all the same.
  int repaints = picture_.invalidated;
  host.forms.push_back(FormTurn{{{kLabel, "Other"}}, {kCollapse}, FormEnd::Cancel, {}});
  EXPECT_FALSE(graph_canvas_edit_node(*view_, root));
  EXPECT_EQ(root.label, "Proto-Germanic");
  EXPECT_FALSE(root.collapsed);
  EXPECT_GT(picture_.invalidated, repaints);
}

TEST_F(GraphCanvas, TheFormsButtonHidesEveryInnerLabel) {
  GraphNode& west = node("West Germanic");
  host.forms.push_back(FormTurn{{}, {kAllInner}, FormEnd::Ok, [](xb::FormDriver& f) {
                                  EXPECT_EQ(f.itemShown(kNoLabel), "1");
                                }});
  ASSERT_TRUE(graph_canvas_edit_node(*view_, west));
  for (auto& n : tree_->nodes) EXPECT_EQ(n->no_label, !n->edges.empty()) << n->label;
  // An empty label is refused.
  host.forms.push_back(FormTurn{{{kLabel, ""}}, {}, FormEnd::Ok, {}});
  EXPECT_FALSE(graph_canvas_edit_node(*view_, west));
  EXPECT_EQ(west.label, "West Germanic");
}

TEST_F(GraphCanvas, FindParentAndSetHiddenWalkTheTree) {
  EXPECT_EQ(graph_canvas_find_parent(tree_->root, &node("Swedish")), &node("North Germanic"));
  EXPECT_EQ(graph_canvas_find_parent(tree_->root, tree_->root), nullptr);
  node("North Germanic").collapsed = true;
  graph_canvas_set_hidden(*tree_->root, true);
  for (auto& n : tree_->nodes) {
    EXPECT_TRUE(n->hidden);
    EXPECT_FALSE(n->collapsed);
  }
}

TEST_F(GraphCanvas, MetafileIsWrittenUnderTheNameAskedFor) {
  host.forms.push_back(FormTurn{{{0, path("tree.wmf")}}, {}, FormEnd::Ok, {}});
  EXPECT_TRUE(graph_canvas_save_metafile(*view_, 0.25, 0.25));
  EXPECT_EQ(host.formTitles.back(), "WMF file name");
  EXPECT_EQ(readFile("tree.wmf").substr(40, 4), " EMF");
  host.forms.push_back(FormTurn{{{0, path("no/such/folder/tree.wmf")}}, {}, FormEnd::Ok, {}});
  EXPECT_FALSE(graph_canvas_save_metafile(*view_, 0.25, 0.25));
  ASSERT_FALSE(host.shown.empty());
  EXPECT_EQ(host.shown.back().text, "Could not create " + path("no/such/folder/tree.wmf"));
}

}  // namespace
}  // namespace lexmere::compar::test
