// File calls that fail from the Nth one on, as a disk that fills up or a
// device that breaks: the Nth call fails with the chosen error (a write
// there first writes half of its bytes when asked to), and every write,
// flush, truncation and rename after it fails too. Closing always closes.
// Also: calls that kill the process at the Nth one, a count of the writes
// to one file, and the loop that runs an operation with each of its calls
// failing in turn.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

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

// Kills the process (SIGKILL) at the Nth write, flush, truncation or
// rename, a write there having written half of its bytes: a crash or a
// power cut in the middle of an operation. For a forked child. With
// `atPageBoundary`, a write there keeps what a kill leaves of it instead:
// the system copies a write into the file page by page (4 KB) and stops
// only between pages, so the bytes up to the first page boundary inside
// it (none when it lies within one page).
class DyingFileOps : public io::FileOps {
 public:
  explicit DyingFileOps(long dieAt, bool atPageBoundary = false) : dieAt_(dieAt), atPageBoundary_(atPageBoundary) {
    io::setOps(this);
  }

  ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) override {
    if (due()) {
      constexpr off_t kPage = 4096;
      const off_t boundary = (off / kPage + 1) * kPage;
      const size_t kept = !atPageBoundary_ ? n / 2 : boundary < off + static_cast<off_t>(n) ? static_cast<size_t>(boundary - off) : 0;
      FileOps::pwrite(fd, buf, kept, off);
      die();
    }
    return FileOps::pwrite(fd, buf, n, off);
  }
  ssize_t write(int fd, const void* buf, size_t n) override {
    if (due()) {
      FileOps::write(fd, buf, n / 2);
      die();
    }
    return FileOps::write(fd, buf, n);
  }
  int sync(int fd, bool dataOnly) override { return due() ? die() : FileOps::sync(fd, dataOnly); }
  int truncate(int fd, off_t size) override { return due() ? die() : FileOps::truncate(fd, size); }
  int rename(const char* from, const char* to) override { return due() ? die() : FileOps::rename(from, to); }

 private:
  bool due() { return ++calls_ == dieAt_; }
  static int die() {
    ::raise(SIGKILL);
    return -1;
  }
  long dieAt_;
  bool atPageBoundary_;
  long calls_ = 0;
};

// Runs the operation in a forked child that dies at its Nth file call
// (DyingFileOps), for N = 1, 2, ... until a run ends without being killed
// (it must then have succeeded). `reset` puts the files back before each
// run; `whole` checks them after it, in this process, and answers whether
// they held (the first run that breaks them ends the loop).
inline void killAtEachCall(const std::function<bool()>& operation, const std::function<void()>& reset,
                           const std::function<bool()>& whole) {
  for (long n = 1;; ++n) {
    ASSERT_LT(n, 5000) << "the operation never ends";
    SCOPED_TRACE("killed at call " + std::to_string(n));
    reset();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = false;
      try {
        DyingFileOps dying(n);
        ok = operation();
      } catch (...) {
      }
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const bool ended = !WIFSIGNALED(status);
    EXPECT_TRUE(!ended || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << "the operation failed: " << status;
    if (!whole() || ended) return;
  }
}

// Counts the writes to one file (by its path, whichever descriptor holds
// it) that start within [from, to), while it is installed: how many calls
// a run of records took.
class CountedWrites : public io::FileOps {
 public:
  CountedWrites(const std::string& path, uint64_t from, uint64_t to)
      : path_(std::filesystem::canonical(path).string()), from_(from), to_(to) {
    former_ = io::setOps(this);
  }
  ~CountedWrites() override { io::setOps(former_); }
  long count() const { return count_; }

  ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) override {
    std::error_code e;
    if (static_cast<uint64_t>(off) >= from_ && static_cast<uint64_t>(off) < to_ &&
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), e).string() == path_)
      ++count_;
    return FileOps::pwrite(fd, buf, n, off);
  }

 private:
  std::string path_;
  uint64_t from_;
  uint64_t to_;
  long count_ = 0;
  io::FileOps* former_ = nullptr;
};

struct Fault {
  int error;
  bool halfWrite;
};
inline constexpr Fault kFaults[] = {{ENOSPC, false}, {EIO, false}, {ENOSPC, true}};

// Runs the operation with its Nth file call failing, for each kind of
// fault and N = 1, 2, ... until a run meets no fault. The operation
// answers whether it says it succeeded; after each run that met the fault
// the failure must have been reported and `afterFailure` checks what must
// hold (it runs with the system's calls). `reset` puts the files back
// before the next run. Fails when the operation never reaches the file
// calls (the seam bypassed).
inline void failEachCall(const std::function<bool()>& operation, const std::function<void()>& afterFailure,
                         const std::function<void()>& reset) {
  for (const Fault& fault : kFaults) {
    for (long n = 1;; ++n) {
      SCOPED_TRACE("error " + std::to_string(fault.error) + (fault.halfWrite ? " after half a write" : "") +
                   " at call " + std::to_string(n));
      ASSERT_LT(n, 2000) << "the operation never completes";
      bool ok = false;
      bool fired = false;
      {
        FailingFileOps failing(n, fault.error, fault.halfWrite);
        failing.install();
        ok = operation();
        fired = failing.fired();
      }
      if (!fired) {
        EXPECT_TRUE(ok) << "the operation failed without a fault";
        ASSERT_GT(n, 1) << "the operation never reached the file calls (the seam is bypassed)";
        reset();
        break;
      }
      EXPECT_FALSE(ok) << "a failed write was reported as success";
      afterFailure();
      reset();
    }
  }
}

// The names in a folder, to tell that a failed operation left nothing new.
inline std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> all;
  for (const auto& e : std::filesystem::directory_iterator(folder)) all.insert(e.path().filename().string());
  return all;
}

}  // namespace xb::iotest
