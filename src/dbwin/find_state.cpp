/*
 * Holds the one process-wide SearchState behind a function-local unique_ptr, made on first request
 * by search_state. It also supplies the Find dialog's prompt for each mode and REFORM's
 * replacement pair.
 */
#include "dbwin/find_state.h"

#include <algorithm>
#include <memory>

namespace lexmere::dbwin {

namespace {
std::unique_ptr<SearchState>& holder() {
  static std::unique_ptr<SearchState> s;
  return s;
}
}  // namespace

SearchState& search_state(bool for_consult) {
  auto& s = holder();
  if (!s) {
    s = std::make_unique<SearchState>();
    // for_consult matters only on the call that makes the state; later calls return the existing
    // state unchanged.
    if (for_consult) s->wildcards = 1;
  }
  return *s;
}

SearchState* search_state_if_made() { return holder().get(); }

const char* find_prompt(int mode) {
  switch (mode) {
    case SEARCH_LOCATE: return "&Expression to locate:";
    case SEARCH_SEEK: return "&Value to seek using index:";
    default: return "&Text to search for:";
  }
}

xb::Item replacement_pairs(const std::string& text, const std::string& replacement) {
  std::string to = replacement;
  // For example, a replacement holding byte 0x02 gets 0x7F appended, while one with no byte in
  // 0x01-0x07 is passed as given.
  if (std::any_of(to.begin(), to.end(), [](char c) { return c >= 0x01 && c <= 0x07; })) to += '\x7F';
  xb::Item pair = xb::Item::array({xb::Item::string(text), xb::Item::string(to)});
  return xb::Item::array({pair});
}

}  // namespace lexmere::dbwin
