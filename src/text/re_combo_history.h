// Input-history recall in the history combo fields (Up and Down): the
// history is the program's list of recent files and typed texts, positions
// 1..n; position n + 1 stands for the text the user typed before stepping
// into the history.
//
//   back from p > 1     when p holds no entry (p = n + 1) the typed text is
//                       kept first; entries naming existing files are
//                       skipped; the first other one is shown
//   forward from p > 0  from p = n the typed text comes back (position
//                       n + 1); else entries naming existing files are
//                       skipped and the first other one is shown; when the
//                       skipping reaches the end nothing changes
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lexmere::text {

struct re_combo_step {
  long position = 0;              // the new "combo" position
  std::optional<std::string> text;  // the entry to show; none: the typed text comes back
  bool keep_typed = false;        // save the current text as the typed text first
};

// Nothing when the recall changes nothing.
std::optional<re_combo_step> re_combo_history(const std::vector<std::string>& history, long position, int direction,
                                              const std::function<bool(const std::string&)>& names_existing_file);

}  // namespace lexmere::text
