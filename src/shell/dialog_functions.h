// Script-level functions of described dialogs and of the prompts that
// running procedures show; the conversions between item arrays and dialog
// items that LXDIALOG uses.
#pragma once

#include <optional>
#include <string>

#include "runtime/core/item.h"
#include "shell/dialog_model.h"

namespace lexmere::shell {

// One item array {nType, cPrompt, xValue, xExtra, bValid, bChange} (missing
// elements NIL) as a dialog item; a type outside the table raises the
// argument error naming the item (index 0-based) and gives nothing.
std::optional<DialogItem> dialog_item_from_array(const xb::Item& a, size_t index);
// A script value as an item's initial value, by type.
ValueCell dialog_initial_value(int type, const xb::Item& v);
// An item's result as LXDIALOG hands it back.
xb::Item dialog_result_value(const DialogItem& it, const ValueCell& cell);

// A message box of a classic type number (xb::decodeBoxType).
int message_box_type(const std::string& text, const std::string& title, unsigned type);
// The Break key is down and the user answers Yes to "Cancel operation?".
bool break_requested();
// A text in the status bar of the current frame (nothing without windows).
void status_text(const std::string& text);

void register_dialog_functions();

}  // namespace lexmere::shell
