#include "db/temp_names.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "runtime/rdd/path_util.h"

namespace lexmere::db {

namespace {

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// A name in the folder that does not exist yet, for the backup's link.
std::string freeLinkName(const std::string& backup) {
  std::string made = create_unique_file(xb::rdd::folderOf(backup), ".bak_", ".tmp");
  if (!made.empty()) ::unlink(made.c_str());
  return made;
}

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
    std::string stem = dbf.substr(0, dbf.size() - 4);
    bool free = true;
    for (const std::string& ext : companions) free = free && !exists(stem + ext);
    if (free) return stem;
    ::unlink(dbf.c_str());
  }
  return {};
}

bool sync_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool copy_file_safely(const std::string& from, const std::string& to) {
  std::string temp = create_unique_file(xb::rdd::folderOf(to), ".copy_", ".tmp");
  if (temp.empty()) return false;
  std::error_code ec;
  bool ok = std::filesystem::copy_file(from, temp, std::filesystem::copy_options::overwrite_existing, ec) &&
            sync_file(temp) && std::rename(temp.c_str(), to.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool make_backup(const std::string& file, const std::string& backup) {
  std::string link = freeLinkName(backup);
  if (link.empty()) return false;
  if (::link(file.c_str(), link.c_str()) != 0) {
    std::error_code ec;
    if (!std::filesystem::copy_file(file, link, ec) || !sync_file(link)) {
      ::unlink(link.c_str());
      return false;
    }
  }
  if (std::rename(link.c_str(), backup.c_str()) != 0) {
    ::unlink(link.c_str());
    return false;
  }
  return true;
}

}  // namespace lexmere::db
