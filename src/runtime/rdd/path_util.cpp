/*
 * Turns stored table, memo and index names into paths and takes paths apart, always treating the
 * text after the last "/" as the file-name part (nameStart), so a dot in a folder name never
 * counts as an extension. findExisting goes further than the exact name: it reads the folder and
 * takes the first entry whose name matches without regard to case.
 */
#include "runtime/rdd/path_util.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include "runtime/core/sets.h"

namespace xb::rdd {

std::string normalisePath(std::string_view path) {
  std::string p(path);
  size_t b = 0, e = p.size();
  while (b < e && p[b] == ' ') ++b;
  while (e > b && p[e - 1] == ' ') --e;
  // Spaces are trimmed before backslashes change, so "  data\\a.dbf " becomes "data/a.dbf".
  p = p.substr(b, e - b);
  for (char& c : p)
    if (c == '\\') c = '/';
  const std::string& def = sets().defaultDir;
  // Only a name that does not start with "/" is prefixed; with defaultDir "data\\sub" and "x.dbf"
  // the result is "data/sub/x.dbf".
  if (!p.empty() && p[0] != '/' && !def.empty()) {
    std::string d = def;
    for (char& c : d)
      if (c == '\\') c = '/';
    if (d.back() != '/') d += '/';
    p = d + p;
  }
  return p;
}

namespace {
size_t nameStart(std::string_view p) {
  size_t s = p.rfind('/');
  return s == std::string_view::npos ? 0 : s + 1;
}
}  // namespace

std::string withDefaultExtension(std::string_view path, std::string_view ext) {
  std::string p(path);
  // Only a dot after the last "/" counts: "a.b/c" becomes "a.b/c.dbf".
  if (p.find('.', nameStart(p)) == std::string::npos) p += ext;
  return p;
}

std::string replaceExtension(std::string_view path, std::string_view ext) {
  std::string p(path);
  size_t dot = p.rfind('.');
  if (dot != std::string::npos && dot >= nameStart(p)) p.resize(dot);
  return p + std::string(ext);
}

std::string fileStem(std::string_view path) {
  std::string n(path.substr(nameStart(path)));
  size_t dot = n.rfind('.');
  // dot > 0 keeps a name whose only dot comes first, such as ".ntx", whole.
  if (dot != std::string::npos && dot > 0) n.resize(dot);
  return n;
}

std::string folderOf(std::string_view path) { return std::string(path.substr(0, nameStart(path))); }

bool fileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string findExisting(const std::string& path) {
  if (fileExists(path)) return path;
  size_t s = nameStart(path);
  // A bare name is looked for in "./", and the name found keeps the caller's own (empty) folder
  // part.
  std::string dir = s ? path.substr(0, s) : std::string("./");
  std::string name = path.substr(s);
  DIR* d = opendir(dir.c_str());
  if (!d) return path;
  std::string found;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      found = path.substr(0, s) + e->d_name;
      break;
    }
  }
  closedir(d);
  return found.empty() ? path : found;
}

}  // namespace xb::rdd
