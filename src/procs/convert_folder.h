// The program's "convert" folder: the conversion tables and configuration
// that the converters read (l2w.cfg, gbtobig5.dbf, big5togb.dbf ...).
#pragma once

#include <string>

namespace lexmere::procs {

// folder when it is not empty, else the program's folder + "convert"; with
// a final "/".
std::string convert_folder(const std::string& folder = {});

}  // namespace lexmere::procs
