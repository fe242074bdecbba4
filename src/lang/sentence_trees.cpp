// Tree building: every finite verb reading roots a tree, which takes the
// readings related to its nodes one by one; where a word could hang on
// more than one node, or a node could take more than one subject or
// object, the tree is copied into further variants.
#include <algorithm>

#include "lang/sentence_search.h"
#include "lang/syntax_tree.h"

namespace lang {

namespace {

bool holdsNode(std::string_view tree, std::string_view id) {
  for (const std::string& e : treeEntries(tree))
    if (entryNumber(e) == id) return true;
  return false;
}

bool holdsWord(std::string_view tree, int word) {
  for (const std::string& e : treeEntries(tree))
    if (parseNodeNumber(entryNumber(e)).word == word) return true;
  return false;
}

bool holdsEntry(std::string_view tree, std::string_view entry) {
  for (const std::string& e : treeEntries(tree))
    if (e == entry) return true;
  return false;
}

// The relation of a dependent entry "[h.hr]{rel}>...", "" for the root.
std::string_view entryRelation(std::string_view entry) {
  size_t open = entry.find("]{");
  if (open == std::string_view::npos) return {};
  size_t close = entry.find('}', open);
  return entry.substr(open + 2, close - open - 2);
}

// Subjects and accusative objects are one kind whether strong or weak.
std::string_view relationKind(std::string_view rel) {
  if (rel.starts_with("subj")) return "subj";
  if (rel.starts_with("objA")) return "objA";
  return rel;
}

bool isRole(std::string_view rel) { return rel.starts_with("subj") || rel.starts_with("obj"); }

// Whether the node already has a dependent of the relation's kind.
bool conflicts(std::string_view tree, std::string_view id, std::string_view rel) {
  if (!isRole(rel)) return false;
  for (const std::string& e : treeEntries(tree))
    if (entryHead(e) == id && relationKind(entryRelation(e)) == relationKind(rel)) return true;
  return false;
}

size_t occurrences(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string_view::npos; p = text.find(what, p + what.size())) ++n;
  return n;
}

// DELFUNC: the tree without the first entry of the kind and its subtree.
std::string withoutFirst(const std::string& tree, std::string_view kind) {
  for (const std::string& e : treeEntries(tree))
    if (relationKind(entryRelation(e)) == kind) return deleteNode(entryNumber(e), tree);
  return tree;
}

std::string added(std::string_view tree, std::string_view entry) {
  return sortEntries(std::string(tree) + std::string(entry) + "|");
}

}  // namespace

bool SentenceSearch::findHost(const Reading& r) const {
  bool adjective = r[kPart] == "a." || r[kPart] == "part.";
  return !(adjective && r[kRelations].empty() && r[kCase] != "S" && r[kCase] != "C");
}

bool SentenceSearch::finalize() {
  trees_.clear();
  completeTrees_ = 0;
  treeCompleted_ = false;
  timedOut_ = false;
  conjNode_.reset();
  everyWordHosted_ = true;
  for (int w = 0; w < wordCount(); ++w) {
    bool hosted = false;
    for (int r = 0; r < static_cast<int>(words_[w].size()); ++r) {
      const Reading& x = at(w, r);
      if (findHost(x)) hosted = true;
      if (x[kPart] == "v." && x[kMood] != "inf.") {
        NodeNumber root{w + 1, r + 1};
        addTree("{PRED.} " + x[kForm] + " " + nodeNumberText(root) + "|");
        if (reachesEveryWord(root)) attrib(root);
      }
      if (resultKnown_) return true;
    }
    if (!hosted) {
      everyWordHosted_ = false;
      return false;
    }
  }
  return treeCompleted_;
}

// Whether every word can be reached from the root through the relations
// whose head it is: when not, no tree of it can be completed, and building
// them would only use up the time limit.
bool SentenceSearch::reachesEveryWord(NodeNumber root) {
  std::vector<NodeNumber> pending{root};
  std::vector<NodeNumber> seen{root};
  std::vector<bool> word(words_.size());
  while (!pending.empty()) {
    NodeNumber n = pending.back();
    pending.pop_back();
    word[n.word - 1] = true;
    for (const Relation& d : relations(at(n.word - 1, n.reading - 1)[kRelations])) {
      NodeNumber next{d.word, d.reading};
      if (!d.head || std::find(seen.begin(), seen.end(), next) != seen.end()) continue;
      seen.push_back(next);
      pending.push_back(next);
    }
  }
  return std::find(word.begin(), word.end(), false) == word.end();
}

