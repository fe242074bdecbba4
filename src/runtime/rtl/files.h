// Files as the run-time library names and holds them; the file layer of
// the shell and the table drivers follow the same rules.
//
// Paths: "/" separates folders; a backslash (from stored data) is read as
// "/". Names keep their case, but when a name does not exist as written,
// each leading part that exists under another letter case is taken as it
// exists, so "DATA\Words.DBF" finds "data/words.dbf".
//
// Handles: FOPEN and FCREATE answer small positive numbers from 5 up (the
// lowest free one); 0, 1 and 2 stand for standard input, output and error
// and are never closed. A failed open answers -1 and sets the last error.
//
// Errors: FERROR() answers the code of the last file operation, 0 after a
// success, in the DOS numbering that scripts test (2 file not found,
// 3 path not found, 4 too many open files, 5 access denied, 6 invalid
// handle, 32 sharing violation, 80 file exists, ...).
//
// Sharing: the share flags of FOPEN are kept with flock() locks between
// open files: exclusive, deny-write and deny-read opens take an exclusive
// lock, compatible and deny-none opens a shared one, so an exclusive open
// fails while the file is open elsewhere (in this or another process) and
// the other way round. (Deny-write is therefore stricter than on DOS: it
// also keeps readers out.) These locks do not touch the byte-range locks
// of the table drivers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xb::files {

// ---- paths ----

// Backslashes turned into "/".
std::string toSlashes(std::string_view path);
// The name to use for a path: toSlashes(path) when that exists, otherwise
// with every leading part that exists under another letter case replaced
// by its existing name; the parts after the first one that is missing stay
// as given (so a new file gets the case the caller wrote).
std::string resolvePath(std::string_view path);

// ---- the last error (FERROR) ----

int lastError();
void setLastError(int code);
// The DOS-style code of an errno value.
int dosError(int err);
// Sets the last error from errno.
void setErrorFromErrno();
// The same after an operation on path failed: a missing folder on the way
// is "path not found" (3) rather than "file not found" (2).
void setErrorFromErrno(const std::string& path);

// ---- open files ----

// FOPEN modes: access in the low bits, sharing in bits 4-6.
enum OpenMode : int {
  FO_READ = 0,
  FO_WRITE = 1,
  FO_READWRITE = 2,
  FO_COMPAT = 0x00,
  FO_EXCLUSIVE = 0x10,
  FO_DENYWRITE = 0x20,
  FO_DENYREAD = 0x30,
  FO_DENYNONE = 0x40,
};
// FCREATE attributes; only read-only has a meaning here.
enum CreateAttr : int { FC_NORMAL = 0, FC_READONLY = 1, FC_HIDDEN = 2, FC_SYSTEM = 4 };

// Opens an existing file (FOPEN): a handle, or -1 with the last error set.
int open(std::string_view name, int mode);
// Creates a file or empties an existing one, open for reading and writing
// and locked against other opens (FCREATE): a handle or -1.
int create(std::string_view name, int attr);
// The descriptor of an open handle; -1 when the handle is not open.
int descriptor(int handle);
// The resolved name a handle was opened with; "" when it is not open.
std::string nameOf(int handle);
// Closes a handle; false for a handle that is not open (or a standard one).
bool close(int handle);

// ---- whole files ----

// Reads a whole file; false (last error set) when it cannot be read or is
// larger than maxSize.
bool readWhole(std::string_view name, std::string& out, int64_t maxSize = int64_t{1} << 30);
// Replaces a file's contents safely: writes a temporary file in the same
// folder, flushes it and renames it over the old one (whose permissions it
// keeps). False with the last error set when that fails; the old file is
// then untouched.
bool replaceContents(std::string_view name, std::string_view data);

}  // namespace xb::files
