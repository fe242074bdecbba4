#include "runtime/rtl/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "runtime/core/file_ops.h"
#include "runtime/core/file_replace.h"

namespace xb::files {

namespace {

bool entryExists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// A name folded for comparison without regard to case: Unicode case
// folding for UTF-8 names, ASCII folding for other bytes.
std::string foldCase(std::string_view s) {
  if (g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) {
    gchar* f = g_utf8_casefold(s.data(), static_cast<gssize>(s.size()));
    std::string r(f);
    g_free(f);
    return r;
  }
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

// The entry of dir whose name equals name without regard to case ("" when
// none; the byte-wise smallest when several do).
std::string findCaseless(const std::string& dir, std::string_view name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string want = foldCase(name);
  std::string best;
  while (dirent* e = ::readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    if (foldCase(n) == want && (best.empty() || n < best)) best = std::string(n);
  }
  ::closedir(d);
  return best;
}

std::string joinPath(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

int& lastErrorSlot() {
  static int code = 0;
  return code;
}

struct OpenFile {
  int fd = -1;
  std::string name;
};

// Indexed by handle. 0-2 are the standard streams; 3 and 4 stay unused, as
// the dialect's first file handle is 5.
std::vector<OpenFile>& table() {
  static std::vector<OpenFile> t = {{0, "stdin"}, {1, "stdout"}, {2, "stderr"}, {}, {}};
  return t;
}
constexpr int kFirstFileHandle = 5;

int addHandle(int fd, std::string name) {
  auto& t = table();
  for (size_t h = kFirstFileHandle; h < t.size(); ++h) {
    if (t[h].fd < 0) {
      t[h] = {fd, std::move(name)};
      return static_cast<int>(h);
    }
  }
  t.push_back({fd, std::move(name)});
  return static_cast<int>(t.size() - 1);
}

// Takes the flock() that stands for the share mode; false (last error set)
// when another open of the file holds a conflicting one. File systems
// without flock() do not refuse the open.
bool lockShare(int fd, bool exclusive) {
  if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return true;
  if (errno == EWOULDBLOCK) {
    setLastError(32);
    return false;
  }
  return true;
}

// A directory is not a file to open.
bool refuseDirectory(int fd) {
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    setLastError(5);
    return true;
  }
  return false;
}

}  // namespace

std::string toSlashes(std::string_view path) {
  std::string r(path);
  for (char& c : r)
    if (c == '\\') c = '/';
  return r;
}

std::string resolvePath(std::string_view path) {
  std::string p = toSlashes(path);
  if (p.empty() || entryExists(p)) return p;
  std::string cur = p[0] == '/' ? "/" : "";
  bool resolving = true;
  size_t pos = 0;
  while (pos < p.size()) {
    size_t end = p.find('/', pos);
    if (end == std::string::npos) end = p.size();
    std::string_view part(p.data() + pos, end - pos);
    pos = end + 1;
    if (part.empty()) continue;
    std::string next = joinPath(cur, part);
    if (resolving && part != "." && part != ".." && !entryExists(next)) {
      std::string found = findCaseless(cur, part);
      // Past the first missing part nothing can exist.
      if (found.empty()) resolving = false;
      else next = joinPath(cur, found);
    }
    cur = std::move(next);
  }
  if (p.back() == '/' && (cur.empty() || cur.back() != '/')) cur += '/';
  return cur;
}

int lastError() { return lastErrorSlot(); }
void setLastError(int code) { lastErrorSlot() = code; }

int dosError(int err) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR: return 5;
    case EBADF: return 6;
    case ENOMEM: return 8;
    case EXDEV: return 17;
    case EROFS: return 19;
    case EIO: return 29;
    case EWOULDBLOCK: return 33;
    case ENOSPC: return 112;
    case EEXIST: return 80;
    case EINVAL: return 87;
    case ENOTEMPTY: return 145;
    case ENAMETOOLONG: return 206;
    default: return err;
  }
}

void setErrorFromErrno() { setLastError(dosError(errno)); }

