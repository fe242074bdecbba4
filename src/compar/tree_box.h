// The tree box's record and what it does apart from its window: opening a
// genealogy (TREEBOX and the tree files), saving it in six formats and
// loading another ".tree" file into the same box.
//
// The box's window is made by the window layer, which installs its opener
// here; without one (lxrun) TREEBOX checks its tree and opens nothing.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "compar/graph_model.h"
#include "runtime/core/item.h"

namespace lexmere::compar {

struct TreeBox {
  std::string file_name;  // path without extension: default for saving and loading
  std::string title;      // shown as "Genealogy of %s"
  xb::Item tree_array;    // the genealogy tree array; NIL for a box from an ".lstree" file
  std::unique_ptr<GraphTree> graph;
  std::string kind = "genealogy";  // "genealogyList" for a tree from an ".lstree" file
  int date_labels = 1;             // handed to the graph tree
};

std::unique_ptr<TreeBox> treebox_new(std::string file_name, std::string title, xb::Item tree_array, bool date_labels);

// The tree the box shows, built from the array when there is none yet;
// null when the array builds no tree.
GraphTree* treebox_graph(TreeBox& box);

inline constexpr const char* kTreeBoxTitleFormat = "Genealogy of %s";
inline constexpr const char* kTreeBoxHint = "Use the left mouse button to edit nodes";
inline constexpr const char* kEmptyTreeText = "Empty tree, file structure may be wrong!";
inline constexpr const char* kTreeSaveTitle = "Save file as...";
inline constexpr const char* kTreeSaveFilter =
    "Fly based format:*.tree;Tree text format:*.txt;Windows metafiles:*.wmf;Scalable Vector Graphics:*.svg;"
    "Portable Network Graphics:*.png;Encapsulated PostScript (experimental!):*.eps";
inline constexpr const char* kTreeLoadTitle = "Load a .tree file";
inline constexpr const char* kTreeLoadFilter = "Genealogical tree files:*.tree";
inline constexpr const char* kLstreeLoadTitle = "Load an .lstree file";
inline constexpr const char* kLstreeLoadFilter = "Genealogical tree files:*.lstree";

// The save formats in the order of the save dialog's filter (index 1 ...).
enum class TreeSaveFormat { Tree = 1, Text, Metafile, Svg, Png, Eps };
inline constexpr std::array<const char*, 6> kTreeSaveExtensions{".tree", ".txt", ".wmf", ".svg", ".png", ".eps"};

// The window title of the box.
std::string treebox_window_title(const TreeBox& box);

// Writes the box's tree to the path in the format of the filter index
// (1-based); the metafile's frame uses the millimetres per pixel given.
// False when nothing could be written (a box without a tree array has no
// text drawing).
bool treebox_write(const TreeBox& box, const GraphView& view, const std::string& path, int filter_index,
                   double mm_per_pixel_x, double mm_per_pixel_y);

// The format (1-based filter index) a name's extension names, letter case
// ignored; the filter's index when the name has none of the formats'.
int treebox_save_format(std::string_view path, int filter_index);

// "Save as" after the dialog: the file takes the format of the name typed,
// or the filter's when the name has none (its extension then replaced by
// the filter's); an existing file is replaced only after "OK" to the
// question, and a failure is shown. True when the file was written.
bool treebox_save(const TreeBox& box, const GraphView& view, std::string path, int filter_index, double mm_per_pixel_x,
                  double mm_per_pixel_y);

// A box for a tree file: the extension (".tree" or ".lstree") replaces the
// path's own, the title is the path without extension. An unreadable or
// empty file shows "Empty tree, file structure may be wrong!" and gives
// nothing; so does any other extension, without the message.
std::unique_ptr<TreeBox> treebox_read_file(std::string path, const std::string& extension, bool date_labels);

// "Load a .tree file" inside a box: the file's tree replaces the box's and
// the file name becomes the path without extension (the title stays). An
// unreadable or empty file is shown and leaves the box as it was. True
// when the tree was replaced; the caller lays it out again.
bool treebox_reload(TreeBox& box, const std::string& path);

// The window layer's opener of boxes (owner: the active window).
using TreeBoxOpener = std::function<void(std::unique_ptr<TreeBox>)>;
void set_treebox_opener(TreeBoxOpener opener);

// treebox_load_file: reads the file and opens a box for it.
void treebox_load_file(const std::string& path, const std::string& extension, bool date_labels);

// Registers TREEBOX.
void registerTreeBoxFunctions();

}  // namespace lexmere::compar
