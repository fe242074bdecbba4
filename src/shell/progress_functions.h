// PERCENTINIT, PERCENTSTRING, UNSAFESTRING and STATUSSHOW.
#pragma once

#include <string>

namespace lexmere::shell {

// The two ways of showing progress text: both answer false when the user
// stops at the Break key. The unsafe one lets the windows handle pending
// events (and puts back the record they moved); the safe one never does.
bool safe_string(const std::string& text, bool quiet);
bool unsafe_string(const std::string& text, bool quiet);

void register_progress_functions();

}  // namespace lexmere::shell
