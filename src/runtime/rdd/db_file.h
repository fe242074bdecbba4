// One open data file of a table, memo or index: positioned reads and writes
// that report every short or failed transfer, and POSIX open-file-description
// locks.
//
// Every DbFile is its own open file description, so two work areas of one
// process that open the same table hold separate locks that exclude each
// other, just as two processes do; and closing one descriptor never drops
// the locks another one holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace xb::rdd {

class DbFile {
 public:
  enum class Mode { ReadOnly, ReadWrite };

  ~DbFile();
  DbFile(const DbFile&) = delete;
  DbFile& operator=(const DbFile&) = delete;

  // Opens an existing file; nullptr with *osError set when it cannot be.
  static std::unique_ptr<DbFile> open(const std::string& path, Mode mode, int* osError);
  // Makes a new empty file under a unique temporary name in the folder of
  // `finalPath` (".lxtmpXXXXXX"); commit() later moves it over
  // `finalPath`. nullptr with *osError set when the folder does not take
  // it. The file holds a lock on byte kTemporaryLockPos while it is open,
  // which tells a live temporary from one a killed process left.
  static std::unique_ptr<DbFile> createTemp(const std::string& finalPath, int* osError);
  static constexpr uint64_t kTemporaryLockPos = 0x7FFFFFFF00000001ULL;
  // Removes the temporary files in `folder` that killed processes left:
  // those no process holds that have not been written for a minute.
  static void removeAbandonedTemps(const std::string& folder);

  const std::string& path() const { return path_; }
  int fd() const { return fd_; }
  bool readOnly() const { return readOnly_; }
  // The errno of the last failed operation (0 for a short read at the end).
  int lastError() const { return lastError_; }

  // Reads exactly n bytes at off; false on an error or when the file ends
  // first.
  bool readAt(uint64_t off, void* buf, size_t n);
  // Reads up to n bytes; the count read, or -1 on an error.
  long readSome(uint64_t off, void* buf, size_t n);
  // Writes all n bytes at off; false when any byte was not written.
  bool writeAt(uint64_t off, const void* buf, size_t n);
  // The file's size, or -1 on an error.
  int64_t size();
  bool truncate(uint64_t size);
  bool sync();

  // A temporary file made by createTemp(): flushes it to disk and renames it
  // over its final name (the file stays open under that name).
  bool commit();
  // A temporary file that is not wanted: removes it.
  void discard();

  // Small reads (up to kMappedReadLimit bytes: records, index pages) come
  // from a map of the file as it is now instead of a call each. Only for a
  // file no other process changes (a table open exclusively, its indexes):
  // writes still go through calls, which the map shows at once; bytes past
  // the mapped size are read by calls; a truncation drops the map. The
  // file's size is kept from then on, not asked for. false when the file
  // cannot be mapped (reads go on through calls).
  static constexpr size_t kMappedReadLimit = 4096;
  bool mapForReading();

  // Open-file-description locks. `exclusive` false takes a shared lock.
  // With wait, blocks until the lock is granted.
  bool lock(uint64_t off, uint64_t len, bool exclusive, bool wait = false);
  bool unlock(uint64_t off, uint64_t len);

 private:
  DbFile(int fd, std::string path, bool readOnly) : fd_(fd), path_(std::move(path)), readOnly_(readOnly) {}
  int fd_;
  std::string path_;
  std::string finalPath_;  // set while the file is an uncommitted temporary
  bool readOnly_;
  int lastError_ = 0;
  void unmap();
  const char* map_ = nullptr;
  uint64_t mapLength_ = 0;
  // The size as this file's own writes left it (a write that failed may
  // have written part: the size is asked for again).
  bool sizeKept_ = false;
  uint64_t keptSize_ = 0;
};

}  // namespace xb::rdd
