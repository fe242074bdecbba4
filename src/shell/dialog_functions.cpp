// The script-level face of described dialogs: LXDIALOG and its companions,
// and the small prompts procedures use while they run (YESNO,
// C_LXMESSAGE, CONFIRMBOX, DIALOG_STRING, SAFESTRING, STATUSSTRING,
// CTRLBREAK).
#include "shell/dialog_functions.h"

#include <string>
#include <vector>

#include "runtime/core/error.h"
#include "runtime/core/macro.h"
#include "runtime/core/registry.h"
#include "shell/dialog_model.h"
#include "shell/progress_functions.h"
#include "shell/registered_call.h"
#include "shell/script_errors.h"

namespace lexmere::shell {

namespace {

using xb::Args;
using xb::Item;

// Runs a script callback; an error in it is reported and counts as a
// failure (nothing comes back).
std::optional<Item> runCallback(const Item& block, std::span<const Item> args) {
  // run_guarded turns an error in the block into an empty optional.
  return run_guarded([&] { return xb::evalBlock(block, args); });
}

// The value a script validator or GET_VALUE sees.
Item validatorValue(const DialogItem& it, const ValueCell& cell) {
  // This differs from dialog_result_value: CHECK, CHOICE, MARKUP, RTF and RECORD items give NIL
  // here.
  switch (it.type) {
    case DI_TEXT:
    case DI_LIST:
    case DI_TEXT_ONCE:
    case DI_FILE:
    case DI_OUTPUT_FILE: return xb::str(cell.text);
    case DI_INTEGER: return xb::num(cell.integer);
    case DI_NUMBER: return Item::number(cell.number, 2);
    case DI_BUTTON: return cell.item;
    default: return Item();
  }
}

}  // namespace

Item dialog_result_value(const DialogItem& it, const ValueCell& cell) {
  switch (it.type) {
    case DI_TEXT:
    case DI_LIST:
    case DI_CHOICE:
    case DI_TEXT_ONCE:
    case DI_FILE:
    case DI_OUTPUT_FILE: return xb::str(cell.text);
    case DI_MARKUP:
    // Markup and RTF items always report "", whatever the cell holds.
    case DI_RTF: return xb::str("");
    case DI_CHECK: return xb::lgc(cell.integer != 0);
    case DI_INTEGER: return xb::num(cell.integer);
    case DI_NUMBER: return Item::number(cell.number, 2);
    case DI_BUTTON:
    case DI_RECORD: return cell.item;
    default: return Item();
  }
}

ValueCell dialog_initial_value(int type, const Item& v) {
  ValueCell cell;
  switch (type) {
    // A value of the wrong kind leaves the cell at its default, e.g. a number for DI_TEXT leaves
    // the text empty.
    case DI_TEXT: case DI_LIST: case DI_CHOICE: case DI_MARKUP: case DI_RTF: case DI_TEXT_ONCE: case DI_FILE:
    case DI_OUTPUT_FILE:
      if (v.isString()) cell.text = v.asString();
      break;
    case DI_CHECK: cell.integer = v.asLogical() ? 1 : 0; break;
    case DI_INTEGER: cell.integer = v.isNumeric() ? int32_t(v.asInt()) : 0; break;
    case DI_NUMBER: cell.number = v.isNumeric() ? v.asDouble() : 0; break;
    case DI_RECORD:
      if (v.isHash()) cell.item = v;
      break;
    default: break;
  }
  return cell;
}

std::optional<DialogItem> dialog_item_from_array(const Item& a, size_t index) {
  // Missing elements read as NIL, so an item array may stop after the type; the layout is {type,
  // prompt, value, extra, validator, change}.
  auto el = [&](size_t k) -> Item { return k < a.arrayLen() ? a.elements()[k] : Item(); };
  Item typeItem = el(0);
  // A non-numeric type becomes -1 and faces the same known-type check. The error names the item
  // 1-based, so index 0 is reported as "item 1".
  int type = typeItem.isNumeric() ? int(typeItem.asInt()) : -1;
  if (!a.isArray() || !isKnownItemType(type)) {
    xb::errorRT(xb::EG_ARG, 3, "LXDIALOG", {},
                "Argument error: item " + std::to_string(index + 1) + " has no known type");
    return std::nullopt;
  }
  std::string prompt = el(1).isString() ? el(1).asString() : std::string();
  ValueCell value = dialog_initial_value(type, el(2));
  Item extraItem = el(3);
  ItemExtra extra;
  switch (type) {
    case DI_TEXT:
    case DI_CHECK: extra.number = extraItem.isNumeric() ? int(extraItem.asInt()) : 0; break;
    case DI_LIST:
    case DI_CHOICE:
      // Non-string choices become empty strings, so choice positions are kept.
      for (const Item& c : extraItem.elements()) extra.choices.push_back(c.isString() ? c.asString() : std::string());
      break;
    case DI_FILE:
    case DI_OUTPUT_FILE:
      if (extraItem.isString()) extra.filter = extraItem.asString();
      break;
    case DI_BUTTON:
      if (extraItem.isBlock())
        extra.button = [block = extraItem](Dialog&, size_t) { return runCallback(block, {}).value_or(Item()); };
      break;
    default: break;
  }
  Validator validator;
  if (Item valid = el(4); valid.isBlock())
    validator = [valid](ValueCell& cell, Dialog& d, size_t i) {
      const Item args[] = {validatorValue(d.items().at(i), cell), xb::num(d.handle()), xb::num(int64_t(i))};
      auto r = runCallback(valid, args);
      return r && r->isLogical() && r->asLogical();
    };
  ChangeCallback change;
  if (Item bChange = el(5); bChange.isBlock())
    change = [bChange](Dialog& d, size_t i, ValueCell& cell) {
      const Item args[] = {xb::num(d.handle()), xb::num(int64_t(i)), validatorValue(d.items().at(i), cell)};
      runCallback(bChange, args);
    };
  return dialog_item_new(type, std::move(prompt), std::move(value), std::move(extra), std::move(validator),
                         std::move(change));
}

namespace {

// LXDIALOG(cTitle, cHelp, aItems) -> .T. on OK (aItems then holds the
// results), .F. on Cancel (aItems untouched).
Item fnLxDialog(Args& a) {
  Item items = a[2];
  // NIL items are accepted and give a dialog with no items.
  if (!items.isArray() && !items.isNil()) {
    xb::errorRT(xb::EG_ARG, 1, "LXDIALOG", a.all(), "Argument error: the items are not an array");
    return xb::lgc(false);
  }
  auto d = dialog_new(std::string(a.strAt(0)), a.isString(1) ? std::string(a.strAt(1)) : std::string());
  for (size_t i = 0; i < items.arrayLen(); ++i) {
    auto it = dialog_item_from_array(items.elements()[i], i);
    // One bad item ends the call with .F. before the form is shown.
    if (!it) return xb::lgc(false);
    dialog_add_item(*d, std::move(*it));
  }
  auto values = dialog_run_form(*d);
  if (!values) return xb::lgc(false);
  // The loop is bounded by both lengths, so a mismatch in counts never writes past either one.
  for (size_t i = 0; i < values->size() && i < items.arrayLen(); ++i)
    items.elements()[i] = dialog_result_value(d->items()[i], (*values)[i]);
  return xb::lgc(true);
}

// The live dialog an hDlg names, and one of its items; the argument error
// for anything but a live dialog, the bound error for a bad index.
Dialog* dialogArg(Args& a) {
  // A non-numeric argument or a handle naming no live dialog both give the argument error and
  // nullptr.
  Dialog* d = a.isNumeric(0) ? Dialog::fromHandle(a.intAt(0)) : nullptr;
  if (!d) xb::errorRT(xb::EG_ARG, 1, a.name(), a.all(), "Argument error: no such dialog");
  return d;
}

std::optional<size_t> indexArg(Args& a, Dialog& d, size_t at) {
  // Indexes are 0-based; a non-numeric index fails even though intAt would supply -1.
  int64_t i = a.intAt(at, -1);
  if (!a.isNumeric(at) || i < 0 || size_t(i) >= d.items().size()) {
    xb::errorRT(xb::EG_BOUND, 1, a.name(), a.all(), "Bound error: no such item");
    return std::nullopt;
  }
  return size_t(i);
}

// LX_DIALOG_ENABLE(hDlg, nFirst, nCount, lOn)
Item fnDialogEnable(Args& a) {
  Dialog* d = dialogArg(a);
  if (!d) return Item();
  int64_t first = a.intAt(1), count = a.intAt(2);
  // Each index is checked as it is reached. With first 2 and count 3 on a four-item dialog, items
  // 2 and 3 are already changed when index 4 raises the bound error. A count of zero or less
  // changes nothing.
  for (int64_t i = first; i < first + count; ++i) {
    if (i < 0 || size_t(i) >= d->items().size()) {
      xb::errorRT(xb::EG_BOUND, 1, a.name(), a.all(), "Bound error: no such item");
      return Item();
    }
    dialog_enable_item(*d, size_t(i), a.logAt(3));
  }
  return Item();
}

// LX_DIALOG_GET_VALUE(hDlg, nIndex): the item's value read from its control.
Item fnDialogGetValue(Args& a) {
  Dialog* d = dialogArg(a);
  if (!d) return Item();
  auto i = indexArg(a, *d, 1);
  if (!i) return Item();
  // readItem takes the value from the live control rather than from the stored cell.
  return dialog_result_value(d->items()[*i], d->readItem(*i));
}

// LX_DIALOG_SET_VALUE(hDlg, nIndex, xValue)
Item fnDialogSetValue(Args& a) {
  Dialog* d = dialogArg(a);
  if (!d) return Item();
  auto i = indexArg(a, *d, 1);
  if (!i) return Item();
  // The value is converted by the initial-value rules, so a value of the wrong kind writes the
  // type's empty default.
  d->writeItem(*i, dialog_initial_value(d->items()[*i].type, a[2]));
  return Item();
}

// DIALOG_STRING(cTitle, cPrompt) -> the text, NIL on Cancel.
Item fnDialogString(Args& a) {
  auto s = dialog_ask_string(std::string(a.strAt(0)), std::string(a.strAt(1)));
  return s ? xb::str(*s) : Item();
}

// YESNO(cMsg, [cTitle], [lForm])
Item fnYesNo(Args& a) { return xb::lgc(ask_yes_no(std::string(a.strAt(0)), std::string(a.strAt(1)), a.logAt(2))); }

// C_LXMESSAGE(cMsg, cTitle, [xButtons]) -> 1 OK, 2 Cancel, 6 Yes, 7 No.
Item fnCLxMessage(Args& a) {
  unsigned type = 0;
  if (a.isNumeric(2)) {
    type = unsigned(a.intAt(2));
  } else if (a.isString(2)) {
    std::string_view w = a.strAt(2);
    // Names must match exactly in lower case; any other string gives type 0.
    type = w == "ok;cancel" ? 1 : w == "yes;no" ? 4 : w == "yes;no;cancel" ? 3 : 0;
  }
  return xb::num(message_box_type(std::string(a.strAt(0)), std::string(a.strAt(1)), type));
}

// CONFIRMBOX(xIgnored, cText, cTitle, nButtons, nStyle): the box with the
// error handler silenced and the rich-edit focus mark set around it; 8
// buttons show OK alone and answer 2.
Item fnConfirmBox(Args& a) {
  // The earlier SUPPRERR setting is restored at the end only when the call answered with a
  // logical.
  Item previous = call_registered("SUPPRERR", {xb::lgc(true)}).value_or(Item());
  unsigned buttons = unsigned(a.intAt(3));
  // Buttons 8 is replaced by 0 before the style is merged, so buttons 8 with style 16 gives type
  // 16.
  unsigned type = (buttons == 8 ? 0 : buttons) | unsigned(a.intAt(4));
  // Each focus hook is optional and is checked on its own.
  if (dialog_hooks().markFocusStolen) dialog_hooks().markFocusStolen();
  int answer = message_box_type(std::string(a.strAt(1)), std::string(a.strAt(2)), type);
  if (dialog_hooks().restoreFocus) dialog_hooks().restoreFocus();
  if (previous.isLogical()) call_registered("SUPPRERR", {previous});
  return xb::num(buttons == 8 ? xb::ID_CANCEL : answer);
}

// SAFESTRING(cText, [lQuiet]): .F. when the user stops at the Break key;
// never dispatches window messages.
Item fnSafeString(Args& a) { return xb::lgc(safe_string(std::string(a.strAt(0)), a.logAt(1))); }

Item fnStatusString(Args& a) {
  status_text(std::string(a.strAt(0)));
  return xb::lgc(true);
}

// This reads the key state at once, with no confirmation prompt, unlike break_requested.
Item fnCtrlBreak(Args&) { return xb::lgc(xb::host().breakKeyDown()); }

}  // namespace

int message_box_type(const std::string& text, const std::string& title, unsigned type) {
  xb::BoxType t = xb::decodeBoxType(type);
  return xb::host().messageBox(text, title, t.buttons, t.icon, t.defaultAnswer);
}

bool break_requested() {
  // The question is asked only while the Break key is down.
  return xb::host().breakKeyDown() && ask_yes_no("Cancel operation?", "Interrupted", false);
}

void status_text(const std::string& text) { call_registered("C_STATUS", {xb::str(text)}); }

void register_dialog_functions() {
  static const xb::FuncDef defs[] = {
      {"LXDIALOG", fnLxDialog, xb::kSideEffect},
      {"LX_DIALOG_ENABLE", fnDialogEnable, xb::kSideEffect},
      {"LX_DIALOG_GET_VALUE", fnDialogGetValue},
      {"LX_DIALOG_SET_VALUE", fnDialogSetValue, xb::kSideEffect},
      {"DIALOG_STRING", fnDialogString, xb::kSideEffect},
      {"YESNO", fnYesNo, xb::kSideEffect},
      {"C_LXMESSAGE", fnCLxMessage, xb::kSideEffect},
      {"CONFIRMBOX", fnConfirmBox, xb::kSideEffect},
      {"SAFESTRING", fnSafeString, xb::kSideEffect},
      {"STATUSSTRING", fnStatusString, xb::kSideEffect},
      {"CTRLBREAK", fnCtrlBreak},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::shell
