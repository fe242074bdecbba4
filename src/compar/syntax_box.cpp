/*
 * Turns the parser's syntax tree string into a graph tree and keeps the state of one syntax box
 * across its readings. syntbox_create builds the box, fetches the first reading through ask_parser
 * and hands the box to the opener that the window layer set. syntbox_step later asks for a
 * neighbouring reading and swaps the tree, the string and the view's tree together.
 * syntbox_parse_tree labels nodes with entry_label and links each head to its dependents with
 * entry_head, skipping edges that would break the tree shape.
 */
#include "compar/syntax_box.h"

#include <algorithm>
#include <vector>

#include "compar/graph_layout.h"
#include "runtime/core/registry.h"
#include "shell/bridge_wrappers.h"
#include "shell/log.h"
#include "text/lxm_codec.h"

namespace lexmere::compar {

namespace {

// The opener stays empty until set_syntbox_opener is called; boxes created before that are dropped
// in syntbox_create.
SyntaxBoxOpener& opener() {
  static SyntaxBoxOpener o;
  return o;
}

bool is_number_char(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// The label of one entry: "position: word", ": word", or the text itself
// where the entry has no word as expected.
std::string entry_label(std::string_view entry) {
  // Example: "[3.{SUBJ.}>dog 2.1" gives "2.1: dog". A quoted word may hold blanks, and "dog x"
  // gives ": dog".
  size_t start = entry.find('>');
  if (start == std::string_view::npos) start = entry.find('}');
  if (start == std::string_view::npos) return std::string(entry);
  std::string_view rest = entry.substr(start + 1);
  rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(' ')));
  std::string_view word;
  std::string_view after;
  if (!rest.empty() && rest.front() == '"') {
    size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) return std::string(rest);
    word = rest.substr(1, close - 1);
    after = rest.substr(close + 1);
  } else {
    size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) return std::string(rest);
    word = rest.substr(0, blank);
    after = rest.substr(blank);
  }
  after.remove_prefix(std::min(after.size(), after.find_first_not_of(' ')));
  size_t digits = 0;
  while (digits < after.size() && is_number_char(after[digits])) ++digits;
  return std::string(after.substr(0, digits)) + ": " + std::string(word);
}

// The head number after "[" (0 when there is none) and the relation between
// the "{" and "}" that follow it.
bool entry_head(std::string_view entry, size_t& head, std::string& relation) {
  size_t open = entry.find('[');
  if (open == std::string_view::npos) return false;
  head = 0;
  size_t i = open + 1;
  while (i < entry.size() && entry[i] >= '0' && entry[i] <= '9' && head < 1000000) head = head * 10 + size_t(entry[i++] - '0');
  size_t brace = entry.find('{', i);
  if (brace == std::string_view::npos) return false;
  size_t close = entry.find('}', brace + 1);
  if (close == std::string_view::npos) return false;
  relation = std::string(entry.substr(brace + 1, close - brace - 1));
  return true;
}

void warn(const std::string& text) { shell::log_text("WARNING: syntax tree: " + text); }

}  // namespace

