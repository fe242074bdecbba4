/*
 * Reads and rewrites a table's ".inf" metadata file, treating it as a list of text lines.
 * metadataFile derives that file's name from the table path. metadataValue returns the value of
 * the first line that matches a key. fieldAlias combines field_alias[NAME] with AliasSet to pick
 * one part of the alias. storeFieldAliases edits the line list in memory and writes it back
 * through a temporary file that is then renamed.
 */
#include "compar/table_metadata.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "compar/table_access.h"
#include "runtime/core/registry.h"
#include "shell/paths.h"

namespace lexmere::compar {

namespace {

std::vector<std::string> readLines(const std::string& file) {
  std::vector<std::string> lines;
  // A missing or unreadable file yields no lines, which callers treat as an empty file.
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // The trailing CR is dropped so that CR LF and LF files read alike.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

// The value when the line holds the key: the key (without case), optional
// blanks, "=".
bool keyValue(const std::string& line, std::string_view key, std::string& value) {
  if (line.size() < key.size() || xb::upperAscii(line.substr(0, key.size())) != xb::upperAscii(key)) return false;
  size_t i = key.size();
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  // Requiring '=' after the blanks stops a key from matching a longer key with the same prefix:
  // "Alias" does not match "AliasSet = 2".
  if (i >= line.size() || line[i] != '=') return false;
  value = trim(std::string_view(line).substr(i + 1));
  return true;
}

// The part of an alias for an alias set: the text after "\<set>:" up to
// the next backslash; without such a part the whole alias for set 1 and
// nothing (found false) for the others. Two quotes stand for the empty text.
std::string aliasPart(const std::string& alias, int set, bool& found) {
  // Example: for the alias "\1:Weight\2:Poids", set 2 gives "Poids". Set 3 gives "" with found
  // false, and for "Weight" set 1 gives the whole text.
  std::string mark = "\\" + std::to_string(set) + ":";
  size_t p = alias.find(mark);
  found = p != std::string::npos || set == 1;
  std::string part;
  if (p != std::string::npos) {
    size_t start = p + mark.size();
    size_t end = alias.find('\\', start);
    part = alias.substr(start, end == std::string::npos ? std::string::npos : end - start);
  } else if (set == 1) {
    part = alias;
  }
  // The found flag is unchanged here, so a quoted empty part is returned as a deliberate empty
  // alias rather than a fallback to the name.
  if (part == "''" || part == "\"\"") part.clear();
  return part;
}

}  // namespace

std::string metadataFile(std::string_view tablePath) {
  // Example: "/d/Sales.DBF" becomes "/d/sales.dbf" through tableFileName, and then "/d/sales.inf".
  std::string name = tableFileName(stripExtension(tablePath));
  name = stripExtension(name) + ".inf";
  std::string existing = shell::path_find_existing(name);
  return existing.empty() ? name : existing;
}

std::string metadataValue(std::string_view tablePath, std::string_view key) {
  std::string value;
  for (const std::string& line : readLines(metadataFile(tablePath)))
    if (keyValue(line, key, value)) return value;
  return {};
}

std::string fieldAlias(std::string_view tablePath, std::string_view fieldName) {
  std::string name = xb::upperAscii(fieldName);
  std::string alias = metadataValue(tablePath, "field_alias[" + name + "]");
  if (alias.empty()) return name;
  std::string setText = metadataValue(tablePath, "AliasSet");
  // A missing, non-numeric or non-positive AliasSet selects set 1.
  int set = setText.empty() ? 1 : std::atoi(setText.c_str());
  if (set < 1) set = 1;
  bool found = false;
  std::string part = aliasPart(alias, set, found);
  // When the chosen set has no part, the upper-cased field name is returned.
  return found ? part : name;
}

bool storeFieldAliases(std::string_view tablePath,
                       const std::vector<std::pair<std::string, std::string>>& aliases) {
  std::string file = metadataFile(tablePath);
  std::vector<std::string> lines = readLines(file);
  bool changed = false;
  for (const auto& [field, alias] : aliases) {
    std::string name = xb::upperAscii(trim(field));
    std::string key = "field_alias[" + name + "]", old;
    // Every existing line for the field is removed before the new line is appended, so repeated
    // stores leave at most one line per field, placed at the end.
    for (size_t i = 0; i < lines.size();)
      if (keyValue(lines[i], key, old)) {
        lines.erase(lines.begin() + static_cast<long>(i));
        changed = true;
      } else {
        ++i;
      }
    std::string a = trim(alias);
    // The comparison is against the upper-cased name, so the alias "abc" for field "abc" is still
    // stored.
    if (!a.empty() && a != name) {
      lines.push_back(key + " = " + a);
      changed = true;
    }
  }
  // When nothing changed, the file is not touched, and a missing file stays missing.
  if (!changed) return true;
  // A file left with no lines is deleted rather than written empty.
  if (lines.empty()) return std::remove(file.c_str()) == 0;
  // The temporary file sits next to the target, so the rename stays within one file system and
  // readers see either the old contents or the new ones.
  std::string temp = file + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
  // mkstemp creates the file readable by its owner only; this sets the usual permissions before
  // the file replaces the old one.
  fchmod(fd, 0644);
  // close runs even when the write failed, so the descriptor is never left open.
  ok = close(fd) == 0 && ok;
  if (ok && std::rename(temp.c_str(), file.c_str()) == 0) return true;
  // On any failure the temporary file is removed and the original file stays as it was.
  std::remove(temp.c_str());
  return false;
}

}  // namespace lexmere::compar
