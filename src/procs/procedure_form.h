// The form of a procedure's dialog function: a described dialog built item
// by item in the order the form shows them, run alone or through the
// CHECKEXISTENCE step, and the answers read back by position.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/core/item.h"
#include "shell/dialog_model.h"

namespace lexmere::procs {

class FormAnswers {
 public:
  explicit FormAnswers(std::vector<shell::ValueCell> cells) : cells_(std::move(cells)) {}
  const std::string& text(size_t i) const { return cells_.at(i).text; }
  // Without trailing blanks.
  std::string trimmed(size_t i) const;
  int integer(size_t i) const { return cells_.at(i).integer; }
  bool flag(size_t i) const { return cells_.at(i).integer != 0; }
  xb::Item str(size_t i) const { return xb::str(text(i)); }
  xb::Item num(size_t i) const { return xb::num(integer(i)); }
  xb::Item lgc(size_t i) const { return xb::lgc(flag(i)); }

 private:
  std::vector<shell::ValueCell> cells_;
};

class ProcedureForm {
 public:
  explicit ProcedureForm(std::string title, std::string help = {});
  ~ProcedureForm();

  // The usual source: 5 "Source file (with extension)".
  ProcedureForm& source(std::string value, std::string filter, shell::Validator valid = {});
  // The usual target: 9 "Target file".
  ProcedureForm& target(std::string filter, std::string value = {});
  ProcedureForm& file(std::string prompt, std::string value, std::string filter, shell::Validator valid = {});
  ProcedureForm& output_file(std::string prompt, std::string value, std::string filter, shell::Validator valid = {});
  ProcedureForm& text(std::string prompt, std::string value = {}, shell::Validator valid = {});
  ProcedureForm& list(std::string prompt, std::string value, std::vector<std::string> choices);
  ProcedureForm& check(std::string prompt, bool on = false);
  ProcedureForm& integer(std::string prompt, int value = 0, shell::Validator valid = {});

  // The answers on OK; nothing on Cancel.
  std::optional<FormAnswers> ask();
  // Through CHECKEXISTENCE (with_target false: lNoTarget): nothing on
  // Cancel or when a check refuses.
  std::optional<FormAnswers> ask_checked(bool with_target = true);

 private:
  ProcedureForm& add(int type, std::string prompt, shell::ValueCell value, shell::ItemExtra extra,
                     shell::Validator valid);
  std::unique_ptr<shell::Dialog> dialog_;
};

// The check of a file item naming a procedure's source, made when OK is
// pressed: a name that finds no file (as typed, with ".dbf" added, or with
// its extension replaced by ".dbf") is refused with "File <name> doesn't
// exist!" and the form stays open with what was typed. An optional item
// may be left empty.
shell::Validator existing_source(bool optional = false);

// The name with the extension of its file-name part replaced by ext.
std::string with_extension(std::string path, std::string_view ext);

// The usual progress blocks: {|n| PERCENTINIT(n)} and {|n| PERCENTSTRING(.T.)}.
xb::Item percent_init_block();
xb::Item percent_step_block();
// {|x| FUNCTION(x)} (the argument as given) and {|n| FUNCTION(HB_STRFORMAT(format, n))}
// for a format with one %d; FUNCTION is called by name.
xb::Item pass_block(const std::string& function);
xb::Item format_block(const std::string& function, const std::string& format);

}  // namespace lexmere::procs
