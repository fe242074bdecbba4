// Replacing a file's contents safely: the data goes to a new temporary
// file in the same folder (a unique name), is flushed, and is renamed over
// the file, which keeps its permissions (a new file gets the usual ones).
// On any failure the old file stays as it was and no temporary remains.
#pragma once

#include <string>
#include <string_view>

namespace xb {

// False on failure, with errno set to the cause.
bool replaceFileContents(const std::string& path, std::string_view data);

}  // namespace xb
