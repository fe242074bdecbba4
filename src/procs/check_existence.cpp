/*
 * Checks made before a file conversion. CHECKEXISTENCE shows the LXDIALOG dialog over the caller's
 * items, then checks that the source names an existing regular file. Unless no target is wanted,
 * it also checks that a target name is given, that it is not the source itself and that it may be
 * overwritten. Problems are reported through tell_user, and the overwrite question defaults to no.
 */
#include "procs/check_existence.h"

#include <sys/stat.h>

#include "db/table_layout.h"
#include "db/table_use.h"
#include "procs/user_message.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/target_apart.h"
#include "shell/dialog_model.h"
#include "shell/paths.h"

namespace lexmere::procs {
namespace {

bool is_regular_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The files a target name may come to mean: the name itself and, when the
// source is a table, the table the name means (".dbf" added).
std::vector<std::string> target_files(const std::string& source, const std::string& target) {
  std::vector<std::string> names{target};
  // A table source adds the target's table name (".dbf" added) to the files to check, but only
  // when it differs from the name as given.
  if (db::file_looks_like_dbf(source)) {
    const std::string table = db::table_file_name(target);
    if (table != target) names.push_back(table);
  }
  return names;
}

// CHECKEXISTENCE(@lOk, cTitle, aItems, [lNoTarget])
xb::Item fnCheckExistence(xb::Args& a) {
  xb::Item items = a[2];
  if (!items.isArray()) items = xb::Item::array();
  const xb::Item dialog_args[] = {xb::str(std::string(a.strAt(1))), xb::Item(), items};
  const xb::Item ok = xb::callByName("LXDIALOG", dialog_args);
  // Any dialog answer other than logical true sets lOk false and returns an empty array.
  if (!ok.isLogical() || !ok.asLogical()) {
    a.setRef(0, xb::lgc(false));
    return xb::Item::array();
  }
  const auto& values = items.elements();
  // The first item is the source and the second the target; missing or non-text items read as "".
  auto text = [&](size_t i) { return i < values.size() && values[i].isString() ? values[i].asString() : std::string(); };
  const std::string target = text(1);
  // The target is checked only when lNoTarget is false and there are at least two items.
  const bool with_target = !a.logAt(3) && values.size() > 1;
  a.setRef(0, xb::lgc(existence_checks(text(0), with_target ? &target : nullptr)));
  return items;
}

}  // namespace

std::string existing_file(const std::string& name) {
  // An empty name resolves to no file.
  if (name.empty()) return {};
  return shell::path_find_existing(xb::rdd::normalisePath(name));
}

bool target_checks(const std::string& source, const std::string& target) {
  if (target.empty()) {
    tell_user("Please enter a target file name!");
    return false;
  }
  const std::string from = existing_file(source);
  std::string existing;  // the first of the target's files that exists
  for (const std::string& name : target_files(source, target)) {
    const std::string found = existing_file(name);
    if (found.empty()) continue;
    // The same-file test is skipped when the source cannot be found. It runs for each existing
    // target file, so a table name that is the source is caught too.
    if (!from.empty() && xb::rdd::sameFile(from, found)) {
      tell_user("The target " + target + " is the source file itself!");
      return false;
    }
    // The overwrite question names the first target name found, not its resolved path.
    if (existing.empty()) existing = name;
  }
  return existing.empty() || shell::ask_yes_no(existing + " exists, overwrite?", "Warning", false);
}

bool existence_checks(const std::string& source, const std::string* target) {
  if (!is_regular_file(existing_file(source))) {
    tell_user("Source file not found!");
    return false;
  }
  return !target || target_checks(source, *target);
}

void register_check_existence() {
  static const xb::FuncDef defs[] = {
      {"CHECKEXISTENCE", fnCheckExistence, xb::kSideEffect},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::procs
