/*
 * Helpers the exports share: running an optional registered dialog, reading a text argument, a
 * compiled per-record filter and the progress callbacks. RecordCondition::compile must run before
 * passes, and both select the source table first, because the condition's field names resolve in
 * the current work area.
 */
#include "procs/export_run.h"

#include "db/condition.h"

#include "procs/source_table.h"
#include "procs/trapped.h"
#include "runtime/core/host.h"
#include "runtime/core/macro.h"
#include "runtime/core/registry.h"

namespace lexmere::procs {

std::optional<xb::Item> run_dialog(std::string_view dialog_function) {
  // Without a GUI or a registered dialog function the caller gets nothing, which dialog_or_false
  // turns into .F.
  if (!xb::host().hasGui()) return std::nullopt;
  const xb::Function* f = xb::Registry::global().find(dialog_function);
  if (!f) return std::nullopt;
  return xb::callFunction(*f, {});
}

xb::Item dialog_or_false(std::string_view dialog_function) {
  std::optional<xb::Item> r = run_dialog(dialog_function);
  return r ? *r : xb::lgc(false);
}

std::string text_arg(const xb::Args& a, size_t i, std::string def) {
  return a.isString(i) ? std::string(a.strAt(i)) : def;
}

bool RecordCondition::compile(std::string_view text, SourceTable& table, std::string* error) {
  text_ = std::string(text);
  size_t first = text_.find_first_not_of(" \t\r\n");
  // Blank or empty text leaves a NIL block, so passes accepts every record.
  if (first == std::string::npos) {
    block_ = xb::Item();
    return true;
  }
  // The rewriting looks the field names up in the current table.
  table.select();
  return trapped(
      [&] {
        block_ = xb::Item::block(xb::macro::compile(db::process_condition(text_, false)));
        return true;
      },
      error);
}

bool RecordCondition::passes(SourceTable& table, bool* result, std::string* error) {
  if (block_.isNil()) {
    *result = true;
    return true;
  }
  table.select();
  xb::Item value;
  if (!trapped(
          [&] {
            value = xb::evalBlock(block_);
            return true;
          },
          error))
    return false;
  // A condition that yields a non-logical value is a failure, not a rejection, so the export stops
  // with this message.
  if (!value.isLogical()) {
    *error = "Not a logical expression: " + text_;
    return false;
  }
  *result = value.asLogical();
  return true;
}

void Progress::start(uint32_t records) const {
  if (init.isBlock()) xb::evalBlock(init, std::vector<xb::Item>{xb::num(records)});
}

xb::Item Progress::advance(uint32_t recno) const {
  if (!step.isBlock()) return {};
  return xb::evalBlock(step, std::vector<xb::Item>{xb::num(recno)});
}

bool Progress::proceed(uint32_t n) const {
  const xb::Item answer = advance(n);
  // Only an explicit .F. stops the run; NIL from a missing step block or any other non-logical
  // answer means continue.
  return !answer.isLogical() || answer.asLogical();
}

bool Progress::proceed(const std::string& status) const {
  if (!step.isBlock()) return true;
  const xb::Item answer = xb::evalBlock(step, std::vector<xb::Item>{xb::str(status)});
  return !answer.isLogical() || answer.asLogical();
}

}  // namespace lexmere::procs
