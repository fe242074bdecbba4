/*
 * Implements described dialogs on top of a FormView. Each Dialog registers itself under a numeric
 * handle in a process-wide map for as long as it exists, and reaches its controls only through the
 * view that build binds: the host's widgets, or a MemoryView the dialog owns. The usual order is
 * build, then user actions (clickItem, enterText and the click handlers), then validate on OK.
 * validate reads each control back into a ValueCell, checks it, records history and hands the
 * values to a modeless form's apply callback. Validators and callbacks may destroy the dialog, so
 * methods that call them re-check fromHandle against a saved handle before touching members again.
 */
#include "shell/dialog_model.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "shell/bridge_wrappers.h"
#include "shell/dialog_values.h"
#include "shell/history.h"
#include "shell/paths.h"

namespace lexmere::shell {

namespace {
// A function-local static, so the map exists before any constructor or destructor uses it. Its
// pointers are non-owning and are erased by the destructor.
std::map<int64_t, Dialog*>& liveDialogs() {
  static std::map<int64_t, Dialog*> live;
  return live;
}
// Handles only grow from 1, so a destroyed dialog's handle is not handed out again and fromHandle
// answers null for it.
int64_t g_nextHandle = 1;

// These are the types whose control carries text; itemShown and enterText use this test. Check
// boxes, lists, buttons and records fall outside it.
bool hasTextField(int type) {
  switch (type) {
    case DI_TEXT: case DI_INTEGER: case DI_NUMBER: case DI_FILE: case DI_CHOICE: case DI_OUTPUT_FILE:
    case DI_TEXT_ONCE: case DI_MARKUP: case DI_RTF:
      return true;
    default: return false;
  }
}
}  // namespace

// The contiguous codes 0 to 9 are known, plus 128, 256 and 512; for example, 10 or 64 are
// rejected.
bool isKnownItemType(int type) {
  return (type >= DI_TEXT && type <= DI_OUTPUT_FILE) || type == DI_MARKUP || type == DI_RTF || type == DI_TEXT_ONCE;
}

bool isBoxedItemType(int type) {
  return type == DI_TEXT || type == DI_LIST || type == DI_RECORD || type == DI_MARKUP || type == DI_RTF ||
         type == DI_TEXT_ONCE;
}

// This is the inverse of fieldId: 24 / 2 - 10 = 2. Integer division also maps label 25 to item 2.
// OK, Cancel and Help, and ids past the last item, give -1.
int itemOfControlId(int id, size_t itemCount) {
  int i = id / 2 - 10;
  return id >= 20 && i >= 0 && size_t(i) < itemCount ? i : -1;
}

// ---------------------------------------------------------------- MemoryView

MemoryView::MemoryView(const Dialog& d) {
  // There is one control per item, in item order, so control index equals item index. Only the
  // choices are copied; build fills in the rest.
  for (const DialogItem& it : d.items()) {
    Control c;
    c.choices = it.extra.choices;
    controls_.push_back(std::move(c));
  }
}

// The first exact, case-sensitive match wins. With choices {"a","b"}, the text "b" selects 1; a
// text not in the list gives -1 and an empty text.
void MemoryView::selectText(size_t i, std::string_view text) {
  Control& c = at(i);
  c.selection = -1;
  for (size_t k = 0; k < c.choices.size(); ++k)
    if (c.choices[k] == text) {
      c.selection = int(k);
      break;
    }
  c.text = c.selection >= 0 ? c.choices[size_t(c.selection)] : std::string();
}

// ---------------------------------------------------------------- Dialog

Dialog::Dialog(std::string title, std::string help, ApplyCallback apply)
    : title_(std::move(title)), help_(std::move(help)), apply_(std::move(apply)), handle_(g_nextHandle++) {
  liveDialogs()[handle_] = this;
}

Dialog::~Dialog() { liveDialogs().erase(handle_); }

Dialog* Dialog::fromHandle(int64_t handle) {
  auto it = liveDialogs().find(handle);
  return it == liveDialogs().end() ? nullptr : it->second;
}

int& Dialog::rememberedFilterIndex() {
  static int index = 1;
  return index;
}

// A missing view is replaced by an owned MemoryView, which memory_ keeps alive as long as the
// dialog.
void Dialog::build(FormView* view) {
  if (!view) {
    memory_ = std::make_unique<MemoryView>(*this);
    view = memory_.get();
  }
  view_ = view;
  for (size_t i = 0; i < items_.size(); ++i) {
    items_[i].controlId = fieldId(i);
    DialogItem& it = items_[i];
    // Values the writer leaves alone still start in their controls.
    switch (it.type) {
      // writeItem skips lists and never rewrites type 512, so their initial values are placed
      // directly.
      case DI_LIST: view_->selectText(i, it.value.text); break;
      case DI_TEXT_ONCE: view_->setText(i, it.value.text); break;
      default: writeItem(i, it.value); break;
    }
  }
  // This second pass runs once all values are in place. An unchecked box at index 1 with number 2
  // disables items 2 and 3; a negative number disables none.
  for (size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i].enabled) view_->setEnabled(i, false);
    if (items_[i].type == DI_CHECK && !items_[i].value.integer)
      for (size_t k = i + 1; k <= i + size_t(std::max(0, items_[i].extra.number)) && k < items_.size(); ++k)
        view_->setEnabled(k, false);
  }
  // Change callbacks may destroy the form or detach its view; the saved handle stops the loop
  // without touching members.
  const int64_t self = handle_;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].type != DI_LIST) continue;
    listSelectionDone(i);
    if (fromHandle(self) != this || !view_) return;
  }
}

