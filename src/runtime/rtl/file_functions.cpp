// The file functions of the dialect: FOPEN, FCREATE, FREAD, FREADSTR,
// FWRITE, FSEEK, FCLOSE, FERASE, FRENAME, FERROR, the whole-file functions
// MEMOREAD, MEMOWRIT and their HB_ forms, HB_FSIZE and HB_FILEEXISTS. The
// handle table, the path rules and the error codes are in files.h.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <string>

#include "runtime/core/error.h"
#include "runtime/core/file_ops.h"
#include "runtime/core/registry.h"
#include "runtime/rtl/files.h"
#include "runtime/rtl/rtl.h"

namespace xb {

namespace {

// The end-of-file byte that old editors put at the end of text files.
constexpr char kEofByte = '\x1A';
// The largest string FREADSTR builds.
constexpr int64_t kMaxRead = int64_t{1} << 30;

// The descriptor of the handle argument; -1 (last error 6) when it is not
// an open handle.
int fdArg(const Args& a, size_t i) {
  int fd = a.isNumeric(i) ? files::descriptor(static_cast<int>(a.intAt(i))) : -1;
  if (fd < 0) files::setLastError(6);
  return fd;
}

// Reads up to n bytes at the current position, stopping early only at the
// end of the file or on an error (last error set; -1 when nothing was read).
int64_t readFully(int fd, char* buf, size_t n) {
  files::setLastError(0);
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(fd, buf + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      files::setErrorFromErrno();
      return got > 0 ? static_cast<int64_t>(got) : -1;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<int64_t>(got);
}

// FOPEN(cFile [, nMode]): a handle, or -1 when the file cannot be opened.
Item fnFOpen(Args& a) {
  if (!a.isString(0)) return errorSubst(EG_ARG, 2021, "FOPEN", a.all());
  return Item::integer(files::open(a.strAt(0), static_cast<int>(a.intAt(1, 0))));
}

// FCREATE(cFile [, nAttr]): a handle, or -1.
Item fnFCreate(Args& a) {
  if (!a.isString(0)) return errorSubst(EG_ARG, 2022, "FCREATE", a.all());
  return Item::integer(files::create(a.strAt(0), static_cast<int>(a.intAt(1, 0))));
}

// FREAD(nHandle, @cBuffer, nBytes): reads up to nBytes (at most the
// buffer's length) into the start of the buffer variable; answers the
// number of bytes read.
Item fnFRead(Args& a) {
  int fd = fdArg(a, 0);
  if (fd < 0) return Item::integer(0);
  if (!a.isRef(1) || !a.isString(1)) {
    files::setLastError(87);
    return Item::integer(0);
  }
  std::string buf = a[1].asString();
  int64_t want = std::min<int64_t>(std::max<int64_t>(a.intAt(2), 0), static_cast<int64_t>(buf.size()));
  int64_t got = readFully(fd, buf.data(), static_cast<size_t>(want));
  if (got < 0) return Item::integer(0);
  a.setRef(1, Item::string(std::move(buf)));
  return Item::integer(got);
}

// FREADSTR(nHandle, nBytes): reads up to nBytes; the result ends before
// the first NUL byte.
Item fnFReadStr(Args& a) {
  int fd = fdArg(a, 0);
  if (fd < 0) return Item::string("");
  int64_t want = std::clamp<int64_t>(a.intAt(1), 0, kMaxRead);
  std::string out;
  while (static_cast<int64_t>(out.size()) < want) {
    size_t chunk = static_cast<size_t>(std::min<int64_t>(want - static_cast<int64_t>(out.size()), 65536));
    size_t at = out.size();
    out.resize(at + chunk);
    int64_t got = readFully(fd, out.data() + at, chunk);
    if (got < 0) return Item::string("");
    out.resize(at + static_cast<size_t>(got));
    if (static_cast<size_t>(got) < chunk) break;
  }
  size_t nul = out.find('\0');
  if (nul != std::string::npos) out.resize(nul);
  return Item::string(std::move(out));
}

// FWRITE(nHandle, cData [, nBytes]): writes the data (its first nBytes);
// answers the number of bytes written.
Item fnFWrite(Args& a) {
  int fd = fdArg(a, 0);
  if (fd < 0) return Item::integer(0);
  std::string_view data = a.strAt(1);
  if (a.isNumeric(2)) data = data.substr(0, static_cast<size_t>(std::clamp<int64_t>(a.intAt(2), 0, static_cast<int64_t>(data.size()))));
  size_t done = 0;
  if (io::writeAll(fd, data.data(), data.size(), &done)) files::setLastError(0);
  else files::setErrorFromErrno();
  return Item::integer(static_cast<int64_t>(done));
}

// FSEEK(nHandle, nOffset [, nOrigin]): origin 0 the start, 1 the current
// position, 2 the end; answers the new position (-1 for a bad handle; the
// position stays when the seek is refused).
Item fnFSeek(Args& a) {
  int fd = fdArg(a, 0);
  if (fd < 0) return Item::integer(-1);
  int whence;
  switch (a.intAt(2, 0)) {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: files::setLastError(87); return Item::integer(static_cast<int64_t>(::lseek(fd, 0, SEEK_CUR)));
  }
  off_t pos = ::lseek(fd, static_cast<off_t>(a.intAt(1)), whence);
  if (pos < 0) {
    files::setErrorFromErrno();
    return Item::integer(static_cast<int64_t>(::lseek(fd, 0, SEEK_CUR)));
  }
  files::setLastError(0);
  return Item::integer(static_cast<int64_t>(pos));
}

Item fnFClose(Args& a) {
  if (!a.isNumeric(0)) {
    files::setLastError(6);
    return Item::logical(false);
  }
  return Item::logical(files::close(static_cast<int>(a.intAt(0))));
}

// FERASE(cFile): 0, or -1 when the file cannot be deleted.
Item fnFErase(Args& a) {
  if (!a.isString(0)) {
    files::setLastError(2);
    return Item::integer(-1);
  }
  std::string path = files::resolvePath(a.strAt(0));
  if (::unlink(path.c_str()) != 0) {
    files::setErrorFromErrno(path);
    return Item::integer(-1);
  }
  files::setLastError(0);
  return Item::integer(0);
}

// FRENAME(cOld, cNew): 0, or -1. An existing file of the new name is never
// replaced (the rename fails, as it does on the systems the dialect comes
// from); changing only the letter case of a name works.
Item fnFRename(Args& a) {
  if (!a.isString(0) || !a.isString(1)) {
    files::setLastError(2);
    return Item::integer(-1);
  }
  std::string from = files::resolvePath(a.strAt(0));
  std::string to = files::resolvePath(a.strAt(1));
  struct stat sf, st;
  if (::stat(from.c_str(), &sf) == 0 && ::stat(to.c_str(), &st) == 0 && sf.st_dev == st.st_dev &&
      sf.st_ino == st.st_ino) {
    // The new name finds the file itself: a change of letter case.
    to = files::toSlashes(a.strAt(1));
    if (::rename(from.c_str(), to.c_str()) != 0) {
      files::setErrorFromErrno();
      return Item::integer(-1);
    }
    files::setLastError(0);
    return Item::integer(0);
  }
  int rc = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (rc != 0 && errno == EINVAL) {
    // The file system cannot refuse replacement itself.
    if (::access(to.c_str(), F_OK) == 0) errno = EEXIST;
    else rc = ::rename(from.c_str(), to.c_str());
  }
  if (rc != 0) {
    files::setErrorFromErrno(to);
    return Item::integer(-1);
  }
  files::setLastError(0);
  return Item::integer(0);
}

Item fnFError(Args&) { return Item::integer(files::lastError()); }

// MEMOREAD(cFile): the file's contents without a final end-of-file byte;
// "" when it cannot be read.
Item fnMemoRead(Args& a) {
  std::string data;
  if (!a.isString(0) || !files::readWhole(a.strAt(0), data)) return Item::string("");
  if (!data.empty() && data.back() == kEofByte) data.pop_back();
  return Item::string(std::move(data));
}

// HB_MEMOREAD(cFile): the file's contents as they are.
Item fnHbMemoRead(Args& a) {
  std::string data;
  if (!a.isString(0) || !files::readWhole(a.strAt(0), data)) return Item::string("");
  return Item::string(std::move(data));
}

// MEMOWRIT(cFile, cText [, lWriteEof]): replaces the file with the text,
// followed by the end-of-file byte when lWriteEof is .T.; .T. on success.
Item fnMemoWrit(Args& a) {
  if (!a.isString(0) || !a.isString(1)) return Item::logical(false);
  if (!a.logAt(2)) return Item::logical(files::replaceContents(a.strAt(0), a.strAt(1)));
  std::string data(a.strAt(1));
  data += kEofByte;
  return Item::logical(files::replaceContents(a.strAt(0), data));
}

Item fnHbMemoWrit(Args& a) {
  if (!a.isString(0) || !a.isString(1)) return Item::logical(false);
  return Item::logical(files::replaceContents(a.strAt(0), a.strAt(1)));
}

// HB_FSIZE(cFile): the size in bytes; 0 when the file does not exist.
Item fnHbFSize(Args& a) {
  if (!a.isString(0)) {
    files::setLastError(2);
    return Item::integer(0);
  }
  struct stat st;
  std::string path = files::resolvePath(a.strAt(0));
  if (::stat(path.c_str(), &st) != 0) {
    files::setErrorFromErrno(path);
    return Item::integer(0);
  }
  files::setLastError(0);
  return Item::integer(static_cast<int64_t>(st.st_size));
}

// HB_FILEEXISTS(cFile): a file (not a folder) of that name exists.
Item fnHbFileExists(Args& a) {
  struct stat st;
  std::string path = files::resolvePath(a.strAt(0));
  return Item::logical(a.isString(0) && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode));
}

const FuncDef kFileFunctions[] = {
    {"FOPEN", fnFOpen},
    {"FCREATE", fnFCreate, kSideEffect},
    {"FREAD", fnFRead},
    {"FREADSTR", fnFReadStr},
    {"FWRITE", fnFWrite, kSideEffect},
    {"FSEEK", fnFSeek},
    {"FCLOSE", fnFClose},
    {"FERASE", fnFErase, kSideEffect},
    {"FRENAME", fnFRename, kSideEffect},
    {"FERROR", fnFError},
    {"MEMOREAD", fnMemoRead},
    {"HB_MEMOREAD", fnHbMemoRead},
    {"MEMOWRIT", fnMemoWrit, kSideEffect},
    {"MEMOWRITE", fnMemoWrit, kSideEffect},
    {"HB_MEMOWRIT", fnHbMemoWrit, kSideEffect},
    {"HB_MEMOWRITE", fnHbMemoWrit, kSideEffect},
    {"HB_FSIZE", fnHbFSize},
    {"HB_FILEEXISTS", fnHbFileExists},
};

}  // namespace

void registerFileFunctions() { Registry::global().add(kFileFunctions); }

}  // namespace xb
