/*
 * Wraps one descriptor with retrying positioned reads and writes, an optional read map and
 * open-file-description byte locks. Reads of up to kMappedReadLimit bytes come from the map when
 * it covers them, and pread serves the rest. Writes go through io::ops() and update the kept size,
 * the largest size seen and the last write time; size(), cutShortBefore() and lastWrite() rely on
 * these. A temporary from createTemp holds finalPath_ and a lock on kTemporaryLockPos until
 * commit() renames it, or discard() or the destructor unlinks it.
 */
#include "runtime/rdd/db_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "runtime/core/file_ops.h"

namespace xb::rdd {

DbFile::~DbFile() {
  // The map is released first, and an uncommitted temporary is unlinked while its descriptor still
  // holds the temporary lock.
  map_.release();
  if (!finalPath_.empty()) discard();
  if (fd_ >= 0) io::ops().close(fd_);
}

std::unique_ptr<DbFile> DbFile::open(const std::string& path, Mode mode, int* osError) {
  bool ro = mode == Mode::ReadOnly;
  // A read-only area still takes exclusive locks (an exclusive open, record
  // locks), which POSIX grants only on a descriptor open for writing: such
  // an area opens the file for writing when it may and never writes.
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  // The read-only retry happens only in ReadOnly mode and only after a permission error; otherwise
  // the first errno is reported.
  if (fd < 0 && ro && (errno == EACCES || errno == EROFS || errno == EPERM))
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (osError) *osError = errno;
    return nullptr;
  }
  struct stat st;
  const bool known = fstat(fd, &st) == 0;
  // A failed fstat does not stop the open, but sizeSeen_ stays 0, so cutShortBefore answers false
  // until a size is seen.
  if (known && S_ISDIR(st.st_mode)) {
    ::close(fd);
    if (osError) *osError = EISDIR;
    return nullptr;
  }
  std::unique_ptr<DbFile> f(new DbFile(fd, path, ro));
  // What lay in the file at its open and is gone later was cut off by
  // another program.
  if (known) f->sizeSeen_ = static_cast<uint64_t>(st.st_size);
  return f;
}

std::unique_ptr<DbFile> DbFile::createTemp(const std::string& finalPath, int* osError) {
  std::string dir = ".";
  size_t slash = finalPath.rfind('/');
  // Example: "data/t.dbf" gives the folder "data", "/t.dbf" gives "/", and "t.dbf" gives ".".
  if (slash != std::string::npos) dir = slash == 0 ? "/" : finalPath.substr(0, slash);
  std::string tmpl = dir + "/.lxtmpXXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    if (osError) *osError = errno;
    return nullptr;
  }
  // mkstemp makes the file private; a table gets the ordinary permissions.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  auto f = std::unique_ptr<DbFile>(new DbFile(fd, std::string(name.data()), false));
  f->finalPath_ = finalPath;
  // The lock is taken before the file is handed out, so removeAbandonedTemps elsewhere cannot take
  // it while this file is open.
  f->lock(kTemporaryLockPos, 1, true);
  return f;
}

