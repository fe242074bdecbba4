#include "db/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "db/table_switch.h"
#include "runtime/core/file_ops.h"
#include "runtime/rdd/db_file.h"

namespace lexmere::db {

namespace {

using xb::rdd::DbFile;

std::string folderOf(const std::string& file) {
  size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

constexpr const char* kOwnerFile = ".owner";

// Takes the owner lock of a work folder without waiting.
bool lockOwner(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Whether the owner file of the folder is still the file open as fd.
bool ownerFileIs(const std::string& folder, int fd) {
  struct stat named, held;
  return ::stat((folder + "/" + kOwnerFile).c_str(), &named) == 0 && ::fstat(fd, &held) == 0 &&
         named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

}  // namespace

SideFolder::SideFolder(const std::string& besideFile) {
  // Another process cleaning the folder removes a work folder that is
  // still empty, or one whose owner lock it took before this owner did: the
  // folder is then made again.
  constexpr int kAttempts = 8;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string tmpl = folderOf(besideFile) + "/.lxwork-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
      osError_ = errno;
      return;
    }
    std::string made = name.data();
    int fd = ::open((made + "/" + kOwnerFile).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      osError_ = errno;
      ::rmdir(made.c_str());
      if (osError_ == ENOENT) continue;
      return;
    }
    if (lockOwner(fd)) {
      if (ownerFileIs(made, fd)) {
        path_ = made;
        ownerFd_ = fd;
        return;
      }
      osError_ = ENOENT;
    } else {
      osError_ = errno;
    }
    ::close(fd);
    remove_folder(made);
  }
}

SideFolder::~SideFolder() {
  if (path_.empty()) return;
  remove_folder(path_);
  ::close(ownerFd_);
}

void remove_folder(const std::string& path) {
  // The owner file goes last, so that a work folder without one is empty.
  // A folder in it is a work folder of its own that a kill left there (a
  // backup being linked, keep_backup()): it goes along.
  if (DIR* d = ::opendir(path.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n == "." || n == ".." || n == kOwnerFile) continue;
      struct stat st;
      std::string inside = path + "/" + n;
      if (::lstat(inside.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        remove_folder(inside);
      else
        ::unlink(inside.c_str());
    }
    ::closedir(d);
  }
  ::unlink((path + "/" + kOwnerFile).c_str());
  ::rmdir(path.c_str());
}

void remove_abandoned_work_files(const std::string& folder) {
  if (DIR* d = ::opendir(folder.c_str())) {
    // The owner lock of a dead folder is held until the folder is gone, so
    // that no process takes it for its own meanwhile.
    std::vector<std::pair<std::string, int>> dead;
    while (dirent* e = ::readdir(d)) {
      if (std::strncmp(e->d_name, ".lxwork-", 8) != 0) continue;
      std::string path = folder + "/" + e->d_name;
      int fd = ::open((path + "/" + kOwnerFile).c_str(), O_RDWR | O_CLOEXEC);
      if (fd < 0) {
        // Without its owner file a work folder is empty: one being made
        // this instant (whose maker makes another) or one whose removal a
        // kill cut short, where a removal that left the work folders in it
        // (as one did before it took them along) may have left those.
        // rmdir takes nothing else.
        if (errno == ENOENT) {
          remove_abandoned_work_files(path);
          ::rmdir(path.c_str());
        }
        continue;
      }
      // A dead folder whose files a pending switch names stays for the
      // switch's settling (the next open of its table), which may need them
      // to finish or undo it.
      if (lockOwner(fd) && !needed_by_pending_switch(path))
        dead.emplace_back(path, fd);
      else ::close(fd);
    }
    ::closedir(d);
    for (const auto& [path, fd] : dead) {
      remove_folder(path);
      ::close(fd);
    }
  }
  // Links that a text's save keeps for an instant (as keep_backup() did
  // before it made them in a work folder); one a minute old (by its
  // inode's change time, which the link set) was left behind.
  if (DIR* d = ::opendir(folder.c_str())) {
    const time_t minuteAgo = time(nullptr) - 60;
    while (dirent* e = ::readdir(d)) {
      if (std::strncmp(e->d_name, ".lxbak", 6) != 0) continue;
      std::string path = folder + "/" + e->d_name;
      struct stat st;
      if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_ctime < minuteAgo) ::unlink(path.c_str());
    }
    ::closedir(d);
  }
  xb::rdd::DbFile::removeAbandonedTemps(folder);
}

bool copy_file(const std::string& from, const std::string& to, int* osError) {
  auto src = DbFile::open(from, DbFile::Mode::ReadOnly, osError);
  if (!src) return false;
  auto dst = DbFile::createTemp(to, osError);
  if (!dst) return false;
  std::vector<char> buf(1 << 20);
  uint64_t off = 0;
  for (;;) {
    long n = src->readSome(off, buf.data(), buf.size());
    if (n < 0) {
      *osError = src->lastError();
      return false;
    }
    if (n == 0) break;
    if (!dst->writeAt(off, buf.data(), static_cast<size_t>(n))) {
      *osError = dst->lastError();
      return false;
    }
    off += static_cast<uint64_t>(n);
  }
  if (!dst->commit()) {
    *osError = dst->lastError();
    return false;
  }
  return true;
}

bool keep_backup(const std::string& target, const std::string& backup, int* osError) {
  // The link is made in a work folder beside the backup and then given the
  // backup's name: a process killed in between leaves it where the next
  // cleaning of the folder finds it.
  SideFolder side(backup);
  std::string linked = side.ok() ? side.file("backup") : std::string();
  if (linked.empty() || ::link(target.c_str(), linked.c_str()) != 0) return copy_file(target, backup, osError);
  // A backup that already is a link of the target (a replacement failed
  // after it was made) stays as it is: rename does nothing then, and the
  // new link goes with the work folder.
  if (xb::io::ops().rename(linked.c_str(), backup.c_str()) != 0) {
    *osError = errno;
    return false;
  }
  return true;
}

bool replace_with_backup(const std::string& replacement, const std::string& target, const std::string& backup,
                         int* osError) {
  struct stat st;
  if (!backup.empty() && ::stat(target.c_str(), &st) == 0 && !keep_backup(target, backup, osError)) return false;
  if (xb::io::ops().rename(replacement.c_str(), target.c_str()) != 0) {
    *osError = errno;
    return false;
  }
  return true;
}

bool replace_all(const std::vector<FileSwap>& swaps, int* osError) {
  std::vector<bool> existed;
  for (const FileSwap& swap : swaps) {
    struct stat st;
    existed.push_back(::stat(swap.target.c_str(), &st) == 0);
  }
  for (size_t i = 0; i < swaps.size(); ++i) {
    if (replace_with_backup(swaps[i].replacement, swaps[i].target, swaps[i].backup, osError)) continue;
    // Back as before: a target that was there gets its old file again, one
    // that was not goes. Only names move, which needs no room on the disk,
    // so this is done even where writes fail.
    for (size_t j = 0; j < i; ++j) {
      if (existed[j]) ::rename(swaps[j].backup.c_str(), swaps[j].target.c_str());
      else ::unlink(swaps[j].target.c_str());
    }
    return false;
  }
  return true;
}

}  // namespace lexmere::db
