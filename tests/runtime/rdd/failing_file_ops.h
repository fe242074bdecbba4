// File calls that fail from the Nth one on, as a disk that fills up or a
// device that breaks: the Nth call fails with the chosen error (a write
// there first writes half of its bytes when asked to), and every write,
// flush, truncation and rename after it fails too. Closing always closes.
#pragma once

#include <cerrno>

#include "runtime/core/file_ops.h"

namespace xb::iotest {

class FailingFileOps : public io::FileOps {
 public:
  FailingFileOps(long failAt, int error, bool halfWrite) : failAt_(failAt), error_(error), halfWrite_(halfWrite) {}
  ~FailingFileOps() override { io::setOps(former_); }

  void install() { former_ = io::setOps(this); }
  bool fired() const { return calls_ >= failAt_; }
  long calls() const { return calls_; }

  ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) override {
    if (!hit()) return FileOps::pwrite(fd, buf, n, off);
    if (halfWrite_ && calls_ == failAt_ && n > 1) return FileOps::pwrite(fd, buf, n / 2, off);
    return fail();
  }
  ssize_t write(int fd, const void* buf, size_t n) override {
    if (!hit()) return FileOps::write(fd, buf, n);
    if (halfWrite_ && calls_ == failAt_ && n > 1) return FileOps::write(fd, buf, n / 2);
    return fail();
  }
  int sync(int fd, bool dataOnly) override { return hit() ? static_cast<int>(fail()) : FileOps::sync(fd, dataOnly); }
  int truncate(int fd, off_t size) override { return hit() ? static_cast<int>(fail()) : FileOps::truncate(fd, size); }
  int rename(const char* from, const char* to) override {
    return hit() ? static_cast<int>(fail()) : FileOps::rename(from, to);
  }

 private:
  bool hit() { return ++calls_ >= failAt_; }
  ssize_t fail() {
    errno = error_;
    return -1;
  }

  long failAt_;
  int error_;
  bool halfWrite_;
  long calls_ = 0;
  io::FileOps* former_ = nullptr;
};

}  // namespace xb::iotest
