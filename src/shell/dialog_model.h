// Described dialogs: a form given as data (a title, an optional help topic
// and an ordered list of items), built by the host's form builder, run
// modally or modelessly, validated on OK, answering one value per item.
//
// The form's controls are reached through a FormView. With windows the
// form builder supplies one over its widgets; without them the dialog
// keeps its own control state (MemoryView), on which a scripted user (or
// the unattended answer of lxrun) plays.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/host.h"
#include "runtime/core/item.h"

namespace lexmere::shell {

// Item type codes.
enum DialogItemType : int {
  DI_TEXT = 0,          // one-line text field with input-history recall
  DI_CHECK = 1,         // check box; extra: items it switches
  DI_LIST = 2,          // drop-down list, no typing
  DI_INTEGER = 3,       // integer field
  DI_NUMBER = 4,        // number field
  DI_FILE = 5,          // existing file, with a browse button
  DI_BUTTON = 6,        // push button
  DI_CHOICE = 7,        // editable choice (combo box with typing)
  DI_RECORD = 8,        // embedded record editor over a hash
  DI_OUTPUT_FILE = 9,   // output file
  DI_MARKUP = 128,      // read-only marked-up text, several lines
  DI_RTF = 256,         // read-only rich text, several lines
  DI_TEXT_ONCE = 512,   // one-line text never rewritten after creation
};
bool isKnownItemType(int type);
// Items framed by a group box carrying their prompt.
bool isBoxedItemType(int type);

// The typed value cell of an item: texts (0, 2, 5, 7, 9, 128, 256, 512;
// paths in UTF-8), an integer (3; 0/1 for a check box), a double (4), an
// item (6: the button's last result, NIL before the first press; 8: the
// hash, shared with the caller).
struct ValueCell {
  std::string text;
  int32_t integer = 0;
  double number = 0;
  xb::Item item;
};

class Dialog;
// validator(cell, dialog, index) -> valid; its data is what it captures.
using Validator = std::function<bool(ValueCell&, Dialog&, size_t)>;
// change(dialog, index, cell): a drop-down list's selection.
using ChangeCallback = std::function<void(Dialog&, size_t, ValueCell&)>;
// A push button's callback; its answer becomes the item's value.
using ButtonCallback = std::function<xb::Item(Dialog&, size_t)>;
// A modeless form's OK: the values collected.
using ApplyCallback = std::function<void(Dialog&, const std::vector<ValueCell>&)>;

// The type-dependent extra of an item.
struct ItemExtra {
  int number = 0;                    // 0, 512: maximum length (0 none); 1: items switched
  std::vector<std::string> choices;  // 2, 7
  std::string filter;                // 5, 9: filter specification
  ButtonCallback button;             // 6
};

struct DialogItem {
  std::string prompt;  // "_" marks the access key, "__" is an underscore
  ValueCell value;
  Validator validator;
  int type = DI_TEXT;
  ItemExtra extra;
  bool enabled = true;
  ChangeCallback change;
  int controlId = 0;  // 2i + 20, set when the form is built
};

// Control ids: the field 2i + 20, its label 2i + 21; OK 1, Cancel 2, Help 9.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdHelp = 9;
constexpr int fieldId(size_t index) { return int(2 * index + 20); }
constexpr int labelId(size_t index) { return int(2 * index + 21); }
// The item a control id belongs to, -1 for ids outside the items.
int itemOfControlId(int id, size_t itemCount);

// The live controls of a form.
class FormView {
 public:
  virtual ~FormView() = default;
  virtual std::string text(size_t i) const = 0;
  virtual void setText(size_t i, const std::string& text) = 0;
  virtual bool checked(size_t i) const = 0;
  virtual void setChecked(size_t i, bool on) = 0;
  // Drop-down lists: the selected entry (-1 none); selecting by text takes
  // the entry equal to it, none when no entry is.
  virtual int selection(size_t i) const = 0;
  virtual void selectText(size_t i, std::string_view text) = 0;
  virtual void setEnabled(size_t i, bool on) = 0;
  virtual bool enabled(size_t i) const = 0;
  // Focus on the item's field, its text selected when asked.
  virtual void focus(size_t i, bool selectAll) = 0;
  virtual int focused() const = 0;
  virtual void beep() = 0;
  // The record editor (8) stores the edit in progress.
  virtual void storePendingEdit(size_t) {}
};

// The control state of a form shown without windows.
class MemoryView final : public FormView {
 public:
  explicit MemoryView(const Dialog& d);
  std::string text(size_t i) const override { return at(i).text; }
  void setText(size_t i, const std::string& text) override { at(i).text = text; }
  bool checked(size_t i) const override { return at(i).checked; }
  void setChecked(size_t i, bool on) override { at(i).checked = on; }
  int selection(size_t i) const override { return at(i).selection; }
  void selectText(size_t i, std::string_view text) override;
  void setEnabled(size_t i, bool on) override { at(i).enabled = on; }
  bool enabled(size_t i) const override { return at(i).enabled; }
  void focus(size_t i, bool) override { focused_ = int(i); }
  int focused() const override { return focused_; }
  void beep() override { ++beeps; }
  int beeps = 0;

