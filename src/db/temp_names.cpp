/*
 * Makes unique temporary names by letting mkstemps create the file itself, so a name it answers is
 * already taken on disk. Table names also check that no companion file with the same stem exists.
 */
#include "db/temp_names.h"

#include <stdlib.h>
#include <unistd.h>

#include "db/file_replace.h"

namespace lexmere::db {

namespace {

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

}  // namespace

std::string create_unique_file(const std::string& folder, const std::string& prefix, const std::string& suffix) {
  std::string name = folder + prefix + "XXXXXX" + suffix;
  int fd = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
  if (fd < 0) return {};
  ::close(fd);
  return name;
}

std::string create_unique_table(const std::string& folder, const std::string& prefix,
                                const std::vector<std::string>& companions) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string dbf = create_unique_file(folder, prefix, ".dbf");
    if (dbf.empty()) return {};
    // The stem drops the four characters of ".dbf", so folder/tmpAb12Cd.dbf gives
    // folder/tmpAb12Cd.
    std::string stem = dbf.substr(0, dbf.size() - 4);
    bool free = true;
    for (const std::string& ext : companions) free = free && !exists(stem + ext);
    // When a companion exists, the .dbf just created is removed and a new name is tried, at most
    // 100 times.
    if (free) return stem;
    ::unlink(dbf.c_str());
  }
  return {};
}

bool copy_file_safely(const std::string& from, const std::string& to) {
  int osError = 0;
  return copy_file(from, to, &osError);
}

}  // namespace lexmere::db
