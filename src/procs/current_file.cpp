/*
 * Derives the procedure forms' default file names and masks from the file that the script function
 * LXCURRENTFILE reports, and registers four script functions that return them. Every default
 * starts from current_file(), which answers "" when that function is unavailable or returns a
 * non-string. A file counts as text when it is non-empty and does not look like a DBF, so an empty
 * name is never text.
 */
#include "procs/current_file.h"

#include <strings.h>

#include "db/table_layout.h"
#include "procs/procedure_calls.h"
#include "runtime/core/registry.h"

namespace lexmere::procs {
namespace {

// The file-name part: what follows the last "/".
size_t name_start(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

bool is_text_file(const std::string& file) { return !file.empty() && !db::file_looks_like_dbf(file); }

xb::Item fnCurrentText(xb::Args&) { return xb::str(current_text()); }
xb::Item fnCurrentDbf(xb::Args&) { return xb::str(current_dbf()); }
xb::Item fnCurrentMask(xb::Args&) { return xb::str(current_mask()); }
xb::Item fnCurrentNonDbfMask(xb::Args&) { return xb::str(current_non_dbf_mask()); }

}  // namespace

std::string current_file() {
  std::optional<xb::Item> f = call_if_available("LXCURRENTFILE");
  return f && f->isString() ? f->asString() : std::string();
}

std::string current_text() {
  std::string f = current_file();
  return is_text_file(f) ? f : std::string();
}

std::string current_dbf() {
  std::string f = current_file();
  return is_text_file(f) ? std::string() : f;
}

std::string current_mask() {
  const std::string f = current_file();
  const size_t dot = f.rfind('.');
  // A dot inside a folder name is not an extension: for "a.b/readme" the dot lies before the
  // name's start, so the mask is "*".
  if (dot == std::string::npos || dot < name_start(f)) return "*";
  // For example, "x/notes.txt" gives "*.txt;*".
  return "*" + f.substr(dot) + ";*";
}

std::string current_non_dbf_mask() {
  std::string mask = current_mask();
  static constexpr std::string_view kDbf = "*.dbf;";
  // at advances only when nothing was erased, so adjacent repeats such as "*.dbf;*.DBF;" are both
  // removed.
  for (size_t at = 0; at + kDbf.size() <= mask.size();) {
    if (strncasecmp(mask.c_str() + at, kDbf.data(), kDbf.size()) == 0) {
      mask.erase(at, kDbf.size());
    } else {
      ++at;
    }
  }
  return mask;
}

void register_current_file_functions() {
  static const xb::FuncDef defs[] = {
      {"LXCURRENTTEXT", fnCurrentText},
      {"LXCURRENTDBF", fnCurrentDbf},
      {"LXCURRENTMASK", fnCurrentMask},
      {"LXCURRENTNONDBFMASK", fnCurrentNonDbfMask},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::procs
