/*
 * Turns text from a field into a table to open. Both functions keep the frame alive, select work
 * area 1 for database frames, and ask a script function for a path, which LXLINK pairs with a
 * record. They open that path for record editing through frameOpenFile, but only if it is
 * non-empty and the frame survived the script call.
 */
#include "shell/gui/frame_links.h"

#include "shell/bridge.h"
#include "shell/bridge_wrappers.h"
#include "shell/gui/frame.h"
#include "shell/registered_call.h"

namespace lexmere::gui {

namespace {

// Database frames share work area 1.
void selectFrameTable(LxFrame& frame) {
  // Other kinds of frame leave the selected work area unchanged.
  if (frame.isDatabase()) shell::call_registered("DBSELECTAREA", {xb::num(1)});
}

}  // namespace

void frameConsultLink(LxFrame& frame, const std::string& text, int n) {
  auto keep = frame.ref().lock();
  selectFrameTable(frame);
  const std::string path = shell::prg_lxConsult(text, n);
  if (path.empty() || frame.destroyed()) return;
  frameOpenFile(&frame, path, MODE_RECORD, 0, 0);
}

void frameFollowLink(LxFrame& frame, const std::string& text, long fieldNo) {
  auto keep = frame.ref().lock();
  selectFrameTable(frame);
  std::string field;
  if (fieldNo > 0)
    if (auto name = shell::call_registered("FIELDNAME", {xb::num(fieldNo)}); name && name->isString()) field = name->asString();
  xb::Item answer = text.empty() ? shell::prg_call("LXLINK", "C0N:", field, 0).item
                                 : shell::prg_call("LXLINK", "CCN:", field, text, 0).item;
  // A non-array answer or a missing path leaves the path empty; a missing second element gives
  // record 0.
  std::span<xb::Item> pair = answer.elements();
  const std::string path = !pair.empty() && pair[0].isString() ? pair[0].asString() : std::string();
  const long record = pair.size() > 1 ? static_cast<long>(pair[1].asInt()) : 0;
  if (path.empty() || frame.destroyed()) return;
  frameOpenFile(&frame, path, MODE_RECORD, 0, record);
}

}  // namespace lexmere::gui
