#include "runtime/core/file_ops.h"

#include <stdio.h>
#include <unistd.h>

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
  current = o ? o : &systemOps;
  return former;
}

}  // namespace xb::io