void SentenceSearch::attrib(NodeNumber node) {
  if (resultKnown_ || timedOut_) return;
  if (deadline_.passed()) {
    timedOut_ = true;
    return;
  }
  // Relations may run both ways (two genitives); a node is not extended
  // again from inside its own extension.
  if (std::find(extending_.begin(), extending_.end(), node) != extending_.end()) return;
  extending_.push_back(node);
  const std::string id = nodeNumberText(node);
  const std::string& list = at(node.word - 1, node.reading - 1)[kRelations];
  bool negated = hasRelation(list, "neg", Side::Head);
  for (const Relation& d : relations(list)) {
    if (resultKnown_ || timedOut_) break;
    if (!d.head) continue;
    if (d.name == "coord" && !(conjNode_ && checkConj(conjNode_->word - 1, conjNode_->reading - 1, d.word - 1,
                                                       d.reading - 1, false)))
      continue;
    if (d.name == "objG" && !negated && strict_) continue;
    if (d.name == "conj") conjNode_ = node;
    std::string entry = "[" + id + "]" + relationText(d);
    bool extended = false;
    for (size_t i = 0; i < trees_.size() && !resultKnown_; ++i) {
      // The variants of one node may be many: the limit is watched here too.
      if (deadline_.passed()) {
        timedOut_ = true;
        break;
      }
      if (!holdsNode(trees_[i], id)) continue;
      if (holdsWord(trees_[i], d.word) || conflicts(trees_[i], id, d.name)) {
        if (addCheck(i, entry, d.name)) extended = true;
      } else {
        plusCheck(i, entry);
        extended = true;
      }
    }
    if (extended) attrib({d.word, d.reading});
  }
  extending_.pop_back();
}

void SentenceSearch::plusCheck(size_t tree, const std::string& entry) {
  if (entryRelation(entry) == "prep") {
    std::string_view head = entryHead(entry);
    for (const std::string& e : treeEntries(trees_[tree])) {
      if (entryRelation(e) != "prep" || entryHead(e) != head) continue;
      // A preposition takes one noun: the other one goes into a variant.
      std::string copy = deleteNode(entryNumber(e), trees_[tree]);
      copy = added(copy, entry);
      if (std::find(trees_.begin(), trees_.end(), copy) == trees_.end()) addTree(std::move(copy));
      return;
    }
  }
  trees_[tree] = added(trees_[tree], entry);
  countIfComplete(trees_[tree]);
}

bool SentenceSearch::addCheck(size_t tree, const std::string& entry, std::string_view rel) {
  const std::string& original = trees_[tree];
  if (holdsEntry(original, entry) || rel == "poss" || rel == "coord") return false;
  std::string copy = original;
  std::string_view kind = relationKind(rel);
  if (kind == "subj" || kind == "objA") copy = withoutFirst(copy, kind);
  NodeNumber dep = parseNodeNumber(entryNumber(entry));
  for (const std::string& e : treeEntries(copy))
    if (parseNodeNumber(entryNumber(e)).word == dep.word) {
      copy = deleteNode(entryNumber(e), copy);
      break;
    }
  if (!holdsNode(copy, entryHead(entry)) || copy.find("{PRED.}") == std::string::npos) return false;
  copy = added(copy, entry);
  std::vector<std::string> candidate = treeEntries(copy);
  for (const std::string& t : trees_) {
    bool holdsAll = std::all_of(candidate.begin(), candidate.end(), [&](const std::string& e) { return holdsEntry(t, e); });
    if (holdsAll) return false;
  }
  if (occurrences(copy, "{advpr}") != occurrences(copy, "{prep}")) return false;
  addTree(std::move(copy));
  return true;
}

void SentenceSearch::addTree(std::string tree) {
  trees_.push_back(std::move(tree));
  countIfComplete(trees_.back());
}

void SentenceSearch::countIfComplete(const std::string& tree) {
  if (static_cast<int>(treeEntries(tree).size()) != wordCount()) return;
  treeCompleted_ = true;
  ++completeTrees_;
  if (request_.variant == ParseRequest::kEveryTree) {
    outcome_.trees.push_back(tree);
  } else if (completeTrees_ == request_.variant) {
    outcome_.tree = tree;
    resultKnown_ = true;
  }
}

}  // namespace lang
