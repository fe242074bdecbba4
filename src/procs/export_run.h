// What every export shares: the dialog it runs when called without a source,
// the user's record condition, and the progress blocks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/item.h"
#include "runtime/core/registry.h"

namespace lexmere::procs {

class SourceTable;

// Called without a source while the window layer is present, a converter
// runs its dialog function (LXMPROC_<NAME>_UI) and answers its result;
// nothing when there is no window layer or no such dialog.
std::optional<xb::Item> run_dialog(std::string_view dialog_function);
// The dialog's answer, or .F. when there is no dialog to run.
xb::Item dialog_or_false(std::string_view dialog_function);
// Argument i of a script-level call as text; def when it is not a string.
std::string text_arg(const xb::Args& a, size_t i, std::string def = {});

// The record condition typed by the user, in the condition language:
// rewritten for the table's fields (PROCESSCONDITION) and compiled once; an
// empty text lets every record through.
class RecordCondition {
 public:
  // false with *error set when the text does not compile.
  bool compile(std::string_view text, SourceTable& table, std::string* error);
  // Evaluates the condition on the table's current record (the table's
  // area selected); false with *error set when it fails or is not logical.
  bool passes(SourceTable& table, bool* result, std::string* error);

 private:
  std::string text_;
  xb::Item block_;  // NIL: every record passes
};

// The progress blocks: bInit(n) once with the record count, bStep(n) as each
// export calls it. Either may be NIL.
struct Progress {
  xb::Item init;
  xb::Item step;
  void start(uint32_t records) const;
  // What bStep answers (NIL when there is no block).
  xb::Item advance(uint32_t recno) const;
  // bStep(n), or bStep(text) for the procedures that pass a status text;
  // false when it answers .F. (the caller stops).
  bool proceed(uint32_t n) const;
  bool proceed(const std::string& status) const;
};

}  // namespace lexmere::procs