// The read starts from the stored value, so whatever the control does not carry (a button's or
// record's item) comes back unchanged. Without a view, the stored value is returned and readOk is
// true.
ValueCell Dialog::readItem(size_t i, bool* readOk) {
  DialogItem& it = items_.at(i);
  ValueCell cell = it.value;
  if (readOk) *readOk = true;
  if (!view_) return cell;
  switch (it.type) {
    case DI_TEXT:
    case DI_TEXT_ONCE:
    case DI_FILE:
    case DI_OUTPUT_FILE: cell.text = view_->text(i); break;
    case DI_CHECK: cell.integer = view_->checked(i) ? 1 : 0; break;
    case DI_LIST: {
      int sel = view_->selection(i);
      // A selection outside the choices reads as an empty text instead of indexing past the
      // vector.
      cell.text = sel >= 0 && size_t(sel) < it.extra.choices.size() ? it.extra.choices[size_t(sel)] : std::string();
      break;
    }
    case DI_INTEGER: {
      // Unparsable text reads as 0 and reports failure through readOk, which validate treats as
      // invalid.
      auto v = parse_field_integer(view_->text(i));
      cell.integer = v.value_or(0);
      if (readOk) *readOk = v.has_value();
      break;
    }
    case DI_NUMBER: {
      auto v = parse_field_number(view_->text(i));
      cell.number = v.value_or(0);
      if (readOk) *readOk = v.has_value();
      break;
    }
    case DI_CHOICE: cell.text = cut_utf8(view_->text(i), kChoiceTextMax); break;
    // The cell keeps the stored item; the view only stores its pending edit.
    case DI_RECORD: view_->storePendingEdit(i); break;
    default: break;  // 6: the button's last result; 128, 256: nothing
  }
  return cell;
}

void Dialog::writeItem(size_t i, const ValueCell& cell) {
  DialogItem& it = items_.at(i);
  if (!view_) return;
  switch (it.type) {
    case DI_TEXT:
    case DI_FILE:
    case DI_OUTPUT_FILE:
    case DI_MARKUP:
    case DI_RTF: view_->setText(i, cell.text); break;
    case DI_CHECK: view_->setChecked(i, cell.integer != 0); break;
    // Writing back after a valid read normalises the field: an integer is shown as std::to_string
    // of its parsed value.
    case DI_INTEGER: view_->setText(i, std::to_string(cell.integer)); break;
    case DI_NUMBER: view_->setText(i, format_field_number(cell.number)); break;
    case DI_CHOICE:
      view_->selectText(i, cell.text);
      // The text is set after selecting, because selecting a text absent from the choices clears
      // it (as MemoryView does).
      view_->setText(i, cell.text);
      break;
    default: break;  // 2, 6, 8 and 512 stay as they are
  }
}

void Dialog::enableItem(size_t i, bool on) {
  // Out-of-range indexes are ignored. Without a view, nothing changes, not even the item's own
  // enabled flag.
  if (i >= items_.size()) return;
  if (view_) view_->setEnabled(i, on);
}

