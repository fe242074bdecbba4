/*
 * Builds a genealogy tree's bootstrap and the script functions around it. walkTree turns a tree
 * array into Node records, where each split points at earlier nodes by index, and gives one
 * grouping per split; tree_leafgroups prints those groupings and returns them. bootstrap_iteration
 * copies the wordlist table, fills a new table by redrawing its meaning groups at random, runs
 * onecount on it, builds a tree through calc2array and perc2tree, and adds 1 to each caller
 * grouping whose leaf text appears again. bootstrap_tree runs the iterations over one groupings
 * array, then writes each split's rounded percentage back into that split's tree entry.
 */
#include "compar/bootstrap.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "compar/compar_messages.h"
#include "compar/family_matrix.h"
#include "compar/genealogy_tree.h"
#include "compar/glotto_settings.h"
#include "compar/random_generators.h"
#include "compar/stability_list.h"
#include "compar/table_access.h"
#include "db/inf_file.h"
#include "db/temp_names.h"
#include "runtime/core/blanks.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "shell/item_text.h"
#include "shell/paths.h"
#include "shell/registered_call.h"

namespace lexmere::compar {

namespace {

using xb::Item;
using xb::rdd::WorkArea;

// A node of the groupings walk: a leaf, or a split over child nodes.
struct Node {
  double value = 0;
  std::string name;
  // Every child index is smaller than its parent's, because a node is only pushed after the nodes
  // it refers to.
  std::vector<size_t> children;  // indexes into the walk's nodes
};

void terminalPrint(const std::string& text) { shell::call_registered("RICH_TERMINAL_PRINT", {Item::string(text)}); }

// BRANCH_LEAVES: the sorted names of the leaves below a node.
std::vector<std::string> branchLeaves(const std::vector<Node>& nodes, size_t n) {
  // Depth-first with an explicit stack, so deep trees use no recursion; a leaf reached through two
  // parents is listed twice.
  std::vector<std::string> out;
  std::vector<size_t> stack{n};
  while (!stack.empty()) {
    size_t k = stack.back();
    stack.pop_back();
    if (nodes[k].children.empty()) out.push_back(nodes[k].name);
    for (size_t c : nodes[k].children) stack.push_back(c);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// ATREE2STRING: a node as text, "{value, name, child, ...}".
std::string nodeText(const std::vector<Node>& nodes, size_t n) {
  // Recurses into the children in their stored order, so the text nests as deeply as the tree
  // does.
  std::string text = "{" + shortNumber(nodes[n].value) + ", " + nodes[n].name;
  for (size_t c : nodes[n].children) text += ", " + nodeText(nodes, c);
  return text + "}";
}

// The nodes of a tree array, in the order the walk makes them, and the
// groupings of its splits.
struct Walk {
  std::vector<Node> nodes;
  std::vector<Item> groupings;
};

Walk walkTree(const Item& tree) {
  Walk w;
  std::span<Item> entries = tree.elements();
  // Runs from the last tree entry to the first, so nodes are made in reverse array order; e + 1 is
  // kept as the entry's 1-based position for bootstrap_tree.
  for (size_t e = entries.size(); e-- > 0;) {
    std::span<Item> entry = entries[e].elements();
    // Entries with fewer than two elements make no node and no grouping.
    if (entry.size() < 2) continue;
    double value = entry[0].asDouble();
    if (!entry[1].isArray()) {
      w.nodes.push_back({value, xb::trimmedSpaces(entry[1].asString()), {}});
      continue;
    }
    Node node{value, "", {}};
    for (const Item& m : entry[1].elements()) {
      std::string name = xb::trimmedSpaces(m.asString());
      // A split takes the name of its first member.
      if (node.name.empty()) node.name = name;
      std::optional<size_t> found, lastLeaf;
      // Scans from the newest node backwards and stops at the first node of that name whose value
      // is above the split's value. If none is found, it falls back to the earliest leaf of that
      // name with a value no higher. A member that matches neither adds no child; for example, a
      // split at 3 over A prefers an A node at 5 over an A leaf at 2.
      for (size_t k = w.nodes.size(); k-- > 0 && !found;) {
        if (w.nodes[k].name != name) continue;
        if (w.nodes[k].value > value) found = k;
        else if (w.nodes[k].children.empty()) lastLeaf = k;
      }
      if (!found) found = lastLeaf;
      if (found) node.children.push_back(*found);
    }
    w.nodes.push_back(std::move(node));
    std::string text;
    // The grouping text is the sorted leaf names, each followed by ","; the count starts at 0 and
    // the slot after it holds the entry position.
    for (const std::string& leaf : branchLeaves(w.nodes, w.nodes.size() - 1)) text += leaf + ",";
    w.groupings.push_back(
        Item::array({Item::string(text), Item::integer(0), Item::integer(static_cast<int64_t>(e + 1))}));
  }
  return w;
}

// Copies every field of src's current record into the field of the same
// name of dst's current record.
void copyFieldsByName(WorkArea& src, WorkArea& dst) {
  // Source fields with no field of the same name in dst are skipped, because fieldPos gives 0 for
  // them.
  for (int f = 1; f <= src.fieldCount(); ++f)
    if (int pos = fieldPos(dst, xb::trimmedSpaces(src.fieldName(f)))) fieldPut(dst, pos, src.getValue(f));
}

// One source record of the wordlist.
struct SourceRecord {
  std::vector<Item> values;
  bool deleted = false;
};

void removeTableFiles(const std::string& stem) {
  // unlink failures are ignored, so a file that does not exist is not an error.
  for (const char* ext : {".dbf", ".var", ".inf", "calc.dbf", "calc.inf"}) ::unlink((stem + ext).c_str());
}

Item fnTreeLeafgroups(xb::Args& a) { return tree_leafgroups(a[0]); }

// A grouping node {value, name, child, ...} given by the script level,
// added with its children; its index.
size_t addNode(std::vector<Node>& nodes, const Item& n) {
  std::span<Item> s = n.elements();
  // A missing value reads as 0 and a missing name as "".
  Node node{s.empty() ? 0 : s[0].asDouble(), s.size() > 1 ? xb::trimmedSpaces(s[1].asString()) : "", {}};
  // Children are added before their parent (post-order), so the returned root index is the last
  // one.
  for (size_t i = 2; i < s.size(); ++i) node.children.push_back(addNode(nodes, s[i]));
  nodes.push_back(std::move(node));
  return nodes.size() - 1;
}

Item fnBranchLeaves(xb::Args& a) {
  std::vector<Node> nodes;
  size_t root = addNode(nodes, a[0]);
  std::vector<Item> out;
  for (const std::string& leaf : branchLeaves(nodes, root)) out.push_back(Item::string(leaf));
  return Item::array(std::move(out));
}

Item fnAtree2string(xb::Args& a) {
  std::vector<Node> nodes;
  size_t root = addNode(nodes, a[0]);
  return Item::string(nodeText(nodes, root));
}

// COPY_FROM(area): the first record of the table in that area copied by
// field name into the current record.
Item fnCopyFrom(xb::Args& a) {
  WorkArea* src = a.isNumeric(0) ? areaAt(static_cast<int>(a.intAt(0)))
                                 : areaAt(xb::rdd::AreaTable::global().areaOfAlias(std::string(a.strAt(0))));
  WorkArea* dst = currentArea();
  // Fails when either area cannot be found, or when both name the same area, since copying a
  // record onto itself would be pointless.
  if (!src || !dst || src == dst) return Item::logical(false);
  // The source's record pointer is restored after its first record has been copied.
  uint32_t saved = src->recNo();
  src->goTop();
  copyFieldsByName(*src, *dst);
  src->goTo(saved);
  return Item::logical(true);
}

Item fnBootstrapIteration(xb::Args& a) {
  Item groupings = a[2];
  bool ok = bootstrap_iteration(std::string(a.strAt(0)), static_cast<int>(a.intAt(1)), groupings,
                                static_cast<int>(a.intAt(3)), a.logAt(4));
  return Item::logical(ok);
}

Item fnSetRandom(xb::Args& a) {
  set_random(std::string(a.strAt(0)));
  return Item();
}

}  // namespace

xb::Item tree_leafgroups(const xb::Item& tree) {
  Walk w = walkTree(tree);
  std::string branches;
  for (size_t n = 0; n < w.nodes.size(); ++n) branches += (n ? ", " : "") + nodeText(w.nodes, n);
  terminalPrint("Branches: {" + branches + "}\n");
  if (!w.nodes.empty()) terminalPrint("Tree: " + nodeText(w.nodes, w.nodes.size() - 1) + "\n");
  return Item::array(std::move(w.groupings));
}

bool bootstrap_iteration(const std::string& wordlist, int n, xb::Item& groupings, int iteration, bool keep) {
  KeepSelectedArea keepArea;
  std::string source = existingTable(tableFileName(wordlist));
  if (source.empty()) return false;
  // Kept resamples stay beside the wordlist; the others are made in the
  // private temporary folder.
  std::string folder = keep ? folderOf(source) : shell::temp_dir();
  // The iteration number in the stem keeps the files of different resamples apart.
  std::string stem = folder + nameOf(stripExtension(source)) + "_bootstrap" + std::to_string(iteration);
  std::vector<NewField> fields;
  SourceRecord dates;
  std::map<long, std::vector<SourceRecord>> byNumber;
  {
    int area = openTable(source, "", true, true);
    if (!area) return false;
    WorkArea& w = *areaAt(area);
    for (const xb::rdd::FieldDesc& f : w.fields()) fields.push_back({f.name, f.type, f.len, f.dec, ""});
    int number = fieldPos(w, "NUMBER");
    bool first = true;
    // The first source record is held apart as dates and always written first; every later record
    // is grouped under its NUMBER value.
    for (w.goTop(); !w.eof(); w.skip(1)) {
      SourceRecord r;
      for (int f = 1; f <= w.fieldCount(); ++f) r.values.push_back(w.getValue(f));
      r.deleted = w.deleted();
      if (first) dates = r;
      else byNumber[static_cast<long>(fieldNumber(w, number))].push_back(std::move(r));
      first = false;
    }
    closeArea(area);
  }
  if (!createTable(stem + ".dbf", fields)) return false;
  const std::vector<StabilityEntry>& list = stabilityList(n);
  {
    int area = openTable(stem + ".dbf", "", false, false);
    if (!area) {
      removeTableFiles(stem);
      return false;
    }
    WorkArea& t = *areaAt(area);
    int number = fieldPos(t, "NUMBER"), word = fieldPos(t, "WORD");
    auto append = [&](const SourceRecord& r) {
      t.append(true);
      for (size_t f = 0; f < r.values.size(); ++f) t.putValue(static_cast<int>(f + 1), r.values[f]);
    };
    append(dates);
    // Draws n times at random; a drawn number with no records adds nothing, but k still advances.
    // Each record of a draw is renumbered k and gets word k of the stability list when that word
    // exists. Deleted records are appended and then marked deleted again.
    for (int k = 1; k <= n; ++k) {
      long m = random_int_range(1, n + 1);
      auto it = byNumber.find(m);
      if (it == byNumber.end()) continue;
      for (const SourceRecord& r : it->second) {
        append(r);
        if (number) t.putValue(number, Item::integer(k));
        if (word && static_cast<size_t>(k) <= list.size()) t.putValue(word, Item::string(list[k - 1].word));
        if (r.deleted) t.deleteRec();
      }
    }
    // Flushed before closing, so onecount reads every appended record.
    t.flush();
    closeArea(area);
  }
  std::string inf = db::inf_path_for(source);
  if (shell::path_exists(inf)) db::copy_file_safely(inf, stem + ".inf");
  // If onecount or the row conversion fails, the result is false and no grouping is counted.
  bool ok = onecount(stem + ".dbf", false, "", Item());
  if (ok) {
    Item rows = calc2array(stem + ".dbf", stem + "calc.dbf");
    if (auto r = rows_from_item(rows)) {
      Item resampled = tree_leafgroups(perc2tree(std::move(*r)));
      terminalPrint("Resampled leaf groupings: " + shell::item_text(resampled) + "\n");
      // Matching needs exactly the same leaf text; the break makes each grouping gain at most 1
      // per iteration.
      for (Item& g : groupings.elements()) {
        std::span<Item> s = g.elements();
        if (s.size() < 2) continue;
        for (const Item& h : resampled.elements()) {
          if (h.arrayLen() >= 1 && h.elements()[0].asString() == s[0].asString()) {
            s[1] = Item::integer(s[1].asInt() + 1);
            break;
          }
        }
      }
    } else {
      ok = false;
    }
  }
  // Removal happens on every path that reaches this line, failures included.
  if (!keep) removeTableFiles(stem);
  return ok;
}

void bootstrap_tree(const std::string& wordlist, xb::Item& tree, int iterations) {
  // Returns early when iterations is below 1; this also keeps the percentage below from dividing
  // by zero.
  if (iterations < 1) return;
  terminalPrint("Original ");
  Item groupings = tree_leafgroups(tree);
  terminalPrint("Original leaf groupings: " + shell::item_text(groupings) + "\n");
  for (int i = 1; i <= iterations; ++i) {
    terminalPrint("Bootstrap resampling, iteration " + std::to_string(i) + "...\n");
    // The result is ignored: a failed iteration adds no counts but still counts in the divisor.
    bootstrap_iteration(wordlist, glotto().listLength, groupings, i, glotto().keepBootstrapFiles);
  }
  std::span<Item> entries = tree.elements();
  for (const Item& g : groupings.elements()) {
    std::span<Item> s = g.elements();
    size_t index = static_cast<size_t>(s[2].asInt());
    if (index < 1 || index > entries.size() || !entries[index - 1].isArray()) continue;
    xb::ArrayObj* entry = entries[index - 1].asArray();
    // Rounds half up; for example, a count of 3 over 8 iterations gives floor(37.5 + 0.5) = 38.
    double percent = std::floor(static_cast<double>(s[1].asInt()) * 100 / iterations + 0.5);
    // Entries shorter than four slots are grown, so the percentage always has a slot to go in.
    if (entry->items.size() < 4) entry->items.resize(4);
    entry->items[3] = Item::integer(static_cast<int64_t>(percent));
  }
  terminalPrint("Bootstrap values: " + shell::item_text(groupings) + "\n");
}

void registerBootstrapFunctions() {
  // The entries flagged kSideEffect are the functions that change areas, tables or the random
  // source.
  static constexpr xb::FuncDef kFunctions[] = {
      {"TREE_LEAFGROUPS", fnTreeLeafgroups},
      {"BRANCH_LEAVES", fnBranchLeaves},
      {"ATREE2STRING", fnAtree2string},
      {"COPY_FROM", fnCopyFrom, xb::kSideEffect},
      {"BOOTSTRAP_ITERATION", fnBootstrapIteration, xb::kSideEffect},
      {"SET_RANDOM", fnSetRandom, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::compar
