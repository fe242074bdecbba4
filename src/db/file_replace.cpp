#include "db/file_replace.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "runtime/rdd/db_file.h"

namespace lexmere::db {

namespace {

using xb::rdd::DbFile;

std::string folderOf(const std::string& file) {
  size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

// A link to `from` under a fresh name in the folder of `near`; "" when no
// link can be made there.
std::string linkBeside(const std::string& from, const std::string& near) {
  std::string tmpl = folderOf(near) + "/.lxbakXXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return {};
  ::close(fd);
  ::unlink(name.data());
  if (::link(from.c_str(), name.data()) != 0) return {};
  return name.data();
}

}  // namespace

SideFolder::SideFolder(const std::string& besideFile) {
  std::string tmpl = folderOf(besideFile) + "/.lxwork-XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()))
    path_ = name.data();
  else
    osError_ = errno;
}

SideFolder::~SideFolder() {
  if (path_.empty()) return;
  if (DIR* d = ::opendir(path_.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") ::unlink((path_ + "/" + n).c_str());
    }
    ::closedir(d);
  }
  ::rmdir(path_.c_str());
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

bool replace_with_backup(const std::string& replacement, const std::string& target, const std::string& backup,
                         int* osError) {
  struct stat st;
  if (!backup.empty() && ::stat(target.c_str(), &st) == 0) {
    std::string linked = linkBeside(target, backup);
    if (linked.empty()) {
      if (!copy_file(target, backup, osError)) return false;
    } else if (::rename(linked.c_str(), backup.c_str()) != 0) {
      *osError = errno;
      ::unlink(linked.c_str());
      return false;
    }
  }
  if (::rename(replacement.c_str(), target.c_str()) != 0) {
    *osError = errno;
    return false;
  }
  return true;
}

bool replace_all(const std::vector<FileSwap>& swaps, int* osError) {
  for (size_t i = 0; i < swaps.size(); ++i) {
    if (replace_with_backup(swaps[i].replacement, swaps[i].target, swaps[i].backup, osError)) continue;
    for (size_t j = 0; j < i; ++j) {
      int ignored = 0;
      copy_file(swaps[j].backup, swaps[j].target, &ignored);
    }
    return false;
  }
  return true;
}

}  // namespace lexmere::db
