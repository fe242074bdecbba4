/*
 * A builder for procedure dialogs: each adding method appends one item to an owned dialog and
 * returns the form, so calls chain, and the answers come back in the order the items were added.
 * ask runs the dialog; ask_checked also checks that the source named in item 0, and the target in
 * item 1 when asked for, exist. The free functions build validators that accept a source file
 * under several candidate names, and native code blocks that call progress and formatting
 * functions by name, giving an empty item when the function is not registered.
 */
#include "procs/procedure_form.h"

#include "procs/check_existence.h"
#include "procs/procedure_calls.h"
#include "procs/source_table.h"
#include "procs/table_names.h"
#include "procs/user_message.h"
#include "shell/native_block.h"
#include "shell/paths.h"

namespace lexmere::procs {

// "ab  " gives "ab"; an all-blank text gives "", because npos + 1 wraps to 0 and erases
// everything.
std::string FormAnswers::trimmed(size_t i) const {
  std::string t = text(i);
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

namespace {

shell::ValueCell text_cell(std::string text) {
  shell::ValueCell cell;
  cell.text = std::move(text);
  return cell;
}

shell::ValueCell integer_cell(int n) {
  shell::ValueCell cell;
  cell.integer = n;
  return cell;
}

shell::ItemExtra filter_extra(std::string filter) {
  shell::ItemExtra extra;
  extra.filter = std::move(filter);
  return extra;
}

}  // namespace

// The form owns the dialog for its whole life; every adding method appends to it.
ProcedureForm::ProcedureForm(std::string title, std::string help)
    : dialog_(shell::dialog_new(std::move(title), std::move(help))) {}

ProcedureForm::~ProcedureForm() = default;

// Returns the form for chaining; the position of each call fixes the index of its answer.
ProcedureForm& ProcedureForm::add(int type, std::string prompt, shell::ValueCell value, shell::ItemExtra extra,
                                  shell::Validator valid) {
  shell::dialog_add_item(*dialog_, shell::dialog_item_new(type, std::move(prompt), std::move(value),
                                                          std::move(extra), std::move(valid)));
  return *this;
}

ProcedureForm& ProcedureForm::source(std::string value, std::string filter, shell::Validator valid) {
  return file("Source file (with extension)", std::move(value), std::move(filter), std::move(valid));
}

ProcedureForm& ProcedureForm::target(std::string filter, std::string value) {
  return output_file("Target file", std::move(value), std::move(filter));
}

ProcedureForm& ProcedureForm::file(std::string prompt, std::string value, std::string filter,
                                   shell::Validator valid) {
  return add(shell::DI_FILE, std::move(prompt), text_cell(std::move(value)), filter_extra(std::move(filter)),
             std::move(valid));
}

ProcedureForm& ProcedureForm::output_file(std::string prompt, std::string value, std::string filter,
                                          shell::Validator valid) {
  return add(shell::DI_OUTPUT_FILE, std::move(prompt), text_cell(std::move(value)), filter_extra(std::move(filter)),
             std::move(valid));
}

ProcedureForm& ProcedureForm::text(std::string prompt, std::string value, shell::Validator valid) {
  return add(shell::DI_TEXT, std::move(prompt), text_cell(std::move(value)), {}, std::move(valid));
}

ProcedureForm& ProcedureForm::list(std::string prompt, std::string value, std::vector<std::string> choices) {
  shell::ItemExtra extra;
  extra.choices = std::move(choices);
  return add(shell::DI_LIST, std::move(prompt), text_cell(std::move(value)), std::move(extra), {});
}

ProcedureForm& ProcedureForm::check(std::string prompt, bool on) {
  return add(shell::DI_CHECK, std::move(prompt), integer_cell(on ? 1 : 0), {}, {});
}

ProcedureForm& ProcedureForm::integer(std::string prompt, int value, shell::Validator valid) {
  return add(shell::DI_INTEGER, std::move(prompt), integer_cell(value), {}, std::move(valid));
}

// Empty when the dialog gives back no values.
std::optional<FormAnswers> ProcedureForm::ask() {
  std::optional<std::vector<shell::ValueCell>> values = shell::dialog_run_form(*dialog_);
  if (!values) return std::nullopt;
  return FormAnswers(std::move(*values));
}

std::optional<FormAnswers> ProcedureForm::ask_checked(bool with_target) {
  std::optional<FormAnswers> answers = ask();
  if (!answers) return std::nullopt;
  // The target is taken from item 1 only when the form has a second item, so the source must be
  // added first and the target second.
  const bool has_target = with_target && dialog_->items().size() > 1;
  const std::string target = has_target ? answers->text(1) : std::string();
  // A failed existence check gives no answers, just as a dialog that returned nothing does.
  if (!existence_checks(answers->text(0), has_target ? &target : nullptr)) return std::nullopt;
  return answers;
}

shell::Validator existing_source(bool optional) {
  return [optional](shell::ValueCell& cell, shell::Dialog&, size_t) {
    std::string name = cell.text;
    // Trailing blanks are dropped first, so a blank-only entry counts as empty and passes when the
    // source is optional.
    name.erase(name.find_last_not_of(' ') + 1);
    if (name.empty() && optional) return true;
    // As lenient as the procedures' own look-ups, so that no name one of
    // them would take is refused here.
    for (const std::string& candidate : {name, name + ".dbf", without_extension(name) + ".dbf"})
      if (find_source_file(candidate)) return true;
    tell_user("File " + name + " doesn't exist!");
    return false;
  };
}

std::string with_extension(std::string path, std::string_view ext) {
  shell::path_set_extension(path, ext);
  return path;
}

// The string is the block's script form; the native lambda passes the first argument, or an empty
// item when there is none.
xb::Item percent_init_block() {
  return shell::make_native_block(
      [](std::span<const xb::Item> args) {
        return call_if_available("PERCENTINIT", {args.empty() ? xb::Item() : args[0]}).value_or(xb::Item());
      },
      "{|n| PERCENTINIT(n)}");
}

// The argument is ignored; each evaluation calls PERCENTSTRING with true.
xb::Item percent_step_block() {
  return shell::make_native_block(
      [](std::span<const xb::Item>) {
        return call_if_available("PERCENTSTRING", {xb::lgc(true)}).value_or(xb::Item());
      },
      "{|n| PERCENTSTRING(.T.)}");
}

// The function name is captured by value, so the block stays valid after the caller's string is
// gone.
xb::Item pass_block(const std::string& function) {
  return shell::make_native_block(
      [function](std::span<const xb::Item> args) {
        return call_if_available(function, {args.empty() ? xb::Item() : args[0]}).value_or(xb::Item());
      },
      "{|x| " + function + "(x)}");
}

xb::Item format_block(const std::string& function, const std::string& format) {
  return shell::make_native_block(
      [function, format](std::span<const xb::Item> args) {
        std::string text = format;
        const size_t at = text.find("%d");
        // A non-numeric or missing argument counts as 0, and fractions are cut toward zero: with
        // "Record %d" and 12.7 the text is "Record 12".
        const long long n = !args.empty() && args[0].isNumeric() ? static_cast<long long>(args[0].asDouble()) : 0;
        // Only the first "%d" is replaced; a format without one is passed unchanged.
        if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
        return call_if_available(function, {xb::str(text)}).value_or(xb::Item());
      },
      "{|n| " + function + "(HB_STRFORMAT(\"" + format + "\", n))}");
}

}  // namespace lexmere::procs
