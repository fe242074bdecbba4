// Replacing every match of a regular expression (REGEX_SUBST).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lexmere::text {

struct regex_subst_options {
  bool case_sensitive = true;
  bool multi_line = false;  // ^ and $ at every line
  long match_limit = 0;     // at most this many matches; 0: all
  int match_index = 0;      // the group that is replaced; 0: the whole match
};

// The text with each match replaced, in order. Where the match has groups
// or the replacement a backslash, the replacement is expanded: "\n" with a
// digit n not above the number of groups gives group n ("\0" the whole
// match), a backslash before anything else gives that character. Texts are
// bytes, not necessarily UTF-8. A pattern that does not compile gives
// nullopt and the reason in *error.
std::optional<std::string> regex_subst(std::string_view pattern, std::string_view text, std::string_view replacement,
                                       const regex_subst_options& options, std::string* error = nullptr);

}  // namespace lexmere::text
