/*
 * Writes the data to a uniquely named hidden temporary beside the target and gives it the target's
 * mode. It then syncs, closes and renames it over the target; on failure the temporary is removed
 * and errno holds the first failing step's cause.
 */
#include "runtime/core/file_replace.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/core/file_ops.h"

namespace xb {

bool replaceFileContents(const std::string& path, std::string_view data) {
  size_t slash = path.rfind('/');
  // For example, "/a/b.txt" gives dir "/a", "/b.txt" gives "/", and "b.txt" gives ".".
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = dir + "/." + base + ".XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // mkstemp makes the file private.
  struct stat old;
  mode_t mode;
  if (::stat(path.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is set to 0 and restored at once.
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = io::writeAll(fd, data.data(), data.size()) && ::fchmod(fd, mode) == 0 && io::ops().sync(fd, false) == 0;
  int err = errno;
  if (io::ops().close(fd) != 0 && ok) {
    err = errno;
    ok = false;
  }
  if (ok && io::ops().rename(temp.c_str(), path.c_str()) != 0) {
    err = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    errno = err;
  }
  return ok;
}

}  // namespace xb
