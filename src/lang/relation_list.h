// The relations of a reading (element 14): "|"-terminated entries, sorted by
// the word.reading number after their last blank.
//   "{rel}>form d.s"   the reading is the head of reading s of word d
//   "<{rel}form h.r"   the reading depends on reading r of word h
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lang/syntax_tree.h"

namespace lang {

struct Relation {
  std::string name;    // "subjS", "attr", ...
  bool head = false;   // "{rel}>": the other reading depends on this one
  std::string form;    // the other reading's form
  int word = 0, reading = 0;  // the other reading, 1-based
};

// The entries of a list, in their order.
std::vector<Relation> relations(std::string_view list);

// The entry text of a relation, without its "|".
std::string relationText(const Relation& r);

// Adds the entry at its place in the number order (after entries of the
// same number); an entry already in the list is not added twice.
void addRelation(std::string& list, const Relation& r);

// Removes every entry for which drop answers true.
template <class Pred>
void removeRelations(std::string& list, Pred drop) {
  std::string kept;
  for (const Relation& r : relations(list))
    if (!drop(r)) kept += relationText(r) + "|";
  list = std::move(kept);
}

// Whether the list holds an entry of the relation, as head, as dependent or
// either way.
enum class Side { Head, Dependent, Either };
bool hasRelation(std::string_view list, std::string_view name, Side side = Side::Either);

}  // namespace lang
