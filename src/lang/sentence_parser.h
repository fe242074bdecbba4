// The Russian sentence parser: from the readings of the words of one
// sentence to its dependency trees, given as syntax tree strings
// (syntax_tree.h).
//
// Relations the features of two readings allow are recorded between them
// (element 14 of each reading, relation_list.h); every finite verb reading
// then roots trees that take the related readings one by one until every
// word is attached once. The n-th complete tree found is variant n, so the
// search order is fixed and the same variant comes back on every call.
#pragma once

#include <string>
#include <vector>

#include "lang/parse_deadline.h"
#include "lang/word_analyser.h"

namespace lang {

// The readings of each word, in sentence order.
using SentenceReadings = std::vector<std::vector<Reading>>;

struct ParseRequest {
  // The complete tree wanted (1 the first); 0 runs the search in trace
  // mode, kEveryTree keeps every complete tree of the parse.
  long variant = 1;
  static constexpr long kEveryTree = -1;
  double seconds = 1;  // limit of the tree building of one pass
  long readings = 4;   // readings kept per word at first
  ParseDeadline::Now now = ParseDeadline::Clock::now;
};

struct ParseOutcome {
  bool parsed = false;             // complete trees could be built
  std::string tree;                // the requested variant, or ""
  std::vector<std::string> trees;  // kEveryTree: every complete tree, in order found
  // The words as the last pass left them, relations recorded.
  SentenceReadings words;
};

// Parses a sentence. verbSeen tells whether the analysis found a verb
// reading; without one, the implicit copula "/есть/" is appended.
ParseOutcome parseSentence(SentenceReadings words, bool verbSeen, const ParseRequest& request);

// "<<", then form " [" relations "] " for every reading of every word, ">>":
// what an unparsable sentence answers to a caller that wants to see why.
std::string parseDiagnostic(const SentenceReadings& words);

}  // namespace lang
