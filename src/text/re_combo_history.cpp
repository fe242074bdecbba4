/*
 * Works out one Up or Down step through the history without touching any control; the caller
 * applies the position and text it returns.
 */
#include "text/re_combo_history.h"

#include <algorithm>

namespace lexmere::text {

std::optional<re_combo_step> re_combo_history(const std::vector<std::string>& history, long p, int direction,
                                              const std::function<bool(const std::string&)>& isFile) {
  const long n = long(history.size());
  auto entry = [&](long q) -> const std::string& { return history[size_t(q - 1)]; };
  if (direction < 0) {
    if (p <= 1) return std::nullopt;
    re_combo_step step;
    step.keep_typed = p > n;
    // Going back from any p beyond n starts the search at n; with n = 3 and p = 5 it starts at 3,
    // so entry is read only for 1 to n.
    long q = std::min(p, n + 1) - 1;
    while (q >= 1 && isFile(entry(q))) --q;
    if (q < 1) return std::nullopt;
    step.position = q;
    step.text = entry(q);
    return step;
  }
  if (p <= 0 || p > n) return std::nullopt;
  if (p == n) return re_combo_step{n + 1, std::nullopt, false};
  long q = p + 1;
  while (q <= n && isFile(entry(q))) ++q;
  if (q > n) return std::nullopt;
  return re_combo_step{q, entry(q), false};
}

}  // namespace lexmere::text
