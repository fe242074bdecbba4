/*
 * Splits a recent-file command id into entry and action: 1083 gives entry 3, action 0, and ids
 * outside 1047 to 2246 give nothing.
 */
#include "shell/gui/command_ids.h"

namespace lexmere::gui {

std::optional<RecentCommand> decodeRecent(int id) {
  if (id < kRecentFirst || id > kRecentLast) return std::nullopt;
  return RecentCommand{(id - kRecentFirst) / kRecentPerEntry, (id - kRecentFirst) % kRecentPerEntry};
}

}  // namespace lexmere::gui