void setErrorFromErrno(const std::string& path) {
  int err = errno;
  if (err == ENOENT) {
    size_t slash = path.rfind('/');
    struct stat st;
    if (slash != std::string::npos && slash > 0 && ::stat(path.substr(0, slash).c_str(), &st) != 0) {
      setLastError(3);
      return;
    }
  }
  setLastError(dosError(err));
}

int open(std::string_view name, int mode) {
  int flags = O_CLOEXEC;
  switch (mode & 3) {
    case FO_READ: flags |= O_RDONLY; break;
    case FO_WRITE: flags |= O_WRONLY; break;
    case FO_READWRITE: flags |= O_RDWR; break;
    default: setLastError(12); return -1;  // invalid access code
  }
  std::string path = resolvePath(name);
  int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    setErrorFromErrno(path);
    return -1;
  }
  int share = mode & 0x70;
  bool exclusive = share == FO_EXCLUSIVE || share == FO_DENYWRITE || share == FO_DENYREAD;
  if (refuseDirectory(fd) || !lockShare(fd, exclusive)) {
    ::close(fd);
    return -1;
  }
  setLastError(0);
  return addHandle(fd, std::move(path));
}

int create(std::string_view name, int attr) {
  std::string path = resolvePath(name);
  // Not O_TRUNC: a file that another open holds must not be emptied before
  // the lock tells so.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, (attr & FC_READONLY) ? 0444 : 0666);
  if (fd < 0) {
    setErrorFromErrno(path);
    return -1;
  }
  if (!lockShare(fd, true)) {
    ::close(fd);
    return -1;
  }
  if (io::ops().truncate(fd, 0) != 0) {
    setErrorFromErrno();
    ::close(fd);
    return -1;
  }
  setLastError(0);
  return addHandle(fd, std::move(path));
}

int descriptor(int handle) {
  auto& t = table();
  if (handle < 0 || static_cast<size_t>(handle) >= t.size()) return -1;
  return t[static_cast<size_t>(handle)].fd;
}

std::string nameOf(int handle) {
  return descriptor(handle) < 0 ? std::string() : table()[static_cast<size_t>(handle)].name;
}

bool close(int handle) {
  if (handle < kFirstFileHandle || descriptor(handle) < 0) {
    setLastError(6);
    return false;
  }
  OpenFile& f = table()[static_cast<size_t>(handle)];
  int rc = io::ops().close(f.fd);
  f = OpenFile();
  if (rc != 0) {
    setErrorFromErrno();
    return false;
  }
  setLastError(0);
  return true;
}

bool readWhole(std::string_view name, std::string& out, int64_t maxSize) {
  out.clear();
  std::string path = resolvePath(name);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    setErrorFromErrno(path);
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    setErrorFromErrno();
    ::close(fd);
    return false;
  }
  if (S_ISDIR(st.st_mode) || st.st_size > maxSize) {
    setLastError(S_ISDIR(st.st_mode) ? 5 : 8);
    ::close(fd);
    return false;
  }
  out.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  // The size may change while reading; read what is there, up to the limit.
  for (;;) {
    if (got == out.size()) {
      if (static_cast<int64_t>(out.size()) >= maxSize) break;
      out.resize(std::min<size_t>(out.size() + 65536, static_cast<size_t>(maxSize)));
    }
    ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      setErrorFromErrno();
      ::close(fd);
      out.clear();
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  ::close(fd);
  setLastError(0);
  return true;
}

bool replaceContents(std::string_view name, std::string_view data) {
  std::string target = resolvePath(name);
  // Replace the file a symbolic link points to, not the link.
  if (char* real = ::realpath(target.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  struct stat old;
  bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && (S_ISDIR(old.st_mode) || ::access(target.c_str(), W_OK) != 0)) {
    setLastError(5);  // a read-only file stays as it is
    return false;
  }
  if (!replaceFileContents(target, data)) {
    setErrorFromErrno();
    return false;
  }
  setLastError(0);
  return true;
}

}  // namespace xb::files
