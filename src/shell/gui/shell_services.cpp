/*
 * Reads and writes the slots of the CFG memory variable's array, numbered from 1. A missing CFG or
 * a number outside 1 to the array's length gives an empty Item on read and is ignored on write.
 */
#include "shell/gui/shell_services.h"

#include "runtime/core/memvar.h"

namespace lexmere::gui {

ShellServices& shellServices() {
  static ShellServices s;
  return s;
}

xb::Item cfgSlot(int n) {
  xb::MemvarObj* cfg = xb::memvar::find("CFG");
  if (!cfg || n < 1 || size_t(n) > cfg->value.arrayLen()) return xb::Item();
  return cfg->value.elements()[n - 1];
}

void setCfgSlot(int n, xb::Item v) {
  xb::MemvarObj* cfg = xb::memvar::find("CFG");
  if (!cfg || n < 1 || size_t(n) > cfg->value.arrayLen()) return;
  cfg->value.elements()[n - 1] = std::move(v);
}

bool cfgFlag(int n) { return cfgSlot(n).asLogical(); }

std::string cfgText(int n) { return cfgSlot(n).asString(); }

bool toolbarHiddenByConfig() {
  xb::Item show = cfgSlot(SLOT_TOOLBAR);
  // The toolbar is hidden only by a logical false; an empty or non-logical slot leaves it shown.
  return show.isLogical() && !show.asLogical();
}

}  // namespace lexmere::gui
