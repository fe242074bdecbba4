// The tree files of the comparative tools: a ".tree" file read into its
// entries, made a graph tree and written back, and drawn as text; an
// ".lstree" file read and written back as ".tree" text.
//
// Input members: 0 the .tree file, 1 the .lstree file.
#include "compar/tree_files.h"
#include "fuzz_target.h"

LEXMERE_FUZZ_TARGET(tree) {
  using namespace lexmere::compar;
  const lexmere::fuzz::Members m = lexmere::fuzz::splitMembers(input, 2);
  lexmere::fuzz::ScratchDir dir;
  if (m.has(0)) {
    const std::string file = dir.write("t.tree", m.at(0));
    lexmere::fuzz::refusedOrDone([&] {
      const xb::Item entries = graph_read_tree(file);
      if (auto tree = graph_tree_from_array(entries)) graph_write_tree(*tree);
      graph_tree_to_buf(entries);
    });
  }
  if (m.has(1)) {
    const std::string file = dir.write("t.lstree", m.at(1));
    lexmere::fuzz::refusedOrDone([&] {
      if (auto tree = graph_read_lstree(file)) graph_write_tree(*tree);
    });
  }
}
