// The syntax box's record and what it does apart from its window: reading
// the parser's syntax tree string into a graph tree, and stepping through
// the readings of one sentence.
//
// Syntax tree string: entries, each ended by "|". An entry may hold "[",
// the 1-based number of its head entry and "."; a relation between "{" and
// "}"; and ">" followed by the word form and its position ("2.1"). The
// root entry holds "{PRED.}".
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "compar/graph_model.h"

namespace lexmere::compar {

inline constexpr int kSyntaxDefaultSeconds = 1;
inline constexpr int kSyntaxDefaultReadings = 4;
inline constexpr const char* kSyntaxReadingFormat = "  %d  ";

// The graph tree of a syntax tree string. Edges that the string cannot
// mean (a head out of range, a word its own head, a second head, a cycle)
// are left out with a warning in the log; without "{PRED.}" the first
// entry is the root.
std::unique_ptr<GraphTree> syntbox_parse_tree(std::string_view tree_string);

struct SyntaxBox {
  std::string sentence;  // marked-up text, as the parser gets it
  std::string title;     // the sentence in UTF-8: the window title
  int reading = 1;       // the reading shown, at least 1
  int seconds = kSyntaxDefaultSeconds;
  int readings = kSyntaxDefaultReadings;
  std::string tree_string;
  std::unique_ptr<GraphTree> tree;
};

std::unique_ptr<SyntaxBox> syntbox_new(std::string sentence, int reading, int seconds, int readings);

// Asks the parser (the script-level "syntax") for the box's current
// reading; false when it answers nothing or an empty string, and the box
// is then not shown.
bool syntbox_first_reading(SyntaxBox& box);

// "Next" (+1) and "Prev" (-1): a non-empty answer for that reading becomes
// the current tree and the view, when given, shows it. False, and nothing
// changed, when there is no such reading.
bool syntbox_step(SyntaxBox& box, int delta, GraphView* view);

// The window layer's opener of boxes.
using SyntaxBoxOpener = std::function<void(std::unique_ptr<SyntaxBox>)>;
void set_syntbox_opener(SyntaxBoxOpener opener);

// syntbox_create: a box for the sentence, shown when the parser finds the
// reading.
void syntbox_create(const std::string& sentence, int reading, int seconds, int readings);

// Registers CSYNTBOX (SYNTBOX, which calls it, belongs to the shell).
void registerSyntaxBoxFunctions();

}  // namespace lexmere::compar