void DbFile::removeAbandonedTemps(const std::string& folder) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  const time_t minuteAgo = time(nullptr) - 60;
  while (dirent* e = ::readdir(d)) {
    if (std::strncmp(e->d_name, ".lxtmp", 6) != 0) continue;
    std::string path = folder + "/" + e->d_name;
    int os = 0;
    auto f = open(path, Mode::ReadWrite, &os);
    struct stat st;
    if (!f || fstat(f->fd(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_mtime > minuteAgo) continue;
    // Only a file on which no open description holds the lock is unlinked; f closes when the loop
    // turns.
    if (f->lock(kTemporaryLockPos, 1, true)) ::unlink(path.c_str());
  }
  ::closedir(d);
}

bool DbFile::readAt(uint64_t off, void* buf, size_t n) {
  long got = readSome(off, buf, n);
  if (got < 0) return false;
  // lastError_ 0 tells a read that met the file's end from an errno failure.
  if (static_cast<size_t>(got) != n) {
    lastError_ = 0;
    return false;
  }
  return true;
}

long DbFile::readSome(uint64_t off, void* buf, size_t n) {
  lastReadMapped_ = false;
  // An empty read may come with no buffer at all (an empty vector's data):
  // it must reach neither memcpy nor pread.
  if (n == 0) return 0;
  if (n <= kMappedReadLimit) {
    // Each read past the map's end counts toward the 16th, which maps the file anew and resets the
    // count.
    if (othersWrite_ && off + n > map_.length() && ++readsPastMap_ >= kReadsBeforeRemap) remap();
    if (map_.mapped() && off + n <= map_.length()) {
      // A failed copy means the guarded map found its bytes gone, so the read falls through to
      // pread, and size() asks the disk again.
      if (map_.copy(off, buf, n)) {
        lastReadMapped_ = true;
        return static_cast<long>(n);
      }
      // Cut short by another program: the size this file kept is wrong
      // too.
      sizeKept_ = false;
    }
  }
  size_t done = 0;
  auto* p = static_cast<char*>(buf);
  while (done < n) {
    ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(off + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      lastError_ = errno;
      return -1;
    }
    // A pread of 0 bytes is the file's end, so the count read so far is returned; readAt turns
    // that into false.
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return static_cast<long>(done);
}

bool DbFile::writeAt(uint64_t off, const void* buf, size_t n) {
  if (readOnly_) {
    lastError_ = EBADF;
    return false;
  }
  size_t done = 0;
  auto* p = static_cast<const char*>(buf);
  while (done < n) {
    ssize_t r = io::ops().pwrite(fd_, p + done, n - done, static_cast<off_t>(off + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      lastError_ = errno;
      break;
    }
    // A write that moves no bytes would loop forever, so it is treated as a full disk.
    if (r == 0) {
      lastError_ = ENOSPC;
      break;
    }
    done += static_cast<size_t>(r);
  }
  // A write that failed part way changed the file all the same.
  if (done > 0) noteWrite();
  // After a short write the size is unknown, so size() falls back to fstat from then on.
  if (done < n) {
    sizeKept_ = false;
    return false;
  }
  // Example: with keptSize_ 1000, a 24-byte write at 990 gives 1014, while a write inside the file
  // leaves it at 1000.
  if (sizeKept_) keptSize_ = std::max<uint64_t>(keptSize_, off + n);
  sizeSeen_ = std::max<uint64_t>(sizeSeen_, off + n);
  return true;
}

int64_t DbFile::size() {
  if (sizeKept_) return static_cast<int64_t>(keptSize_);
  return sizeOnDisk();
}

int64_t DbFile::sizeOnDisk() {
  struct stat st;
  if (fstat(fd_, &st) != 0) {
    lastError_ = errno;
    return -1;
  }
  sizeSeen_ = std::max<uint64_t>(sizeSeen_, static_cast<uint64_t>(st.st_size));
  return st.st_size;
}

bool DbFile::cutShortBefore(uint64_t end) {
  // Only sizes this object has seen are compared: with sizeSeen_ at 500, asking about 600 answers
  // false without an fstat.
  if (end > sizeSeen_) return false;
  int64_t now = sizeOnDisk();
  return now >= 0 && static_cast<uint64_t>(now) < end;
}

bool DbFile::truncate(uint64_t size) {
  if (size < map_.length()) map_.release();
  if (io::ops().truncate(fd_, static_cast<off_t>(size)) != 0) {
    lastError_ = errno;
    sizeKept_ = false;
    return false;
  }
  noteWrite();
  keptSize_ = size;
  sizeSeen_ = size;
  return true;
}

bool DbFile::sync() {
  if (io::ops().sync(fd_, true) != 0) {
    lastError_ = errno;
    return false;
  }
  return true;
}

bool DbFile::commit() {
  if (finalPath_.empty()) return true;
  // The file is synced before the rename, so the final name appears only after its contents
  // reached the disk.
  if (!sync()) return false;
  if (io::ops().rename(path_.c_str(), finalPath_.c_str()) != 0) {
    lastError_ = errno;
    return false;
  }
  path_ = finalPath_;
  finalPath_.clear();
  return true;
}

void DbFile::discard() {
  if (finalPath_.empty()) return;
  ::unlink(path_.c_str());
  finalPath_.clear();
}

bool DbFile::mapForReading(bool othersWrite) {
  map_.release();
  othersWrite_ = othersWrite;
  // sizeKept_ is cleared so that size() asks the disk; the size is kept afterwards only when no
  // other program writes the file.
  sizeKept_ = false;
  int64_t length = size();
  if (length < 0) return false;
  sizeKept_ = !othersWrite;
  keptSize_ = static_cast<uint64_t>(length);
  return map_.map(fd_, static_cast<uint64_t>(length));
}

void DbFile::remap() {
  readsPastMap_ = 0;
  int64_t length = sizeOnDisk();
  if (length < 0) return;
  map_.map(fd_, static_cast<uint64_t>(length));
}

bool DbFile::namedBy(const std::string& path) const {
  struct stat named, held;
  return ::stat(path.c_str(), &named) == 0 && ::fstat(fd_, &held) == 0 && named.st_dev == held.st_dev &&
         named.st_ino == held.st_ino;
}

bool DbFile::changedAt(timespec& at) const {
  struct stat st;
  if (fstat(fd_, &st) != 0) return false;
  at = st.st_mtim;
  return true;
}

bool DbFile::setChangedNow() {
  const timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
  return ::futimens(fd_, times) == 0;
}

bool DbFile::sameFileAs(const DbFile& other) const {
  struct stat mine, theirs;
  return ::fstat(fd_, &mine) == 0 && ::fstat(other.fd_, &theirs) == 0 && mine.st_dev == theirs.st_dev &&
         mine.st_ino == theirs.st_ino;
}

bool DbFile::lock(uint64_t off, uint64_t len, bool exclusive, bool wait) {
  struct flock fl {};
  fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(off);
  fl.l_len = static_cast<off_t>(len);
  fl.l_pid = 0;  // required for open-file-description locks
  for (;;) {
    // These are open-file-description locks, so two DbFiles of one process exclude each other;
    // EINTR retries, so an interrupted wait keeps waiting.
    if (fcntl(fd_, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
    if (errno == EINTR) continue;
    lastError_ = errno;
    return false;
  }
}

bool DbFile::unlock(uint64_t off, uint64_t len) {
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(off);
  fl.l_len = static_cast<off_t>(len);
  fl.l_pid = 0;
  if (fcntl(fd_, F_OFD_SETLK, &fl) == 0) return true;
  lastError_ = errno;
  return false;
}

}  // namespace xb::rdd