bool Dialog::validate() {
  if (!view_) return false;
  const int64_t self = handle_;
  for (size_t i = 0; i < items_.size(); ++i) {
    // Check boxes and records are never validated.
    if (items_[i].type == DI_CHECK || items_[i].type == DI_RECORD) continue;
    bool readOk = true;
    ValueCell cell = readItem(i, &readOk);
    Validator validator = items_[i].validator;  // the callback may replace the item
    // A number that is not one would be taken for 0 unseen: the box says
    // which field holds it.
    if (!readOk && items_[i].type == DI_NUMBER)
      xb::host().messageBox(dialog_prompt_text(items_[i].prompt) + ": \"" + view_->text(i) + "\" is not a number",
                            "Lexmere error message", xb::Buttons::Ok, xb::Icon::Error);
    // The message box runs modally, and the form may close meanwhile.
    if (fromHandle(self) != this || !view_) return false;
    // A failed parse is invalid even before the validator runs.
    bool valid = readOk && (!validator || validator(cell, *this, i));
    // The form may have gone away under its validator.
    if (fromHandle(self) != this || !view_ || i >= items_.size()) return false;
    const DialogItem& it = items_[i];
    if (valid) {
      writeItem(i, cell);
      continue;
    }
    // Text is selected except in lists and buttons, and the first invalid item ends the pass.
    view_->focus(i, it.type != DI_LIST && it.type != DI_BUTTON);
    view_->beep();
    return false;
  }
  // This pass is reached only when every item passed. Values are read again, one per item in item
  // order, including buttons and records.
  values_.clear();
  for (size_t i = 0; i < items_.size(); ++i) {
    values_.push_back(readItem(i));
    switch (items_[i].type) {
      case DI_TEXT:
      case DI_TEXT_ONCE:
      case DI_CHOICE: history_note(values_.back().text); break;
      case DI_FILE:
      case DI_OUTPUT_FILE:
        if (!values_.back().text.empty()) history_add_path(values_.back().text);
        break;
      default: break;
    }
  }
  if (apply_) {
    // The values are moved out and the callback copied before the call, since apply may destroy
    // this dialog.
    std::vector<ValueCell> values = std::move(values_);
    values_.clear();
    ApplyCallback apply = apply_;
    apply(*this, values);
  }
  return true;
}

void Dialog::checkBoxClicked(size_t i) {
  DialogItem& it = items_.at(i);
  bool on = view_ && view_->checked(i);
  // Without a view, on is false, but enableItem then changes nothing.
  for (size_t k = i + 1; k <= i + size_t(std::max(0, it.extra.number)) && k < items_.size(); ++k) enableItem(k, on);
}

void Dialog::listSelectionDone(size_t i) {
  ChangeCallback change = items_.at(i).change;  // kept alive while it runs
  if (!change) return;
  // The cell comes from the control's current selection, so the callback sees what the user
  // picked.
  ValueCell cell = readItem(i);
  change(*this, i, cell);
}

void Dialog::buttonClicked(size_t i) {
  ButtonCallback button = items_.at(i).extra.button;
  if (!button) return;
  const int64_t self = handle_;
  xb::Item result = button(*this, i);
  // The result is stored only if the dialog survived the callback and the index is still valid.
  if (Dialog::fromHandle(self) == this && i < items_.size()) items_[i].value.item = std::move(result);
}

void Dialog::fileButtonClicked(size_t i) {
  DialogItem& it = items_.at(i);
  xb::FileDialogRequest req;
  req.title = it.prompt;
  // Only the first underscore is removed, so "_Input file" becomes the title "Input file".
  if (size_t u = req.title.find('_'); u != std::string::npos) req.title.erase(u, 1);
  req.filter = it.extra.filter;
  req.initialName = view_ ? view_->text(i) : std::string();
  // A chosen path replaces the field and refocuses it with its text selected; cancelling leaves
  // the field alone.
  if (auto chosen = xb::host().fileDialog(req); chosen && view_) {
    view_->setText(i, *chosen);
    view_->focus(i, true);
  }
}

// A check box shows "1" or "0", a list its selected entry, and text types their field. Other
// types, or no view, show an empty text.
std::string Dialog::itemShown(size_t i) const {
  if (!view_) return {};
  switch (items_.at(i).type) {
    case DI_CHECK: return view_->checked(i) ? "1" : "0";
    case DI_LIST: {
      int sel = view_->selection(i);
      const auto& choices = items_[i].extra.choices;
      return sel >= 0 && size_t(sel) < choices.size() ? choices[size_t(sel)] : std::string();
    }
    default: return hasTextField(items_[i].type) ? view_->text(i) : std::string();
  }
}

// Before build or after detachView, this falls back to the item's own flag.
bool Dialog::itemEnabled(size_t i) const { return view_ ? view_->enabled(i) : items_.at(i).enabled; }

