/*
 * Gives the converters' folder, defaulting to the program folder plus "convert", always ending in
 * a slash.
 */
#include "procs/convert_folder.h"

#include "shell/paths.h"

namespace lexmere::procs {

std::string convert_folder(const std::string& folder) {
  std::string out = folder.empty() ? shell::program_dir() + "convert" : folder;
  if (out.back() != '/') out += '/';
  return out;
}

}  // namespace lexmere::procs