std::unique_ptr<GraphTree> syntbox_parse_tree(std::string_view tree_string) {
  std::vector<std::string_view> entries;
  // Any text after the last "|" is not taken as an entry.
  for (size_t bar; (bar = tree_string.find('|')) != std::string_view::npos;) {
    entries.push_back(tree_string.substr(0, bar));
    tree_string.remove_prefix(bar + 1);
  }
  auto tree = graph_tree_new();
  std::vector<GraphNode*> nodes;
  for (size_t i = 0; i < entries.size(); ++i) {
    auto node = graph_node_new();
    node->label = entry_label(entries[i]);
    // name is 1-based, like the head numbers in the string; index is 0-based.
    node->name = std::to_string(i + 1);
    node->index = int(i);
    nodes.push_back(graph_tree_add_node(*tree, std::move(node)));
  }
  const size_t none = nodes.size();
  std::vector<size_t> parent(nodes.size(), none);
  for (size_t i = 0; i < entries.size(); ++i) {
    // Only the first entry holding "{PRED.}" becomes the root.
    if (!tree->root && entries[i].find("{PRED.}") != std::string_view::npos) tree->root = nodes[i];
    size_t head = 0;
    std::string relation;
    if (!entry_head(entries[i], head, relation)) continue;
    const std::string where = "entry " + std::to_string(i + 1) + " ";
    if (head < 1 || head > nodes.size()) {
      warn(where + "names head " + std::to_string(head) + ", which does not exist");
      continue;
    }
    if (head - 1 == i) {
      warn(where + "is its own head");
      continue;
    }
    if (parent[i] != none) {
      warn(where + "has a second head");
      continue;
    }
    // A cycle: the entry stands above its head already.
    bool cycle = false;
    // The walk goes up from the head through the parents set so far. If entry 1 already hangs
    // under entry 2, then entry 2 naming head 1 starts at index 0, moves to its parent 1, which is
    // i, and is refused.
    for (size_t up = head - 1; up != none && !cycle; up = parent[up]) cycle = up == i;
    if (cycle) {
      warn(where + "would close a cycle through entry " + std::to_string(head));
      continue;
    }
    parent[i] = head - 1;
    // The edge runs from the head down to the dependent and carries the relation text.
    graph_node_add_edge(*nodes[head - 1], graph_edge_new(relation, nodes[i]));
  }
  if (!tree->root && !nodes.empty()) tree->root = nodes.front();
  return tree;
}

std::unique_ptr<SyntaxBox> syntbox_new(std::string sentence, int reading, int seconds, int readings) {
  auto box = std::make_unique<SyntaxBox>();
  box->title = text::lxm_to_utf8(sentence);
  box->sentence = std::move(sentence);
  // A reading below 1 is raised to 1.
  box->reading = std::max(1, reading);
  box->seconds = seconds;
  box->readings = readings;
  return box;
}

namespace {
std::string ask_parser(const SyntaxBox& box, int reading) {
  return shell::prg_syntax(box.sentence, reading, box.seconds, box.readings);
}
}  // namespace

bool syntbox_first_reading(SyntaxBox& box) {
  std::string answer = ask_parser(box, box.reading);
  if (answer.empty()) return false;
  box.tree_string = std::move(answer);
  box.tree = syntbox_parse_tree(box.tree_string);
  return true;
}

bool syntbox_step(SyntaxBox& box, int delta, GraphView* view) {
  int reading = box.reading + delta;
  // "Prev" from reading 1 fails without asking the parser.
  if (reading < 1) return false;
  std::string answer = ask_parser(box, reading);
  if (answer.empty()) return false;
  // The new tree is parsed before the box is touched, so an empty answer above leaves the box as
  // it was.
  auto tree = syntbox_parse_tree(answer);
  if (view) {
    // The new tree takes the font size of the tree the view shows now.
    tree->font_size = view->tree ? view->tree->font_size : tree->font_size;
    // The view is switched to the new tree before the move below releases the box's old tree.
    view->tree = tree.get();
  }
  box.reading = reading;
  box.tree_string = std::move(answer);
  box.tree = std::move(tree);
  // Coordinates are recomputed for the new tree only when a view is given.
  if (view) graph_calc_coordinates(*view);
  return true;
}

void set_syntbox_opener(SyntaxBoxOpener o) { opener() = std::move(o); }

void syntbox_create(const std::string& sentence, int reading, int seconds, int readings) {
  auto box = syntbox_new(sentence, reading, seconds, readings);
  if (!syntbox_first_reading(*box)) return;
  // Without an opener, the box is destroyed here and nothing is shown.
  if (opener()) opener()(std::move(box));
}

namespace {
// CSYNTBOX(cSentence, nReading, nSeconds, nReadings): the syntax box.
xb::Item fnCSyntBox(xb::Args& a) {
  // A missing reading defaults to 1, and missing seconds and readings take the header's defaults.
  syntbox_create(std::string(a.strAt(0)), int(a.numAt(1, 1)), int(a.numAt(2, kSyntaxDefaultSeconds)),
                 int(a.numAt(3, kSyntaxDefaultReadings)));
  return xb::Item();
}
}  // namespace

void registerSyntaxBoxFunctions() { xb::Registry::global().add("CSYNTBOX", fnCSyntBox, xb::kSideEffect); }

}  // namespace lexmere::compar