void Dialog::enterText(size_t i, std::string_view text) {
  // Disabled controls ignore scripted input. A list takes the matching entry and fires its change
  // callback; a check box is on only for exactly "1".
  if (!view_ || i >= items_.size() || !view_->enabled(i)) return;
  switch (items_[i].type) {
    case DI_LIST:
      view_->selectText(i, text);
      listSelectionDone(i);
      break;
    case DI_CHECK: view_->setChecked(i, text == "1"); break;
    default:
      if (hasTextField(items_[i].type)) view_->setText(i, std::string(text));
      break;
  }
}

void Dialog::clickItem(size_t i) {
  if (!view_ || i >= items_.size() || !view_->enabled(i)) return;
  switch (items_[i].type) {
    case DI_CHECK:
      // The box is toggled before checkBoxClicked so that the switched items follow its new state.
      view_->setChecked(i, !view_->checked(i));
      checkBoxClicked(i);
      break;
    case DI_BUTTON: buttonClicked(i); break;
    case DI_FILE:
    case DI_OUTPUT_FILE: fileButtonClicked(i); break;
    default: break;
  }
}

// ---------------------------------------------------------------- operations

std::string dialog_prompt_text(std::string_view prompt) {
  std::string out;
  for (size_t i = 0; i < prompt.size(); ++i) {
    // A mark before a different character is dropped and a doubled mark keeps one copy. "&Name:"
    // gives "Name" and "A__B" gives "A_B"; a trailing mark is kept.
    if ((prompt[i] == '&' || prompt[i] == '_') && i + 1 < prompt.size() && prompt[i + 1] != prompt[i]) continue;
    if ((prompt[i] == '&' || prompt[i] == '_') && i + 1 < prompt.size()) ++i;
    out += prompt[i];
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == ':')) out.pop_back();
  return out;
}

DialogItem dialog_item_new(int type, std::string prompt, ValueCell value, ItemExtra extra, Validator validator,
                           ChangeCallback change) {
  DialogItem it;
  it.type = type;
  it.prompt = std::move(prompt);
  it.value = std::move(value);
  // Each type keeps only its part of extra; for example, a filter given for a text item is
  // dropped.
  switch (type) {
    case DI_TEXT:
    case DI_CHECK:
    case DI_TEXT_ONCE: it.extra.number = extra.number; break;
    case DI_LIST:
    case DI_CHOICE: it.extra.choices = std::move(extra.choices); break;
    case DI_FILE:
    case DI_OUTPUT_FILE: it.extra.filter = std::move(extra.filter); break;
    case DI_BUTTON:
      it.extra.button = std::move(extra.button);
      it.value.item = xb::Item();  // no result before the first press
      break;
    default: break;
  }
  // Check boxes never hold a validator, matching validate, which skips them.
  if (type != DI_CHECK) it.validator = std::move(validator);
  if (type == DI_LIST) it.change = std::move(change);
  return it;
}

std::unique_ptr<Dialog> dialog_new(std::string title, std::string help, ApplyCallback apply) {
  return std::make_unique<Dialog>(std::move(title), std::move(help), std::move(apply));
}

void dialog_add_item(Dialog& d, DialogItem item) { d.items().push_back(std::move(item)); }

DialogHooks& dialog_hooks() {
  static DialogHooks hooks;
  return hooks;
}

std::optional<std::vector<ValueCell>> dialog_run_form(Dialog& d) {
  // Empty hooks are skipped. afterModal runs whatever the result, a failed form included.
  if (dialog_hooks().beforeModal) dialog_hooks().beforeModal();
  int result = xb::host().runForm(d, false);
  if (result == xb::kFormFailed)
    xb::host().messageBox("An error occured: the form could not be created", "Lexmere error message",
                          xb::Buttons::Ok, xb::Icon::Error);
  if (dialog_hooks().afterModal) dialog_hooks().afterModal();
  if (result != xb::kFormAccepted) return std::nullopt;
  // Only an accepted form answers, with the values moved out of the dialog.
  return std::move(d.values());
}

std::optional<std::vector<ValueCell>> dialog_run(std::string title, std::string help, std::vector<DialogItem> items) {
  // The dialog dies on return, after its values were moved into the result.
  auto d = dialog_new(std::move(title), std::move(help));
  for (DialogItem& it : items) dialog_add_item(*d, std::move(it));
  return dialog_run_form(*d);
}

