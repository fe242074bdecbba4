/*
 * Forwards each FileOps call to the matching POSIX call and keeps the calls in force in a
 * file-local pointer that setOps swaps. writeAll goes through ops().write, so an installed FileOps
 * sees every chunk.
 */
#include "runtime/core/file_ops.h"

#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace xb::io {

ssize_t FileOps::pwrite(int fd, const void* buf, size_t n, off_t off) { return ::pwrite(fd, buf, n, off); }
ssize_t FileOps::write(int fd, const void* buf, size_t n) { return ::write(fd, buf, n); }
int FileOps::sync(int fd, bool dataOnly) { return dataOnly ? ::fdatasync(fd) : ::fsync(fd); }
int FileOps::truncate(int fd, off_t size) { return ::ftruncate(fd, size); }
int FileOps::rename(const char* from, const char* to) { return ::rename(from, to); }
int FileOps::close(int fd) { return ::close(fd); }

namespace {
FileOps systemOps;
FileOps* current = &systemOps;
}  // namespace

FileOps& ops() { return *current; }

FileOps* setOps(FileOps* o) {
  FileOps* former = current;
  // nullptr restores systemOps, so current is never null.
  current = o ? o : &systemOps;
  return former;
}

bool writeAll(int fd, const void* buf, size_t n, size_t* written) {
  const char* p = static_cast<const char*>(buf);
  size_t done = 0;
  bool ok = true;
  while (done < n) {
    ssize_t r = ops().write(fd, p + done, n - done);
    // An interrupted write is retried with the same remaining range.
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      // A write that moves zero bytes would otherwise loop forever; it is reported as ENOSPC
      // instead.
      if (r == 0) errno = ENOSPC;
      ok = false;
      break;
    }
    done += static_cast<size_t>(r);
  }
  if (written) *written = done;
  return ok;
}

}  // namespace xb::io
