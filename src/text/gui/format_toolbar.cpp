/*
 * Counts in a frame property how many rich-edit controls use the frame's tool bar. The first
 * reference adds the input band and the formatting band to the rebar, and the last release removes
 * the count and both bands.
 */
#include "text/gui/format_toolbar.h"

#include "shell/gui/frame.h"
#include "shell/gui/frame_commands.h"
#include "text/gui/rich_edit_hooks.h"

namespace lexmere::textgui {

namespace {

constexpr const char* kUsersProp = "re_toolbar_users";

// Images of the program's strip (shell/gui/toolbar_images.h).
constexpr gui::ToolButton kFormatButtons[] = {
    {8, 2298, "Undo"},       {9, 2299, "Redo"},          {6, 2301, "Copy"},
    {5, 2303, "Cut"},        {7, 2304, "Paste"},         {27, 2305, "Delete"},
    {27, 2306, "Delete current line"},                   {0, 0, nullptr},
    {20, 2307, "Bold"},      {21, 2310, "Italic"},       {22, 2313, "Underline"},
    {23, 2309, "Superscript"}, {24, 2312, "Subscript"},  {18, 2308, "Condensed"},
    {17, 2314, "Increase font size"},                    {18, 2315, "Decrease font size"},
};

}  // namespace

std::span<const gui::ToolButton> formatToolButtons() { return kFormatButtons; }

int reToolbarUsers(const gui::LxFrame& frame) { return static_cast<int>(frame.prop(kUsersProp)); }

void reToolbarRef(gui::LxFrame& frame) {
  const int users = reToolbarUsers(frame) + 1;
  frame.setProp(kUsersProp, users);
  // Only the first user adds bands, and only the ones not already in the rebar. A frame without a
  // rebar is still counted.
  if (users != 1) return;
  gui::Rebar* rebar = frame.rebar();
  if (!rebar) return;
  if (reHooks().inputBand && !rebar->hasBand(gui::BAND_INPUT))
    if (GtkWidget* band = reHooks().inputBand(frame)) rebar->addBand(band, gui::BAND_INPUT);
  if (!rebar->hasBand(gui::BAND_FORMAT)) rebar->addToolbar(formatToolButtons(), gui::BAND_FORMAT);
}

void reToolbarUnref(gui::LxFrame& frame) {
  const int users = reToolbarUsers(frame) - 1;
  // With two controls the count goes to 1 and then 2. The first release leaves 1, and the second
  // reaches 0.
  if (users > 0) {
    frame.setProp(kUsersProp, users);
    return;
  }
  // At 0 or below the property is removed along with both bands, so the next reference starts
  // again from the first user.
  frame.removeProp(kUsersProp);
  if (gui::Rebar* rebar = frame.rebar()) {
    rebar->removeBand(gui::BAND_INPUT);
    rebar->removeBand(gui::BAND_FORMAT);
  }
}

}  // namespace lexmere::textgui
