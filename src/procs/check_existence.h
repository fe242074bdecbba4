// CHECKEXISTENCE: the step most procedure forms share after OK. The
// source (the form's first value) must exist; unless the form has no
// target (lNoTarget, or a form of one item) the target (the second value)
// must be named, must not be the source itself (the same file once links
// and the case of names are resolved, or the table the name means), and
// an existing target is replaced only when the user says so.
#pragma once

#include <string>

namespace lexmere::procs {

// false, after telling the user, when the procedure must not run; target
// null for forms without a target.
bool existence_checks(const std::string& source, const std::string* target);
// The target step alone (for forms whose target comes on a second form).
bool target_checks(const std::string& source, const std::string& target);
// The existing file a name means ("" when there is none): found without
// regard to case, relative names in the SET DEFAULT folder.
std::string existing_file(const std::string& name);

// Registers CHECKEXISTENCE(@lOk, cTitle, aItems, [lNoTarget]) -> aItems
// with the results, {} on Cancel.
void register_check_existence();

}  // namespace lexmere::procs
