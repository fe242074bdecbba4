/*
 * Runs the Reform command: a first form asks for the file and the rules of change, both required;
 * a file that prg_trueDBF does not take as a table is reformed at once with no field and record 0,
 * while a table gets a second form for the field and the record before prg_reform runs and the
 * frame's table and the frame are refreshed. Cancelling either form ends the command with nothing
 * changed.
 */
#include "shell/gui/reform_command.h"

#include <optional>
#include <string>
#include <vector>

#include "shell/bridge_wrappers.h"
#include "shell/dialog_model.h"
#include "shell/gui/command_ids.h"
#include "shell/gui/frame.h"
#include "shell/gui/view_links.h"

namespace lexmere::gui {

namespace {

using shell::DialogItem;
using shell::ValueCell;

ValueCell textCell(std::string text) {
  ValueCell v;
  v.text = std::move(text);
  return v;
}

void reform(LxFrame& frame) {
  shell::ItemExtra files;
  files.filter = "*.dbf;*.txt;*";
  std::vector<DialogItem> items;
  // The file field starts with the frame's file only while the frame still has a live view;
  // otherwise it starts empty.
  items.push_back(shell::dialog_item_new(shell::DI_FILE, "_File to reform", textCell(frame.view.expired() ? "" : frame.file),
                                         files, shell::validate_not_empty));
  items.push_back(shell::dialog_item_new(
      shell::DI_TEXT,
      "_Enter the expression(s) to change (e.g.: a b, or: a b;c d). Prefix special characters (; space %) with %", {},
      {}, shell::validate_not_empty));
  auto first = shell::dialog_run("Reform a file", "reform.htm", std::move(items));
  if (!first) return;
  const std::string file = (*first)[0].text, rules = (*first)[1].text;
  if (!shell::prg_trueDBF(file)) {
    shell::prg_reform(file, rules, std::nullopt, 0);
    return;
  }
  std::vector<DialogItem> table;
  table.push_back(shell::dialog_item_new(shell::DI_TEXT, "_Field [all]", {}));
  table.push_back(shell::dialog_item_new(shell::DI_INTEGER, "_Record [0 = all]", {}));
  auto second = shell::dialog_run("Reform a database file", "reform.htm", std::move(table));
  if (!second) return;
  // keep holds a strong reference to the frame across the reform, so the destroyed() check below
  // still has a frame to ask.
  auto keep = frame.ref().lock();
  shell::prg_reform(file, rules, (*second)[0].text, (*second)[1].integer);
  // A frame closed during the reform is left alone: neither its table nor the frame is refreshed.
  if (frame.destroyed()) return;
  if (frame.table) frame.table->refresh();
  ui::send(&frame, ui::kMsgAppRefresh, 0, 0);
}

}  // namespace

void installReformCommand() {
  // The handler ignores both command arguments and always reports 0.
  setCommandHandler(ID_REFORM, [](LxFrame& frame, int, int) -> ui::Result {
    reform(frame);
    return 0;
  });
}

}  // namespace lexmere::gui
