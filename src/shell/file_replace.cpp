/*
 * Writes the whole contents into a hidden file created in the target's folder and gives it the
 * target's permissions. The file is then flushed, closed and renamed over the target, and removed
 * again on any failure. The target is the existing spelling of the path if one is found, else the
 * path with normalized slashes.
 */
#include "shell/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "shell/paths.h"

namespace lexmere::shell {

bool replace_file(const std::string& path, std::string_view data) {
  std::string target = path_find_existing(path);
  if (target.empty()) target = path_slashes(path);
  std::string dir = path_dirname(target);
  // The temporary file sits in the same folder, so the rename stays within one file system. An
  // empty folder becomes "./".
  std::string pattern = (dir.empty() ? std::string("./") : dir) + "." + path_basename(target) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return false;
  // The new file gets the old one's permissions, or the usual ones.
  struct stat st;
  mode_t mode;
  if (::stat(target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // umask can only be read by setting it, so it is set and restored at once.
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = ::fchmod(fd, mode) == 0;
  size_t done = 0;
  while (ok && done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  // The close is evaluated first, so it runs even after an earlier failure.
  ok = ::close(fd) == 0 && ok;
  ok = ok && std::rename(name.data(), target.c_str()) == 0;
  if (!ok) ::unlink(name.data());
  return ok;
}

}  // namespace lexmere::shell