namespace {
// Modeless forms live until their window closes.
std::vector<std::unique_ptr<Dialog>>& modelessDialogs() {
  static std::vector<std::unique_ptr<Dialog>> open;
  return open;
}
}  // namespace

bool dialog_run_modeless(std::unique_ptr<Dialog> d) {
  // The pointer is taken before ownership moves into the open list, which keeps the form alive
  // while the host runs it.
  Dialog* form = d.get();
  modelessDialogs().push_back(std::move(d));
  int result = xb::host().runForm(*form, true);
  // A host without windows plays the whole life of the form in its run.
  if (result != xb::kFormAccepted || !xb::host().hasGui()) dialog_modeless_closed(form);
  // A shown windowed form stays in the list until dialog_modeless_closed.
  return result == xb::kFormAccepted;
}

void dialog_modeless_closed(Dialog* d) {
  auto& open = modelessDialogs();
  for (auto it = open.begin(); it != open.end(); ++it)
    if (it->get() == d) {
      // Erasing the unique_ptr destroys the dialog and drops its handle; an unknown pointer is
      // ignored.
      open.erase(it);
      return;
    }
}

void dialog_enable_item(Dialog& d, size_t index, bool on) { d.enableItem(index, on); }

std::optional<std::string> dialog_ask_string(const std::string& title, const std::string& prompt) {
  std::vector<DialogItem> items;
  items.push_back(dialog_item_new(DI_TEXT, prompt, {}));
  auto values = dialog_run(title, "", std::move(items));
  if (!values) return std::nullopt;
  // An empty field answers an empty string, not nothing.
  return values->at(0).text;
}

bool ask_yes_no(const std::string& message, const std::string& title, bool asForm) {
  if (asForm) {
    std::vector<DialogItem> items;
    ValueCell v;
    v.text = message;
    items.push_back(dialog_item_new(DI_MARKUP, "", v));
    // OK counts as yes; the box variant has No as its default button.
    return dialog_run(title, "", std::move(items)).has_value();
  }
  return xb::host().messageBox(message, title, xb::Buttons::YesNo, xb::Icon::Question, xb::ID_NO) == xb::ID_YES;
}

// ---------------------------------------------------------------- validators

bool validate_not_empty(ValueCell& cell, Dialog& d, size_t index) {
  // Integers and numbers are empty at zero, and texts when empty or starting with a NUL byte.
  // Other types, choices included, always fail.
  switch (d.items().at(index).type) {
    case DI_INTEGER: return cell.integer != 0;
    case DI_NUMBER: return cell.number != 0;
    case DI_TEXT:
    case DI_LIST:
    case DI_FILE:
    case DI_OUTPUT_FILE:
    case DI_TEXT_ONCE: return !cell.text.empty() && cell.text[0] != '\0';
    default: return false;
  }
}

Validator validate_in_list(std::vector<std::string> list) {
  // strcasecmp makes the comparison case-insensitive, so "YES" matches "yes". Non-text types fail.
  return [list = std::move(list)](ValueCell& cell, Dialog& d, size_t index) {
    switch (d.items().at(index).type) {
      case DI_TEXT: case DI_LIST: case DI_FILE: case DI_CHOICE: case DI_OUTPUT_FILE: break;
      default: return false;
    }
    for (const std::string& s : list)
      if (strcasecmp(s.c_str(), cell.text.c_str()) == 0) return true;
    return false;
  };
}

Validator validate_range(double minimum, double maximum) {
  return [minimum, maximum](ValueCell& cell, Dialog& d, size_t index) {
    if (d.items().at(index).type == DI_NUMBER) return minimum <= cell.number && cell.number <= maximum;
    // Integers are compared with bounds truncated toward zero, so 1.9 to 5.9 accepts 1 to 5.
    int32_t lo = int32_t(minimum), hi = int32_t(maximum);
    return lo <= cell.integer && cell.integer <= hi;
  };
}

bool validate_overwrite(ValueCell& cell, Dialog& d, size_t index) {
  if (d.items().at(index).type != DI_OUTPUT_FILE) return false;
  if (cell.text.empty()) return false;
  // A path that neither exists nor satisfies prg_trueDBF passes unasked. Otherwise the user
  // confirms, with No as the default.
  if (!path_exists(cell.text) && !prg_trueDBF(cell.text)) return true;
  return xb::host().messageBox("Overwrite existing file?", "File already exists", xb::Buttons::YesNo,
                               xb::Icon::Question, xb::ID_NO) == xb::ID_YES;
}

}  // namespace lexmere::shell