 private:
  struct Control {
    std::string text;
    bool checked = false;
    int selection = -1;
    bool enabled = true;
    std::vector<std::string> choices;
  };
  Control& at(size_t i) { return controls_.at(i); }
  const Control& at(size_t i) const { return controls_.at(i); }
  std::vector<Control> controls_;
  int focused_ = -1;
};

class Dialog final : public xb::FormDriver {
 public:
  Dialog(std::string title, std::string help, ApplyCallback apply = {});
  ~Dialog() override;
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  const std::string& title() const { return title_; }
  const std::string& help() const { return help_; }
  bool modeless() const { return bool(apply_); }
  std::vector<DialogItem>& items() { return items_; }
  const std::vector<DialogItem>& items() const { return items_; }
  // The values collected by the last accepted OK.
  std::vector<ValueCell>& values() { return values_; }
  // The handle scripts see as hDlg: a number that finds the dialog while
  // it lives, and nothing after.
  int64_t handle() const { return handle_; }
  static Dialog* fromHandle(int64_t handle);

  // ---- building and running ----
  // Binds the controls (null: the dialog's own memory view), writes every
  // initial value, disables what unchecked boxes switch off and calls each
  // drop-down list's change callback with its initial selection.
  void build(FormView* view);
  FormView* view() const { return view_; }
  // The controls are gone (the window closed): reads give the values as
  // they stand.
  void detachView() { view_ = nullptr; }
  // The builder leaves its window here (the form's "window" field).
  void* window = nullptr;
  // Set by the builder: the form's minimum size.
  int minWidth = 0, minHeight = 0;

  // Reads the control into a cell; for integers and numbers *readOk says
  // whether the text was one.
  ValueCell readItem(size_t i, bool* readOk = nullptr);
  // Writes a cell into the control (also normalises what the user typed).
  void writeItem(size_t i, const ValueCell& cell);
  void enableItem(size_t i, bool on);

  // OK: validates the items in order; the first invalid one takes the
  // focus and the form beeps (a number item that holds no number names
  // itself in a box first). When all are valid the values are collected,
  // typed texts and paths go to the history, and a modeless form applies.
  bool validate();
  // The user's actions.
  void checkBoxClicked(size_t i);
  void listSelectionDone(size_t i);
  void buttonClicked(size_t i);
  // A file item's browse button: the remembered filter index is shared by
  // all forms.
  void fileButtonClicked(size_t i);
  static int& rememberedFilterIndex();

  // ---- FormDriver ----
  std::string formTitle() const override { return title_; }
  size_t itemCount() const override { return items_.size(); }
  int itemType(size_t i) const override { return items_.at(i).type; }
  void buildWithoutWindows() override { build(nullptr); }
  std::string itemShown(size_t i) const override;
  bool itemEnabled(size_t i) const override;
  void enterText(size_t i, std::string_view text) override;
  void clickItem(size_t i) override;
  bool pressOk() override { return validate(); }
  int focusedItem() const override { return view_ ? view_->focused() : -1; }

 private:
  std::string title_, help_;
  ApplyCallback apply_;
  std::vector<DialogItem> items_;
  std::vector<ValueCell> values_;
  std::unique_ptr<MemoryView> memory_;
  FormView* view_ = nullptr;
  int64_t handle_;
};

// A prompt as messages name its field: without the key marks ("&" or "_"
// before a letter; doubled, the mark itself) and the closing colon.
std::string dialog_prompt_text(std::string_view prompt);

// ---- the native operations ----
// An item. extra is kept only where the type uses it; a missing validator
// (and every check box) accepts; the change callback is kept for
// drop-down lists only.
DialogItem dialog_item_new(int type, std::string prompt, ValueCell value, ItemExtra extra = {},
                           Validator validator = {}, ChangeCallback change = {});
std::unique_ptr<Dialog> dialog_new(std::string title, std::string help, ApplyCallback apply = {});
void dialog_add_item(Dialog& d, DialogItem item);
// Runs a form modally: the values on OK, nothing on Cancel or when the
// form cannot be shown.
std::optional<std::vector<ValueCell>> dialog_run_form(Dialog& d);
std::optional<std::vector<ValueCell>> dialog_run(std::string title, std::string help, std::vector<DialogItem> items);
// Shows a modeless form; it lives until Cancel (the host owns it then).
// False when it could not be shown.
bool dialog_run_modeless(std::unique_ptr<Dialog> d);
// The window of a modeless form is gone: its description is freed.
void dialog_modeless_closed(Dialog* d);
void dialog_enable_item(Dialog& d, size_t index, bool on);
// One type-0 item; nothing on Cancel.
std::optional<std::string> dialog_ask_string(const std::string& title, const std::string& prompt);
// As a form: one read-only text, true on OK; else a Yes/No box with No the
// default.
bool ask_yes_no(const std::string& message, const std::string& title, bool asForm);

// Hooks the window side installs: what happens around a modal run
// (refreshing the active window and checking its table afterwards), and
// the form a modeless run leaves to it.
struct DialogHooks {
  std::function<void()> beforeModal;
  std::function<void()> afterModal;
  // The rich-edit layer's focus mark around a box (CONFIRMBOX): set on the
  // focused control before, the focus given back after.
  std::function<void()> markFocusStolen;
  std::function<void()> restoreFocus;
};
DialogHooks& dialog_hooks();

// ---- the standard validators ----
bool validate_not_empty(ValueCell& cell, Dialog& d, size_t index);
Validator validate_in_list(std::vector<std::string> list);
Validator validate_range(double minimum, double maximum);
bool validate_overwrite(ValueCell& cell, Dialog& d, size_t index);

}  // namespace lexmere::shell
