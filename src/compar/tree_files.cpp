/*
 * Converts between genealogy files, tree arrays and GraphTree objects. graph_read_tree turns each
 * non-blank line of a ".tree" file into a {value, name or names, label} entry.
 * graph_tree_from_array links those entries into a graph, walking rows from last to first so that
 * children exist before their parents. graph_write_tree writes a graph back in the same line form.
 * graph_read_lstree parses the parenthesised ".lstree" form and turns branch lengths into values
 * counted from the root. Numbers are read in the C locale, so '.' is the decimal point whatever
 * the process locale is.
 */
#include "compar/tree_files.h"

#include <algorithm>
#include <cstdlib>
#include <locale.h>
#include <unordered_map>
#include <utility>
#include <vector>

#include "compar/graph_text.h"
#include "runtime/rtl/files.h"
#include "shell/bridge.h"

namespace lexmere::compar {

namespace {

// The ".lstree" parser rejects a name longer than 999 characters and a length written with more
// than 99 characters.
constexpr size_t kMaxNameLength = 999;
constexpr size_t kMaxLengthDigits = 99;

double parse_c_double(const std::string& text, size_t* used = nullptr) {
  // The C locale object is created once, on the first call, and reused for every later parse.
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  char* end = nullptr;
  double v = strtod_l(text.c_str(), &end, c_locale);
  // Reports how many characters the number used, which is 0 when the text does not start with a
  // number.
  if (used) *used = static_cast<size_t>(end - text.c_str());
  return v;
}

std::string skip_blanks(std::string_view s) {
  size_t i = s.find_first_not_of(' ');
  return i == std::string_view::npos ? std::string() : std::string(s.substr(i));
}

// Example: " 12.50 A B  #CN# note" gives 12.5, the names array {"A","B"} and the label "CN# note".
// The flags stay in the label until graph_tree_from_array splits them off.
xb::Item tree_entry(const std::string& line) {
  size_t used = 0;
  double value = parse_c_double(line, &used);
  // When the line does not start with a number, its value is 0.
  if (used == 0) value = 0;
  size_t i = line.find_first_not_of(' ');
  if (i == std::string::npos) i = line.size();
  while (i < line.size() && std::string_view("-.0123456789").find(line[i]) != std::string_view::npos) ++i;
  std::vector<xb::Item> names;
  std::string label;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    if (line[i] == '#') {
      label = skip_blanks(std::string_view(line).substr(i + 1));
      break;
    }
    size_t end = line.find(' ', i);
    if (end == std::string::npos) end = line.size();
    names.push_back(xb::Item::string(line.substr(i, end - i)));
    i = end;
  }
  // A single name is kept as a plain string and several names as an array. graph_tree_from_array
  // relies on this difference to tell leaves from inner nodes.
  xb::Item name_item = names.size() == 1 ? names.front() : xb::Item::array(std::move(names));
  return xb::Item::array({xb::Item::number(value, 2), name_item, xb::Item::string(label)});
}

std::string no_blanks(std::string name) {
  // Blanks become '_' because tree_entry splits names at blanks when the file is read back.
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

// Reads the ".lstree" grammar over the text with blanks, CR and LF removed;
// positions count the characters of the file as read.
class LstreeParser {
 public:
  LstreeParser(const std::string& raw, GraphTree& tree) : tree_(tree) {
    // Only spaces, CR and LF are dropped, not tabs. raw_end_[k] is the 1-based offset just after
    // the k-th kept character: for "(a :1)" the ':' maps to 4.
    for (size_t i = 0; i < raw.size(); ++i) {
      char c = raw[i];
      if (c == ' ' || c == '\r' || c == '\n') continue;
      text_ += c;
      raw_end_.push_back(i + 1);
    }
  }

  // The children of the root; false on any violation of the grammar. The
  // open parentheses are a stack of their children read so far, so no
  // nesting, however deep, reaches the machine stack.
  bool file(std::vector<GraphNode*>& children) {
    if (!take('(')) return false;
    std::vector<std::vector<GraphNode*>> open(1);
    bool wantNode = true;
    while (true) {
      if (wantNode) {
        // The depth counts open groups plus the node about to be read, so nesting deeper than
        // kMaxTreeDepth fails instead of growing without bound.
        if (open.size() + 1 > static_cast<size_t>(kMaxTreeDepth)) return false;
        if (take('(')) {
          open.emplace_back();
          continue;
        }
        GraphNode* leaf = leafNode();
        if (!leaf) return false;
        open.back().push_back(leaf);
        wantNode = false;
      } else if (take(',')) {
        wantNode = true;
      } else if (take(')')) {
        if (open.size() == 1) {
          children = std::move(open.back());
          // Closing the outermost group succeeds only when no text follows it.
          return pos_ == text_.size();
        }
        std::vector<GraphNode*> members = std::move(open.back());
        open.pop_back();
        // Nodes made before a failure remain in tree_, but graph_read_lstree discards the whole
        // tree when parsing returns false.
        GraphNode* group = innerNode(members);
        if (!group) return false;
        open.back().push_back(group);
      } else {
        return false;
      }
    }
  }

 private:
  bool take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  // The number of raw file characters up to and including the last one consumed, including blanks
  // that were dropped.
  size_t read_so_far() const { return pos_ == 0 ? 0 : raw_end_[pos_ - 1]; }

  bool length(double& value) {
    size_t start = pos_;
    while (pos_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.')) ++pos_;
    size_t n = pos_ - start;
    if (n == 0 || n > kMaxLengthDigits) return false;
    value = parse_c_double(text_.substr(start, n));
    return true;
  }

  // name ":" length
  GraphNode* leafNode() {
    size_t colon = text_.find(':', pos_);
    // The name is all the text up to the next colon.
    if (colon == std::string::npos || colon - pos_ > kMaxNameLength) return nullptr;
    auto made = graph_node_new();
    made->name = made->label = text_.substr(pos_, colon - pos_);
    pos_ = colon + 1;
    return finish(std::move(made));
  }

  // ":" length after the closing parenthesis of a group.
  GraphNode* innerNode(const std::vector<GraphNode*>& members) {
    if (!take(':')) return nullptr;
    auto made = graph_node_new();
    // A group has no name of its own; its label is a single blank that is marked as not shown.
    made->no_label = true;
    made->name = made->label = " ";
    for (GraphNode* c : members) graph_node_add_edge(*made, graph_edge_new("", c));
    return finish(std::move(made));
  }

  GraphNode* finish(std::unique_ptr<GraphNode> made) {
    if (!length(made->value)) return nullptr;
    // The index is taken after the length has been read, so nodes are ordered by where their
    // length ends in the file.
    made->index = static_cast<int>(read_so_far());
    return graph_tree_add_node(tree_, std::move(made));
  }

  GraphTree& tree_;
  std::string text_;
  std::vector<size_t> raw_end_;
  size_t pos_ = 0;
};

}  // namespace

xb::Item graph_read_tree(const std::string& file_name) {
  std::string data;
  // An unreadable file gives the same empty array as an empty file, so the callers' single
  // is_filled_array check covers both cases.
  if (!xb::files::readWhole(file_name, data)) return xb::Item::array();
  std::vector<xb::Item> entries;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Lines that are blank or empty after the CR is removed are skipped and produce no entry.
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    entries.push_back(tree_entry(line));
  }
  return xb::Item::array(std::move(entries));
}

std::string graph_write_tree(const GraphTree& tree) {
  std::vector<const GraphNode*> order;
  for (const auto& n : tree.nodes) order.push_back(n.get());
  // The stable sort keeps nodes with equal indices in the order they appear in tree.nodes.
  std::stable_sort(order.begin(), order.end(), [](const GraphNode* a, const GraphNode* b) { return a->index < b->index; });
  std::string out;
  for (const GraphNode* node : order) {
    out += format_c_locale(" %.2f", node->value);
    out += " " + no_blanks(node->name);
    for (const auto& edge : node->edges) {
      // graph_tree_from_array names an inner node after its first member, so a child with the
      // node's own name is already written as that name and is skipped here.
      if (edge->child && edge->child->name != node->name) out += " " + no_blanks(edge->child->name);
    }
    std::string flags;
    if (node->collapsed) flags += 'C';
    if (node->hidden) flags += 'I';
    if (node->no_label) flags += 'N';
    if (node->show_dating) flags += 'S';
    if (!node->label.empty() || !flags.empty()) {
      out += "  #" + flags;
      // When flags are present they are closed by '#'. For example "  #CN# note" reads back as
      // flags C and N with the label "note"; without flags the result is "  # note".
      if (!flags.empty()) out += '#';
      if (!node->label.empty()) out += " " + node->label;
    }
    out += '\n';
  }
  return out;
}

std::unique_ptr<GraphTree> graph_read_lstree(const std::string& file_name) {
  std::string data;
  if (!xb::files::readWhole(file_name, data)) return nullptr;
  auto tree = graph_tree_new();
  LstreeParser parser(data, *tree);
  std::vector<GraphNode*> children;
  if (!parser.file(children)) return nullptr;
  auto root = graph_node_new();
  root->value = 0;
  root->index = 0;
  root->no_label = true;
  root->name = root->label = " ";
  // The synthetic root has value 0 and index 0 and takes the top-level children in file order.
  for (GraphNode* c : children) graph_node_add_edge(*root, graph_edge_new("", c));
  tree->root = graph_tree_add_node(*tree, std::move(root));
  // Branch lengths become values counted from the root.
  std::vector<GraphNode*> stack{tree->root};
  while (!stack.empty()) {
    GraphNode* node = stack.back();
    stack.pop_back();
    for (const auto& edge : node->edges) {
      // The parser gives every node exactly one parent, so each value is increased once. For a
      // leaf a:1 inside a group ending ":2", the group becomes 2 and a becomes 3.
      edge->child->value += node->value;
      stack.push_back(edge->child);
    }
  }
  return tree;
}

std::unique_ptr<GraphTree> graph_tree_from_array(const xb::Item& entries) {
  if (!entries.isArray()) return nullptr;
  auto tree = graph_tree_new();
  std::vector<GraphNode*> made;
  // The nodes made so far by name, in the order of making, and the
  // earliest childless node of each name: a member is found among the
  // nodes of its own name only.
  std::unordered_map<std::string, std::vector<GraphNode*>> made_by_name;
  std::unordered_map<std::string, GraphNode*> first_childless;
  // Children are always made before their parents, so heights follow in
  // the order of making, without a walk that a shared child could multiply.
  std::unordered_map<const GraphNode*, int> height;
  std::span<xb::Item> rows = entries.elements();
  // Rows are walked from last to first. Each node's index is its 1-based row number.
  for (size_t n = rows.size(); n >= 1; --n) {
    const xb::Item& entry = rows[n - 1];
    std::span<xb::Item> slots = entry.elements();
    auto node = graph_node_new();
    node->value = slots.size() >= 1 ? slots[0].asDouble() : 0;
    node->index = static_cast<int>(n);
    // A fourth slot that is not numeric leaves extra at -1.
    node->extra = slots.size() >= 4 && slots[3].isNumeric() ? static_cast<int>(slots[3].asInt()) : -1;
    std::string text = slots.size() >= 3 ? slots[2].asString() : std::string();
    size_t hash = text.find('#');
    if (hash != std::string::npos) {
      // Only the letters before the first '#' are flags. Any other character there is ignored.
      for (char c : text.substr(0, hash)) {
        if (c == 'C') node->collapsed = true;
        if (c == 'I') node->hidden = true;
        if (c == 'N') node->no_label = true;
        if (c == 'S') node->show_dating = true;
      }
      node->label = skip_blanks(std::string_view(text).substr(hash + 1));
    } else {
      node->label = skip_blanks(text);
    }
    bool inner = slots.size() >= 2 && slots[1].isArray();
    int node_height = 1;
    if (inner) {
      std::span<xb::Item> members = slots[1].elements();
      for (const xb::Item& member : members) {
        const std::string& name = member.asString();
        GraphNode* child = nullptr;
        if (auto named = made_by_name.find(name); named != made_by_name.end()) {
          // Looks for the most recently made node of this name whose value exceeds the parent's
          // value.
          for (auto it = named->second.rbegin(); it != named->second.rend() && !child; ++it)
            if ((*it)->value > node->value) child = *it;
        }
        if (!child) {
          // Otherwise the earliest childless node of that name is used. A member with neither kind
          // of match is skipped without an edge.
          if (auto childless = first_childless.find(name); childless != first_childless.end()) child = childless->second;
        }
        if (!child) continue;
        GraphEdge* edge = graph_node_add_edge(*node, graph_edge_new(name, child));
        edge->hidden = node->collapsed || node->hidden;
        // A child lower than its parent is raised to the parent's value. Example: a parent at 5
        // linking a leaf at 2 raises the leaf to 5.
        if (node->value > child->value) child->value = node->value;
        node_height = std::max(node_height, height[child] + 1);
      }
      // An inner node takes its first member's name; its label falls back to that name when the
      // row has none.
      if (!members.empty()) node->name = members.front().asString();
      if (node->label.empty()) node->label = node->name;
    } else if (slots.size() >= 2) {
      node->name = slots[1].asString();
    }
    if (node_height > kMaxTreeDepth) return nullptr;
    GraphNode* added = graph_tree_add_node(*tree, std::move(node));
    height[added] = node_height;
    made.push_back(added);
    made_by_name[added->name].push_back(added);
    if (added->edges.empty()) first_childless.emplace(added->name, added);
    // Row 1 is handled last. If it is an inner row it becomes the root; otherwise the node from
    // the last row does.
    if (n == 1) tree->root = inner ? added : made.front();
  }
  return tree;
}

std::string graph_tree_to_buf(const xb::Item& entries) {
  // The formatting is done by the bridge call "tree_to_buf". Every element of its array result
  // becomes one line ending in '\n', so an empty result gives "", which treebox_write treats as a
  // failure.
  shell::BridgeResult result = shell::prg_call("tree_to_buf", "H:", entries);
  std::string out;
  for (const xb::Item& line : result.item.elements()) {
    out += line.asString();
    out += '\n';
  }
  return out;
}

}  // namespace lexmere::compar
