#include "procs/target_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "runtime/core/file_ops.h"

namespace lexmere::procs {
namespace {

constexpr size_t kBufferSize = 1 << 20;

std::string os_error(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// New files get the usual permissions (0666 less the umask), not the 0600
// of mkstemp.
void give_default_permissions(int fd) {
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
}

// The folder part of a path ("." when it has none).
std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::string file_stem(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

TargetFile::~TargetFile() { discard(); }

void TargetFile::discard() {
  if (fd_ >= 0) xb::io::ops().close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

bool TargetFile::create(const std::string& path, std::string* error) {
  discard();
  path_ = path;
  failed_ = false;
  buffer_.clear();
  std::string name = folder_of(path) + "/.lxexport-XXXXXX";
  fd_ = ::mkstemp(name.data());
  if (fd_ < 0) {
    *error = os_error("Cannot create", path);
    return false;
  }
  temp_ = name;
  give_default_permissions(fd_);
  return true;
}

bool TargetFile::write_out(std::string_view bytes, std::string* error) {
  if (!xb::io::writeAll(fd_, bytes.data(), bytes.size())) {
    *error = os_error("Cannot write", path_);
    failed_ = true;
    return false;
  }
  return true;
}

bool TargetFile::flush_buffer(std::string* error) {
  if (!write_out(buffer_, error)) return false;
  buffer_.clear();
  return true;
}

// The buffer is made once at its full size and never grown past it (each
// growth copied it into fresh memory, whose every page then faulted in): a
// piece that does not fit is written after what is buffered, and a piece
// as large as the buffer goes straight to the file.
bool TargetFile::write(std::string_view bytes, std::string* error) {
  if (failed_ || fd_ < 0) return false;
  if (buffer_.size() + bytes.size() > kBufferSize && !flush_buffer(error)) return false;
  if (bytes.size() >= kBufferSize) return write_out(bytes, error);
  if (buffer_.capacity() < kBufferSize) buffer_.reserve(kBufferSize);
  buffer_.append(bytes);
  return true;
}

bool TargetFile::commit(std::string* error) {
  if (failed_ || fd_ < 0) return false;
  if (!flush_buffer(error)) return false;
  const bool synced = xb::io::ops().sync(fd_, false) == 0;
  int err = errno;
  const bool closed = xb::io::ops().close(fd_) == 0;
  fd_ = -1;
  if (!synced || !closed) {
    if (synced) err = errno;
    errno = err;
    *error = os_error("Cannot write", path_);
    failed_ = true;
    return false;
  }
  if (xb::io::ops().rename(temp_.c_str(), path_.c_str()) != 0) {
    *error = os_error("Cannot replace", path_);
    failed_ = true;
    return false;
  }
  temp_.clear();
  return true;
}

TempFolderBeside::~TempFolderBeside() {
  if (folder_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

bool TempFolderBeside::create(const std::string& path, std::string* error) {
  std::string name = folder_of(path) + "/.lxexport-XXXXXX";
  if (!::mkdtemp(name.data())) {
    *error = os_error("Cannot create", path);
    return false;
  }
  folder_ = name;
  return true;
}

}  // namespace lexmere::procs
