/*
 * Builds TreeBox records and performs everything done with them outside the window. A box gets its
 * GraphTree lazily from its tree array through treebox_graph, or directly from an ".lstree" file.
 * TREEBOX and treebox_load_file hand a finished box to the opener the window layer installed with
 * set_treebox_opener; when none is set, the box is destroyed. Saving resolves a format from the
 * typed extension or the dialog's filter index, asks before overwriting, then passes the work to
 * the tree, text or image writers.
 */
#include "compar/tree_box.h"

#include "compar/compar_messages.h"
#include "compar/graph_canvas.h"
#include "compar/graph_export.h"
#include "compar/tree_files.h"
#include "runtime/core/registry.h"
#include "runtime/rtl/files.h"
#include "shell/paths.h"

namespace lexmere::compar {

namespace {

TreeBoxOpener& opener() {
  // A single function-local opener is shared by every call. It starts empty, which callers test
  // before using it.
  static TreeBoxOpener o;
  return o;
}

bool is_filled_array(const xb::Item& tree) { return tree.arrayLen() > 0; }

std::string without_extension(std::string path) {
  shell::path_set_extension(path, "");
  return path;
}

// TREEBOX(nWindow, cTitle, aTree, lDateLabels): the box of a genealogy.
xb::Item fnTreeBox(xb::Args& a) {
  const xb::Item& tree = a[2];
  if (!is_filled_array(tree)) {
    showError(kEmptyTreeText);
    return xb::Item();
  }
  std::string title(a.isString(1) ? a.strAt(1) : "");
  // A logical fourth argument is used as given. Anything else is read with numAt(3, 1) and counts
  // as true when nonzero.
  bool date_labels = a.isLogical(3) ? a[3].asLogical() : a.numAt(3, 1) != 0;
  // The title doubles as the box's file name.
  auto box = treebox_new(title, title, tree, date_labels);
  // The graph is built before the opener is consulted, so an array that yields no tree is reported
  // even when no window layer is installed.
  if (!treebox_graph(*box)) {
    showError(kEmptyTreeText);
    return xb::Item();
  }
  if (opener()) opener()(std::move(box));
  return xb::Item();
}

}  // namespace

std::unique_ptr<TreeBox> treebox_new(std::string file_name, std::string title, xb::Item tree_array, bool date_labels) {
  auto box = std::make_unique<TreeBox>();
  box->file_name = std::move(file_name);
  box->title = std::move(title);
  box->tree_array = std::move(tree_array);
  box->date_labels = date_labels ? 1 : 0;
  return box;
}

GraphTree* treebox_graph(TreeBox& box) {
  // A graph already present is returned unchanged. The kind is set to "genealogy" even when
  // building fails.
  if (!box.graph && box.tree_array.isArray()) {
    box.graph = graph_tree_from_array(box.tree_array);
    if (box.graph) box.graph->date_labels = box.date_labels;
    box.kind = "genealogy";
  }
  return box.graph.get();
}

std::string treebox_window_title(const TreeBox& box) { return "Genealogy of " + box.title; }

bool treebox_write(const TreeBox& box, const GraphView& view, const std::string& path, int filter_index,
                   double mm_per_pixel_x, double mm_per_pixel_y) {
  // The filter index is cast to the enum; any value outside 1..6 matches no case and falls through
  // to false.
  switch (static_cast<TreeSaveFormat>(filter_index)) {
    case TreeSaveFormat::Tree: return box.graph && xb::files::replaceContents(path, graph_write_tree(*box.graph));
    case TreeSaveFormat::Text: {
      // A box loaded from ".lstree" has a NIL tree array, so it has no text form.
      if (!is_filled_array(box.tree_array)) return false;
      std::string text = graph_tree_to_buf(box.tree_array);
      return !text.empty() && xb::files::replaceContents(path, text);
    }
    case TreeSaveFormat::Metafile: return graph_export_emf(view, path, mm_per_pixel_x, mm_per_pixel_y);
    case TreeSaveFormat::Svg: return graph_export_svg(view, path);
    case TreeSaveFormat::Png: return graph_export_png(view, path);
    case TreeSaveFormat::Eps: return graph_export_eps(view, path);
  }
  return false;
}

int treebox_save_format(std::string_view path, int filter_index) {
  for (size_t i = 0; i < kTreeSaveExtensions.size(); ++i)
    if (shell::ends_with_nocase(shell::path_basename(path), kTreeSaveExtensions[i])) return int(i + 1);
  return filter_index;
}

bool treebox_save(const TreeBox& box, const GraphView& view, std::string path, int filter_index, double mm_per_pixel_x,
                  double mm_per_pixel_y) {
  // Passing 0 as the fallback means a result of 0 signals that the typed name has none of the
  // known extensions.
  const int typed = treebox_save_format(path, 0);
  if (typed) filter_index = typed;
  if (filter_index < 1 || filter_index > int(kTreeSaveExtensions.size())) return false;
  // Example: "out" saved with filter 5 becomes "out.png", while "out.svg" saved with filter 1
  // keeps its name and is written as SVG.
  if (!typed) shell::path_set_extension(path, kTreeSaveExtensions[size_t(filter_index - 1)]);
  // Only an existing file triggers the question. Cancel returns false without the failure message.
  if (shell::path_exists(path) &&
      showMessage("File " + path + " exists. Overwrite it?", "Warning", xb::Buttons::OkCancel, xb::Icon::Warning) !=
          xb::ID_OK)
    return false;
  if (treebox_write(box, view, path, filter_index, mm_per_pixel_x, mm_per_pixel_y)) return true;
  graph_canvas_could_not_create(path);
  return false;
}

std::unique_ptr<TreeBox> treebox_read_file(std::string path, const std::string& extension, bool date_labels) {
  // Any other extension returns null before the path is changed and without showing a message.
  if (extension != ".tree" && extension != ".lstree") return nullptr;
  shell::path_set_extension(path, extension);
  std::string title = without_extension(path);
  std::unique_ptr<TreeBox> box;
  if (extension == ".lstree") {
    if (auto graph = graph_read_lstree(path)) {
      box = treebox_new(title, title, xb::Item(), date_labels);
      // The flag passes through treebox_new, so the graph gets the same 0 or 1 as the box.
      graph->date_labels = box->date_labels;
      box->graph = std::move(graph);
      box->kind = "genealogyList";
    }
  } else {
    xb::Item tree = graph_read_tree(path);
    if (is_filled_array(tree)) {
      box = treebox_new(title, title, tree, date_labels);
      if (!treebox_graph(*box)) box.reset();
    }
  }
  if (!box) showError(kEmptyTreeText);
  return box;
}

bool treebox_reload(TreeBox& box, const std::string& path) {
  xb::Item tree = graph_read_tree(path);
  // The new graph is built completely before the box is touched, so a failure leaves the box
  // unchanged.
  std::unique_ptr<GraphTree> graph = is_filled_array(tree) ? graph_tree_from_array(tree) : nullptr;
  if (!graph) {
    showError(kEmptyTreeText);
    return false;
  }
  graph->date_labels = box.date_labels;
  box.file_name = without_extension(path);
  // The title is not updated, but kind goes back to "genealogy" even if the box came from an
  // ".lstree" file.
  box.tree_array = tree;
  box.graph = std::move(graph);
  box.kind = "genealogy";
  return true;
}

// Replaces any previous opener; an empty function turns opening off.
void set_treebox_opener(TreeBoxOpener o) { opener() = std::move(o); }

void treebox_load_file(const std::string& path, const std::string& extension, bool date_labels) {
  auto box = treebox_read_file(path, extension, date_labels);
  if (box && opener()) opener()(std::move(box));
}

void registerTreeBoxFunctions() {
  xb::Registry::global().add("TREEBOX", fnTreeBox, xb::kSideEffect);
}

}  // namespace lexmere::compar
