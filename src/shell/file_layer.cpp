/*
 * Gives script code a file layer over the run-time library's handles. A process-wide registry
 * records the name each handle was opened with, and a read-only switch controls writing. lx_open
 * and lx_create register handles and lx_close unregisters them. Lookups by name go through the
 * registry: lx_file_handle, CLOSEALL, the reopen after a failed LXWRITE, and the handle fallback
 * in lx_open. While read-only mode is on, opens are read-only and create, erase, LXMEMOWRITE and
 * LXWRITEFILE do nothing or fail. The file also converts between POSIX times and the 8-byte file
 * time, and registers the script functions that wrap all of this.
 */
#include "shell/file_layer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "runtime/core/error.h"
#include "runtime/core/file_ops.h"
#include "runtime/core/registry.h"
#include "runtime/rtl/files.h"
#include "shell/item_text.h"
#include "shell/line_reader.h"
#include "shell/log.h"
#include "shell/paths.h"

namespace lexmere::shell {

namespace {

namespace files = xb::files;

// Element h holds the name handle h was opened with ("" once closed); the
// first five stand for the standard handles.
struct FileRegistry {
  // Five empty slots are there from the start, so slots 0 to 4 exist before any file is opened.
  std::vector<std::string> names = std::vector<std::string>(5);
  bool readOnlyMode = false;
};

FileRegistry& reg() {
  static FileRegistry r;
  return r;
}

// Grows the table to h + 1 slots when needed and overwrites any name already kept for h.
void registerHandle(int h, std::string_view name) {
  if (h <= 0) return;
  auto& names = reg().names;
  if (names.size() <= static_cast<size_t>(h)) names.resize(static_cast<size_t>(h) + 1);
  names[static_cast<size_t>(h)] = std::string(name);
}

// Only the last slot is removed, and never one of the first five. An empty slot lower down stays,
// so closing 7 in an 8-slot table leaves 7 slots even if slot 6 is empty.
void unregisterHandle(int h) {
  auto& names = reg().names;
  if (h <= 0 || static_cast<size_t>(h) >= names.size()) return;
  names[static_cast<size_t>(h)].clear();
  if (static_cast<size_t>(h) == names.size() - 1 && names.size() > 5) names.pop_back();
}

std::string registeredName(int h) {
  auto& names = reg().names;
  return h > 0 && static_cast<size_t>(h) < names.size() ? names[static_cast<size_t>(h)] : std::string();
}

// Compares resolved paths, so two spellings of the same file match.
bool sameFile(std::string_view a, std::string_view b) { return files::resolvePath(a) == files::resolvePath(b); }

// Write permission for the owner (the read-only attribute cleared).
void clearReadOnly(std::string_view name) {
  std::string path = files::resolvePath(name);
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) ::chmod(path.c_str(), st.st_mode | S_IWUSR);
}

// Reopens the file of a handle in place (the handle number stays), at the
// given position, with the access the handle had.
bool reopenAt(int h, off_t pos) {
  // The file is opened anew by its registered name with the handle's access mode and put on the
  // same descriptor number with dup2. The extra descriptor is then closed. The shared lock is
  // tried without waiting and its result is not checked.
  int fd = files::descriptor(h);
  std::string name = registeredName(h);
  if (fd < 0 || name.empty()) return false;
  const int access = ::fcntl(fd, F_GETFL) & O_ACCMODE;
  if (access < 0) return false;
  int fresh = ::open(files::resolvePath(name).c_str(), access | O_CLOEXEC);
  if (fresh < 0) return false;
  ::flock(fresh, LOCK_SH | LOCK_NB);
  bool ok = ::dup2(fresh, fd) >= 0 && ::lseek(fd, pos, SEEK_SET) == pos;
  ::close(fresh);
  return ok;
}

// Retries a read interrupted by a signal and stops at end of file or on an error. It returns what
// was read, which may be shorter than count.
std::string readRange(int fd, long offset, long count) {
  if (fd < 0 || offset < 0 || count <= 0) return {};
  std::string buf(static_cast<size_t>(count), '\0');
  size_t got = 0;
  while (got < buf.size()) {
    ssize_t n = ::pread(fd, buf.data() + got, buf.size() - got, offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  buf.resize(got);
  return buf;
}

long fileSize(int fd) {
  struct stat st;
  return fd >= 0 && ::fstat(fd, &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

}  // namespace

// Searches from the highest handle down to 1, so the newest registered handle on the file wins.
int lx_file_handle(std::string_view name) {
  auto& names = reg().names;
  for (size_t h = names.size(); h-- > 1;)
    if (!names[h].empty() && sameFile(names[h], name)) return static_cast<int>(h);
  return 0;
}

int lx_open(std::string_view name, bool force, bool* readOnly) {
  if (name.empty()) return -1;
  bool ro = false;
  int h;
  if (reg().readOnlyMode) {
    h = files::open(name, files::FO_READ | files::FO_DENYNONE);
    ro = true;
  } else {
    h = files::open(name, files::FO_READWRITE | files::FO_DENYNONE);
    // With force, the owner's write permission is added before the read-write open is tried once
    // more.
    if (h < 0 && force) {
      clearReadOnly(name);
      h = files::open(name, files::FO_READWRITE | files::FO_DENYNONE);
    }
    if (h < 0) {
      h = files::open(name, files::FO_READ | files::FO_DENYNONE);
      ro = h > 0;
    }
  }
  if (readOnly) *readOnly = ro;
  if (h > 0) {
    registerHandle(h, name);
    return h;
  }
  // Both opens failed: the handle this process already holds on the file,
  // else the failure.
  int known = lx_file_handle(name);
  return known > 0 ? known : -1;
}

int lx_create(std::string_view name) {
  // Creating empties an existing file: in read-only mode, where no write
  // follows, that would be all that is left of it.
  if (name.empty() || reg().readOnlyMode) return -1;
  int h = files::create(name, files::FC_NORMAL);
  if (h < 0) {
    auto& names = reg().names;
    // Handles below 5 are skipped. Every other registered handle on the same file is closed before
    // the single retry.
    for (size_t i = 5; i < names.size(); ++i) {
      if (!names[i].empty() && sameFile(names[i], name)) {
        files::close(static_cast<int>(i));
        unregisterHandle(static_cast<int>(i));
      }
    }
    h = files::create(name, files::FC_NORMAL);
  }
  // Handle 0 counts as failure, like any negative answer.
  if (h <= 0) return -1;
  registerHandle(h, name);
  return h;
}

bool lx_close(int handle) {
  if (handle <= 0) return false;
  bool closed = files::close(handle);
  // The name is dropped even when the close fails.
  unregisterHandle(handle);
  return closed;
}

std::string file_time_from_unix(std::timespec t) {
  // Seconds from 1601-01-01 to 1970-01-01.
  constexpr uint64_t kEpochDelta = 11644473600ULL;
  // Seconds are shifted to 1601 and scaled to 100 ns ticks, and nanoseconds add their whole ticks.
  // The Unix epoch gives 116444736000000000. Bytes are then stored least significant first.
  uint64_t ticks = (static_cast<uint64_t>(t.tv_sec) + kEpochDelta) * 10000000ULL + static_cast<uint64_t>(t.tv_nsec) / 100;
  std::string stamp(8, '\0');
  for (int i = 0; i < 8; ++i) stamp[static_cast<size_t>(i)] = static_cast<char>((ticks >> (8 * i)) & 0xFF);
  return stamp;
}

std::string file_time_stamp(std::string_view name) {
  struct stat st;
  if (::stat(files::resolvePath(name).c_str(), &st) != 0) return std::string(8, '\0');
  return file_time_from_unix(st.st_mtim);
}

bool set_file_time_stamp(std::string_view name, std::string_view stamp) {
  std::timespec times[2];
  // The access time is left unchanged; only the modification time is set.
  times[0].tv_nsec = UTIME_OMIT;
  times[0].tv_sec = 0;
  if (stamp.size() == 8) {
    uint64_t ticks = 0;
    // Decodes little-endian from byte 7 down, so 116444736000000000 gives tv_sec 0 and tv_nsec 0.
    // A stamp of any other length, empty included, sets the current time.
    for (int i = 7; i >= 0; --i) ticks = (ticks << 8) | static_cast<unsigned char>(stamp[static_cast<size_t>(i)]);
    constexpr uint64_t kEpochDelta = 11644473600ULL;
    uint64_t secs = ticks / 10000000ULL;
    times[1].tv_sec = static_cast<time_t>(secs) - static_cast<time_t>(kEpochDelta);
    times[1].tv_nsec = static_cast<long>((ticks % 10000000ULL) * 100);
  } else {
    times[1].tv_sec = 0;
    times[1].tv_nsec = UTIME_NOW;
  }
  return ::utimensat(AT_FDCWD, files::resolvePath(name).c_str(), times, 0) == 0;
}

// ---- script-level functions ----

namespace {

// A handle that is not numeric becomes 0, which registeredName and lx_close treat as no handle.
int handleArg(const xb::Args& a, size_t i) { return a.isNumeric(i) ? static_cast<int>(a.intAt(i)) : 0; }

// A file named by text, or by a handle the layer knows.
std::string nameArg(const xb::Args& a, size_t i) {
  if (a.isNumeric(i)) return registeredName(handleArg(a, i));
  return std::string(a.strAt(i));
}

xb::Item fnLxOpen(xb::Args& a) {
  if (!a.isString(0) || a.strAt(0).empty()) return xb::num(-1);
  bool ro = false;
  int h = lx_open(a.strAt(0), a.logAt(1), &ro);
  // The third argument gets whether the file was opened for reading only.
  a.setRef(2, xb::lgc(ro));
  return xb::num(h);
}

xb::Item fnLxCreate(xb::Args& a) { return xb::num(a.isString(0) ? lx_create(a.strAt(0)) : -1); }
xb::Item fnLxClose(xb::Args& a) { return xb::lgc(lx_close(handleArg(a, 0))); }

xb::Item fnLxRead(xb::Args& a) {
  int fd = files::descriptor(handleArg(a, 0));
  long offset = static_cast<long>(a.intAt(1));
  long count = static_cast<long>(a.intAt(2));
  long size = fileSize(fd);
  // A negative offset or count reads nothing (size - offset must not wrap).
  if (offset < 0 || count <= 0 || offset >= size) return xb::str("");
  // Clamps to the bytes left: size 100, offset 90, count 50 reads 10.
  if (count > size - offset) count = size - offset;
  return xb::str(readRange(fd, offset, count));
}

xb::Item fnLxWrite(xb::Args& a) {
  int h = handleArg(a, 0);
  std::string_view text = a.strAt(1);
  int fd = files::descriptor(h);
  size_t done = 0;
  // In read-only mode nothing is written, not even by the second try; on a
  // handle opened for reading the write fails, and so does the second try,
  // which reopens the file with the handle's own access.
  const bool refused = fd >= 0 && reg().readOnlyMode;
  if (refused || fd < 0 || !xb::io::writeAll(fd, text.data(), text.size(), &done)) {
    // A second try on the file opened afresh, from where the first stopped.
    off_t pos = fd < 0 ? 0 : ::lseek(fd, 0, SEEK_CUR);
    if (refused || !reopenAt(h, pos) ||
        !xb::io::writeAll(files::descriptor(h), text.data() + done, text.size() - done)) {
      log_text("WARNING: STWRITE(): Can't write to file " + registeredName(h));
      throw xb::Break{};
    }
  }
  // Whenever the call returns, the answer is the full text length; any failure has already thrown.
  return xb::num(static_cast<int64_t>(text.size()));
}

xb::Item fnLxMemoRead(xb::Args& a) {
  if (!a.isString(0)) return xb::str("");
  // Not forced, so a file that cannot be written is still read through a read-only open.
  int h = lx_open(a.strAt(0), false);
  if (h <= 0) return xb::str("");
  int fd = files::descriptor(h);
  std::string text = readRange(fd, 0, fileSize(fd));
  lx_close(h);
  return xb::str(std::move(text));
}

xb::Item fnLxMemoWrite(xb::Args& a) {
  // The file gets exactly the text: made when missing, its old contents
  // replaced as a whole (never left with a longer old tail); in read-only
  // mode, where LXOPEN opens for reading only, the file is left alone.
  if (a.isString(0) && !a.strAt(0).empty() && !reg().readOnlyMode)
    files::replaceContents(a.strAt(0), a.strAt(1));
  return {};
}

xb::Item fnLxReadLine(xb::Args& a) {
  int fd = files::descriptor(handleArg(a, 0));
  long pos = static_cast<long>(a.intAt(1));
  // The size limit is the third argument, or else the whole file. The second argument is both the
  // start and, written back afterwards, the position after the line.
  long size = a.isNumeric(2) ? static_cast<long>(a.intAt(2)) : fileSize(fd);
  if (fd < 0) return xb::str("");
  std::string line = read_line([fd](long off, long n) { return readRange(fd, off, n); }, pos, size);
  a.setRef(1, xb::num(pos));
  return xb::str(std::move(line));
}

xb::Item fnLxReadFile(xb::Args& a) {
  std::vector<std::string> lines;
  std::string name(a.strAt(0));
  if (!read_text_lines(files::resolvePath(name), lines)) {
    log_text("WARNING: STOPENFILE(): Can't open file " + name);
    return xb::Item::array();
  }
  std::vector<xb::Item> items;
  for (std::string& l : lines) items.push_back(xb::str(std::move(l)));
  return xb::Item::array(std::move(items));
}

xb::Item fnLxWriteFile(xb::Args& a) {
  if (!a.isString(0) || a.strAt(0).empty() || reg().readOnlyMode) return xb::lgc(false);
  std::string text;
  for (const xb::Item& line : a[1].elements())
    if (!line.isNil()) text += item_text(line) + "\r\n";
  return xb::lgc(files::replaceContents(a.strAt(0), text));
}

xb::Item fnOnlyRead(xb::Args& a) {
  reg().readOnlyMode = a.logAt(0);
  return {};
}

xb::Item fnCloseAll(xb::Args& a) {
  std::string suffix(a.strAt(0));
  auto& names = reg().names;
  // Going from the highest handle down keeps the index valid when closing one removes the table's
  // last slot. Handles 1 to 4 are checked too, and names are matched by suffix without regard to
  // case.
  for (size_t h = names.size(); h-- > 1;)
    if (!names[h].empty() && ends_with_nocase(names[h], suffix)) lx_close(static_cast<int>(h));
  return {};
}

xb::Item fnLxFHandle(xb::Args& a) { return xb::num(a.isString(0) ? lx_file_handle(a.strAt(0)) : 0); }

xb::Item fnLxOpenRegister(xb::Args& a) {
  // The name comes first and the handle second. A handle of 0 or less is ignored.
  registerHandle(handleArg(a, 1), a.strAt(0));
  return {};
}

xb::Item fnLxCloseRegister(xb::Args& a) {
  unregisterHandle(handleArg(a, 0));
  return {};
}

xb::Item fnLxSeek(xb::Args& a) {
  int h = handleArg(a, 0);
  int fd = h > 0 ? files::descriptor(h) : -1;
  if (fd < 0) return xb::num(-1);
  // A missing third argument means 2. Anything other than 0 or 1 seeks from the end.
  int whence = a.isNumeric(2) ? static_cast<int>(a.intAt(2)) : 2;
  whence = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END;
  off_t pos = ::lseek(fd, static_cast<off_t>(a.intAt(1)), whence);
  return xb::num(pos < 0 ? -1 : static_cast<int64_t>(pos));
}

xb::Item fnLxFDateTime(xb::Args& a) { return xb::makeArray({xb::str(file_time_stamp(nameArg(a, 0))), xb::Item()}); }

xb::Item fnSetFDateTime(xb::Args& a) {
  set_file_time_stamp(nameArg(a, 0), a.strAt(1));
  return {};
}

xb::Item fnLxFErase(xb::Args& a) {
  std::string path = files::resolvePath(a.strAt(0));
  if (path.empty() || reg().readOnlyMode) return xb::lgc(false);
  // The owner's write bit is added before unlinking, as LXOPEN does for a forced open.
  clearReadOnly(path);
  return xb::lgc(::unlink(path.c_str()) == 0);
}

xb::Item fnLxFile(xb::Args& a) { return xb::lgc(a.isString(0) && path_exists(a.strAt(0))); }

xb::Item fnIsFile(xb::Args& a) { return xb::lgc(a.isString(0) && a.strAt(0) != "\"\"" && path_exists(a.strAt(0))); }

xb::Item fnFilePath(xb::Args& a) { return xb::str(path_dirname(a.strAt(0))); }

xb::Item fnDbfEqual(xb::Args& a) {
  // Slashes are normalized, ".dbf" is added when there is no extension, and case is ignored, so
  // "CUST" equals "cust.dbf".
  auto norm = [](std::string_view n) {
    std::string s = path_slashes(n);
    if (!path_has_extension(s)) s += ".dbf";
    return lower_ascii(s);
  };
  return xb::lgc(norm(a.strAt(0)) == norm(a.strAt(1)));
}

xb::Item fnFileCopy(xb::Args& a) {
  std::string data;
  if (!files::readWhole(a.strAt(0), data)) return xb::lgc(false);
  return xb::lgc(files::replaceContents(a.strAt(1), data));
}

xb::Item fnGetFTimeStamp(xb::Args& a) { return xb::str(file_time_stamp(a.strAt(0))); }

xb::Item fnSetFTimeStamp(xb::Args& a) {
  // A stamp that is not text sets the file to the current time.
  set_file_time_stamp(a.strAt(0), a.isString(1) ? a.strAt(1) : std::string_view());
  return {};
}

xb::Item fnMakePath(xb::Args& a) { return xb::lgc(make_dirs(a.strAt(0))); }

xb::Item fnTempFile(xb::Args& a) { return xb::str(path_temp(a.strAt(0))); }

xb::Item fnFilenameOsToUtf8(xb::Args& a) { return xb::str(ansi_to_utf8(a.strAt(0))); }

}  // namespace

void register_file_functions() {
  using xb::kSideEffect;
  static const xb::FuncDef defs[] = {
      {"LXOPEN", fnLxOpen, kSideEffect},
      {"LXCREATE", fnLxCreate, kSideEffect},
      {"LXCLOSE", fnLxClose, kSideEffect},
      {"LXREAD", fnLxRead},
      {"LXWRITE", fnLxWrite, kSideEffect},
      {"LXMEMOREAD", fnLxMemoRead},
      {"LXMEMOWRITE", fnLxMemoWrite, kSideEffect},
      {"LXREADLINE", fnLxReadLine},
      {"LXREADFILE", fnLxReadFile},
      {"LXWRITEFILE", fnLxWriteFile, kSideEffect},
      {"ONLYREAD", fnOnlyRead, kSideEffect},
      {"CLOSEALL", fnCloseAll, kSideEffect},
      {"LXFHANDLE", fnLxFHandle},
      {"LX_OPEN", fnLxOpenRegister, kSideEffect},
      {"LX_CLOSE", fnLxCloseRegister, kSideEffect},
      {"LXSEEK", fnLxSeek},
      {"LXFDATETIME", fnLxFDateTime},
      {"SETFDATETIME", fnSetFDateTime, kSideEffect},
      {"LXFERASE", fnLxFErase, kSideEffect},
      {"LXFILE", fnLxFile},
      {"ISFILE", fnIsFile},
      {"FILEPATH", fnFilePath},
      {"DBFEQUAL", fnDbfEqual},
      {"FILECOPY", fnFileCopy, kSideEffect},
      {"GETFTIMESTAMP", fnGetFTimeStamp},
      {"SETFTIMESTAMP", fnSetFTimeStamp, kSideEffect},
      {"MAKEPATH", fnMakePath, kSideEffect},
      {"TEMP_FILE", fnTempFile},
      {"FILENAME_OS_TO_UTF8", fnFilenameOsToUtf8},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::shell
