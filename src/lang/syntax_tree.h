// The syntax tree string of the sentence parser and the clause driver.
//
// A tree string holds one "|"-terminated entry per word, in word order: the
// root "{PRED.} form w.r|" and, for every other word, "[h.hr]{rel}>form w.r|"
// where h.hr is the word and reading of its head.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lang {

// The entries of a tree string, each without its closing "|".
std::vector<std::string> treeEntries(std::string_view tree);

// A word.reading number "w.r" (both 1-based); {0, 0} when the text is none.
struct NodeNumber {
  int word = 0, reading = 0;
  auto operator<=>(const NodeNumber&) const = default;
};
NodeNumber parseNodeNumber(std::string_view text);
std::string nodeNumberText(NodeNumber n);

// The word.reading number of an entry: what follows its last blank.
std::string_view entryNumber(std::string_view entry);
// The head number "h.hr" of a dependent entry, empty for the root.
std::string_view entryHead(std::string_view entry);

// The entries of a "|"-terminated list (a tree or the relations of a
// reading) sorted by their numbers, equal numbers keeping their order.
std::string sortEntries(std::string_view list);

// The tree without the entry whose own number (after its last blank) is id
// and, recursively, without the entries of every word whose head was
// removed. A tree without that entry comes back unchanged.
std::string deleteNode(std::string_view id, std::string_view tree);

// The words of a sentence as the parser analyses them: the text is cut at
// blanks; a token beginning with "кое-" gives the word "кое" and the rest
// as the next token; a line break inside a token ends it, and a part that
// ends with a hyphen there is joined with the next token without it. Each
// word is reduced to its letters, and a Cyrillic one put in Russian form.
std::vector<std::string> sentenceWords(std::string_view text);

// The clauses of a text: one final "?", "!" or "." is dropped, the rest is
// cut at commas, parentheses, hyphens and double quotes; each clause is
// trimmed and empty ones are left out.
std::vector<std::string> splitClauses(std::string_view text);

// Parses every clause: variants 1, 2, ... of parse(clause, n) are taken
// until one is empty. Mode 0 answers every result followed by CR LF; any
// other mode answers "".
using ClauseParser = std::function<std::string(const std::string& clause, long variant)>;
std::string parseClauses(std::string_view text, long mode, const ClauseParser& parse);

}  // namespace lang
