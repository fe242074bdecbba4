/*
 * Keeps process-wide tables, created on first use, through which other subsystems install view
 * openers and frame-level command handlers keyed by command id.
 */
#include "shell/gui/view_links.h"

#include <map>

namespace lexmere::gui {

namespace {
std::map<int, CommandHandler>& handlers() {
  static std::map<int, CommandHandler> h;
  return h;
}
}  // namespace

ViewOpeners& viewOpeners() {
  static ViewOpeners v;
  return v;
}

// Installing an empty function erases the id, so commandHandler returns nullptr for it again; a
// non-empty one replaces any earlier handler.
void setCommandHandler(int id, CommandHandler h) {
  if (h)
    handlers()[id] = std::move(h);
  else
    handlers().erase(id);
}

// The pointer refers into the table and stays valid until that id is erased.
const CommandHandler* commandHandler(int id) {
  auto it = handlers().find(id);
  return it == handlers().end() ? nullptr : &it->second;
}

}  // namespace lexmere::gui
