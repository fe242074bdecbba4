// The system calls that change files (write, flush, truncate, rename,
// close), behind one small interface. The program uses the system's own;
// tests install one that fails a chosen call the way a full disk or a
// broken device does, and check that nothing is lost.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace xb::io {

class FileOps {
 public:
  virtual ~FileOps() = default;
  virtual ssize_t pwrite(int fd, const void* buf, size_t n, off_t off);
  virtual ssize_t write(int fd, const void* buf, size_t n);
  // fdatasync with `dataOnly`, else fsync.
  virtual int sync(int fd, bool dataOnly);
  virtual int truncate(int fd, off_t size);
  virtual int rename(const char* from, const char* to);
  virtual int close(int fd);
};

// The calls in force.
FileOps& ops();
// Installs other calls (nullptr: the system's); answers the former ones.
// Not owned.
FileOps* setOps(FileOps* o);

// Writes all n bytes at the file's position through ops().write: a short
// write goes on, an interrupted one is retried. False with errno set when
// the file takes no more (ENOSPC for a write that writes nothing).
// *written, when given: the bytes that went out.
bool writeAll(int fd, const void* buf, size_t n, size_t* written = nullptr);

}  // namespace xb::io
