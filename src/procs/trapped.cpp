/*
 * Formats a caught run-time error as one line, using its general code's description when the error
 * carries none.
 */
#include "procs/trapped.h"

namespace lexmere::procs {

std::string error_text(const xb::ErrorObj& error) {
  std::string text = error.description.empty() ? std::string(xb::genCodeDescription(error.genCode)) : error.description;
  if (!error.operation.empty()) text += " (" + error.operation + ")";
  if (!error.filename.empty()) text += ": " + error.filename;
  return text;
}

}  // namespace lexmere::procs
