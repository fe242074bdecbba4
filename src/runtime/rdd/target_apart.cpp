/*
 * Finds whether writing a named target would overwrite a file that a read source is made of.
 * filesOf() turns a name into the existing regular files it stands for: the named file first,
 * then, for a table, each companion found by adding the listed extensions to its folder and stem.
 * targetClash() compares every written file with every read file by device and inode. sameFile()
 * compares only the two named files.
 */
#include "runtime/rdd/target_apart.h"

#include <sys/stat.h>

#include <vector>

#include "runtime/rdd/path_util.h"

namespace xb::rdd {
namespace {

struct FileId {
  dev_t dev;
  ino_t ino;
  std::string name;
  bool named;  // the file the name stands for, not a companion
};

// Only existing regular files join the set, so a missing name or a directory adds nothing, and a
// target not yet made clashes with nothing.
void addExisting(const std::string& path, bool named, std::vector<FileId>* set) {
  struct stat st;
  const std::string found = findExisting(path);
  if (::stat(found.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    set->push_back({st.st_dev, st.st_ino, found, named});
}

std::vector<FileId> filesOf(std::string_view name, FileKind kind) {
  std::vector<FileId> set;
  const std::string path = normalisePath(name);
  if (path.empty()) return set;
  addExisting(path, true, &set);
  if (kind == FileKind::Table) {
    const std::string stem = folderOf(path) + fileStem(path);
    for (const char* ext : {".dbf", ".var", ".vdx", ".dbt", ".fpt", ".inf", ".ntx", ".struct"})
      addExisting(stem + ext, false, &set);
  }
  return set;
}

}  // namespace

bool sameFile(std::string_view a, std::string_view b) {
  std::vector<FileId> x = filesOf(a, FileKind::File), y = filesOf(b, FileKind::File);
  return !x.empty() && !y.empty() && x[0].dev == y[0].dev && x[0].ino == y[0].ino;
}

std::string targetClash(std::string_view source, FileKind sourceKind, std::string_view target,
                        FileKind targetKind) {
  const std::vector<FileId> read = filesOf(source, sourceKind);
  const std::vector<FileId> written = filesOf(target, targetKind);
  // Written files are checked in order, the target's own file before its companions, so the clash
  // reported is the first one found in that order.
  for (const FileId& w : written) {
    for (const FileId& r : read) {
      if (r.dev != w.dev || r.ino != w.ino) continue;
      const std::string what = r.named ? "the source " + std::string(source) + " itself"
                                       : r.name + ", a file of the source " + std::string(source);
      return "Cannot write " + std::string(target) + ": it is " + what + "; nothing was written";
    }
  }
  return {};
}

}  // namespace xb::rdd
