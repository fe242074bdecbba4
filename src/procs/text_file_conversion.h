// What the conversions of one text file into another share: the source
// opened for reading ("File %s not found!" when it cannot be), a target
// that is neither empty nor the source itself, written under a temporary
// name beside it and renamed into place once complete (TargetFile). Every
// failure is told to the user and leaves an existing target as it was.
#pragma once

#include <functional>
#include <string>

#include "procs/target_file.h"
#include "procs/text_lines.h"

namespace lexmere::procs {

// convert writes the target from the source; false with *error set when a
// write failed.
using TextConversion = std::function<bool(TextLines& in, TargetFile& out, std::string* error)>;

bool convert_text_file(const std::string& source, const std::string& target, const TextConversion& convert);

}  // namespace lexmere::procs
