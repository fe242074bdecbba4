/*
 * Parses, writes and edits relation lists held as plain strings. relations splits a list with
 * treeEntries and decodes each entry into a name, a direction, a form and a 1-based number, and
 * relationText writes one entry back. addRelation, hasRelation and removeRelations are built on
 * these two. An entry that fails to decode is skipped without notice, so the round trip in
 * removeRelations drops it.
 */
#include "lang/relation_list.h"

namespace lang {

std::vector<Relation> relations(std::string_view list) {
  std::vector<Relation> out;
  for (const std::string& e : treeEntries(list)) {
    Relation r;
    std::string_view text = e;
    size_t close = text.find('}');
    // An entry without a '}' fits neither shape, so it is skipped.
    if (close == std::string_view::npos) continue;
    if (text.starts_with("<{")) {
      r.name = text.substr(2, close - 2);
      text.remove_prefix(close + 1);
    } else if (text.starts_with("{") && close + 1 < text.size() && text[close + 1] == '>') {
      r.head = true;
      r.name = text.substr(1, close - 1);
      text.remove_prefix(close + 2);
    } else {
      continue;
    }
    // The number follows the last blank, so a form that holds blanks stays whole: "<{attr}big red
    // 3.1" gives the form "big red" and the number 3.1.
    size_t blank = text.rfind(' ');
    if (blank == std::string_view::npos) continue;
    NodeNumber n = parseNodeNumber(text.substr(blank + 1));
    // A zero or negative part would index before the first word or reading once it is made
    // 0-based, so such an entry is dropped.
    if (n.word < 1 || n.reading < 1) continue;
    r.form = text.substr(0, blank);
    r.word = n.word;
    r.reading = n.reading;
    out.push_back(std::move(r));
  }
  return out;
}

std::string relationText(const Relation& r) {
  std::string number = nodeNumberText({r.word, r.reading});
  if (r.head) return "{" + r.name + "}>" + r.form + " " + number;
  return "<{" + r.name + "}" + r.form + " " + number;
}

void addRelation(std::string& list, const Relation& r) {
  std::string entry = relationText(r);
  for (const std::string& e : treeEntries(list))
    if (e == entry) return;
  // The duplicate test compares the whole entry text, so the same relation with a different form
  // is added a second time.
  list = sortEntries(list + entry + "|");
}

bool hasRelation(std::string_view list, std::string_view name, Side side) {
  for (const Relation& r : relations(list)) {
    if (r.name != name) continue;
    if (side == Side::Either || r.head == (side == Side::Head)) return true;
  }
  return false;
}

}  // namespace lang
