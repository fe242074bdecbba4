// The keys of a table's metadata file that the comparative computations
// read and write. The file is the table's path with the extension ".inf":
// text lines "key = value" (CR LF or LF ended); a key is compared without
// regard to case and may carry an index in brackets ("dating[ABC]",
// "field_alias[ABCNUM]"); the first line of a key counts. A field alias may
// hold one part per alias set: "\<set>:<text>" runs, the set in use being
// the value of the key AliasSet (default 1).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lexmere::compar {

// The metadata file of a table (the existing one, found without regard to
// case, or the name it would get).
std::string metadataFile(std::string_view tablePath);
// The trimmed value of a key; "" when the file or the key is missing.
std::string metadataValue(std::string_view tablePath, std::string_view key);
// The display alias of a field in the alias set in use; the field's name
// when it has none.
std::string fieldAlias(std::string_view tablePath, std::string_view fieldName);
// Stores field aliases as field_alias[NAME] lines, replacing earlier lines
// of those fields; an alias equal to its field's name is not stored. The
// file is replaced through a temporary file in the same folder.
bool storeFieldAliases(std::string_view tablePath, const std::vector<std::pair<std::string, std::string>>& aliases);

}  // namespace lexmere::compar
