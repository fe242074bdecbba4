/*
 * Routes each announced configuration slot to its reactions. Built-in reactions are looked up in a
 * fixed table by slot number, and reactions added by other modules are kept in per-slot lists.
 * They run in a set order, and afterwards the first frame is repainted. Several reactions
 * broadcast a message with the current zoom level to every frame's views. Slot 25's text is cached
 * for programFolder.
 */
#include "shell/gui/config_reactions.h"

#include <map>
#include <vector>

#include "shell/config.h"
#include "shell/gui/frame_commands.h"
#include "shell/gui/frame_table.h"
#include "shell/gui/frame_utilities.h"
#include "shell/gui/shell_services.h"
#include "shell/keyboard_file.h"
#include "shell/keyboard_layouts.h"
#include "text/encoding_registry.h"

namespace lexmere::gui {

namespace {

// Slot numbers of the configuration, as listed in the header's table.
enum Slot : int {
  kHistoryOrder = 10,
  kSizeMax = 12,
  kSizeMin = 13,
  kColors = 14,
  kKeyboard = 17,
  kPlugins = 21,
  kProgramFolder = 25,
  kSysColors = 28,
  kMemoWidth = 32,
  kFonts = 33,
};

// Last text announced for slot 25; empty until that slot has been announced.
std::string g_programFolder;

// A function-local static, so reactions can be added before or after the listener is connected;
// each slot's reactions run in the order they were added.
std::map<int, std::vector<std::function<void()>>>& extraReactions() {
  static std::map<int, std::vector<std::function<void()>>> r;
  return r;
}

void zoomViews() { frames::broadcast(ui::kMsgAppZoom, ui::WParam(zoomLevel()), 0); }

// A text size slot of at least 1 point, in half-points; 0 when smaller.
int halfPoints(int slot) {
  // Non-numeric values and values below 1 give 0. For example 10.5 points gives 21 half-points,
  // while 0.5 gives 0.
  xb::Item v = cfgSlot(slot);
  return v.isNumeric() && v.asDouble() >= 1 ? int(v.asDouble() * 2) : 0;
}

// The built-in reactions by slot.
const std::map<int, void (*)()>& builtinReactions() {
  static const std::map<int, void (*)()> table = {
      {kHistoryOrder, [] { frames::rebuildMenus(); }},
      {kPlugins, [] { frames::rebuildMenus(); }},
      {kSizeMax, [] { text::encoding_set_sizes(halfPoints(kSizeMax), 0); zoomViews(); }},
      {kSizeMin, [] { text::encoding_set_sizes(0, halfPoints(kSizeMin)); zoomViews(); }},
      {kMemoWidth, zoomViews},
      {kColors, applyFrameColors},
      {kSysColors, applyFrameColors},
      {kKeyboard, [] {
         // The slot holds the file the layouts are read from; the indicators are updated only
         // after the new layouts have been read.
         shell::kbd_read_layouts(cfgText(kKeyboard));
         shell::kbd_update_indicators();
       }},
      {kProgramFolder, [] { g_programFolder = cfgText(kProgramFolder); }},
      {kFonts, [] { frames::broadcast(kMsgFontChange, ui::WParam(zoomLevel()), 0); }},
  };
  return table;
}

void repaintFirstFrame() {
  if (LxFrame* f = frames::at(0); f && f->widget() && !f->destroyed()) gtk_widget_queue_draw(f->widget());
}

}  // namespace

void guiConfigChanged(int slot) {
  // The dialog fonts go before the views lay out anew with the new fonts.
  if (slot == kFonts)
    for (auto& r : extraReactions()[slot]) r();
  // For slot 33 the added reactions have already run above; for every other slot the built-in
  // reaction runs first and the added ones after. operator[] creates an empty list for a slot that
  // has none.
  if (auto it = builtinReactions().find(slot); it != builtinReactions().end()) it->second();
  if (slot != kFonts)
    for (auto& r : extraReactions()[slot]) r();
  // Runs for every slot, whether or not any reaction matched it.
  repaintFirstFrame();
}

// Reactions are only appended; none is ever removed, and adding the same one twice runs it twice.
void addConfigReaction(int slot, std::function<void()> reaction) {
  extraReactions()[slot].push_back(std::move(reaction));
}

// From then on, each slot announced by the configuration goes through guiConfigChanged.
void connectConfigReactions() { shell::cfg_set_gui_listener(guiConfigChanged); }

// Empty until slot 25 has been announced at least once.
const std::string& programFolder() { return g_programFolder; }

}  // namespace lexmere::gui
