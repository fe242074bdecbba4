// Sound-change rules: a small rule engine that derives forms by rules of
// the form from > to, with left and right contexts, read from a table (to
// model regular sound changes, for instance).
//
// Rule table (a DBF; every field a character field, values trimmed):
//
//   field       meaning
//   CLASSES     a class name (may be empty)
//   DEFINITION  the list the class name stands for: "p,t,k"
//   RULES       from-list ">" to-list, lists separated by ","; one to-item
//               serves every from-item; double quotes are removed from items
//               (so `" "` is a blank)
//   CONDITION   left context ";" right context, each a list of items of
//               which one must hold; a trailing "<" on the left list lets
//               its items stand anywhere before, a leading ">" on the right
//               list anywhere after (otherwise directly before or after);
//               without ";" the whole condition is the right context
//
// A class name written between blanks in RULES or CONDITION stands for its
// definition. The word is rewritten as "@" word "#", blanks between words
// as "#@", so that rules and contexts can name word starts and ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexmere::text {

struct SoundRule {
  std::string from, to;
  std::vector<std::string> left, right;  // context items
  bool left_anywhere = false, right_anywhere = false;
};

// Parses the records of a rule table (values in the order CLASSES,
// DEFINITION, RULES, CONDITION) into rules, in record order.
std::vector<SoundRule> parse_sound_rules(const std::vector<std::vector<std::string>>& records);
// Applies the rules, in order, to a word.
std::string apply_sound_rules(std::string_view word, const std::vector<SoundRule>& rules);

// CHANGE: the word after the rules of a rule file. The file is read on the
// first call, when reload is set, and when another file is named; a file
// that cannot be read leaves no rules, and the word comes back unchanged.
std::string change(std::string_view word, std::optional<std::string> rule_file, bool reload);

// PRESS: runs of blanks made one blank, then every "- " made 0xFF and a blank.
std::string press(std::string_view text);

}  // namespace lexmere::text
